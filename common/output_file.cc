#include "common/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace Output_File {

namespace {

Handle* open_files = nullptr;  // every handle with an open file, for Close_All
Disk platform_disk;
Disk* run_disk = &platform_disk;  // the disk of the files created next
Failure_Report failure_report = nullptr;
bool any_failure = false;
bool keep_existing = false;
int create_error = 0;  // why the last Create failed: see Last_Create_Error
std::vector<std::string> kept_files;

// What a name held when Remember_Entry looked.
struct Remembered_Entry {
  std::string Name;
  bool Entry_Found = false;
  bool Target_Found = false;
  struct stat Entry {};   // the entry itself (a link, not what it leads to)
  struct stat Target {};  // the file the name leads to
};
Remembered_Entry remembered;
bool entry_remembered = false;

// The private files not yet installed, for removal by a signal handler: it
// reads only this array, which changes with the signals held back.
constexpr int Max_Private_Files = 64;
char* volatile private_files[Max_Private_Files] = {};

// Holds back the signals that end a run while the list of private files
// changes, so that the handler never sees it half changed.
class Signals_Held {
 public:
  Signals_Held() {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGHUP);
    sigprocmask(SIG_BLOCK, &held, &before_);
  }
  ~Signals_Held() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  Signals_Held(const Signals_Held&) = delete;
  Signals_Held& operator=(const Signals_Held&) = delete;

 private:
  sigset_t before_;
};

// A full list leaves the file unlisted: it is still written and installed,
// only an interruption would leave it behind.
int Remember_Private_Name(const std::string& name) {
  for (int slot = 0; slot < Max_Private_Files; ++slot) {
    if (private_files[slot] != nullptr) continue;
    char* copy = new char[name.size() + 1];
    std::memcpy(copy, name.c_str(), name.size() + 1);
    private_files[slot] = copy;
    return slot;
  }
  return -1;
}

// The mode a new file gets: what the user's file-creation mask leaves of 0666.
mode_t New_File_Mode() {
  mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// The private name pattern in the folder of the final name.
std::string Private_Pattern(const std::string& name) {
  size_t slash = name.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  return folder + ".qlm-XXXXXX";
}

bool Same_File(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool Same_Entry(const struct stat& a, const struct stat& b) {
  return Same_File(a, b) && (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT);
}

Remembered_Entry Look_At(const std::string& name) {
  Remembered_Entry look;
  look.Name = name;
  look.Entry_Found = lstat(name.c_str(), &look.Entry) == 0;
  look.Target_Found = stat(name.c_str(), &look.Target) == 0;
  return look;
}

// False when Remember_Entry looked at the name and it holds something else
// now; the remembered look is used up.
bool Holds_Remembered_Entry(const std::string& name) {
  if (!entry_remembered || remembered.Name != name) return true;
  entry_remembered = false;
  Remembered_Entry now = Look_At(name);
  if (now.Entry_Found != remembered.Entry_Found || now.Target_Found != remembered.Target_Found) {
    return false;
  }
  if (now.Entry_Found && !Same_Entry(now.Entry, remembered.Entry)) return false;
  return !now.Target_Found || Same_Entry(now.Target, remembered.Target);
}

// A file that replaces another takes over its permission bits, and its group
// where the user may give it (else it keeps the user's); a new file gets what
// the file-creation mask leaves of 0666. Set-user-ID and the like are never
// taken over: the new file has another owner.
bool Give_Mode(int descriptor, const struct stat* old) {
  if (old == nullptr) return fchmod(descriptor, New_File_Mode()) == 0;
  if (fchown(descriptor, static_cast<uid_t>(-1), old->st_gid) != 0) {
    // Not a group of the user's: the file stays in the user's own.
  }
  return fchmod(descriptor, old->st_mode & 0777) == 0;
}

// A document named by a device, a FIFO or a socket, or by the file open as
// standard output (the output of "qlm doc /dev/stdout >doc.txt"), is
// written as it stands: such an entry is never replaced.
bool Is_Written_In_Place(const std::string& name) {
  struct stat target {};
  if (stat(name.c_str(), &target) != 0 || S_ISDIR(target.st_mode)) return false;
  if (!S_ISREG(target.st_mode)) return true;
  struct stat standard_output {};
  return fstat(STDOUT_FILENO, &standard_output) == 0 && Same_File(target, standard_output);
}

// Opens a document written in place and checks that the file opened is the
// one just judged, so that a name changed in between (a link to a device put
// there) is refused: a link is followed only where one was found, and the
// file opened must be the same file, of the same type, and no block device
// or directory. The file open as standard output is emptied first.
int Open_In_Place(const std::string& name) {
  Remembered_Entry judged = Look_At(name);
  if (!judged.Entry_Found || !judged.Target_Found) return -1;
  int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC;
  if (!S_ISLNK(judged.Entry.st_mode)) flags |= O_NOFOLLOW;
  int descriptor = ::open(name.c_str(), flags);
  if (descriptor < 0) {
    create_error = errno;
    return -1;
  }
  struct stat opened {};
  bool sound = fstat(descriptor, &opened) == 0 && Same_Entry(opened, judged.Target) &&
               !S_ISBLK(opened.st_mode) && !S_ISDIR(opened.st_mode);
  if (sound && S_ISREG(opened.st_mode) && ftruncate(descriptor, 0) != 0) sound = false;
  if (!sound) {
    ::close(descriptor);
    return -1;
  }
  return descriptor;
}

}  // namespace

int Disk::Write(int descriptor, const char* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(descriptor, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<size_t>(n);
  }
  return 0;
}

Disk& Platform_Disk() { return platform_disk; }

int Filling_Disk::Write(int descriptor, const char* data, size_t size) {
  size_t allowed = size < room_ ? size : room_;
  int error = Disk::Write(descriptor, data, allowed);
  if (error != 0) return error;
  room_ -= allowed;
  return allowed == size ? 0 : ENOSPC;
}

void Use_Disk(Disk& disk) { run_disk = &disk; }

Handle::~Handle() {
  try {
    Release();
  } catch (...) {
    // Nothing can be reported from here; the file keeps what reached it.
  }
  delete[] buffer_;
}

void Handle::Release() {
  if (kind_ == Kind::Work) {
    Discard();
  } else {
    Close();
  }
}

void Handle::Create(std::string_view name, Kind kind) {
  Release();
  create_error = 0;
  std::string path(name);
  if (path.empty() || !Holds_Remembered_Entry(path)) throw cannot_create_output_file();
  // Standard output, a FIFO or a terminal named as the document is written
  // as it is. Any other name is only ever replaced, and only where it holds
  // a regular file, a link (never followed) or nothing: a device or a FIFO
  // planted at a fixed name is refused, never replaced or opened. The name
  // of a work file is never touched at all.
  bool in_place = kind == Kind::Document && Is_Written_In_Place(path);
  struct stat entry {};
  bool entry_found = !in_place && kind != Kind::Work && lstat(path.c_str(), &entry) == 0;
  if (entry_found && !S_ISREG(entry.st_mode) && !S_ISLNK(entry.st_mode)) {
    throw cannot_create_output_file();
  }
  const struct stat* replaced = entry_found && S_ISREG(entry.st_mode) ? &entry : nullptr;
  int descriptor = -1;
  int slot = -1;
  std::string private_name;
  if (in_place) {
    descriptor = Open_In_Place(path);
  } else {
    private_name = Private_Pattern(path);
    Signals_Held held;
    descriptor = mkostemp(private_name.data(), O_CLOEXEC);
    if (descriptor < 0) create_error = errno;
    if (descriptor >= 0) {
      slot = Remember_Private_Name(private_name);
      if (!Give_Mode(descriptor, replaced)) {
        create_error = errno;
        ::close(descriptor);
        ::unlink(private_name.c_str());
        descriptor = -1;
      }
    }
    if (descriptor < 0 && slot >= 0) {
      delete[] private_files[slot];
      private_files[slot] = nullptr;
      slot = -1;
    }
  }
  if (descriptor < 0) throw cannot_create_output_file();
  if (buffer_ == nullptr) buffer_ = new char[Buffer_Size];
  descriptor_ = descriptor;
  disk_ = run_disk;
  kind_ = kind;
  in_place_ = in_place;
  private_slot_ = slot;
  name_ = std::move(path);
  private_name_ = std::move(private_name);
  failed_ = false;
  used_ = 0;
  flushed_ = 0;
  page_lines_ = 0;
  line_holds_chars_ = false;
  page_written_ = false;
  next_open_ = open_files;
  previous_open_ = nullptr;
  if (open_files != nullptr) open_files->previous_open_ = this;
  open_files = this;
}

void Handle::Fail(int error) {
  if (failed_) return;
  failed_ = true;
  any_failure = true;
  if (failure_report != nullptr) failure_report(*this, error);
}

void Handle::Flush_Buffer() {
  if (descriptor_ < 0) throw write_error();
  if (used_ == 0) return;
  size_t size = used_;
  used_ = 0;
  flushed_ += size;
  if (failed_) return;
  int error = disk_->Write(descriptor_, buffer_, size);
  if (error != 0) Fail(error);
}

void Handle::Put_Spanning(std::string_view text) {
  if (descriptor_ < 0) throw write_error();
  if (text.empty()) return;
  line_holds_chars_ = true;
  page_written_ = true;
  while (!text.empty()) {
    if (used_ == Buffer_Size) Flush_Buffer();
    size_t room = Buffer_Size - used_;
    size_t n = text.size() < room ? text.size() : room;
    text.copy(buffer_ + used_, n);
    used_ += n;
    text.remove_prefix(n);
  }
}

void Handle::New_Line() {
  Put('\r');
  Put('\n');
  line_holds_chars_ = false;
  ++page_lines_;
}

void Handle::New_Page() {
  if (line_holds_chars_ || !page_written_) New_Line();
  Put('\f');
  line_holds_chars_ = false;
  page_written_ = false;
  page_lines_ = 0;
}

void Handle::Finish() {
  if (descriptor_ < 0) return;
  Flush_Buffer();
  if (::close(descriptor_) != 0 && errno != EINTR) Fail(errno);
  descriptor_ = -1;
  if (previous_open_ != nullptr) previous_open_->next_open_ = next_open_;
  if (next_open_ != nullptr) next_open_->previous_open_ = previous_open_;
  if (open_files == this) open_files = next_open_;
  next_open_ = previous_open_ = nullptr;
}

void Handle::Forget_Private_Name() {
  if (private_slot_ < 0) return;
  char* name = private_files[private_slot_];
  private_files[private_slot_] = nullptr;
  private_slot_ = -1;
  delete[] name;
}

void Handle::Close() {
  Finish();
  if (kind_ != Kind::Work) Install();
}

void Handle::Install() {
  Finish();
  if (in_place_ || kind_ == Kind::Work || private_name_.empty()) return;
  int error = 0;
  bool keep_old = false;
  {
    Signals_Held held;
    struct stat entry {};
    bool occupied = lstat(name_.c_str(), &entry) == 0;
    if (occupied && S_ISDIR(entry.st_mode)) {
      error = EISDIR;
    } else if (occupied && !S_ISREG(entry.st_mode) && !S_ISLNK(entry.st_mode)) {
      error = EEXIST;  // a device or a FIFO put there during the run
    } else {
      keep_old = occupied && kind_ != Kind::Log && (failed_ || keep_existing);
    }
    if (error == 0 && !keep_old && std::rename(private_name_.c_str(), name_.c_str()) != 0) {
      error = errno;
    }
    if (error != 0 || keep_old) ::unlink(private_name_.c_str());
    Forget_Private_Name();
  }
  private_name_.clear();
  if (keep_old) kept_files.push_back(name_);
  if (error != 0) Fail(error);
}

void Handle::Install_And_Remove() {
  Finish();
  struct stat written {};
  bool known = !in_place_ && lstat(private_name_.c_str(), &written) == 0;
  Install();
  // Another run may have installed its own table under the name meanwhile.
  struct stat installed {};
  if (known && lstat(name_.c_str(), &installed) == 0 && Same_File(written, installed)) {
    ::unlink(name_.c_str());
  }
}

void Handle::Discard() {
  if (descriptor_ >= 0) {
    used_ = 0;
    Finish();
  }
  if (in_place_ || private_name_.empty()) return;
  {
    Signals_Held held;
    ::unlink(private_name_.c_str());
    Forget_Private_Name();
  }
  private_name_.clear();
}

void Set_Failure_Report(Failure_Report report) { failure_report = report; }

bool Any_Failure() { return any_failure; }

int Last_Create_Error() { return create_error; }

std::string Create_Failure_Reason() {
  return create_error == 0 ? std::string("not a regular file") : std::strerror(create_error);
}

void Keep_Existing_Files(bool keep) {
  keep_existing = keep;
  if (!keep) kept_files.clear();
}

const std::vector<std::string>& Kept_Files() { return kept_files; }

void Remember_Entry(std::string_view name) {
  remembered = Look_At(std::string(name));
  entry_remembered = true;
}

void Forget_Entry() { entry_remembered = false; }

// A directory is never taken for a file: it is not "existing output" and is
// never removed.
bool Exists(std::string_view name) {
  std::string path(name);
  if (path.empty()) return false;
  struct stat entry {};
  if (lstat(path.c_str(), &entry) != 0) return false;
  if (S_ISLNK(entry.st_mode)) return true;
  if (S_ISDIR(entry.st_mode)) return false;
  // Opened without waiting and without following a link, so that a FIFO or a
  // link put at the name since it was looked at holds nothing up.
  int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return false;
  ::close(descriptor);
  return true;
}

bool Delete(std::string_view name) {
  std::string path(name);
  if (path.empty()) return true;
  std::error_code ec;
  auto status = std::filesystem::symlink_status(path, ec);
  if (ec || status.type() == std::filesystem::file_type::not_found) return true;
  if (status.type() == std::filesystem::file_type::directory) return false;
  // Never a directory, even one put at the name since it was looked at.
  return ::unlink(path.c_str()) == 0;
}

void Close_All() {
  for (Handle* h = open_files; h != nullptr;) {
    Handle* next = h->next_open_;
    h->Release();
    h = next;
  }
}

bool Is_Being_Written(std::FILE* file) {
  struct stat read_status {};
  if (fstat(fileno(file), &read_status) != 0) return false;
  for (Handle* h = open_files; h != nullptr; h = h->next_open_) {
    struct stat write_status {};
    if (fstat(h->descriptor_, &write_status) == 0 && Same_File(write_status, read_status)) {
      return true;
    }
    // The old file the run is replacing.
    if (lstat(h->name_.c_str(), &write_status) == 0 && Same_File(write_status, read_status)) {
      return true;
    }
  }
  return false;
}

void Remove_Private_Files() {
  for (int slot = 0; slot < Max_Private_Files; ++slot) {
    const char* name = private_files[slot];
    if (name != nullptr) ::unlink(name);
  }
}

}  // namespace Output_File

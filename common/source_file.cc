#include "common/source_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/byte_scan.h"
#include "common/characters.h"
#include "common/console.h"
#include "common/output_file.h"
#include "common/utf8_text.h"

namespace Source_File {

namespace {
constexpr char Form_Feed = 12;
constexpr char End_Of_File_Character = 26;

using Characters::Is_Blank_Like;

bool Is_Line_End(char c) { return c == '\n' || c == Form_Feed; }

bool Ends_Plain_Text(char c) {
  return c == '\n' || c == Form_Feed || c == '\r' || c == End_Of_File_Character;
}

// Why the last Open failed, for the report that names the file.
std::string open_failure;

// Throws the failure of Open, keeping its reason.
[[noreturn]] void Refuse(std::string_view reason) {
  open_failure = reason;
  throw cannot_open_input_file();
}

// Opened is the status of the opened file.
bool Is_Standard_Input(const struct stat& opened) {
  struct stat input {};
  return fstat(0, &input) == 0 && opened.st_dev == input.st_dev && opened.st_ino == input.st_ino;
}
}  // namespace

// Sixteen bytes at a time (the read buffer has room behind the data for the
// last group); only the bytes below 27 need a closer look, and a tab among
// them passes.
size_t Plain_Length(const char* begin, size_t size) {
  constexpr size_t Group = Byte_Scan::Group_Size;
  for (size_t i = 0; i < size; i += Group) {
    const size_t below = Byte_Scan::First_Marked(Byte_Scan::Below(Byte_Scan::Load(begin + i), 27));
    if (below == Group) continue;
    const size_t group_end = i + Group < size ? i + Group : size;
    for (size_t at = i + below; at < group_end; ++at) {
      if (Ends_Plain_Text(begin[at])) return at;
    }
  }
  return size;
}

bool Is_Source_Kind(mode_t mode, bool terminal) {
  return S_ISREG(mode) || S_ISFIFO(mode) || (S_ISCHR(mode) && terminal);
}

Handle::~Handle() {
  Close();
  delete[] buffer_;
}

namespace {

// Opens without blocking (a FIFO without a writer would wait for one), and
// judges the opened file itself, so that nothing can be put in its place
// between the check and the reading. Status is the opened file's.
std::FILE* Open_Regular_File(const std::string& path, struct stat& status) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) Refuse(std::strerror(errno));
  if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(descriptor);
    Set_Open_Failure("not a regular file");
    throw not_a_regular_file();
  }
  const int flags = fcntl(descriptor, F_GETFL);
  std::FILE* file = flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0
                        ? nullptr
                        : fdopen(descriptor, "rb");
  if (file == nullptr) {
    const int error = errno;
    close(descriptor);
    Refuse(std::strerror(error));
  }
  return file;
}

}  // namespace

void Handle::Open(std::string_view name, Accept accept) {
  Close();
  std::string path(name);
  if (path.empty()) Refuse(std::strerror(ENOENT));
  // A regular file is judged as it is opened; any other name once it is.
  struct stat status {};
  const bool regular_only = accept == Accept::Only_Regular;
  std::FILE* file = regular_only ? Open_Regular_File(path, status) : std::fopen(path.c_str(), "rb");
  if (file == nullptr) Refuse(std::strerror(errno));
  // A device other than a terminal (the random-number device) never ends;
  // only a device is asked whether it is a terminal.
  if ((!regular_only && fstat(fileno(file), &status) != 0) ||
      !Is_Source_Kind(status.st_mode, S_ISCHR(status.st_mode) && isatty(fileno(file)) == 1)) {
    std::fclose(file);
    Refuse(S_ISDIR(status.st_mode) ? std::strerror(EISDIR) : "not a file, a FIFO or a terminal");
  }
  regular_ = S_ISREG(status.st_mode);
  // A file this run is writing (a document that includes its own output) is
  // no source: it would grow as fast as it is read and never end.
  if (Output_File::Is_Being_Written(file)) {
    std::fclose(file);
    Refuse("this run is writing it");
  }
  // Standard input read as a source (a pipe, a terminal) is read to its end
  // like a file, and the console no longer reads it.
  if (Is_Standard_Input(status)) Console::Leave_Input_To_Sources();
  if (buffer_ == nullptr) buffer_ = new char[Buffer_Size + Read_Slack];
  file_ = file;
  position_ = filled_ = 0;
  at_end_ = false;
  carry_.clear();
  // A name that opens but cannot be read (a directory) is not a source file.
  try {
    Fill();
  } catch (const read_error&) {
    const int error = errno;
    Close();
    Refuse(std::strerror(error));
  }
}

std::string_view Open_Failure() { return open_failure; }

void Set_Open_Failure(std::string_view reason) { open_failure = reason; }

bool Handle::Refill() {
  if (file_ == nullptr) throw read_error();
  if (at_end_) return false;
  size_t n = std::fread(buffer_, 1, Buffer_Size, file_);
  if (n == 0) {
    if (std::ferror(file_)) throw read_error();
    at_end_ = true;
    return false;
  }
  position_ = 0;
  filled_ = n;
  Clear_Slack();
  return true;
}

size_t Handle::Get_Line(char* item, size_t capacity, Line_Cut cut) {
  if (file_ == nullptr) throw read_error();
  size_t last = Take_Carry(item, capacity);
  if (last == capacity) return capacity;
  while (Fill()) {
    const char* start = buffer_ + position_;
    size_t available = filled_ - position_;
    size_t room = capacity - last;
    size_t scan = available < room ? available : room;
    size_t run = Plain_Length(start, scan);
    std::memcpy(item + last, start, run);
    last += run;
    position_ += run;
    if (run == room) return Cut_Full_Line(item, capacity, cut);
    if (position_ == filled_) continue;
    char c = buffer_[position_++];
    if (Is_Line_End(c)) return last;
    // CR or 26: dropped. The usual CR LF ends the line here at once.
    if (c == '\r' && position_ < filled_ && buffer_[position_] == '\n') {
      ++position_;
      return last;
    }
  }
  return last;
}

// The line is looked for in the buffer first; only a line that the rules
// change (a CR inside it, a 26, a cut) or that runs past the buffered bytes
// goes through Get_Line. A CR right before the line end is left out of the
// view.
std::string_view Handle::Read_Line(char* item, size_t capacity, Line_Cut cut,
                                   const Line_Marks& marks, Line_Facts& facts) {
  if (position_ < filled_ && carry_.empty()) {
    const char* start = buffer_ + position_;
    const size_t available = filled_ - position_;
    const size_t limit = available < capacity ? available : capacity;
    const Byte_Scan::Line_Scan scan = Byte_Scan::Scan_Line(start, limit, marks.Groups);
    if (scan.Stop < limit) {
      const char end = start[scan.Stop];
      size_t consumed = 0;
      if (Is_Line_End(end)) {
        consumed = scan.Stop + 1;
      } else if (end == '\r' && scan.Stop + 1 < available && start[scan.Stop + 1] == '\n') {
        consumed = scan.Stop + 2;
      }
      if (consumed != 0) {
        position_ += consumed;
        facts = {scan.First_Marked, scan.Ascii};
        return std::string_view(start, scan.Stop);
      }
    }
  }
  const size_t last = Get_Line(item, capacity, cut);
  facts.First_Marked = Byte_Scan::Find_Any_Of(item, last, '\t', marks.A, marks.B);
  facts.Ascii = Utf8_Text::Is_Ascii(std::string_view(item, last));
  return std::string_view(item, last);
}

size_t Handle::Take_Carry(char* item, size_t capacity) {
  if (carry_.empty()) return 0;
  size_t n = carry_.size() < capacity ? carry_.size() : capacity;
  std::memcpy(item, carry_.data(), n);
  carry_.erase(0, n);
  return n;
}

// Item is full. Without a cut at a blank, or where the line ends right after
// it, the rest of the line (or the empty line after one that exactly fills
// Item) waits for the next call.
size_t Handle::Cut_Full_Line(char* item, size_t capacity, Line_Cut cut) {
  // Where no blank cuts the line, it is cut where Item is full.
  const auto full = [&] { return whole_characters_ ? Whole_Piece(item, capacity) : capacity; };
  if (cut != Line_Cut::At_Blank || Line_Ends_Here()) return full();
  size_t after_blanks = capacity;
  while (after_blanks > 0 && !Is_Blank_Like(item[after_blanks - 1])) --after_blanks;
  if (after_blanks == 0) return full();
  size_t piece = after_blanks - 1;
  while (piece > 0 && Is_Blank_Like(item[piece - 1])) --piece;
  if (piece == 0) return full();
  carry_.assign(item + after_blanks, capacity - after_blanks);
  if (carry_.empty()) Skip_Blanks();
  return piece;
}

size_t Handle::Peek(char* out, size_t size) {
  if (filled_ - position_ < size && !at_end_) {
    // The bytes left go to the front of the buffer, the file's next after.
    std::memmove(buffer_, buffer_ + position_, filled_ - position_);
    filled_ -= position_;
    position_ = 0;
    while (filled_ < size && !at_end_) {
      size_t n = std::fread(buffer_ + filled_, 1, Buffer_Size - filled_, file_);
      if (n == 0) {
        if (std::ferror(file_)) throw read_error();
        at_end_ = true;
      }
      filled_ += n;
      Clear_Slack();
    }
  }
  const size_t available = filled_ - position_ < size ? filled_ - position_ : size;
  std::memcpy(out, buffer_ + position_, available);
  return available;
}

size_t Handle::Whole_Piece(char* item, size_t capacity) {
  // The character that the piece ends inside, if any, begins with a lead byte
  // among its last three bytes.
  char bytes[8];
  for (size_t back = 1; back <= 3 && back < capacity; ++back) {
    const unsigned char byte = static_cast<unsigned char>(item[capacity - back]);
    if (byte < 0x80) break;
    if (byte < 0xC0) continue;
    std::memcpy(bytes, item + capacity - back, back);
    const size_t more = Peek(bytes + back, 3);
    if (Utf8_Text::Whole_Prefix(std::string_view(bytes, back + more), back) == 0) {
      carry_.assign(bytes, back);
      return capacity - back;
    }
    break;
  }
  return capacity;
}

bool Handle::Line_Ends_Here() {
  while (Fill()) {
    char c = buffer_[position_];
    if (!Is_Dropped(c)) return Is_Line_End(c);
    ++position_;
  }
  return true;
}

void Handle::Skip_Blanks() {
  while (Fill()) {
    char c = buffer_[position_];
    if (Is_Line_End(c) || !Is_Blank_Like(c)) return;
    ++position_;
  }
}

size_t Handle::Get_Bytes(char* item, size_t size) {
  if (file_ == nullptr) throw read_error();
  size_t got = Take_Carry(item, size);
  size_t buffered = filled_ - position_;
  if (buffered >= size - got) buffered = size - got;
  std::memcpy(item + got, buffer_ + position_, buffered);
  position_ += buffered;
  got += buffered;
  // The rest straight from the file, past the buffer.
  while (got < size && !at_end_) {
    size_t n = std::fread(item + got, 1, size - got, file_);
    if (n == 0) {
      if (std::ferror(file_)) throw read_error();
      at_end_ = true;
    }
    got += n;
  }
  return got;
}

bool Handle::Past_Last_Line() {
  if (file_ == nullptr) throw read_error();
  if (!carry_.empty()) return false;
  while (Fill()) {
    if (!Is_Dropped(buffer_[position_])) return false;
    ++position_;
  }
  return true;
}

void Handle::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  position_ = filled_ = 0;
  at_end_ = false;
  carry_.clear();
}

}  // namespace Source_File

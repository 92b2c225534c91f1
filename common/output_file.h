// Text files written by both programs (the formatted document, the error log,
// the contents tables, the index files): bytes go out unchanged, a line end is
// CR LF and a page end a form feed. Writes are buffered and go to the file in
// large blocks.
//
// A file is written under a private name in the folder of its final name
// (created exclusively, so no link planted there is followed) and renamed over
// the final name once complete: an old file stays whole until the new one
// exists, and an interrupted run leaves no cut file behind. The private files
// are removed when the run is interrupted. A file that replaces an old one
// takes over its mode bits (and its group, where the user may give it); a new
// file gets 0666 less the file-creation mask.
//
// A file that could not be written whole, or any file once the run has ended
// early (Keep_Existing_Files), replaces no old file: the old one stays and the
// new one is removed. Where there was none, what was written is installed.
//
// A write or close that the platform refuses is told once per file to the
// failure report (see Set_Failure_Report); the handle then drops every
// further byte, and the bytes written before the fault stay in the file.
//
// The blocks go to the file through a Disk: the platform's own, or one that a
// test gives the run in its place (Filling_Disk).
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace Output_File {

struct cannot_create_output_file : std::exception {
  const char* what() const noexcept override { return "cannot_create_output_file"; }
};
struct write_error : std::exception {
  const char* what() const noexcept override { return "write_error"; }
};

// Where the blocks of the files go: the platform's write. A test stands in
// its own disk by deriving from it (Filling_Disk); every file of a run is
// written to the disk the run was given (Use_Disk).
class Disk {
 public:
  Disk() = default;
  Disk(const Disk&) = delete;
  Disk& operator=(const Disk&) = delete;
  Disk(Disk&&) = delete;
  Disk& operator=(Disk&&) = delete;
  virtual ~Disk() = default;

  // Writes the whole block to the open descriptor; 0, or the error number
  // when the disk refuses it.
  virtual int Write(int descriptor, const char* data, size_t size);
};

// The platform's disk, which every run writes to unless it is given another.
Disk& Platform_Disk();

// A disk that takes a number of bytes, from every file written to it
// together, and then refuses every write as full (ENOSPC); the block that
// reaches the limit is written up to it.
class Filling_Disk : public Disk {
 public:
  explicit Filling_Disk(size_t room) : room_(room) {}
  int Write(int descriptor, const char* data, size_t size) override;

 private:
  size_t room_;  // bytes the disk still takes
};

// The files created from here on are written to the disk, until the next
// call. The run's start gives it (Driver::Start_Up, Qlmidx::Run); the disk
// must outlive the files written to it.
void Use_Disk(Disk& disk);

enum class Kind {
  // Written privately and renamed over the final name at Close.
  Replaced,
  // The output document: as Replaced, but an existing final name that is not
  // a regular file (a FIFO, a terminal, standard output) is written in place.
  Document,
  // A work file: written privately, read back by its private name, never
  // installed; removed by Discard (or when the handle goes).
  Work,
  // The error log: as Replaced, but installed whatever happened to the run,
  // since it tells what did.
  Log,
};

class Handle {
 public:
  Handle() = default;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  // An open file is closed (and installed, unless it is a work file).
  ~Handle();

  // Creates the private file for the final name: cannot_create_output_file,
  // also when the final name holds a directory, or anything but a regular
  // file or a link (a device, a FIFO) and the file is no document written
  // in place and no work file, and when the name holds something else than
  // Remember_Entry found there. A document written in place is checked
  // once open: the file opened must be the one judged (a link at the name
  // is never followed where there was none).
  void Create(std::string_view name, Kind kind = Kind::Replaced);
  // The writes raise write_error on a handle that is not open; after a
  // platform failure they drop their bytes.
  void Put(char c) {
    if (used_ == Buffer_Size) Flush_Buffer();
    if (descriptor_ < 0) throw write_error();
    buffer_[used_++] = c;
    line_holds_chars_ = true;
    page_written_ = true;
  }
  void Put(std::string_view text) {
    // The usual case: the text fits in what is left of the buffer.
    if (descriptor_ >= 0 && !text.empty() && text.size() <= Buffer_Size - used_) {
      std::memcpy(buffer_ + used_, text.data(), text.size());
      used_ += text.size();
      line_holds_chars_ = true;
      page_written_ = true;
      return;
    }
    Put_Spanning(text);
  }
  void Put_Line(std::string_view text) {
    if (char* place = Line_Place(text.size())) {
      if (!text.empty()) std::memcpy(place, text.data(), text.size());
      Line_Placed(text.size());
      return;
    }
    Put(text);
    New_Line();
  }
  // Where a line of Size bytes can be built straight in the buffer, with
  // Line_Slack bytes behind it that the builder may overwrite: null when
  // what is left of the buffer is too small (Put_Line then takes its own
  // way). Line_Placed(Size) then ends the line, as Put_Line would have with
  // the same bytes; the buffer fills and goes to the file as with Put_Line.
  static constexpr size_t Line_Slack = 32;
  char* Line_Place(size_t size) {
    if (descriptor_ < 0) throw write_error();
    return size + 2 + Line_Slack <= Buffer_Size - used_ ? buffer_ + used_ : nullptr;
  }
  void Line_Placed(size_t size) {
    char* end = buffer_ + used_ + size;
    end[0] = '\r';
    end[1] = '\n';
    used_ += size + 2;
    line_holds_chars_ = false;
    page_written_ = true;
    ++page_lines_;
  }
  void New_Line();
  // Ends the page with a form feed, preceded by a line end when the current
  // line holds characters or nothing was written since the last page end.
  void New_Page();
  // Finish, then Install (a work file stays under its private name).
  void Close();
  // Writes what is buffered and closes the descriptor; the file stays under
  // its private name, to be read back, installed or discarded.
  void Finish();
  // Renames the private file over the final name (after Finish). The bytes
  // written before a failure are installed where the final name held
  // nothing: nothing written is lost. Where it holds a file, a failed file
  // (or any, once Keep_Existing_Files holds) is removed instead and the old
  // one kept (see Kept_Files). A device, FIFO or directory that appeared at
  // the final name during the run is not replaced: a failure.
  void Install();
  // Installs the file and removes it again, with any older file of the final
  // name: what a contents table leaves once it is printed.
  void Install_And_Remove();
  // Removes the private file, leaving the final name as it was.
  void Discard();
  bool Is_Open() const { return descriptor_ >= 0; }
  // Bytes given to the file so far, buffered ones included (also after Close).
  unsigned long long Bytes_Written() const { return flushed_ + used_; }
  // Line ends written since the last page end: the line now being written is
  // the next one of the page.
  size_t Lines_On_Page() const { return page_lines_; }
  // Something was written since the last page end.
  bool Page_Written() const { return page_written_; }
  // A write, close or rename failed.
  bool Failed() const { return failed_; }
  // The final name, by which failures are reported.
  const std::string& Name() const { return name_; }
  // The name the bytes are written under (the final name when in place).
  const std::string& Written_Name() const { return in_place_ ? name_ : private_name_; }

  // Writes the buffered bytes to the file.
  void Flush_Buffer();

 private:
  friend void Close_All();
  friend bool Is_Being_Written(std::FILE* file);
  void Put_Spanning(std::string_view text);
  void Fail(int error);
  // Close, or Discard for a work file.
  void Release();
  void Forget_Private_Name();

  // The block size is part of what a run shows when a disk fills: the
  // failure is found when a block is written and reported with the source
  // line of that moment, and the formatter reads no further source file
  // after it. Larger blocks, or blocks written later by another thread,
  // would move that moment.
  static constexpr size_t Buffer_Size = 1 << 16;

  int descriptor_ = -1;
  Disk* disk_ = nullptr;  // where the blocks go, from Create on
  Kind kind_ = Kind::Replaced;
  bool in_place_ = false;
  bool failed_ = false;
  bool line_holds_chars_ = false;
  bool page_written_ = false;
  size_t used_ = 0;
  unsigned long long flushed_ = 0;
  size_t page_lines_ = 0;
  char* buffer_ = nullptr;
  int private_slot_ = -1;  // in the list of files to remove on an interruption
  std::string name_;
  std::string private_name_;
  Handle* next_open_ = nullptr;
  Handle* previous_open_ = nullptr;
};

// Told once per file of its first failure, with the platform's error number.
using Failure_Report = void (*)(const Handle& file, int error);
void Set_Failure_Report(Failure_Report report);
// True once any file of the run failed.
bool Any_Failure();

// Why the last Create failed: the platform's error number, or 0 where the
// name was refused as it stands (a directory, a device, a FIFO, a name that
// changed since it was judged).
int Last_Create_Error();
// The same as a reason to show: the platform's text, or "not a regular file".
std::string Create_Failure_Reason();

// The run ended early (a fault): from here on no file but the error log is
// installed over an existing one. False: back to the usual rule, and
// Kept_Files emptied.
void Keep_Existing_Files(bool keep);
// The final names whose old files were kept, in the order they were kept.
const std::vector<std::string>& Kept_Files();

// Notes what the name holds now (the entry and, through a link, the file it
// leads to): the next Create of the name refuses it when the name then
// holds anything else. Taken before a question to the user, whose answer
// may come long after.
void Remember_Entry(std::string_view name);
// Drops what Remember_Entry noted, where no Create used it (the end of a run).
void Forget_Entry();

// True when the name is an entry of the folder other than a directory that
// can be opened for reading, or a symbolic link (dangling or not), which the
// run would replace.
bool Exists(std::string_view name);
// Removes the file (a link itself, never its target); True when it does not
// exist or was removed.
bool Delete(std::string_view name);

// Closes every open file (on the way out of the program, whatever the path).
void Close_All();

// True when the stream, open for reading, is a file that one of the open
// handles is writing, by its private name or its final one.
bool Is_Being_Written(std::FILE* file);

// Removes every private file not yet installed. Safe inside a signal handler.
void Remove_Private_Files();

}  // namespace Output_File

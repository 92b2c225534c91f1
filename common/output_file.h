// Text files written by both programs (the formatted document, the error log,
// the contents tables, the index files): bytes go out unchanged, a line end is
// CR LF and a page end a form feed. Writes are buffered and go to the file in
// large blocks; every open file is flushed on every way out of the program.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

namespace Output_File {

struct cannot_create_output_file : std::exception {
  const char* what() const noexcept override { return "cannot_create_output_file"; }
};
struct write_error : std::exception {
  const char* what() const noexcept override { return "write_error"; }
};

class Handle {
 public:
  Handle() = default;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle();

  // Creates the file, replacing an existing one: cannot_create_output_file.
  void Create(std::string_view name);
  // The writes raise write_error, also on a handle that is not open.
  void Put(char c) {
    if (used_ == Buffer_Size) Flush_Buffer();
    if (file_ == nullptr) throw write_error();
    buffer_[used_++] = c;
    line_holds_chars_ = true;
    page_written_ = true;
  }
  void Put(std::string_view text) {
    // The usual case: the text fits in what is left of the buffer.
    if (file_ != nullptr && !text.empty() && text.size() <= Buffer_Size - used_) {
      std::memcpy(buffer_ + used_, text.data(), text.size());
      used_ += text.size();
      line_holds_chars_ = true;
      page_written_ = true;
      return;
    }
    Put_Spanning(text);
  }
  void Put_Line(std::string_view text);
  void New_Line();
  // Ends the page with a form feed, preceded by a line end when the current
  // line holds characters or nothing was written since the last page end.
  void New_Page();
  // Writes what is buffered and closes the file. A failure to write the rest
  // raises write_error after the file is closed.
  void Close();
  bool Is_Open() const { return file_ != nullptr; }

  // Writes the buffered bytes to the file (used on the way out of the program).
  void Flush_Buffer();

 private:
  friend void Flush_All();
  void Put_Spanning(std::string_view text);
  friend bool Is_Being_Written(std::FILE* file);

  static constexpr size_t Buffer_Size = 1 << 16;

  std::FILE* file_ = nullptr;
  bool failed_ = false;
  bool line_holds_chars_ = false;
  bool page_written_ = false;
  size_t used_ = 0;
  char* buffer_ = nullptr;
  Handle* next_open_ = nullptr;
  Handle* previous_open_ = nullptr;
};

// True when a file of that name can be opened for reading.
bool Exists(std::string_view name);
// Removes the file; True when it does not exist or was removed.
bool Delete(std::string_view name);

// Flushes every open file (on the way out of the program, whatever the path).
void Flush_All();

// True when the stream, open for reading, is a file that one of the handles
// is writing (by whatever name it was opened).
bool Is_Being_Written(std::FILE* file);

// Test seam: after N more bytes have reached the disk, every write fails.
// A negative N switches the fault off.
void Fail_Writes_After(long long n);

}  // namespace Output_File

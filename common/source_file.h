// Source files read line by line. A line ends at LF (CR LF too) or at a form
// feed; CR and the end-of-file character 26 are dropped wherever they occur;
// a line end just before the end of the file gives no further empty line.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "common/byte_scan.h"

namespace Source_File {

struct cannot_open_input_file : std::exception {
  const char* what() const noexcept override { return "cannot_open_input_file"; }
};
// Opened for Only_Regular, the name is another kind of file (a FIFO, a
// directory, a device).
struct not_a_regular_file : cannot_open_input_file {
  const char* what() const noexcept override { return "not_a_regular_file"; }
};
struct read_error : std::exception {
  const char* what() const noexcept override { return "read_error"; }
};

// Why the last Open failed (the system's reason, or why the file is no
// source), for the report that names the file; a caller that refuses a file
// itself sets its own reason.
std::string_view Open_Failure();
void Set_Open_Failure(std::string_view reason);

// The number of leading bytes of [begin, begin + size) that a line read hands
// over unchanged: those before the first line end, form feed, CR or 26. Reads
// up to fifteen bytes behind the range, which must be readable.
size_t Plain_Length(const char* begin, size_t size);

// How a line longer than the buffer is cut into pieces. At_Blank cuts at the
// last blank of the full buffer so that no word is split: the piece ends
// before that run of blanks, the blanks are dropped, and the next piece
// begins with the next character that is not a blank. Where the buffer holds
// no such cut (no blank, or blanks only before it), it is cut where it is
// full, as At_Capacity always does. A blank is any character of code 32 or
// less.
enum class Line_Cut { At_Capacity, At_Blank };

// The bytes that a line read drops wherever they occur: CR and the
// end-of-file character 26.
inline bool Is_Dropped(char c) { return c == '\r' || c == 26; }

// The two bytes besides the tab that the reader of a line looks for, also
// in the form the line scan takes them: made once while they stay the same.
struct Line_Marks {
  Line_Marks(char a, char b) : A(a), B(b), Groups(a, b) {}
  char A;
  char B;
  Byte_Scan::Line_Mark_Groups Groups;
};

// What the scan of a line saw, so that its reader need not scan it again.
struct Line_Facts {
  size_t First_Marked = 0;  // the first tab, A or B; or the line's length
  bool Ascii = true;        // no byte above 127
};

// The kinds of file a source may be: a regular file, a FIFO, or a terminal
// (a character device for which the terminal test held).
bool Is_Source_Kind(mode_t mode, bool terminal);

// Which kinds of file Open takes: those of Is_Source_Kind, or regular files
// only (a file of fixed content that a run reads whole).
enum class Accept { Sources, Only_Regular };

class Handle {
 public:
  Handle() = default;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle();

  // Opens the file for reading: cannot_open_input_file, also for a file of
  // another kind than Is_Source_Kind allows. With Only_Regular any other
  // kind is not_a_regular_file, found without waiting for a FIFO's writer.
  void Open(std::string_view name, Accept accept = Accept::Sources);
  // The open file is a regular file (not a FIFO or a terminal).
  bool Is_Regular() const { return regular_; }
  // Reads the next line into Item and returns the number of characters
  // stored. Reading stops at the line end (consumed) or when Item is full (the
  // line end is then left for the next call; see Line_Cut): read_error.
  size_t Get_Line(char* item, size_t capacity, Line_Cut cut = Line_Cut::At_Capacity);
  // The next line as Get_Line stores it. A line that lies whole in the read
  // buffer, shorter than Capacity and unchanged by the line rules (the common
  // case) is seen there in place, not copied; any other is stored in Item.
  // The view lives until the next read from this handle. Facts tells what
  // the same scan saw of the line's bytes: read_error.
  std::string_view Read_Line(char* item, size_t capacity, Line_Cut cut, const Line_Marks& marks,
                             Line_Facts& facts);
  // With True, a line cut where Item is full (not at a blank) is cut before a
  // UTF-8 character that does not fit whole, which then begins the next piece.
  void Set_Whole_Characters(bool whole) { whole_characters_ = whole; }
  // Reads the next Size bytes into Item as they stand in the file, line ends
  // and all, and returns how many were read: fewer only at the end of the
  // file. read_error.
  size_t Get_Bytes(char* item, size_t size);
  // True when no further line can be read: read_error. Decided at once
  // where the next byte is buffered and is not one that the rules drop.
  bool End_Of_File() {
    if (position_ < filled_ && carry_.empty() && !Is_Dropped(buffer_[position_])) return false;
    return Past_Last_Line();
  }
  void Close();
  bool Is_Open() const { return file_ != nullptr; }

 private:
  static constexpr size_t Buffer_Size = 1 << 17;
  // Bytes behind the buffer that the line scan may read (sixteen at a time).
  static constexpr size_t Read_Slack = 16;

  // End_Of_File where the next byte is not at hand or is dropped.
  bool Past_Last_Line();
  // Makes at least one byte available; false at the end of the file.
  bool Fill() { return position_ < filled_ || Refill(); }
  bool Refill();
  // The bytes the line scan reads behind the buffered ones hold zeros, not
  // what an earlier read left there or nothing at all.
  void Clear_Slack() { std::memset(buffer_ + filled_, 0, Read_Slack); }
  // Moves the characters kept back by a cut into Item; returns how many.
  size_t Take_Carry(char* item, size_t capacity);
  // The rest of a full Item, where the line goes on past it.
  size_t Cut_Full_Line(char* item, size_t capacity, Line_Cut cut);
  // True when the line ends right here (dropped bytes are passed over).
  bool Line_Ends_Here();
  // Passes over the blanks that follow a cut, up to the line end.
  void Skip_Blanks();
  // Copies up to Size of the next bytes of the file into Out without
  // consuming them; fewer only at the end of the file.
  size_t Peek(char* out, size_t size);
  // The length of a full Item once a character that runs past its end is
  // taken off and kept for the next piece.
  size_t Whole_Piece(char* item, size_t capacity);

  std::FILE* file_ = nullptr;
  char* buffer_ = nullptr;
  size_t position_ = 0;
  size_t filled_ = 0;
  bool at_end_ = false;
  bool whole_characters_ = false;
  // The characters after the blanks of the last cut: they begin the next
  // piece of the line.
  std::string carry_;
  bool regular_ = false;
};

}  // namespace Source_File

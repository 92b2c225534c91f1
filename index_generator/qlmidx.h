// The index generator: reads the index entry file "qlm.idx" that the
// formatter wrote, sorts its entries, groups them under heading letters and
// writes "qlmidx.qlm", a formatter source that lays the index out in two
// columns per page. The three steps pass their data through the work file
// "qlmidx.tmp" and the run state.
#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/output_file.h"
#include "common/source_file.h"

namespace Qlmidx {

struct cannot_open_input_file : std::exception {
  const char* what() const noexcept override { return "cannot_open_input_file"; }
};
struct input_file_format : std::exception {
  const char* what() const noexcept override { return "input_file_format"; }
};
struct cannot_create_temp_file : std::exception {
  const char* what() const noexcept override { return "cannot_create_temp_file"; }
};
struct cannot_open_temp_file : std::exception {
  const char* what() const noexcept override { return "cannot_open_temp_file"; }
};
struct temp_file_error : std::exception {
  const char* what() const noexcept override { return "temp_file_error"; }
};
struct cannot_create_output_file : std::exception {
  const char* what() const noexcept override { return "cannot_create_output_file"; }
};
struct invalid_number : std::exception {
  const char* what() const noexcept override { return "invalid_number"; }
};
struct entry_too_wide : std::exception {
  const char* what() const noexcept override { return "entry_too_wide"; }
};

inline constexpr std::string_view Banner = "QLMIDX, Version 1.2";
inline constexpr std::string_view Program_Name = "QLMIDX";
inline constexpr std::string_view Input_File_Name = "qlm.idx";
inline constexpr std::string_view Output_File_Name = "qlmidx.qlm";
inline constexpr std::string_view Work_File_Name = "qlmidx.tmp";

struct Run_State {
  bool Help_Given = false;
  int Text_Width = 0;  // width of an output line
  int Body_Lines = 0;  // lines per column
  size_t Entry_Width = 0;
  size_t Entry_Count = 0;  // lines in the work file
};

// The whole program: banner, options, the three steps, the summary. Answers
// the exit status: 1 when an error was reported, else 0.
int Run();
// Shows the help text for "-h" and "-H", and for any other option reports
// "4.1.I" after it; an argument that does not begin with "-" is ignored.
void Process_Option(Run_State& state, std::string_view argument);

// A decimal number 0..32767 with optional blanks around it and an optional
// sign: invalid_number.
int To_Number(std::string_view text);
char To_Upper(char c);

// Takes the header numbers of "qlm.idx" and copies its entry lines to the
// work file, leaving out every line equal to the one before it.
void Read_Index_File(Run_State& state);
// Sorts the work file and writes it back with a heading pair before every
// group of entries that begin with the same upper-case character.
void Sort_Entries(Run_State& state);
// Writes "qlmidx.qlm" from the work file, which it then deletes.
void Write_Output(Run_State& state);

// Reads lines whole, whatever their length, into storage that is kept from
// line to line.
class Line_Reader {
 public:
  // The next line of the file; valid until the next call.
  std::string_view Get_Line(Source_File::Handle& file);

 private:
  std::vector<char> buffer_ = std::vector<char>(256);
};

// The lines of the work file in one block, each record followed by the two
// bytes of its line end; positions count from 1.
class Entry_Table {
 public:
  // Reads Count lines of exactly Width characters from the work file and
  // deletes it: cannot_open_temp_file, temp_file_error for a line of another
  // length or a missing line.
  void Load(size_t count, size_t width);
  std::string_view Record(size_t position) const {
    return {bytes_.get() + (position - 1) * Stride(), width_};
  }
  size_t Count() const { return count_; }
  size_t Width() const { return width_; }
  // The records in ascending order of unsigned character codes ("B" before
  // "a"), equal records in any order.
  std::vector<const char*> Sorted_Records() const;

 private:
  // Bytes behind the last record, for the line check that reads ahead.
  static constexpr size_t Slack = 16;
  size_t Stride() const { return width_ + 2; }
  // Line by line, for a work file whose lines do not all stand as written.
  void Load_Lines(Source_File::Handle& work);

  std::unique_ptr<char[]> bytes_;
  size_t count_ = 0;
  size_t width_ = 0;
};

struct Page_Column {
  // Table positions shown in the column; both 0 when it is empty.
  size_t First = 0;
  size_t Last = 0;
  // The last line examined in this column was the first of a heading pair.
  bool Heading_Seen = false;
};

struct Column_Plan {
  size_t Remaining = 0;  // table lines not yet placed on a page
  Page_Column Column_1;
  Page_Column Column_2;
  size_t Column_2_Left = 0;  // lines of column 2 not yet printed
};

// Places the next page: column 1 continues where column 2 of the page before
// ended, column 2 takes what follows; each takes at most Body_Lines lines.
void Plan_Page(Column_Plan& plan, size_t body_lines);
// Writes the planned page, one line of Text_Width characters per line of
// column 1, column 2 flush right over column 1.
void Write_Page(Column_Plan& plan, const Entry_Table& table, size_t text_width,
                Output_File::Handle& output);
// True when the record is the first line of a heading pair in the column
// (printed as an empty slot); the second line of the pair is printed.
bool Is_Heading(Column_Plan& plan, std::string_view record, int column);

}  // namespace Qlmidx

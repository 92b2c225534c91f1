// The index generator: reads the index entry file "qlm.idx" that the
// formatter wrote, sorts its entries, groups them under heading letters and
// writes "qlmidx.qlm", a formatter source that lays the index out in two
// columns per page. The three steps pass their data through the work file
// "qlmidx.tmp" and the run state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/checked.h"
#include "common/output_file.h"
#include "common/source_file.h"
#include "common/utf8_text.h"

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
// A file of the run could not be written; the output-file layer named it.
struct file_not_written : std::exception {
  const char* what() const noexcept override { return "file_not_written"; }
};

inline constexpr std::string_view Banner = "QLMIDX, Version 1.2";
inline constexpr std::string_view Program_Name = "QLMIDX";
inline constexpr std::string_view Input_File_Name = "qlm.idx";
inline constexpr std::string_view Output_File_Name = "qlmidx.qlm";
inline constexpr std::string_view Work_File_Name = "qlmidx.tmp";

struct Run_State {
  bool Help_Given = false;
  bool Merge_Pages = false;  // -m: one entry per entry text, its pages merged
  int Text_Width = 0;        // width of an output line
  int Body_Lines = 0;        // lines per column
  size_t Entry_Width = 0;
  size_t Entry_Count = 0;  // lines in the work file
  // The work file the next step reads, and the one this run wrote last
  // (under a private name, removed when the run ends).
  std::string Work_File = std::string(Work_File_Name);
  Output_File::Handle Work;
  // Option -u8: the entries are UTF-8, their widths display columns.
  bool Utf8 = false;
  // A -wd option named no folder (exit status 2).
  bool Unusable = false;
};

// The whole program: banner, options, the three steps, the summary. Answers
// the exit status: 2 when -wd names no folder, 1 when an error was reported,
// else 0. Its files are written to the disk (a test gives one that fills
// up); those created after the run go to the platform's disk again.
int Run(Output_File::Disk& disk = Output_File::Platform_Disk());
// "-m" and "-M" set Merge_Pages, "-u8" and "-U8" Utf8, "-wdDIR" and
// "-WDDIR" the folder of the fixed-name files. Shows the help text for "-h"
// and "-H", and for any other option reports "4.1.I" after it; an argument
// that does not begin with "-" is ignored.
void Process_Option(Run_State& state, std::string_view argument);

// A decimal number 0..32767 with optional blanks around it and an optional
// sign: invalid_number.
int To_Number(std::string_view text);
char To_Upper(char c);

// Takes the header numbers of "qlm.idx" and copies its entry lines to the
// work file, leaving out every line equal to the one before it.
void Read_Index_File(Run_State& state);
// Sorts the work file and writes it back with a heading pair before every
// group of entries that begin with the same upper-case character; with
// Merge_Pages the records of one entry text become one merged entry.
void Sort_Entries(Run_State& state);
// Removes the work file just read (a private one, or one a test made).
void Drop_Work_File(Run_State& state);
// Starts the next work file (cannot_create_temp_file), and ends it
// (file_not_written when it could not be written whole).
void Begin_Work_File(Run_State& state);
void End_Work_File(Run_State& state);
// Writes "qlmidx.qlm" from the work file, which it then deletes. An old
// "qlmidx.qlm" is replaced only by a complete new one.
void Write_Output(Run_State& state);

// Reads lines whole into storage that is kept from line to line. No line
// that the formatter writes is longer than Max_Line_Length.
class Line_Reader {
 public:
  static constexpr size_t Max_Line_Length = Max_Natural_15;
  // The next line of the file; valid until the next call. A longer line is
  // input_file_format, once that much of it is read.
  std::string_view Get_Line(Source_File::Handle& file);

 private:
  std::vector<char> buffer_ = std::vector<char>(256);
};

// The lines of the work file in one block, each record followed by the two
// bytes of its line end; positions count from 1.
class Entry_Table {
 public:
  // Reads Count lines of exactly Width characters from the named work file:
  // cannot_open_temp_file, temp_file_error for a line of another length or a
  // missing line.
  void Load(const std::string& work_file, size_t count, size_t width);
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
// (printed as an empty slot); the second line of the pair is printed. The
// heading character is the record's first First bytes.
bool Is_Heading(Column_Plan& plan, std::string_view record, int column, size_t first = 1);

// The steps with -u8: every line of the work file has the entry width in
// display columns, whatever its bytes; headings take the upper case of the
// first character.

// The lines of the work file, each Width columns wide, in one block.
class Column_Table {
 public:
  // As Entry_Table::Load, with the width in columns.
  void Load(const std::string& work_file, size_t count, size_t width);
  std::string_view Record(size_t position) const {
    return std::string_view(bytes_).substr(starts_[position - 1],
                                           starts_[position] - starts_[position - 1]);
  }
  size_t Count() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  size_t Width() const { return width_; }
  // The records in ascending order of unsigned bytes, which is the order of
  // the code points.
  std::vector<std::string_view> Sorted_Records() const;

 private:
  std::string bytes_;
  std::vector<size_t> starts_;  // of every record, and the end of the last
  size_t width_ = 0;
};

void Sort_Entries_Columns(Run_State& state);
void Write_Page_Columns(Column_Plan& plan, const Column_Table& table, size_t text_width,
                        Output_File::Handle& output, Utf8_Text::Column_Line& line);
// Opens a work file for reading; failing, it is cannot_open_temp_file.
void Open_Work_File(Source_File::Handle& work, const std::string& work_file);

void Write_Output_Columns(Run_State& state);

// Writes qlmidx.qlm: the no-fill frame around the pages that write_pages
// puts out, under a private name, installed only when every byte is
// written (on any failure an old qlmidx.qlm stays as it was).
void Write_Index_Source(const std::function<void(Output_File::Handle&)>& write_pages);

// Merging the pages of an entry (option -m).

// A record cut into its entry text, without the blanks that end it, and the
// page number that ends the record: a run of digits or of roman letters of
// one case, that starts the record or follows a blank.
struct Record_Parts {
  std::string_view Entry_Text;
  std::string_view Page_Text;
  bool Roman = false;
};
// False when the record does not end in such a number (a page text such as
// "- 3 -"): the record is never merged.
bool Split_Record(std::string_view record, Record_Parts& parts);
// The value of a run of roman letters, each letter that stands before a
// greater one counted negative.
uint64_t Roman_Value(std::string_view letters);
// True when the decimal number After is one more than Before; both without
// leading zeros (zero is the empty text), of any length.
bool Is_Next_Decimal(std::string_view before, std::string_view after);

// One entry text and its pages, laid out in lines of the entry width: the
// page list flush right, roman pages first, then arabic ones, each page once
// and in numeric order, three or more consecutive pages as a range "12-14".
class Merged_Entry {
 public:
  void Start(std::string_view entry_text);
  void Add_Page(const Record_Parts& parts);
  // Lays the entry out in lines of Width characters: the entry text and as
  // many parts of the page list as fit, then continuation lines with at
  // least four blanks at the left; every line but the last ends with ",".
  // False when a part does not fit a continuation line, or when the first
  // line would read as a heading (an entry text of one character or none
  // and no part beside it). With Columns, the width and the entry text are
  // measured in display columns.
  bool Lay_Out(size_t width, bool columns = false);
  size_t Line_Count() const { return line_ends_.size(); }
  std::string_view Line(size_t index) const {
    const size_t start = index == 0 ? 0 : line_ends_[index - 1];
    return std::string_view(lines_).substr(start, line_ends_[index] - start);
  }

 private:
  struct Page {
    bool Roman;
    uint64_t Roman_Value;
    std::string_view Digits;  // an arabic page without leading zeros
    std::string_view Text;
  };
  // A page alone (Last empty) or a range First-Last.
  struct Part {
    std::string_view First;
    std::string_view Last;
    size_t Length() const { return Last.empty() ? First.size() : First.size() + 1 + Last.size(); }
  };
  void Make_Parts();
  // The end of the parts from First on that fit in Room characters, joined
  // by ", " and followed by "," unless they are the last.
  size_t Take_Parts(size_t first, size_t room) const;
  // One line: the entry text when With_Text, the parts [First, Last) flush
  // right.
  void Put_Line(size_t first, size_t last, bool with_text);

  std::string_view entry_text_;
  std::vector<Page> pages_;
  std::vector<Part> parts_;
  std::string lines_;
  std::vector<size_t> line_ends_;  // in lines_
  size_t width_ = 0;
  size_t text_width_ = 0;  // of the entry text, in the measure of width_
};

// Writes the sorted records to the work file with the records of each entry
// text merged, and a heading pair before every group of one upper-case first
// character. An entry of several lines that would run past the end of a
// column of Body_Lines lines starts the next column instead (blank lines
// fill the rest; columns take Body_Lines lines each, in order). Answers the
// number of lines written.
size_t Write_Merged_Entries(Output_File::Handle& work, const std::vector<const char*>& order,
                            size_t width, size_t body_lines);
// The same with -u8: records of Width display columns, headings from the
// upper case of the first character.
size_t Write_Merged_Entries(Output_File::Handle& work, const std::vector<std::string_view>& order,
                            size_t width, size_t body_lines);

}  // namespace Qlmidx

// The index generator: reads the index entry file "qlm.idx" that the
// formatter wrote, sorts its entries, groups them under heading letters and
// writes "qlmidx.qlm", a formatter source that lays the index out in two
// sides per page. The three steps (qlmidx_read.h, qlmidx_sort.h with
// qlmidx_merge.h, qlmidx_pages.h) pass their data through the work file
// "qlmidx.tmp" (qlmidx_work_file.h) and the run state. This header holds
// what the whole program shares: its faults, its file names, the run state
// and the command line.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include "common/output_file.h"

namespace Qlmidx {

struct cannot_open_input_file : std::exception {
  const char* what() const noexcept override { return "cannot_open_input_file"; }
};
// qlm.idx is there but is no regular file (a FIFO, a directory, a device).
struct input_not_regular_file : cannot_open_input_file {
  const char* what() const noexcept override { return "input_not_regular_file"; }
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
  bool Collate = false;      // -c: sorted by letters, ignoring case and accents
  int Text_Width = 0;        // width of an output line
  int Body_Lines = 0;        // lines per side of a page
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

// How the widths of entries are counted: in bytes, or with -u8 in the
// display columns of their UTF-8 characters.
enum class Measure { Bytes, Columns };
inline Measure Measure_Of(const Run_State& state) {
  return state.Utf8 ? Measure::Columns : Measure::Bytes;
}
inline char To_Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
// The width of a text of UTF-8 characters in display columns.
size_t Column_Width(std::string_view text);
// The upper case of the first UTF-8 character of a text that is not empty,
// stored in Letter.
std::string_view Upper_First_Character(std::string_view text, char (&letter)[4]);
// The width of a text in the measure. Inline with the next: they are asked
// once per record.
inline size_t Text_Width(std::string_view text, Measure measure) {
  return measure == Measure::Bytes ? text.size() : Column_Width(text);
}
// The first character of a record that is not empty, in upper case: its
// first byte, or in columns its first UTF-8 character; stored in Letter.
inline std::string_view Upper_First(std::string_view record, Measure measure, char (&letter)[4]) {
  if (measure == Measure::Columns) return Upper_First_Character(record, letter);
  letter[0] = To_Upper(record[0]);
  return {letter, 1};
}
// True when two such first characters are the same; compared in place, as
// it is asked once per record.
inline bool Same_Letter(std::string_view left, std::string_view right) {
  if (left.size() != right.size()) return false;
  for (size_t i = 0; i < left.size(); ++i) {
    if (left[i] != right[i]) return false;
  }
  return true;
}

// The whole program: banner, options, the three steps, the summary. Answers
// the exit status: 2 when -wd names no folder, 1 when an error was reported,
// else 0. Its files are written to the disk (a test gives one that fills
// up); those created after the run go to the platform's disk again.
int Run(Output_File::Disk& disk = Output_File::Platform_Disk());
// "-m" and "-M" set Merge_Pages, "-c" and "-C" Collate, "-u8" and "-U8"
// Utf8, "-wdDIR" and "-WDDIR" the folder of the fixed-name files. Shows the
// help text for "-h" and "-H", and for any other option reports "4.1.I"
// after it; an argument that does not begin with "-" is ignored.
void Process_Option(Run_State& state, std::string_view argument);

// A decimal number 0..32767 with optional blanks around it and an optional
// sign: invalid_number.
int To_Number(std::string_view text);

}  // namespace Qlmidx

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "common/output_file.h"
#include "common/source_file.h"
#include "index_generator/qlmidx.h"

namespace Qlmidx {

namespace {

constexpr int Max_Number = 32767;

bool Is_Blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

int Read_Header_Number(Source_File::Handle& input, Line_Reader& reader) {
  if (input.End_Of_File()) throw input_file_format();
  try {
    return To_Number(reader.Get_Line(input));
  } catch (const invalid_number&) {
    throw input_file_format();
  } catch (const Source_File::read_error&) {
    throw input_file_format();
  }
}

// Records are sorted through a table of their addresses, each with its first
// bytes as one number, so that most comparisons stay inside this table; the
// records are then written in that order. Unsigned byte order decides, so
// "B" comes before "a".
constexpr size_t Prefix_Length = sizeof(uint64_t);

struct Sort_Key {
  uint64_t Prefix;
  const char* Record;
};

// The first bytes in big-endian order, short records padded with zeros:
// comparing prefixes as numbers compares the bytes as unsigned characters.
Sort_Key Make_Sort_Key(std::string_view record) {
  uint64_t prefix = 0;
  for (size_t i = 0; i < Prefix_Length; ++i) {
    prefix <<= 8;
    if (i < record.size()) prefix |= static_cast<unsigned char>(record[i]);
  }
  return {prefix, record.data()};
}

}  // namespace

int To_Number(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && Is_Blank(text[i])) ++i;
  if (i == text.size()) throw invalid_number();
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  size_t first_digit = i;
  int value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i] - '0');
    if (value > Max_Number) throw invalid_number();
    ++i;
  }
  if (i == first_digit) throw invalid_number();
  while (i < text.size() && Is_Blank(text[i])) ++i;
  if (i != text.size()) throw invalid_number();
  if (negative && value != 0) throw invalid_number();
  return value;
}

char To_Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string_view Line_Reader::Get_Line(Source_File::Handle& file) {
  size_t length = 0;
  for (;;) {
    size_t room = buffer_.size() - length;
    size_t stored = file.Get_Line(buffer_.data() + length, room);
    length += stored;
    // A full buffer may hold only part of the line; the next call delivers
    // the rest, or nothing when the line ended exactly there.
    if (stored < room) return {buffer_.data(), length};
    buffer_.resize(buffer_.size() * 2);
  }
}

void Entry_Table::Load(size_t count, size_t width) {
  if (width != 0 && count > std::numeric_limits<size_t>::max() / width) throw std::bad_alloc();
  bytes_.reset(new char[count * width]);
  count_ = count;
  width_ = width;
  Source_File::Handle work;
  try {
    work.Open(Work_File_Name);
  } catch (const Source_File::cannot_open_input_file&) {
    throw cannot_open_temp_file();
  }
  Line_Reader reader;
  for (size_t i = 0; i < count; ++i) {
    if (work.End_Of_File()) throw temp_file_error();
    std::string_view line = reader.Get_Line(work);
    if (line.size() != width) throw temp_file_error();
    std::memcpy(bytes_.get() + i * width, line.data(), width);
  }
  work.Close();
  Output_File::Delete(Work_File_Name);
}

void Read_Index_File(Run_State& state) {
  Source_File::Handle input;
  try {
    input.Open(Input_File_Name);
  } catch (const Source_File::cannot_open_input_file&) {
    throw cannot_open_input_file();
  }
  Line_Reader reader;
  state.Text_Width = Read_Header_Number(input, reader);
  state.Body_Lines = Read_Header_Number(input, reader);
  // No page could ever take a line.
  if (state.Body_Lines == 0) throw input_file_format();
  if (input.End_Of_File()) throw input_file_format();
  std::string_view line = reader.Get_Line(input);
  state.Entry_Width = line.size();
  Output_File::Handle work;
  try {
    work.Create(Work_File_Name);
  } catch (const Output_File::cannot_create_output_file&) {
    throw cannot_create_temp_file();
  }
  std::string previous_line(line);
  work.Put_Line(previous_line);
  state.Entry_Count = 1;
  // The formatter writes one line per index command, so the same entry on
  // the same page given twice in a row arrives twice; it is kept once.
  while (!input.End_Of_File()) {
    line = reader.Get_Line(input);
    if (line == previous_line) continue;
    previous_line.assign(line);
    work.Put_Line(line);
    ++state.Entry_Count;
  }
  input.Close();
  work.Close();
}

void Sort_Entries(Run_State& state) {
  const size_t width = state.Entry_Width;
  Entry_Table table;
  try {
    table.Load(state.Entry_Count, width);
    std::vector<Sort_Key> order(table.Count());
    for (size_t i = 0; i < order.size(); ++i) order[i] = Make_Sort_Key(table.Record(i + 1));
    std::sort(order.begin(), order.end(), [width](const Sort_Key& left, const Sort_Key& right) {
      if (left.Prefix != right.Prefix) return left.Prefix < right.Prefix;
      if (width <= Prefix_Length) return false;
      return std::memcmp(left.Record + Prefix_Length, right.Record + Prefix_Length,
                         width - Prefix_Length) < 0;
    });

    Output_File::Handle work;
    try {
      work.Create(Work_File_Name);
    } catch (const Output_File::cannot_create_output_file&) {
      throw cannot_create_temp_file();
    }
    // A heading needs a first character.
    if (width == 0) throw temp_file_error();
    std::string heading(width, ' ');
    size_t added_lines = 0;
    for (size_t i = 0; i < order.size(); ++i) {
      char letter = To_Upper(order[i].Record[0]);
      if (i == 0 || letter != heading[0]) {
        heading[0] = letter;
        work.Put_Line(heading);
        work.Put_Line(heading);
        added_lines += 2;
      }
      work.Put_Line(std::string_view(order[i].Record, width));
    }
    work.Close();
    state.Entry_Count += added_lines;
  } catch (...) {
    throw temp_file_error();
  }
}

}  // namespace Qlmidx

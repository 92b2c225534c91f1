// The work file "qlmidx.tmp" between the steps of the index generator: each
// step writes its lines to a fresh one, the next reads it back whole as a
// table of records of one width.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/checked.h"
#include "common/source_file.h"
#include "index_generator/qlmidx.h"

namespace Qlmidx {

// Removes the work file just read (a private one, or one a test made).
void Drop_Work_File(Run_State& state);
// Starts the next work file (cannot_create_temp_file), and ends it
// (file_not_written when it could not be written whole).
void Begin_Work_File(Run_State& state);
void End_Work_File(Run_State& state);
// Opens a work file for reading; failing, it is cannot_open_temp_file.
void Open_Work_File(Source_File::Handle& work, const std::string& work_file);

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

// The lines of a work file, each Width wide in the measure, in one block;
// positions count from 1. In bytes every record is followed by the two bytes
// of its line end, so that a record is found by its position alone; in
// columns the records differ in bytes and their starts are kept.
class Entry_Table {
 public:
  // Reads Count lines of exactly Width from the named work file:
  // cannot_open_temp_file, temp_file_error for a line of another width or a
  // missing line.
  void Load(const std::string& work_file, size_t count, size_t width, Measure measure);
  std::string_view Record(size_t position) const {
    if (starts_.empty()) return {bytes_.get() + (position - 1) * Stride(), width_};
    return {packed_.data() + starts_[position - 1], starts_[position] - starts_[position - 1]};
  }
  size_t Count() const { return count_; }
  size_t Width() const { return width_; }
  Measure Width_Measure() const { return measure_; }
  // The records in ascending order of unsigned character codes ("B" before
  // "a"; for UTF-8 the order of the code points), equal records in any
  // order.
  std::vector<std::string_view> Sorted_Records() const;

 private:
  // Bytes behind the last record, for the line check that reads ahead.
  static constexpr size_t Slack = 16;
  size_t Stride() const { return width_ + 2; }
  void Load_Bytes(Source_File::Handle& work, const std::string& work_file);
  void Load_Columns(Source_File::Handle& work);
  // Line by line, for a work file whose lines do not all stand as written.
  void Load_Lines(Source_File::Handle& work);
  // Records of one byte width, compared eight bytes at a time.
  std::vector<std::string_view> Sorted_Fixed_Records() const;

  std::unique_ptr<char[]> bytes_;  // in bytes
  // In columns, the records one after the other, and the start of every
  // record there with the end of the last.
  std::string packed_;
  std::vector<size_t> starts_;
  size_t count_ = 0;
  size_t width_ = 0;
  Measure measure_ = Measure::Bytes;
};

// Records taken in sorted order lie all over the table: a loop over them
// fetches, at each position, the record it reads a few steps later.
inline void Fetch_Ahead(const std::vector<std::string_view>& records, size_t position) {
  constexpr size_t Distance = 32;
  if (position + Distance < records.size()) {
    const std::string_view ahead = records[position + Distance];
    __builtin_prefetch(ahead.data());
    __builtin_prefetch(ahead.data() + ahead.size() - 1);
  }
}

}  // namespace Qlmidx

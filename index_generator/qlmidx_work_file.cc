#include "index_generator/qlmidx_work_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "common/byte_scan.h"
#include "common/output_file.h"
#include "common/source_file.h"
#include "common/utf8_text.h"
#include "common/work_folder.h"

namespace Qlmidx {

namespace {

// Eight bytes, the first highest: comparing such words as numbers compares
// the bytes as unsigned characters, so "B" comes before "a".
uint64_t Word_At(const char* bytes) { return Byte_Scan::Load_High_First(bytes); }

constexpr size_t Word_Length = sizeof(uint64_t);

// A record shorter than a word is padded with zeros.
uint64_t First_Word(const char* record, size_t width) {
  if (width >= Word_Length) return Word_At(record);
  uint64_t word = 0;
  for (size_t i = 0; i < Word_Length; ++i) {
    word <<= 8;
    if (i < width) word |= static_cast<unsigned char>(record[i]);
  }
  return word;
}

struct Sort_Key {
  uint64_t Word;  // the eight bytes of the record that the current round compares
  const char* Record;
};

// Keys [First, Last) whose records agree in every byte compared so far.
struct Sort_Run {
  size_t First;
  size_t Last;
};

}  // namespace

void Begin_Work_File(Run_State& state) {
  try {
    state.Work.Create(Work_Folder::Path(Work_File_Name), Output_File::Kind::Work);
  } catch (const Output_File::cannot_create_output_file&) {
    throw cannot_create_temp_file();
  }
  state.Work_File = state.Work.Written_Name();
}

void End_Work_File(Run_State& state) {
  state.Work.Finish();
  if (state.Work.Failed()) throw file_not_written();
}

void Drop_Work_File(Run_State& state) {
  if (state.Work.Written_Name() == state.Work_File) {
    state.Work.Discard();
  } else {
    Output_File::Delete(state.Work_File);
  }
}

std::string_view Line_Reader::Get_Line(Source_File::Handle& file) {
  size_t length = 0;
  for (;;) {
    size_t room = buffer_.size() - length;
    size_t stored = file.Get_Line(buffer_.data() + length, room);
    length += stored;
    // A full buffer may hold only part of the line; the next call delivers
    // the rest, or nothing when the line ended exactly there.
    if (stored < room) return {buffer_.data(), length};
    if (length > Max_Line_Length) throw input_file_format();
    buffer_.resize(buffer_.size() * 2);
  }
}

void Open_Work_File(Source_File::Handle& work, const std::string& work_file) {
  try {
    work.Open(work_file);
  } catch (const Source_File::cannot_open_input_file&) {
    throw cannot_open_temp_file();
  }
}

void Entry_Table::Load(const std::string& work_file, size_t count, size_t width, Measure measure) {
  count_ = count;
  width_ = width;
  measure_ = measure;
  starts_.clear();
  packed_.clear();
  Source_File::Handle work;
  Open_Work_File(work, work_file);
  if (measure == Measure::Bytes) {
    Load_Bytes(work, work_file);
  } else {
    Load_Columns(work);
  }
  work.Close();
}

void Entry_Table::Load_Bytes(Source_File::Handle& work, const std::string& work_file) {
  const size_t stride = Stride();
  if (count_ > (std::numeric_limits<size_t>::max() - Slack) / stride) throw std::bad_alloc();
  const size_t size = count_ * stride;
  bytes_.reset(new char[size + Slack]);
  std::memset(bytes_.get() + size, 0, Slack);
  // The work file as the steps write it, every line followed by CR LF, is
  // taken in one read once each line is seen to stand there as a line read
  // would give it; any other file is read again line by line.
  bool as_written = work.Get_Bytes(bytes_.get(), size) == size;
  for (size_t i = 0; as_written && i < count_; ++i) {
    const char* record = bytes_.get() + i * stride;
    as_written = Source_File::Plain_Length(record, width_) == width_ && record[width_] == '\r' &&
                 record[width_ + 1] == '\n';
  }
  if (!as_written) {
    work.Open(work_file);
    Load_Lines(work);
  }
}

// The records differ in bytes, so each is read as a line and measured.
void Entry_Table::Load_Columns(Source_File::Handle& work) {
  bytes_.reset();
  starts_.assign(1, 0);
  starts_.reserve(count_ + 1);
  // A character takes at least a byte per column but for wide ones.
  packed_.reserve(count_ * width_);
  Line_Reader reader;
  for (size_t i = 0; i < count_; ++i) {
    if (work.End_Of_File()) throw temp_file_error();
    std::string_view line = reader.Get_Line(work);
    if (Text_Width(line, measure_) != width_) throw temp_file_error();
    packed_.append(line);
    starts_.push_back(packed_.size());
  }
}

void Entry_Table::Load_Lines(Source_File::Handle& work) {
  Line_Reader reader;
  for (size_t i = 0; i < count_; ++i) {
    if (work.End_Of_File()) throw temp_file_error();
    std::string_view line = reader.Get_Line(work);
    if (line.size() != width_) throw temp_file_error();
    std::memcpy(bytes_.get() + i * Stride(), line.data(), width_);
  }
}

std::vector<std::string_view> Entry_Table::Sorted_Records() const {
  if (measure_ == Measure::Bytes) return Sorted_Fixed_Records();
  std::vector<std::string_view> order;
  order.reserve(count_);
  for (size_t i = 1; i <= count_; ++i) order.push_back(Record(i));
  // The comparison of character traits is by unsigned bytes, which for
  // UTF-8 is the order of the code points.
  std::sort(order.begin(), order.end());
  return order;
}

// The keys are first placed in groups by the first two bytes of their
// records (counted, then placed), and each group is sorted by the first eight
// bytes as one number. Every run of keys that agree there is then sorted by
// the next eight bytes, and so on: a record is read once per round rather
// than once per comparison, and most comparisons are of two numbers. The
// last round takes the last eight bytes, overlapping the round before, whose
// bytes agree within the run anyway. A round reads the records of all its
// runs in one pass, fetching ahead, since they lie all over the table.
std::vector<std::string_view> Entry_Table::Sorted_Fixed_Records() const {
  const size_t width = width_;
  const size_t stride = Stride();
  const char* const table = bytes_.get();
  constexpr int Group_Shift = 48;
  constexpr size_t Groups = size_t{1} << (64 - Group_Shift);
  std::vector<size_t> group_end(Groups + 1, 0);
  for (size_t i = 0; i < count_; ++i) {
    ++group_end[(First_Word(table + i * stride, width) >> Group_Shift) + 1];
  }
  for (size_t g = 1; g <= Groups; ++g) group_end[g] += group_end[g - 1];
  std::vector<Sort_Key> keys(count_);
  for (size_t i = 0; i < count_; ++i) {
    const char* record = table + i * stride;
    const uint64_t word = First_Word(record, width);
    keys[group_end[word >> Group_Shift]++] = {word, record};
  }
  // Each group now ends where the next one began.
  const auto by_word = [](const Sort_Key& left, const Sort_Key& right) {
    return left.Word < right.Word;
  };
  for (size_t g = 0, first = 0; g < Groups; first = group_end[g++]) {
    if (group_end[g] - first > 1) {
      std::sort(keys.begin() + static_cast<ptrdiff_t>(first),
                keys.begin() + static_cast<ptrdiff_t>(group_end[g]), by_word);
    }
  }
  std::vector<Sort_Run> runs{{0, keys.size()}};
  std::vector<Sort_Run> next_runs;
  for (size_t offset = 0; offset + Word_Length < width && !runs.empty();) {
    const size_t next = std::min(offset + Word_Length, width - Word_Length);
    // The runs of keys that still agree.
    next_runs.clear();
    for (const Sort_Run& run : runs) {
      for (size_t same = run.First; same != run.Last;) {
        size_t end = same + 1;
        while (end != run.Last && keys[end].Word == keys[same].Word) ++end;
        if (end - same > 1) next_runs.push_back({same, end});
        same = end;
      }
    }
    runs.swap(next_runs);
    constexpr size_t Fetch_Ahead = 64;
    for (const Sort_Run& run : runs) {
      for (size_t i = run.First; i != run.Last; ++i) {
        if (i + Fetch_Ahead < keys.size()) __builtin_prefetch(keys[i + Fetch_Ahead].Record + next);
        keys[i].Word = Word_At(keys[i].Record + next);
      }
    }
    for (const Sort_Run& run : runs) {
      std::sort(keys.begin() + static_cast<ptrdiff_t>(run.First),
                keys.begin() + static_cast<ptrdiff_t>(run.Last), by_word);
    }
    offset = next;
  }
  std::vector<std::string_view> order(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) order[i] = {keys[i].Record, width};
  return order;
}

}  // namespace Qlmidx

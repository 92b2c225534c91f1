// The records in the order of -c, or level by level for sub-entries and
// cross-references (with -m), and their merged entries.
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "common/characters.h"
#include "common/output_file.h"
#include "index_generator/qlmidx_collate.h"
#include "index_generator/qlmidx_merge.h"
#include "index_generator/qlmidx_work_file.h"

namespace Qlmidx {

namespace {

constexpr std::string_view See_Mark = "|see ";
constexpr std::string_view Also_Mark = "also ";

uint64_t Prefix_Of(std::string_view key) {
  uint64_t prefix = 0;
  for (size_t i = 0; i < sizeof prefix; ++i) {
    prefix = prefix << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0);
  }
  return prefix;
}

// The texts of the levels of a run of records that share them, neighbours
// in byte order, with their keys when there is a collation; kept small: a
// large index has hundreds of thousands of them.
struct Ordered_Path {
  uint8_t Level_Count = 0;
  bool Merged = false;  // the records end in a page number
  std::array<const char*, Max_Levels> Level_Bytes{};
  std::array<uint16_t, Max_Levels> Level_Length{};
  // The first eight bytes of the key of the main level (its text without a
  // collation), zeros after its end, the first highest: unequal prefixes
  // order two paths as their keys do, without a look at the store.
  uint64_t Key_Prefix = 0;
  // The keys of the levels, one after the other in the key store.
  uint32_t Key_Start = 0;
  std::array<uint32_t, Max_Levels> Key_End{};
  // The records of the run in byte order.
  uint32_t First = 0;
  uint32_t Last = 0;

  std::string_view Level(size_t level) const { return {Level_Bytes[level], Level_Length[level]}; }
};

// The records of the table in order, each with its path. The records are
// sorted byte for byte first (the fast sort of the plain run); the records
// of one path are then mostly neighbours, so the paths are cut and keyed
// once per run of neighbours, and only the runs are sorted by their paths.
// Two runs of one path (another path sorts between them byte for byte)
// keep their byte order, and within a path the records follow byte for
// byte: no comparison of the big sort reads a key.
class Record_Order {
 public:
  Record_Order(const Entry_Table& table, const Collation* collation, bool cut_levels);
  size_t Count() const { return records_.size(); }
  std::string_view Record(size_t position) const { return records_[position]; }
  const Ordered_Path& Path(size_t position) const { return paths_[path_of_[position]]; }
  // Fetches the record that is read a few positions later.
  void Fetch_Ahead(size_t position) const { Qlmidx::Fetch_Ahead(records_, position); }
  std::string_view Key(const Ordered_Path& path, size_t level) const {
    const uint32_t start = level == 0 ? path.Key_Start : path.Key_End[level - 1];
    return std::string_view(keys_).substr(start, path.Key_End[level] - start);
  }
  // Below, equal to or above 0, for the texts of one level.
  int Compare_Level(const Ordered_Path& left, const Ordered_Path& right, size_t level) const;
  static bool Same_Path(const Ordered_Path& left, const Ordered_Path& right);
  // For the records at two positions: true when they have the same path,
  // or the same main level; records of one run are not compared.
  bool Same_Path(size_t left, size_t right) const {
    return path_of_[left] == path_of_[right] || Same_Path(Path(left), Path(right));
  }
  bool Same_Main(size_t left, size_t right) const {
    return path_of_[left] == path_of_[right] || Path(left).Level(0) == Path(right).Level(0);
  }
  // The heading of a record: with a collation from the key of its path
  // where that begins with a letter, else its first character in upper case.
  std::string_view Heading_Letter(size_t position, Measure measure, char (&letter)[4]) const;

 private:
  // Cuts the record into the path, its levels kept in storage_ where they
  // are written with "!!".
  static void Cut(std::string_view bytes, bool cut_levels, Ordered_Path& path,
                  std::deque<std::string>& storage);
  bool Before(const Ordered_Path& left, const Ordered_Path& right) const;

  const Collation* collation_;
  std::vector<std::string_view> records_;
  std::vector<uint32_t> path_of_;  // in paths_, for each record
  std::vector<Ordered_Path> paths_;
  std::string keys_;
  std::deque<std::string> storage_;  // the levels written with "!!"
};

void Record_Order::Cut(std::string_view bytes, bool cut_levels, Ordered_Path& path,
                       std::deque<std::string>& storage) {
  Record_Parts parts;
  path.Merged = Split_Record(bytes, parts);
  Entry_Path cut;
  if (path.Merged && cut_levels) {
    Cut_Entry_Text(parts.Entry_Text, cut, storage);
  } else {
    std::string_view text = path.Merged ? parts.Entry_Text : bytes;
    while (!text.empty() && Characters::Is_Blank_Like(text.back())) text.remove_suffix(1);
    cut.Levels[0] = text;
    cut.Level_Count = 1;
  }
  path.Level_Count = static_cast<uint8_t>(cut.Level_Count);
  for (size_t level = 0; level < cut.Level_Count; ++level) {
    path.Level_Bytes[level] = cut.Levels[level].data();
    path.Level_Length[level] = static_cast<uint16_t>(cut.Levels[level].size());
  }
}

Record_Order::Record_Order(const Entry_Table& table, const Collation* collation, bool cut_levels)
    : collation_(collation) {
  static_assert(Line_Reader::Max_Line_Length <= std::numeric_limits<uint16_t>::max());
  if (table.Count() > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
  std::vector<std::string_view> sorted = table.Sorted_Records();
  // One path per record at most; the pages of paths never made are never
  // written, so they take no memory, and the vector never moves.
  paths_.reserve(sorted.size());
  Ordered_Path path;
  for (size_t i = 0; i < sorted.size(); ++i) {
    Qlmidx::Fetch_Ahead(sorted, i);
    const size_t stored = storage_.size();
    Cut(sorted[i], cut_levels, path, storage_);
    if (!paths_.empty() && paths_.back().Merged == path.Merged && Same_Path(paths_.back(), path)) {
      storage_.resize(stored);
      ++paths_.back().Last;
      continue;
    }
    path.First = static_cast<uint32_t>(i);
    path.Last = path.First + 1;
    if (collation == nullptr) {
      path.Key_Prefix = Prefix_Of(path.Level(0));
    } else {
      path.Key_Start = static_cast<uint32_t>(keys_.size());
      for (size_t level = 0; level < path.Level_Count; ++level) {
        collation->Append_Key(path.Level(level), keys_);
        if (keys_.size() > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
        path.Key_End[level] = static_cast<uint32_t>(keys_.size());
      }
      path.Key_Prefix = Prefix_Of(Key(path, 0));
    }
    paths_.push_back(path);
  }
  std::sort(
      paths_.begin(), paths_.end(),
      [this](const Ordered_Path& left, const Ordered_Path& right) { return Before(left, right); });
  // The records placed run by run, in the order of their paths.
  records_.resize(sorted.size());
  path_of_.resize(sorted.size());
  size_t position = 0;
  for (size_t p = 0; p < paths_.size(); ++p) {
    for (uint32_t i = paths_[p].First; i < paths_[p].Last; ++i, ++position) {
      records_[position] = sorted[i];
      path_of_[position] = static_cast<uint32_t>(p);
    }
  }
}

bool Record_Order::Before(const Ordered_Path& left, const Ordered_Path& right) const {
  if (left.Key_Prefix != right.Key_Prefix) return left.Key_Prefix < right.Key_Prefix;
  for (size_t level = 0; level < Max_Levels; ++level) {
    if (level == left.Level_Count || level == right.Level_Count) {
      if (left.Level_Count != right.Level_Count) return left.Level_Count < right.Level_Count;
      break;
    }
    if (const int order = Compare_Level(left, right, level)) return order < 0;
  }
  if (left.Merged != right.Merged) return left.Merged;
  return left.First < right.First;
}

int Record_Order::Compare_Level(const Ordered_Path& left, const Ordered_Path& right,
                                size_t level) const {
  const std::string_view left_text = left.Level(level);
  const std::string_view right_text = right.Level(level);
  if (collation_ == nullptr) return left_text.compare(right_text);
  if (const int order = Key(left, level).compare(Key(right, level))) return order;
  return collation_->Compare_Ties(left_text, right_text);
}

bool Record_Order::Same_Path(const Ordered_Path& left, const Ordered_Path& right) {
  if (left.Level_Count != right.Level_Count) return false;
  for (size_t level = 0; level < left.Level_Count; ++level) {
    if (left.Level(level) != right.Level(level)) return false;
  }
  return true;
}

std::string_view Record_Order::Heading_Letter(size_t position, Measure measure,
                                              char (&letter)[4]) const {
  if (collation_ != nullptr) {
    const size_t length = collation_->Heading(Key(Path(position), 0), letter);
    if (length > 0) return {letter, length};
  }
  return Upper_First(Record(position), measure, letter);
}

// Puts the lines of the work file, counting them, with a heading pair
// before each new heading.
class Line_Writer {
 public:
  Line_Writer(Output_File::Handle& work, size_t width, Measure measure)
      : work_(work), width_(width), measure_(measure) {}
  void Put(std::string_view line) {
    work_.Put_Line(line);
    ++lines_;
  }
  // True when the heading differs from the one before (then its pair is
  // put, unless Put_Pair is false: Put_Heading_Pair does it later).
  bool Starts_Heading(std::string_view letter) {
    if (lines_ > 0 && have_letter_ && Same_Letter(letter, letter_)) return false;
    have_letter_ = true;
    letter_.assign(letter);
    heading_.assign(letter);
    const size_t letter_width = Text_Width(letter, measure_);
    heading_.append(width_ > letter_width ? width_ - letter_width : 0, ' ');
    return true;
  }
  void Put_Heading_Pair() {
    Put(heading_);
    Put(heading_);
  }
  size_t Lines() const { return lines_; }

 private:
  Output_File::Handle& work_;
  size_t width_;
  Measure measure_;
  size_t lines_ = 0;
  bool have_letter_ = false;
  std::string letter_;
  std::string heading_;
};

// The laid-out lines of one main entry with its sub-entries: units of one
// entry each, a unit kept with the next where that is its first sub-entry.
struct Entry_Block {
  std::string Bytes;
  std::vector<size_t> Line_Ends;
  std::vector<size_t> Unit_Ends;  // in lines
  std::vector<size_t> Unit_Levels;

  void Clear() {
    Bytes.clear();
    Line_Ends.clear();
    Unit_Ends.clear();
    Unit_Levels.clear();
  }
  void Add(const Merged_Entry& entry, size_t level) {
    for (size_t k = 0; k < entry.Line_Count(); ++k) {
      Bytes.append(entry.Line(k));
      Line_Ends.push_back(Bytes.size());
    }
    Unit_Ends.push_back(Line_Ends.size());
    Unit_Levels.push_back(level);
  }
  std::string_view Line(size_t index) const {
    const size_t start = index == 0 ? 0 : Line_Ends[index - 1];
    return std::string_view(Bytes).substr(start, Line_Ends[index] - start);
  }
};

}  // namespace

bool Has_Structure(std::string_view entry_text) {
  return entry_text.find('!') != std::string_view::npos ||
         entry_text.find(See_Mark) != std::string_view::npos;
}

void Cut_Entry_Text(std::string_view entry_text, Entry_Path& path,
                    std::deque<std::string>& storage) {
  path = Entry_Path();
  std::string_view text = entry_text;
  const size_t mark = text.find(See_Mark);
  if (mark != std::string_view::npos && mark + See_Mark.size() < text.size()) {
    std::string_view target = text.substr(mark + See_Mark.size());
    path.Kind = Reference::See;
    if (target.substr(0, Also_Mark.size()) == Also_Mark && target.size() > Also_Mark.size()) {
      path.Kind = Reference::See_Also;
      target.remove_prefix(Also_Mark.size());
    }
    path.Target = target;
    text = text.substr(0, mark);
  }
  size_t start = 0;
  bool doubled = false;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] == '!' && i + 1 < text.size() && text[i + 1] == '!') {
      doubled = true;
      ++i;
      continue;
    }
    const bool ends = i == text.size() || (text[i] == '!' && path.Level_Count + 1 < Max_Levels);
    if (!ends) continue;
    std::string_view level = text.substr(start, i - start);
    if (doubled) {
      std::string& single = storage.emplace_back();
      for (size_t k = 0; k < level.size(); ++k) {
        single.push_back(level[k]);
        if (level[k] == '!' && k + 1 < level.size() && level[k + 1] == '!') ++k;
      }
      level = single;
    }
    path.Levels[path.Level_Count++] = level;
    start = i + 1;
    doubled = false;
  }
}

size_t Write_Collated_Entries(Output_File::Handle& work, const Entry_Table& table,
                              const Collation& collation) {
  const Record_Order order(table, &collation, false);
  Line_Writer writer(work, table.Width(), table.Width_Measure());
  for (size_t k = 0; k < order.Count(); ++k) {
    order.Fetch_Ahead(k);
    char letter[4];
    if (writer.Starts_Heading(order.Heading_Letter(k, table.Width_Measure(), letter))) {
      writer.Put_Heading_Pair();
    }
    writer.Put(order.Record(k));
  }
  return writer.Lines();
}

size_t Write_Ordered_Entries(Output_File::Handle& work, const Entry_Table& table, size_t body_lines,
                             const Collation* collation) {
  const Measure measure = table.Width_Measure();
  const size_t width = table.Width();
  const Record_Order order(table, collation, true);
  Line_Writer writer(work, width, measure);
  const std::string filler(width, ' ');
  Merged_Entry entry;
  entry.Use_Collation(collation);
  Entry_Block block;
  std::deque<std::string> storage;
  const size_t count = order.Count();
  for (size_t first = 0; first < count;) {
    // A main entry: the records of one main text that end in a page number,
    // or one record that does not.
    size_t end = first + 1;
    if (order.Path(first).Merged) {
      while (end < count && order.Path(end).Merged && order.Same_Main(first, end)) {
        ++end;
      }
    }
    char letter[4];
    const bool starts_letter = writer.Starts_Heading(order.Heading_Letter(first, measure, letter));
    block.Clear();
    bool laid_out = order.Path(first).Merged;
    std::array<std::string_view, Max_Levels> shown{};
    size_t shown_depth = 0;
    for (size_t group = first; laid_out && group < end;) {
      size_t group_end = group + 1;
      const Ordered_Path& path = order.Path(group);
      while (group_end < end && order.Same_Path(group, group_end)) ++group_end;
      // The main entry and sub-entries above this one that are not shown
      // yet stand without pages.
      for (size_t level = 0; laid_out && level + 1 < path.Level_Count; ++level) {
        if (level < shown_depth && shown[level] == path.Level(level)) continue;
        entry.Start(path.Level(level), level);
        laid_out = entry.Lay_Out(width, measure);
        if (laid_out) block.Add(entry, level);
        shown[level] = path.Level(level);
        shown_depth = level + 1;
      }
      const size_t level = path.Level_Count - 1;
      entry.Start(path.Level(level), level);
      // Each record is cut again for its page or cross-reference.
      storage.clear();
      for (size_t k = group; k < group_end; ++k) {
        order.Fetch_Ahead(k);
        Record_Parts parts;
        Split_Record(order.Record(k), parts);
        Entry_Path cut;
        Cut_Entry_Text(parts.Entry_Text, cut, storage);
        if (cut.Kind == Reference::None) {
          entry.Add_Page(parts);
        } else {
          entry.Add_Reference(cut.Kind, cut.Target);
        }
      }
      laid_out = laid_out && entry.Lay_Out(width, measure);
      if (laid_out) block.Add(entry, level);
      shown[level] = path.Level(level);
      shown_depth = level + 1;
      group = group_end;
    }
    if (starts_letter) writer.Put_Heading_Pair();
    if (!laid_out) {
      for (size_t k = first; k < end; ++k) writer.Put(order.Record(k));
      first = end;
      continue;
    }
    // Each run of units in which every unit but the last is followed by its
    // first sub-entry moves to the next side whole when it would run past
    // the end of this one and fits a side; only a longer run is split.
    for (size_t unit = 0, line = 0; unit < block.Unit_Ends.size();) {
      size_t last = unit;
      while (last + 1 < block.Unit_Ends.size() &&
             block.Unit_Levels[last + 1] > block.Unit_Levels[last]) {
        ++last;
      }
      const size_t run_end = block.Unit_Ends[last];
      const size_t run_lines = run_end - line;
      const size_t offset = writer.Lines() % body_lines;
      if (offset > 0 && offset + run_lines > body_lines && run_lines <= body_lines) {
        while (writer.Lines() % body_lines != 0) writer.Put(filler);
      }
      for (; line < run_end; ++line) writer.Put(block.Line(line));
      unit = last + 1;
    }
    first = end;
  }
  return writer.Lines();
}

}  // namespace Qlmidx

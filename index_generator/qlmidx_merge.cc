#include "index_generator/qlmidx_merge.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>

#include "common/characters.h"
#include "common/output_file.h"
#include "common/utf8_text.h"
#include "index_generator/qlmidx_collate.h"

namespace Qlmidx {

namespace {

using Characters::Is_Blank_Like;
bool Is_Digit(char c) { return c >= '0' && c <= '9'; }
bool Is_Lower_Roman(char c) {
  return std::string_view("ivxlcdm").find(c) != std::string_view::npos;
}
bool Is_Upper_Roman(char c) {
  return std::string_view("IVXLCDM").find(c) != std::string_view::npos;
}

uint64_t Roman_Letter_Value(char c) {
  switch (To_Upper(c)) {
    case 'I':
      return 1;
    case 'V':
      return 5;
    case 'X':
      return 10;
    case 'L':
      return 50;
    case 'C':
      return 100;
    case 'D':
      return 500;
    default:
      return 1000;
  }
}

// Blanks at the left of every continuation line, at least.
constexpr size_t Continuation_Margin = 4;

}  // namespace

bool Split_Record(std::string_view record, Record_Parts& parts) {
  if (record.empty()) return false;
  const char last = record.back();
  bool (*in_number)(char) = Is_Digit(last)         ? Is_Digit
                            : Is_Lower_Roman(last) ? Is_Lower_Roman
                            : Is_Upper_Roman(last) ? Is_Upper_Roman
                                                   : nullptr;
  if (in_number == nullptr) return false;
  size_t start = record.size() - 1;
  if (in_number == Is_Digit) {
    while (start > 0 && Is_Digit(record[start - 1])) --start;
  } else {
    while (start > 0 && in_number(record[start - 1])) --start;
  }
  if (start > 0 && !Is_Blank_Like(record[start - 1])) return false;
  size_t text_end = start;
  while (text_end > 0 && Is_Blank_Like(record[text_end - 1])) --text_end;
  parts.Entry_Text = record.substr(0, text_end);
  parts.Page_Text = record.substr(start);
  parts.Roman = !Is_Digit(last);
  return true;
}

// A letter before a greater one is subtracted from the letter it stands
// before. Each roman letter is greater than all smaller ones together, so the
// letters waiting to be subtracted never outweigh the one that takes them.
uint64_t Roman_Value(std::string_view letters) {
  uint64_t total = 0;
  uint64_t pending = 0;
  for (size_t i = 0; i < letters.size(); ++i) {
    const uint64_t value = Roman_Letter_Value(letters[i]);
    if (i + 1 < letters.size() && value < Roman_Letter_Value(letters[i + 1])) {
      pending += value;
    } else {
      total += value - pending;
      pending = 0;
    }
  }
  return total;
}

bool Is_Next_Decimal(std::string_view before, std::string_view after) {
  // Before ends in some nines; After is Before with the digit ahead of them
  // one greater and the nines turned to zeros, or a 1 and zeros when Before
  // is all nines.
  size_t nines = 0;
  while (nines < before.size() && before[before.size() - 1 - nines] == '9') ++nines;
  const auto zeros_from = [&](size_t from) {
    return after.find_first_not_of('0', from) == std::string_view::npos;
  };
  if (nines == before.size()) {
    return after.size() == before.size() + 1 && after[0] == '1' && zeros_from(1);
  }
  if (after.size() != before.size()) return false;
  const size_t changed = before.size() - 1 - nines;
  return after.substr(0, changed) == before.substr(0, changed) &&
         after[changed] == before[changed] + 1 && zeros_from(changed + 1);
}

void Merged_Entry::Start(std::string_view entry_text, size_t level) {
  entry_text_ = entry_text;
  indent_ = 2 * level;
  pages_.clear();
  references_.clear();
}

void Merged_Entry::Add_Reference(Reference kind, std::string_view target) {
  references_.push_back({kind == Reference::See_Also ? See_Also_Prefix : See_Prefix, target});
}

void Merged_Entry::Add_Page(const Record_Parts& parts) {
  Page page{parts.Roman, 0, {}, parts.Page_Text};
  if (parts.Roman) {
    page.Value = Roman_Value(parts.Page_Text);
  } else {
    const size_t first = parts.Page_Text.find_first_not_of('0');
    page.Digits =
        first == std::string_view::npos ? std::string_view() : parts.Page_Text.substr(first);
    if (page.Digits.size() > Value_Digits) {
      page.Value = Long_Value;
    } else {
      for (const char digit : page.Digits) page.Value = 10 * page.Value + (digit - '0');
    }
  }
  pages_.push_back(page);
}

void Merged_Entry::Make_Parts() {
  // Roman pages first, then by value; equal values ("iv" and "IV", "7" and
  // "07") are one page, shown as the first of them in byte order.
  const auto before = [](const Page& left, const Page& right) {
    if (left.Roman != right.Roman) return left.Roman;
    if (left.Value != right.Value) return left.Value < right.Value;
    if (left.Digits.size() != right.Digits.size()) return left.Digits.size() < right.Digits.size();
    if (left.Digits != right.Digits) return left.Digits < right.Digits;
    return left.Text < right.Text;
  };
  const auto same = [](const Page& left, const Page& right) {
    return left.Roman == right.Roman && left.Value == right.Value && left.Digits == right.Digits;
  };
  const auto next = [](const Page& left, const Page& right) {
    if (left.Roman != right.Roman) return false;
    // The page before one with a value has a value too.
    if (left.Roman || right.Value != Long_Value) return right.Value == left.Value + 1;
    return Is_Next_Decimal(left.Digits, right.Digits);
  };
  // The records of one text sort by their pages flush right, so the pages
  // mostly come in order.
  if (!std::is_sorted(pages_.begin(), pages_.end(), before)) {
    std::sort(pages_.begin(), pages_.end(), before);
  }
  pages_.erase(std::unique(pages_.begin(), pages_.end(), same), pages_.end());
  parts_.clear();
  for (size_t first = 0; first < pages_.size();) {
    size_t last = first;
    while (last + 1 < pages_.size() && next(pages_[last], pages_[last + 1])) ++last;
    if (last - first >= 2) {
      parts_.push_back({{}, pages_[first].Text, pages_[last].Text});
    } else {
      for (size_t i = first; i <= last; ++i) parts_.push_back({{}, pages_[i].Text});
    }
    first = last + 1;
  }
  for (Part& part : parts_) part.Width = part.Length();
  // The cross-references follow, each once, in the order of their texts.
  const auto reference_before = [this](const Part& left, const Part& right) {
    if (left.Prefix != right.Prefix) return left.Prefix == See_Prefix;
    if (collation_ == nullptr) return left.First < right.First;
    std::string left_key, right_key;
    collation_->Append_Key(left.First, left_key);
    collation_->Append_Key(right.First, right_key);
    if (const int order = left_key.compare(right_key)) return order < 0;
    return collation_->Compare_Ties(left.First, right.First) < 0;
  };
  std::sort(references_.begin(), references_.end(), reference_before);
  for (size_t i = 0; i < references_.size(); ++i) {
    const Part& reference = references_[i];
    if (i > 0 && reference.Prefix == references_[i - 1].Prefix &&
        reference.First == references_[i - 1].First) {
      continue;
    }
    Part part = reference;
    part.Width = part.Prefix.size() + Text_Width(part.First, measure_);
    part.After_Semicolon = !parts_.empty();
    parts_.push_back(part);
  }
}

size_t Merged_Entry::Take_Parts(size_t first, size_t room) const {
  size_t end = first;
  size_t length = 0;
  while (end < parts_.size()) {
    const size_t longer = length + (end > first ? 2 : 0) + parts_[end].Width;
    const size_t comma = end + 1 < parts_.size() ? 1 : 0;
    if (longer + comma > room) break;
    length = longer;
    ++end;
  }
  return end;
}

// The parts always leave room for the text and a blank (Take_Parts), so the
// line is the text, blanks, and the parts.
void Merged_Entry::Put_Line(size_t first, size_t last, bool with_text) {
  const bool more = last < parts_.size();
  size_t length = first == last ? 0 : (more ? 1 : 0);
  for (size_t i = first; i < last; ++i) length += (i > first ? 2 : 0) + parts_[i].Width;
  size_t blanks = width_ - length;
  if (with_text) {
    lines_.append(indent_, ' ');
    lines_.append(entry_text_);
    blanks -= text_width_;
  }
  lines_.append(blanks, ' ');
  for (size_t i = first; i < last; ++i) {
    if (i > first) lines_.append(parts_[i].After_Semicolon ? "; " : ", ");
    lines_.append(parts_[i].Prefix);
    lines_.append(parts_[i].First);
    if (!parts_[i].Last.empty()) {
      lines_.append("-");
      lines_.append(parts_[i].Last);
    }
  }
  if (more && first != last) lines_.append(parts_[last].After_Semicolon ? ";" : ",");
  line_ends_.push_back(lines_.size());
}

bool Merged_Entry::Lay_Out(size_t width, Measure measure) {
  width_ = width;
  measure_ = measure;
  lines_.clear();
  line_ends_.clear();
  Make_Parts();
  // The record ends in the page text, so the entry text is shorter than the
  // width.
  text_width_ = indent_ + Text_Width(entry_text_, measure);
  const size_t text_width = text_width_;
  if (text_width >= width) return false;
  const size_t on_text_line = Take_Parts(0, width - text_width - 1);
  // A text line without the entry's pages must not read as a heading, nor
  // as a line of blanks.
  if (on_text_line == 0 && (text_width < 2 || entry_text_.empty())) return false;
  Put_Line(0, on_text_line, true);
  for (size_t first = on_text_line; first < parts_.size();) {
    const size_t last =
        width > Continuation_Margin ? Take_Parts(first, width - Continuation_Margin) : first;
    if (last == first) return false;
    Put_Line(first, last, false);
    first = last;
  }
  return true;
}

namespace {

// Where a record that ends in a page number is cut: the end of its entry
// text and the start of its page text (records are at most
// Line_Reader::Max_Line_Length long), and whether the page is roman.
class Record_Cut {
 public:
  Record_Cut() = default;
  explicit Record_Cut(std::string_view record, const Record_Parts& parts)
      : bits_(static_cast<uint32_t>(parts.Entry_Text.size()) |
              static_cast<uint32_t>(parts.Page_Text.data() - record.data()) << 15 |
              (parts.Roman ? uint32_t{1} << 30 : 0)) {}
  Record_Parts Parts(std::string_view record) const {
    return {record.substr(0, bits_ & Mask), record.substr((bits_ >> 15) & Mask),
            (bits_ >> 30) != 0};
  }

 private:
  static constexpr uint32_t Mask = (uint32_t{1} << 15) - 1;
  uint32_t bits_ = 0;
};
static_assert(Line_Reader::Max_Line_Length < (size_t{1} << 15));

// The first bytes after the entry text that a record of that text can have:
// after a text, the blanks before the page; after an empty text, blanks or
// the page itself, whose digits and roman letters all sort at or below "x".
bool May_Follow_Text(std::string_view text, char next) {
  return text.empty() ? static_cast<unsigned char>(next) <= 'x' : Is_Blank_Like(next);
}

// True when the record may be one of the entry text: it begins with the
// text and goes on as such a record does. The records that may be are
// neighbours in sort order, so once a record is past them none that follows
// can join the text.
bool May_Join(std::string_view text, std::string_view record) {
  return record.size() > text.size() && record.substr(0, text.size()) == text &&
         May_Follow_Text(text, record[text.size()]);
}

// The entries of the sorted records, each from its first record on: one
// record alone (one that does not end in a page number), or the records of
// one entry text. An entry is written once no record after the current one
// can join it and every entry before it is written.
class Entry_Queue {
 public:
  struct Member {
    std::string_view Record;
    Record_Cut Cut;
  };
  struct Entry {
    std::vector<Member> Members;  // in sort order
    bool Merged = false;          // of an entry text
    bool Open = false;            // a record after the current one may join it
  };

  // Closes the open entries that the record cannot join. The open texts
  // all begin the record before, so each begins the longer ones, and a
  // record that one of them may take every shorter one may take too: they
  // are kept by length, and those closed are the longest.
  void Close_Before(std::string_view record) {
    while (!open_.empty() && !May_Join(open_.back().Text, record)) {
      entries_[open_.back().Entry].Open = false;
      open_.pop_back();
    }
  }
  // Adds the record to the entry of its text, opening one when there is
  // none; without parts, as an entry of its own. The open texts all begin
  // the record, so the one that is its text has its length.
  void Add(std::string_view record, const Record_Parts* parts) {
    if (parts == nullptr) {
      entries_[New_Entry(false)].Members.push_back({record, {}});
      return;
    }
    const size_t length = parts->Entry_Text.size();
    auto at = std::lower_bound(
        open_.begin(), open_.end(), length,
        [](const Open_Text& open, size_t size) { return open.Text.size() < size; });
    if (at == open_.end() || at->Text.size() != length) {
      at = open_.insert(at, {parts->Entry_Text, New_Entry(true)});
    }
    entries_[at->Entry].Members.push_back({record, Record_Cut(record, *parts)});
  }
  // The first entry, when it is closed: valid until Pop.
  const Entry* Closed_Front() const {
    if (waiting_.empty() || entries_[waiting_.front()].Open) return nullptr;
    return &entries_[waiting_.front()];
  }
  void Pop() {
    free_.push_back(waiting_.front());
    waiting_.pop_front();
  }
  void Close_All() {
    for (const Open_Text& open : open_) entries_[open.Entry].Open = false;
    open_.clear();
  }

 private:
  struct Open_Text {
    std::string_view Text;
    uint32_t Entry;
  };
  // An entry at the end of the queue, in the storage of one written where
  // there is one.
  uint32_t New_Entry(bool merged) {
    uint32_t index = 0;
    if (free_.empty()) {
      index = static_cast<uint32_t>(entries_.size());
      entries_.emplace_back();
    } else {
      index = free_.back();
      free_.pop_back();
    }
    waiting_.push_back(index);
    Entry& entry = entries_[index];
    entry.Members.clear();
    entry.Merged = merged;
    entry.Open = merged;
    return index;
  }

  std::deque<Entry> entries_;
  std::deque<uint32_t> waiting_;  // the entries not yet written, in order
  std::vector<uint32_t> free_;
  std::vector<Open_Text> open_;  // by the length of their texts
};

}  // namespace

bool Has_Structured_Entry(const Entry_Table& table) {
  for (size_t i = 1; i <= table.Count(); ++i) {
    // The entry text begins the record: most records are passed over whole.
    const std::string_view record = table.Record(i);
    if (!Has_Structure(record)) continue;
    Record_Parts parts;
    if (Split_Record(record, parts) && Has_Structure(parts.Entry_Text)) return true;
  }
  return false;
}

size_t Write_Merged_Entries(Output_File::Handle& work, const std::vector<std::string_view>& order,
                            size_t width, size_t body_lines, Measure measure) {
  std::string heading;
  std::string letter;  // of the entry written last
  const std::string filler(width, ' ');
  size_t lines = 0;
  const auto put = [&work, &lines](std::string_view line) {
    work.Put_Line(line);
    ++lines;
  };
  // Blank lines up to the end of the side. The pages show them empty
  // (Blank_Lines_Empty) whatever their number, and what follows them is an
  // entry line, which shows alike after either answer of Is_Heading.
  const auto fill_side = [&put, &filler, &lines, body_lines] {
    while (lines % body_lines != 0) put(filler);
  };
  Merged_Entry merged;
  // The entry under the heading of its first record; its records as they
  // stand where it is not merged or cannot be laid out.
  const auto write = [&](const Entry_Queue::Entry& entry) {
    const std::string_view first_record = entry.Members.front().Record;
    char upper[4];
    const std::string_view first = Upper_First(first_record, measure, upper);
    const bool starts_letter = lines == 0 || !Same_Letter(first, letter);
    if (starts_letter) {
      letter.assign(first);
      const size_t letter_width = Text_Width(first, measure);
      heading.assign(first);
      heading.append(width > letter_width ? width - letter_width : 0, ' ');
      put(heading);
      put(heading);
    }
    if (entry.Merged) {
      merged.Start(entry.Members.front().Cut.Parts(first_record).Entry_Text);
      for (const Entry_Queue::Member& member : entry.Members) {
        merged.Add_Page(member.Cut.Parts(member.Record));
      }
    }
    if (!entry.Merged || !merged.Lay_Out(width, measure)) {
      for (const Entry_Queue::Member& member : entry.Members) put(member.Record);
      return;
    }
    const size_t entry_lines = merged.Line_Count();
    // Only an entry longer than a side is split between sides.
    const size_t offset = lines % body_lines;
    if (offset > 0 && offset + entry_lines > body_lines && entry_lines <= body_lines) {
      fill_side();
    }
    for (size_t k = 0; k < entry_lines; ++k) put(merged.Line(k));
  };
  // The records of one entry text are neighbours after the sort unless some
  // other text sorts among their page numbers (a text that goes on with
  // blanks and digits does), so each entry waits only while such records
  // may follow. Each record is read and cut once.
  Entry_Queue queue;
  const auto write_closed = [&queue, &write] {
    while (const Entry_Queue::Entry* entry = queue.Closed_Front()) {
      write(*entry);
      queue.Pop();
    }
  };
  for (size_t i = 0; i < order.size(); ++i) {
    Fetch_Ahead(order, i);
    const std::string_view record = order[i];
    queue.Close_Before(record);
    write_closed();
    Record_Parts parts;
    queue.Add(record, Split_Record(record, parts) ? &parts : nullptr);
  }
  queue.Close_All();
  write_closed();
  return lines;
}

}  // namespace Qlmidx

// Option -m, within the sort step: the records of one entry text become one
// entry whose page list holds each page once, consecutive pages as ranges.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "common/output_file.h"
#include "index_generator/qlmidx.h"
#include "index_generator/qlmidx_collate.h"
#include "index_generator/qlmidx_work_file.h"

namespace Qlmidx {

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

// The cross-reference an entry text ends in: "|see TARGET" or
// "|see also TARGET".
enum class Reference { None, See, See_Also };
constexpr size_t Max_Levels = 3;
// An entry text with -m cut at its levels: "main!sub!detail", where "!!" is a
// literal "!" and a fourth "!" is an ordinary character, and its
// cross-reference; a "|" not followed by "see " is an ordinary character.
struct Entry_Path {
  std::array<std::string_view, Max_Levels> Levels;
  size_t Level_Count = 0;
  Reference Kind = Reference::None;
  std::string_view Target;
};
// True when the entry text holds a "!" or a "|see ": it has levels or a
// cross-reference.
bool Has_Structure(std::string_view entry_text);
// Cuts the entry text; a level that holds "!!" is written with one "!" into
// a new string of Storage, which keeps it.
void Cut_Entry_Text(std::string_view entry_text, Entry_Path& path,
                    std::deque<std::string>& storage);

// One entry text and its pages, laid out in lines of the entry width: the
// page list flush right, roman pages first, then arabic ones, each page once
// and in numeric order, three or more consecutive pages as a range "12-14".
class Merged_Entry {
 public:
  // An entry of the level: 0 for a main entry, 1 and 2 for sub-entries,
  // whose text is indented two blanks per level.
  void Start(std::string_view entry_text, size_t level = 0);
  void Add_Page(const Record_Parts& parts);
  // A cross-reference, written "see TARGET" or "see also TARGET" after the
  // pages, joined to them and to each other with "; ".
  void Add_Reference(Reference kind, std::string_view target);
  // The order of the cross-references: by their texts compared with it, or
  // byte for byte without.
  void Use_Collation(const Collation* collation) { collation_ = collation; }
  // Lays the entry out in lines of Width: the entry text and as many parts
  // of the page list as fit, then continuation lines with at least four
  // blanks at the left; every line but the last ends with ",". False when a
  // part does not fit a continuation line, or when the first line would read
  // as a heading (an entry text of one character or none and no part beside
  // it). The width and the entry text are counted in the measure.
  bool Lay_Out(size_t width, Measure measure = Measure::Bytes);
  size_t Line_Count() const { return line_ends_.size(); }
  std::string_view Line(size_t index) const {
    const size_t start = index == 0 ? 0 : line_ends_[index - 1];
    return std::string_view(lines_).substr(start, line_ends_[index] - start);
  }

 private:
  struct Page {
    bool Roman;
    // The value of a roman page, or of an arabic one of at most
    // Value_Digits digits; a longer one has Long_Value and is ordered by
    // its digits.
    uint64_t Value;
    std::string_view Digits;  // an arabic page without leading zeros
    std::string_view Text;
  };
  // A page alone (Last empty), a range First-Last, or a cross-reference:
  // Prefix and its target First.
  struct Part {
    std::string_view Prefix;
    std::string_view First;
    std::string_view Last = {};
    size_t Width = 0;              // in the measure
    bool After_Semicolon = false;  // joined to the part before with "; "
    size_t Length() const { return Last.empty() ? First.size() : First.size() + 1 + Last.size(); }
  };
  static constexpr size_t Value_Digits = 19;
  static constexpr uint64_t Long_Value = std::numeric_limits<uint64_t>::max();
  static constexpr std::string_view See_Prefix = "see ";
  static constexpr std::string_view See_Also_Prefix = "see also ";
  void Make_Parts();
  // The end of the parts from First on that fit in Room characters, joined
  // by ", " and followed by "," unless they are the last.
  size_t Take_Parts(size_t first, size_t room) const;
  // One line: the entry text when With_Text, the parts [First, Last) flush
  // right.
  void Put_Line(size_t first, size_t last, bool with_text);

  std::string_view entry_text_;
  size_t indent_ = 0;
  Measure measure_ = Measure::Bytes;
  const Collation* collation_ = nullptr;
  std::vector<Part> references_;
  std::vector<Page> pages_;
  std::vector<Part> parts_;
  std::string lines_;
  std::vector<size_t> line_ends_;  // in lines_
  size_t width_ = 0;
  size_t text_width_ = 0;  // of the entry text, in the measure of width_
};

// True when a record of the table ends in a page number after an entry
// text that has levels or a cross-reference (Has_Structure).
bool Has_Structured_Entry(const Entry_Table& table);
// Writes the sorted records, each Width wide in the measure, to the work
// file with the records of each entry text merged, and a heading pair before
// every group of one upper-case first character. An entry of several lines
// that would run past the end of a side of Body_Lines lines starts the next
// side instead (blank lines fill the rest; sides take Body_Lines lines each,
// in order). Answers the number of lines written. For records of entry texts
// without levels or cross-references (Write_Ordered_Entries writes those).
size_t Write_Merged_Entries(Output_File::Handle& work, const std::vector<std::string_view>& order,
                            size_t width, size_t body_lines, Measure measure);
// With -c, or with entry texts that have levels or cross-references: the
// records of the table ordered level by level (each level by the key of the
// collation and its tie-breaks, or byte for byte without one), then merged
// and written as Write_Merged_Entries does. A main entry is written once,
// with its own pages when it also occurs alone; each sub-entry follows on a
// line of its own. A main entry or sub-entry moves to the next side with its
// first sub-entry. The records of a main entry that cannot be laid out are
// written one per line as they stand. Headings follow the key with a
// collation. Answers the number of lines written.
size_t Write_Ordered_Entries(Output_File::Handle& work, const Entry_Table& table, size_t body_lines,
                             const Collation* collation);
// Without -m, with -c: the records in the order of the collation, a heading
// pair before each group of one heading. Answers the number of lines written.
size_t Write_Collated_Entries(Output_File::Handle& work, const Entry_Table& table,
                              const Collation& collation);

}  // namespace Qlmidx

// Option -m, within the sort step: the records of one entry text become one
// entry whose page list holds each page once, consecutive pages as ranges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/output_file.h"
#include "index_generator/qlmidx.h"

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

// One entry text and its pages, laid out in lines of the entry width: the
// page list flush right, roman pages first, then arabic ones, each page once
// and in numeric order, three or more consecutive pages as a range "12-14".
class Merged_Entry {
 public:
  void Start(std::string_view entry_text);
  void Add_Page(const Record_Parts& parts);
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

// Writes the sorted records, each Width wide in the measure, to the work
// file with the records of each entry text merged, and a heading pair before
// every group of one upper-case first character. An entry of several lines
// that would run past the end of a side of Body_Lines lines starts the next
// side instead (blank lines fill the rest; sides take Body_Lines lines each,
// in order). Answers the number of lines written.
size_t Write_Merged_Entries(Output_File::Handle& work, const std::vector<std::string_view>& order,
                            size_t width, size_t body_lines, Measure measure);

}  // namespace Qlmidx

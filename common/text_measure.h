// The two ways a run measures text: by bytes, one column each, or (-u8) by
// the display columns of UTF-8 characters. A rule that holds for both forms
// (placing title parts, laying out a contents line or an index entry,
// underline marks) is written once as a template over a measure; the caller
// picks Bytes for text of ASCII bytes, which has as many columns as bytes,
// and Columns only for UTF-8 text that holds other bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "common/checked.h"
#include "common/utf8_text.h"

namespace Text_Measure {

// A line composed by bytes, as text placed at column positions of a line of
// blanks: the byte counterpart of Utf8_Text::Column_Line, with the same
// operations. The storage is made once, for lines of up to Capacity columns.
class Byte_Line {
 public:
  explicit Byte_Line(size_t capacity) : bytes_(capacity, ' ') {}

  // A line of Columns blanks (at most the capacity).
  void Clear(size_t columns) {
    if (columns > bytes_.size()) throw range_error();
    std::memset(bytes_.data(), ' ', columns);
    columns_ = columns;
    placed_end_ = 0;
  }
  size_t Columns() const { return columns_; }
  // Copies the bytes from the 1-based column on; those past the last column
  // are left out.
  void Place(long column, std::string_view text) {
    if (text.empty()) return;
    if (column < 1) throw range_error();
    const size_t at = static_cast<size_t>(column - 1);
    if (at >= columns_) return;
    const size_t size = std::min(text.size(), columns_ - at);
    std::memcpy(bytes_.data() + at, text.data(), size);
    placed_end_ = std::max(placed_end_, at + size);
  }
  // The last column, counted from 1, up to Column, that holds anything but a
  // blank; 0 when there is none.
  size_t Last_Used(size_t column) const {
    size_t last = std::min(column, placed_end_);
    while (last > 0 && bytes_[last - 1] == ' ') --last;
    return last;
  }
  // The bytes of columns 1 to Column.
  std::string_view Bytes(size_t column) const {
    return std::string_view(bytes_.data(), std::min(column, columns_));
  }

 private:
  std::string bytes_;
  size_t columns_ = 0;
  // Every column from here on holds the blank Clear put there: the search
  // for the last one used starts at the end of what was placed.
  size_t placed_end_ = 0;
};

// Every byte is a character of one column.
struct Bytes {
  using Line = Byte_Line;
  static long Width(std::string_view text) { return static_cast<long>(text.size()); }
  // The first character of a text that is not empty.
  static Utf8_Text::Character First(std::string_view) { return {1, 1}; }
  // The bytes of the longest start of the text that takes at most Columns.
  static size_t Prefix_Of_Width(std::string_view text, long columns) {
    return std::min(text.size(), static_cast<size_t>(std::max(columns, 0L)));
  }
};

// UTF-8 characters of 0, 1 or 2 display columns.
struct Columns {
  using Line = Utf8_Text::Column_Line;
  static long Width(std::string_view text) { return Utf8_Text::Width(text); }
  static Utf8_Text::Character First(std::string_view text) {
    return Utf8_Text::First_Character(text);
  }
  static size_t Prefix_Of_Width(std::string_view text, long columns) {
    return Utf8_Text::Prefix_Of_Width(text, columns);
  }
};

// Calls Emit with the underline bytes of a text: for an ASCII byte what
// Of_Byte makes of it, for every other character one Mark per column (none
// for a zero-width one).
template <typename Measure, typename Byte_Rule, typename Emit>
void For_Underline_Bytes(std::string_view text, char mark, Byte_Rule of_byte, Emit emit) {
  for (size_t i = 0; i < text.size();) {
    const Utf8_Text::Character c = Measure::First(text.substr(i));
    if (c.Length == 1 && static_cast<unsigned char>(text[i]) < 0x80) {
      emit(of_byte(text[i]));
    } else {
      for (int k = 0; k < c.Width; ++k) emit(mark);
    }
    i += c.Length;
  }
}

}  // namespace Text_Measure

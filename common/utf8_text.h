// Text read as UTF-8 and measured in display columns, for the runs that count
// characters as columns instead of bytes. A character is one code point: a
// combining mark or another zero-width character takes 0 columns, an East
// Asian wide character 2, every other character 1 (the no-break space too).
// A byte that is not part of valid UTF-8 is a character of its own, one
// column wide, and stays as it is. ASCII bytes are always one column each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace Utf8_Text {

struct Character {
  size_t Length;  // bytes, 1 to 4
  int Width;      // columns, 0 to 2
};

// True when no byte of the text is above 127. Sixteen bytes at a time; the
// rest of a text of eight bytes or more is taken as its last sixteen (or
// eight) bytes, read again, so that a line's length decides no further
// branch.
inline bool Is_Ascii(std::string_view text) {
  constexpr uint64_t High_Bits = 0x8080808080808080ULL;
  const char* data = text.data();
  const size_t size = text.size();
  const auto load = [data](size_t at) {
    uint64_t word;
    std::memcpy(&word, data + at, sizeof word);
    return word;
  };
  uint64_t seen = 0;
  if (size >= 16) {
    for (size_t i = 0; i + 16 < size; i += 16) seen |= load(i) | load(i + 8);
    seen |= load(size - 16) | load(size - 8);
  } else if (size >= 8) {
    seen = load(0) | load(size - 8);
  } else {
    for (size_t i = 0; i < size; ++i) seen |= static_cast<unsigned char>(data[i]);
  }
  return (seen & High_Bits) == 0;
}

// Is_Ascii for at most sixteen bytes at Data, behind which sixteen bytes
// from Data on may be read: one look at two words of eight bytes, the bytes
// past Size masked off.
inline bool Is_Ascii_Padded(const char* data, size_t size) {
  uint64_t low, high;
  std::memcpy(&low, data, sizeof low);
  std::memcpy(&high, data + 8, sizeof high);
  const uint64_t all = ~uint64_t{0};
  const uint64_t low_mask = size >= 8 ? all : (uint64_t{1} << (8 * size)) - 1;
  const uint64_t high_mask =
      size <= 8 ? 0 : (size >= 16 ? all : (uint64_t{1} << (8 * (size - 8))) - 1);
  return (((low & low_mask) | (high & high_mask)) & 0x8080808080808080ULL) == 0;
}

// The character at the start of a text that is not empty.
Character First_Character(std::string_view text);

// The columns of one code point: 0 to 2, as First_Character counts them.
int Width_Of_Code_Point(char32_t code_point);

// The width of a text that holds a byte above 127.
long Width_Of_Characters(std::string_view text);

// True when the text holds a valid UTF-8 character of two bytes or more
// (bytes above 127 that make no such character, as in Latin-1, do not count).
bool Holds_Multibyte_Character(std::string_view text);

// The display columns of the text; runs of ASCII are counted as bytes.
inline long Width(std::string_view text) {
  return Is_Ascii(text) ? static_cast<long>(text.size()) : Width_Of_Characters(text);
}

// The bytes of the longest start of the text made of whole characters that
// takes at most Columns columns; zero-width characters right after it go
// with it. Width, when given, receives the columns of that start.
size_t Prefix_Of_Width(std::string_view text, long columns, long* width = nullptr);

// The longest start of the text of at most Bytes bytes that does not end
// inside a character: a piece cut there ends before a character that does not
// fit whole.
size_t Whole_Prefix(std::string_view text, size_t bytes);

// The upper-case form of the first character of a text that is not empty,
// encoded into Out (at most 4 bytes); returns its length. A byte that is not
// part of valid UTF-8 stays as it is.
size_t Upper_First(std::string_view text, char (&out)[4]);

// A line composed by columns, as text placed at column positions of a line
// of blanks: a character placed over a column replaces what was there, and
// the other half of a wide character it covers becomes a blank. The storage
// is made once, for lines of up to Capacity columns.
class Column_Line {
 public:
  explicit Column_Line(size_t capacity);

  // A line of Columns blanks (at most the capacity).
  void Clear(size_t columns);
  size_t Columns() const { return columns_; }
  // Places the characters of the text from the 1-based column on, each over
  // the next columns of its width; the characters from the first one that
  // would pass the last column on are left out. Zero-width characters go with
  // the character before them (those that start the text, with the one after).
  void Place(long column, std::string_view text);
  // The last column, counted from 1, up to Column, that holds anything but a
  // blank; 0 when there is none.
  size_t Last_Used(size_t column) const;
  // The bytes of columns 1 to Column. The view lives until the next change.
  std::string_view Bytes(size_t column);

 private:
  // A cell holds a character and the zero-width characters after it, as a
  // range of store_; a blank cell has no range, and the cell right of a wide
  // character is marked as its second half.
  struct Cell {
    uint32_t Start = 0;
    uint32_t Length = 0;  // 0: a blank
    bool Second_Half = false;
  };
  void Blank(size_t index);
  void Cover(size_t index);

  std::vector<Cell> cells_;
  std::string store_;
  std::string bytes_;
  size_t columns_ = 0;
};

}  // namespace Utf8_Text

/*
 * Splits UTF-8 text into characters with utf8proc, and measures, cuts and composes lines by their
 * display columns. The measuring loops advance by the byte length of the character just read,
 * which is 1 even for an invalid byte, so they end on any input. Column_Line appends placed text
 * to one store and lets its cells refer to ranges of it; Clear must come before Place, because a
 * new line has no columns yet.
 */
#include "common/utf8_text.h"

#include <utf8proc.h>

#include <algorithm>

#include "common/checked.h"

namespace Utf8_Text {

namespace {

constexpr size_t Max_Character_Length = 4;

const utf8proc_uint8_t* Unsigned(const char* bytes) {
  return reinterpret_cast<const utf8proc_uint8_t*>(bytes);
}

// The code point at the start of the text, or -1 when its first byte does not
// begin a valid sequence (also a sequence cut short by the end of the text).
utf8proc_int32_t Decode(std::string_view text, size_t& length) {
  utf8proc_int32_t code_point = -1;
  const size_t available = std::min(text.size(), Max_Character_Length);
  const utf8proc_ssize_t read = utf8proc_iterate(
      Unsigned(text.data()), static_cast<utf8proc_ssize_t>(available), &code_point);
  // An invalid sequence gives a negative result and empty input gives 0; length 1 lets a caller
  // step over just the one bad byte.
  if (read <= 0) {
    length = 1;
    return -1;
  }
  length = static_cast<size_t>(read);
  return code_point;
}

Character Next_Character(std::string_view text) {
  if (static_cast<unsigned char>(text[0]) < 0x80) return {1, 1};
  return First_Character(text);
}

}  // namespace

Character First_Character(std::string_view text) {
  size_t length = 1;
  const utf8proc_int32_t code_point = Decode(text, length);
  if (code_point < 0) return {1, 1};
  return {length, Width_Of_Code_Point(static_cast<char32_t>(code_point))};
}

int Width_Of_Code_Point(char32_t code_point) {
  if (code_point >= 0x20 && code_point < 0x7F) return 1;
  return std::clamp(utf8proc_charwidth(static_cast<utf8proc_int32_t>(code_point)), 0, 2);
}

bool Holds_Multibyte_Character(std::string_view text) {
  if (Is_Ascii(text)) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) > 127 && First_Character(text.substr(i)).Length > 1) {
      return true;
    }
  }
  return false;
}

long Width_Of_Characters(std::string_view text) {
  long width = 0;
  for (size_t i = 0; i < text.size();) {
    const Character c = Next_Character(text.substr(i));
    width += c.Width;
    i += c.Length;
  }
  return width;
}

size_t Prefix_Of_Width(std::string_view text, long columns, long* width) {
  long used = 0;
  size_t i = 0;
  while (i < text.size()) {
    const Character c = Next_Character(text.substr(i));
    // A zero-width character passes this test even when the columns are used up, so it stays with
    // the character before it. With 3 columns and two wide characters of 3 bytes each, the second
    // would make 4, so the result is 3 bytes and width 2.
    if (used + c.Width > columns) break;
    used += c.Width;
    i += c.Length;
  }
  if (width != nullptr) *width = used;
  return i;
}

size_t Whole_Prefix(std::string_view text, size_t bytes) {
  if (bytes >= text.size()) return text.size();
  // Only a lead byte at most three bytes back can begin a character that
  // runs past the cut.
  const size_t lowest = bytes >= Max_Character_Length - 1 ? bytes - (Max_Character_Length - 1) : 0;
  // For an ASCII letter followed by a three-byte character, cut at 3 of the 4 bytes, the loop
  // passes the continuation byte at 2, finds the lead at 1, and returns 1 since 1 + 3 > 3. Bytes
  // that form no valid character are cut where asked.
  for (size_t p = bytes; p > lowest;) {
    --p;
    const unsigned char byte = static_cast<unsigned char>(text[p]);
    if (byte < 0x80) break;
    if (byte < 0xC0) continue;  // a continuation byte: the lead lies further back
    size_t length = 1;
    if (Decode(text.substr(p), length) >= 0 && p + length > bytes) return p;
    break;
  }
  return bytes;
}

size_t Upper_First(std::string_view text, char (&out)[4]) {
  size_t length = 1;
  const utf8proc_int32_t code_point = Decode(text, length);
  if (code_point < 0) {
    out[0] = text[0];
    return 1;
  }
  const utf8proc_int32_t upper = utf8proc_toupper(code_point);
  utf8proc_uint8_t encoded[4];
  const utf8proc_ssize_t n = utf8proc_encode_char(upper, encoded);
  std::memcpy(out, encoded, static_cast<size_t>(n));
  return static_cast<size_t>(n);
}

Column_Line::Column_Line(size_t capacity) : cells_(capacity) {}

void Column_Line::Clear(size_t columns) {
  if (columns > cells_.size()) throw range_error();
  // Cells past the new width keep old ranges into the emptied store, so the other methods must
  // stay below columns_.
  std::fill(cells_.begin(), cells_.begin() + static_cast<ptrdiff_t>(columns), Cell{});
  store_.clear();
  columns_ = columns;
}

void Column_Line::Blank(size_t index) { cells_[index] = Cell{}; }

// Makes the cell free for a new character: the other half of a wide
// character that it holds becomes a blank.
void Column_Line::Cover(size_t index) {
  if (cells_[index].Second_Half) {
    Blank(index - 1);
  } else if (cells_[index].Length > 0 && index + 1 < columns_ && cells_[index + 1].Second_Half) {
    Blank(index + 1);
  }
}

void Column_Line::Place(long column, std::string_view text) {
  if (column < 1) throw range_error();
  if (text.empty()) return;
  const size_t base = store_.size();
  if (base + text.size() > UINT32_MAX) throw range_error();
  store_.append(text);
  size_t at = static_cast<size_t>(column - 1);
  size_t pending = 0;  // where the bytes of the next cell begin
  bool placed = false;
  size_t last_cell = 0;
  for (size_t i = 0; i < text.size();) {
    const Character c = Next_Character(text.substr(i));
    if (c.Width == 0) {
      i += c.Length;
      // The bytes lie next to each other in the store, so lengthening the last cell's range takes
      // in the mark. Before the first placed character, pending stays at 0 instead, and that
      // character's cell then starts with the marks.
      if (placed) {
        cells_[last_cell].Length += static_cast<uint32_t>(c.Length);
        pending = i;
      }
      continue;
    }
    if (at + static_cast<size_t>(c.Width) > columns_) break;
    Cover(at);
    if (c.Width == 2) Cover(at + 1);
    i += c.Length;
    cells_[at] = {static_cast<uint32_t>(base + pending), static_cast<uint32_t>(i - pending), false};
    if (c.Width == 2) cells_[at + 1] = {0, 0, true};
    last_cell = at;
    at += static_cast<size_t>(c.Width);
    pending = i;
    placed = true;
  }
}

size_t Column_Line::Last_Used(size_t column) const {
  for (size_t last = std::min(column, columns_); last > 0; --last) {
    const Cell& cell = cells_[last - 1];
    if (cell.Second_Half) return last;
    // A single space counts as blank, but a space with a combining mark has a longer range and
    // counts as used.
    if (cell.Length > 1 || (cell.Length == 1 && store_[cell.Start] != ' ')) return last;
  }
  return 0;
}

std::string_view Column_Line::Bytes(size_t column) {
  bytes_.clear();
  for (size_t i = 0; i < std::min(column, columns_); ++i) {
    const Cell& cell = cells_[i];
    // The first half has already given the bytes of both columns.
    if (cell.Second_Half) continue;
    if (cell.Length == 0) {
      bytes_.push_back(' ');
    } else {
      bytes_.append(store_, cell.Start, cell.Length);
    }
  }
  return bytes_;
}

}  // namespace Utf8_Text

// The decoder: bytes of a formatted file to pages of lines of cells.
#include "renderer/decoder.h"

#include <utf8proc.h>

#include <algorithm>

#include "common/byte_scan.h"
#include "common/utf8_text.h"

namespace Renderer {

namespace {

constexpr char32_t Backspace_Code = 8;
constexpr char32_t Tab_Code = 9;
constexpr char32_t Line_Feed = 10;
constexpr char32_t Form_Feed_Code = 12;
constexpr char32_t Carriage_Return_Code = 13;
constexpr std::size_t Tab_Width = 8;

// The length of the UTF-8 sequence that BYTE begins; 0 when it begins none.
int Sequence_Length(unsigned char byte) {
  // C0 and C1 could only begin overlong forms, and F5 upwards only values past U+10FFFF.
  // Continuation bytes and ASCII give 0 too, so callers test for ASCII first.
  if (byte >= 0xC2 && byte <= 0xDF) return 2;
  if (byte >= 0xE0 && byte <= 0xEF) return 3;
  if (byte >= 0xF0 && byte <= 0xF4) return 4;
  return 0;
}

// Decodes a complete sequence; -1 when it is not valid UTF-8 (overlong
// forms, surrogates, values past U+10FFFF).
long Decode_Sequence(const unsigned char* bytes, int length) {
  utf8proc_int32_t code = 0;
  utf8proc_ssize_t used = utf8proc_iterate(bytes, length, &code);
  if (used != length || code < 0) return -1;
  return code;
}

}  // namespace

int Width_Of(char32_t code) {
  // Codes from Raw_Byte up stand for input bytes that did not decode; each takes one column.
  if (code >= Raw_Byte) return 1;
  return Utf8_Text::Width_Of_Code_Point(code);
}

void Line::Clear() {
  Cells.clear();
  Marks.clear();
  Controls.clear();
  Ended = false;
  Cut = false;
}

Decoder::Decoder(bool utf8, Line_Handler on_line, Page_Handler on_page)
    : utf8_(utf8), on_line_(std::move(on_line)), on_page_(std::move(on_page)) {
  page_.Number = 1;
}

void Decoder::Feed(const unsigned char* bytes, std::size_t count) {
  std::size_t i = 0;
  while (i < count) {
    if (At_Line_Start()) {
      std::size_t taken = Take_Plain_Line(bytes + i, count - i);
      if (taken > 0) {
        i += taken;
        continue;
      }
    } else if (carry_length_ == 0 && !pending_cr_ && Is_Printable_Ascii(bytes[i])) {
      i += Take_Printable_Run(bytes + i, count - i);
      continue;
    }
    if (bytes[i] == Backspace_Code && carry_length_ == 0 && !pending_cr_) {
      i += Take_Backspaces(bytes + i, count - i);
      continue;
    }
    Take_Byte(bytes[i++]);
  }
}

// Nothing of a line is held: no cell, control, piece, pending byte or
// overstrike.
bool Decoder::At_Line_Start() const {
  return cursor_ == 0 && handed_ == 0 && carry_length_ == 0 && !pending_cr_ && !in_backspaces_ &&
         !group_active_ && !line_.Has_Content();
}

// The printable ASCII at the start of BYTES, at the start of a line: a plain
// line is handed over as it stands (when plain lines are taken), else the
// characters become the line's first cells, as one by one they would. The
// bytes taken, or 0.
std::size_t Decoder::Take_Plain_Line(const unsigned char* bytes, std::size_t count) {
  const char* text = reinterpret_cast<const char*>(bytes);
  std::size_t length = Byte_Scan::First_Outside(text, std::min(count, Max_Columns + 1), 0x20, 0x7E);
  if (length > Max_Columns) return 0;
  if (on_plain_ && length < count) {
    std::size_t end = length;
    if (bytes[end] == Carriage_Return_Code && end + 1 < count) ++end;
    if (bytes[end] == Line_Feed) {
      on_plain_(std::string_view(text, length), page_.Number);
      ++page_.Line_Count;
      page_open_ = true;
      return end + 1;
    }
  }
  // A line handed over in pieces takes its characters one by one.
  if (length == 0 || (piece_columns_ > 0 && length >= piece_columns_ + Kept_Columns)) return 0;
  std::vector<Cell>& cells = line_.Cells;
  for (std::size_t i = 0; i < length; ++i) {
    Cell cell;
    cell.Code = bytes[i];
    cell.Kind = bytes[i] == ' ' ? Cell_Kind::Blank : Cell_Kind::Character;
    cells.push_back(cell);
  }
  cursor_ = length;
  page_open_ = true;
  marks_open_ = cells.back().Kind == Cell_Kind::Character;
  marks_cell_ = length - 1;
  return length;
}

// Printable ASCII inside a line, with no UTF-8 sequence or CR pending: each
// character is written as Take_Code would write it, those that go onto the
// end of the line outside an overstrike group as cells at once. The bytes
// taken (at least one).
std::size_t Decoder::Take_Printable_Run(const unsigned char* bytes, std::size_t count) {
  const std::size_t length =
      Byte_Scan::First_Outside(reinterpret_cast<const char*>(bytes), count, 0x20, 0x7E);
  in_backspaces_ = false;
  page_open_ = true;
  std::vector<Cell>& cells = line_.Cells;
  std::size_t appended = 0;
  if (!group_active_ && cursor_ == cells.size()) {
    // Stop short of the most columns and of a piece to hand over: the
    // characters from there on go one by one.
    std::size_t room = Max_Columns - std::min(Max_Columns, handed_ + cursor_);
    if (piece_columns_ > 0) {
      const std::size_t piece_end = piece_columns_ + Kept_Columns;
      room = std::min(room, piece_end - std::min(piece_end, cells.size() + 1));
    }
    appended = std::min(length, room);
    for (std::size_t i = 0; i < appended; ++i) {
      Cell cell;
      cell.Code = bytes[i];
      cell.Kind = bytes[i] == ' ' ? Cell_Kind::Blank : Cell_Kind::Character;
      cells.push_back(cell);
    }
    if (appended > 0) {
      cursor_ += appended;
      marks_open_ = cells.back().Kind == Cell_Kind::Character;
      marks_cell_ = cells.size() - 1;
    }
  }
  for (std::size_t i = appended; i < length; ++i) Write(bytes[i], 1);
  return length;
}

// A run of backspaces, with no UTF-8 sequence or CR pending, as Backspace
// takes them one by one. The bytes taken (at least one).
std::size_t Decoder::Take_Backspaces(const unsigned char* bytes, std::size_t count) {
  std::size_t length = 1;
  while (length < count && bytes[length] == Backspace_Code) ++length;
  marks_open_ = false;
  if (!in_backspaces_) {
    Finish_Group();
    in_backspaces_ = true;
    group_end_ = cursor_;
  }
  cursor_ -= std::min(cursor_, length);
  group_start_ = cursor_;
  group_active_ = group_start_ < group_end_;
  return length;
}

void Decoder::Take_Byte(unsigned char byte) {
  if (!utf8_) {
    Take_Code(byte);
    return;
  }
  if (carry_length_ == 0) {
    if (byte < 0x80) {
      Take_Code(byte);
      return;
    }
    carry_needed_ = Sequence_Length(byte);
    if (carry_needed_ == 0) {
      saw_invalid_ = true;
      Take_Code(Raw_Byte + byte);
      return;
    }
    carry_[carry_length_++] = byte;
    return;
  }
  if ((byte & 0xC0) != 0x80) {
    Flush_Carry_Raw();
    Take_Byte(byte);
    return;
  }
  carry_[carry_length_++] = byte;
  if (carry_length_ < carry_needed_) return;
  long code = Decode_Sequence(carry_, carry_length_);
  if (code < 0) {
    Flush_Carry_Raw();
    return;
  }
  carry_length_ = 0;
  Take_Code(static_cast<char32_t>(code));
}

void Decoder::Flush_Carry_Raw() {
  saw_invalid_ = true;
  int length = carry_length_;
  carry_length_ = 0;
  for (int i = 0; i < length; ++i) Take_Code(Raw_Byte + carry_[i]);
}

void Decoder::Take_Code(char32_t code) {
  if (pending_cr_) {
    pending_cr_ = false;
    if (code == Line_Feed) {
      End_Line(true);
      return;
    }
    Carriage_Return();
  }
  if (code != Backspace_Code) in_backspaces_ = false;
  switch (code) {
    case Backspace_Code:
      Backspace();
      return;
    case Carriage_Return_Code:
      pending_cr_ = true;
      return;
    case Line_Feed:
      End_Line(true);
      return;
    case Form_Feed_Code:
      End_Page(true);
      return;
    case Tab_Code:
      Tab();
      return;
    default:
      break;
  }
  if (code < Raw_Byte && Is_Control(code)) {
    Add_Control(code);
    return;
  }
  // A printable ASCII character is one column in either encoding.
  int width = code < 0x7F || !utf8_ ? 1 : Width_Of(code);
  if (width == 0) {
    Add_Mark(code);
    return;
  }
  Write(code, width);
}

void Decoder::Backspace() {
  marks_open_ = false;
  // The first backspace of a run fixes where the overprinted group ends; later ones only move its
  // start. After "abcde" and three backspaces the group covers columns 2 to 4, with the end at 5.
  // An older group must be settled first, because its bounds are overwritten here.
  if (!in_backspaces_) {
    Finish_Group();
    in_backspaces_ = true;
    group_end_ = cursor_;
  }
  if (cursor_ > 0) --cursor_;
  group_start_ = cursor_;
  // Backspaces at column 0 do not move the cursor, so the group can be empty and then stays
  // inactive.
  group_active_ = group_start_ < group_end_;
}

void Decoder::Carriage_Return() {
  Finish_Group();
  marks_open_ = false;
  cursor_ = 0;
}

void Decoder::Tab() {
  Finish_Group();
  marks_open_ = false;
  Line& line = Current();
  std::size_t stop = (cursor_ / Tab_Width + 1) * Tab_Width;
  // The columns this part of the line may still take.
  std::size_t room = Max_Columns - std::min(Max_Columns, handed_);
  if (stop > room) line.Cut = true;
  bool first = true;
  while (line.Cells.size() < std::min(stop, room)) {
    Cell cell;
    cell.Kind = first ? Cell_Kind::Tab_Start : Cell_Kind::Tab_Fill;
    line.Cells.push_back(cell);
    first = false;
  }
  cursor_ = stop;
  page_open_ = true;
  Hand_Over_When_Long();
}

void Decoder::Add_Control(char32_t code) {
  Line& line = Current();
  page_open_ = true;
  if (handed_ + cursor_ >= Max_Columns || line.Controls.size() >= Max_Columns) {
    line.Cut = true;
    return;
  }
  line.Controls.push_back(Control{cursor_, code});
}

void Decoder::Add_Mark(char32_t mark) {
  if (!marks_open_) return;
  Line& line = Current();
  Cell& cell = line.Cells[marks_cell_];
  if (cell.Mark_Count >= Max_Marks) return;
  if (line.Marks.size() >= Max_Line_Marks) {
    line.Cut = true;
    return;
  }
  if (cell.Mark_Count == 0) cell.Mark_Start = static_cast<std::uint32_t>(line.Marks.size());
  line.Marks.push_back(mark);
  ++cell.Mark_Count;
}

void Decoder::Write(char32_t code, int width) {
  page_open_ = true;
  // Characters over the group are only collected; whether they embolden or underline is decided
  // when the whole group is known.
  if (group_active_ && cursor_ >= group_start_ && cursor_ < group_end_) {
    group_.push_back(Group_Entry{cursor_, code, width});
    marks_open_ = false;
    cursor_ += static_cast<std::size_t>(width);
    // A wide character in the group's last column carries the cursor past the end, hence >= and
    // not ==.
    if (cursor_ >= group_end_) Finish_Group();
    return;
  }
  Put(code, width, cursor_);
  cursor_ += static_cast<std::size_t>(width);
  Hand_Over_When_Long();
}

void Decoder::Hand_Over_When_Long() {
  // Zero piece columns means no cutting. A cut must wait for an active group, whose entries and
  // bounds hold columns that the cut would shift. At least Kept_Columns cells stay behind, within
  // reach of later backspaces.
  if (piece_columns_ > 0 && !group_active_ &&
      Current().Cells.size() >= piece_columns_ + Kept_Columns)
    Hand_Over_Piece();
}

void Decoder::Finish_Group() {
  if (!group_active_) return;
  group_active_ = false;
  const Line& line = Current();
  // One underscore over another character makes the group an underlining one. Its characters that
  // equal those below were then typed only to move along, and must not turn bold: "ab", two
  // backspaces and "_b" underline a and leave b plain, while "ab" typed again makes both bold.
  bool underlines = false;
  for (const Group_Entry& entry : group_) {
    if (entry.Code != U'_' || entry.Column >= line.Cells.size()) continue;
    const Cell& below = line.Cells[entry.Column];
    if (below.Kind == Cell_Kind::Character && below.Code != U'_') underlines = true;
  }
  for (const Group_Entry& entry : group_) {
    if (underlines && entry.Column < line.Cells.size()) {
      const Cell& below = line.Cells[entry.Column];
      if (below.Kind == Cell_Kind::Character && below.Code == entry.Code) continue;
    }
    Put(entry.Code, entry.Width, entry.Column);
  }
  group_.clear();
  marks_open_ = false;
}

// One character onto COLUMN, which is at most one past the line's end.
void Decoder::Put(char32_t code, int width, std::size_t column) {
  Line& line = Current();
  std::vector<Cell>& cells = line.Cells;
  marks_open_ = false;
  if (handed_ + column + static_cast<std::size_t>(width) > Max_Columns) {
    line.Cut = true;
    return;
  }
  Cell fresh;
  fresh.Code = code;
  fresh.Kind = code == U' ' ? Cell_Kind::Blank : Cell_Kind::Character;
  if (column >= cells.size()) {
    cells.push_back(fresh);
    if (width == 2) {
      Cell rest;
      rest.Kind = Cell_Kind::Wide_Rest;
      cells.push_back(rest);
    }
    marks_open_ = fresh.Kind == Cell_Kind::Character;
    marks_cell_ = column;
    return;
  }
  if (code == U' ') return;
  // Bold and underline change the cell; anything else replaces it.
  Cell& cell = cells[column];
  switch (cell.Kind) {
    case Cell_Kind::Blank:
    case Cell_Kind::Tab_Start:
    case Cell_Kind::Tab_Fill:
      break;
    case Cell_Kind::Wide_Rest:
      if (code == U'_') {
        if (column > 0) cells[column - 1].Attributes |= Underline;
        return;
      }
      if (column > 0) cells[column - 1] = Cell();  // the left half of a character overwritten
      break;
    case Cell_Kind::Character:
      if (cell.Code == code) {
        cell.Attributes |= Bold;
        return;
      }
      if (code == U'_') {
        cell.Attributes |= Underline;
        return;
      }
      if (cell.Code == U'_')
        fresh.Attributes = static_cast<std::uint8_t>(cell.Attributes | Underline);
      else
        fresh.Attributes = cell.Attributes;
      break;
  }
  // A two-column character replaced by a one-column one leaves a blank.
  bool was_wide = cell.Kind == Cell_Kind::Character && column + 1 < cells.size() &&
                  cells[column + 1].Kind == Cell_Kind::Wide_Rest;
  cells[column] = fresh;
  if (width == 2) {
    Cell rest;
    rest.Kind = Cell_Kind::Wide_Rest;
    rest.Attributes = fresh.Attributes;
    if (column + 1 < cells.size()) {
      if (column + 2 < cells.size() && cells[column + 1].Kind == Cell_Kind::Character &&
          cells[column + 2].Kind == Cell_Kind::Wide_Rest)
        cells[column + 2] = Cell();
      cells[column + 1] = rest;
    } else {
      cells.push_back(rest);
    }
  } else if (was_wide) {
    cells[column + 1] = Cell();
  }
  marks_open_ = true;
  marks_cell_ = column;
}

// Hands over the first piece_columns_ columns of the line and keeps the
// rest, its marks and controls moved to the front.
void Decoder::Hand_Over_Piece() {
  Line& line = Current();
  const std::size_t cut = piece_columns_;
  piece_.Clear();
  piece_.Cells.assign(line.Cells.begin(), line.Cells.begin() + static_cast<std::ptrdiff_t>(cut));
  for (Cell& cell : piece_.Cells) {
    if (cell.Mark_Count == 0) continue;
    auto start = static_cast<std::uint32_t>(piece_.Marks.size());
    for (std::uint16_t m = 0; m < cell.Mark_Count; ++m)
      piece_.Marks.push_back(line.Marks[cell.Mark_Start + m]);
    cell.Mark_Start = start;
  }
  // A wide character cut in two keeps its right half at the start of the
  // rest, so that the pieces together are the line.
  std::vector<char32_t> kept_marks;
  line.Cells.erase(line.Cells.begin(), line.Cells.begin() + static_cast<std::ptrdiff_t>(cut));
  for (Cell& cell : line.Cells) {
    if (cell.Mark_Count == 0) continue;
    auto start = static_cast<std::uint32_t>(kept_marks.size());
    for (std::uint16_t m = 0; m < cell.Mark_Count; ++m)
      kept_marks.push_back(line.Marks[cell.Mark_Start + m]);
    cell.Mark_Start = start;
  }
  line.Marks.swap(kept_marks);
  std::size_t kept = 0;
  for (const Control& control : line.Controls) {
    if (control.Column < cut)
      piece_.Controls.push_back(control);
    else
      line.Controls[kept++] = Control{control.Column - cut, control.Code};
  }
  line.Controls.resize(kept);
  std::stable_sort(piece_.Controls.begin(), piece_.Controls.end(),
                   [](const Control& a, const Control& b) { return a.Column < b.Column; });
  cursor_ -= std::min(cursor_, cut);
  handed_ += cut;
  if (marks_cell_ >= cut)
    marks_cell_ -= cut;
  else
    marks_open_ = false;
  on_line_(piece_, page_.Number);
}

void Decoder::End_Line(bool ended) {
  Finish_Group();
  in_backspaces_ = false;
  marks_open_ = false;
  Line& line = Current();
  line.Ended = ended;
  std::stable_sort(line.Controls.begin(), line.Controls.end(),
                   [](const Control& a, const Control& b) { return a.Column < b.Column; });
  on_line_(line, page_.Number);
  ++page_.Line_Count;
  line.Clear();
  cursor_ = 0;
  handed_ = 0;
  page_open_ = true;
}

void Decoder::End_Page(bool form_feed) {
  Finish_Group();
  if (Current().Has_Content()) End_Line(false);
  page_.Form_Feed = form_feed;
  on_page_(page_);
  ++page_.Number;
  page_.Form_Feed = false;
  page_.Line_Count = 0;
  cursor_ = 0;
  handed_ = 0;
  in_backspaces_ = false;
  marks_open_ = false;
  page_open_ = false;
}

void Decoder::Finish() {
  // These bytes pass through Take_Code, which also settles a CR held before them; the next test is
  // for a CR that came last.
  if (carry_length_ > 0) Flush_Carry_Raw();
  if (pending_cr_) {
    pending_cr_ = false;
    Carriage_Return();
  }
  Finish_Group();
  if (Current().Has_Content()) End_Line(false);
  // Input that ends in a form feed leaves the page closed, so no empty page follows it.
  if (page_open_) End_Page(false);
}

void Utf8_Check::Feed(const unsigned char* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count && valid_; ++i) {
    if (carry_length_ == 0) {
      // Runs of ASCII, the most of most inputs, are passed over a group at
      // a time.
      i += Byte_Scan::First_Outside(reinterpret_cast<const char*>(bytes + i), count - i, 0, 0x7F);
      if (i == count) return;
    }
    unsigned char byte = bytes[i];
    if (carry_length_ == 0) {
      carry_needed_ = Sequence_Length(byte);
      if (carry_needed_ == 0) {
        valid_ = false;
        return;
      }
      carry_[carry_length_++] = byte;
      continue;
    }
    if ((byte & 0xC0) != 0x80) {
      valid_ = false;
      return;
    }
    carry_[carry_length_++] = byte;
    if (carry_length_ < carry_needed_) continue;
    if (Decode_Sequence(carry_, carry_length_) < 0) valid_ = false;
    carry_length_ = 0;
  }
}

// A sequence cut off by the end of the input makes it invalid too.
bool Utf8_Check::Finish() const { return valid_ && carry_length_ == 0; }

void Runs_Of(const Line& line, std::vector<Run>& runs) {
  runs.clear();
  const std::vector<Cell>& cells = line.Cells;
  std::size_t i = 0;
  while (i < cells.size()) {
    // Runs are half-open and cover the line without gaps: two plain cells and three bold ones give
    // 0 to 2 and 2 to 5. An empty line gives none.
    std::uint8_t attributes = cells[i].Attributes;
    std::size_t end = i + 1;
    // The second column of a wide character goes with its first.
    while (end < cells.size() &&
           (cells[end].Kind == Cell_Kind::Wide_Rest || cells[end].Attributes == attributes))
      ++end;
    runs.push_back(Run{i, end, attributes});
    i = end;
  }
}

char* Put_Multibyte_Utf8(char* at, char32_t code) {
  if (code >= Raw_Byte) code = Replacement_Character;
  utf8proc_ssize_t length = utf8proc_encode_char(static_cast<utf8proc_int32_t>(code),
                                                 reinterpret_cast<utf8proc_uint8_t*>(at));
  return at + length;
}

void Append_Utf8(std::string& out, char32_t code) {
  char bytes[Most_Utf8_Bytes];
  out.append(bytes, static_cast<std::size_t>(Put_Utf8(bytes, code) - bytes));
}

std::string Printable_Text(std::string_view text) {
  std::string printable;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    int length = bytes[i] < 0x80 ? 1 : Sequence_Length(bytes[i]);
    // The length is checked against the end of the text before any byte past the first is read.
    long code = length > 0 && i + static_cast<std::size_t>(length) <= text.size()
                    ? Decode_Sequence(bytes + i, length)
                    : -1;
    if (code < 0) {
      Append_Utf8(printable, Replacement_Character);
      // Only one byte is skipped, so that good text right after a broken sequence is kept: E2 82
      // 41 gives two replacement characters and 'A'.
      ++i;
      continue;
    }
    auto point = static_cast<char32_t>(code);
    // Controls and noncharacters vanish without a replacement.
    if (!Is_Control(point) && !Is_Noncharacter(point)) Append_Utf8(printable, point);
    i += static_cast<std::size_t>(length);
  }
  return printable;
}

char* Put_Cell_Utf8(char* at, const Line& line, const Cell& cell) {
  switch (cell.Kind) {
    case Cell_Kind::Wide_Rest:
      return at;
    case Cell_Kind::Character:
      at = Put_Utf8(at, cell.Code);
      for (std::uint16_t m = 0; m < cell.Mark_Count; ++m)
        at = Put_Utf8(at, line.Marks[cell.Mark_Start + m]);
      return at;
    default:
      *at = ' ';
      return at + 1;
  }
}

void Append_Cell_Utf8(std::string& out, const Line& line, const Cell& cell) {
  char bytes[Most_Utf8_Bytes * (1 + Decoder::Max_Marks)];
  out.append(bytes, static_cast<std::size_t>(Put_Cell_Utf8(bytes, line, cell) - bytes));
}

}  // namespace Renderer

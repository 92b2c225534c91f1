#include <algorithm>
#include <cstring>
#include <string_view>

#include "common/checked.h"
#include "common/constants.h"
#include "engine/fof.h"
#include "engine/fof_internal.h"

namespace FOF {

namespace {

using Constants::Message;
using namespace Internal;

constexpr int Buffer_Size = static_cast<int>(Line_Buffer_Size);
constexpr char Backspace = '\b';
constexpr char Underline_Mark = '_';

// Justification builds each widened line here before it replaces the line
// being built, so a pass that would not fit leaves the line as it was.
char spread_buffer[Line_Buffer_Size];

bool At_Most_Blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool Is_Punctuation(char c) { return c == '!' || c == ',' || c == '.' || c == ';' || c == '?'; }

// Punctuation is overstruck by itself unless everything is underlined.
char Underline_Byte(const Engine& e, char c) {
  if (At_Most_Blank(c)) return c;
  if (e.Flags[Underline_All] || !Is_Punctuation(c)) return Underline_Mark;
  return c;
}

int Right_Limit(const Engine& e) {
  return Value(e, Right_Margin) - Value(e, Right_Indent) + Value(e, Page_Offset);
}

void Start_Line(Engine& e) {
  int position;
  if (Value(e, Temp_Indent) > 0) {
    position = Value(e, Temp_Indent) + Value(e, Page_Offset);
    e.Values[Temp_Indent] = 0;
  } else {
    position = Value(e, Left_Margin) + Value(e, Left_Indent) + Value(e, Page_Offset);
  }
  position = std::max(position, 1);
  if (position - 1 > Buffer_Size) throw range_error();
  e.Next_Position = position;
  e.Column = position - 1;
  std::memset(e.Line_Buffer, ' ', static_cast<size_t>(e.Column));
  e.Last_Char = ' ';
  e.Line_Empty = false;
}

void Store_Byte(Engine& e, char c) {
  if (e.Next_Position > Buffer_Size) throw range_error();
  e.Line_Buffer[e.Next_Position - 1] = c;
  ++e.Next_Position;
}

// Filled words get their underline marks before the bold repetition (nofill
// lines the other way round). The gap blanks are never overstruck. Overstrike
// bytes go in one by one, so those that fit stay when the buffer runs out.
void Put_What(Engine& e, std::string_view word, int gap) {
  Reporting_Failures(Message::M_4_2_R, [&] {
    const int length = gap + static_cast<int>(word.size());
    if (e.Next_Position - 1 + static_cast<long>(length) > Buffer_Size) throw range_error();
    char* target = e.Line_Buffer + e.Next_Position - 1;
    std::memset(target, ' ', static_cast<size_t>(gap));
    std::memcpy(target + gap, word.data(), word.size());
    e.Next_Position += length;
    e.Column += length;
    e.Last_Char = word.back();
    if (e.Flags[Underline]) {
      for (size_t i = 0; i < word.size(); ++i) Store_Byte(e, Backspace);
      for (char c : word) Store_Byte(e, Underline_Byte(e, c));
    }
    if (e.Flags[Bold]) {
      for (size_t i = 0; i < word.size(); ++i) Store_Byte(e, Backspace);
      for (char c : word) Store_Byte(e, c);
    }
  });
}

// One pass: every gap after the first word gets one blank more, leftmost
// first, until the extra blanks run out. A two-blank gap after a sentence
// counts as one gap, and the indentation is never widened.
void Spread_Spaces(Engine& e, int& extra) {
  const char* line = e.Line_Buffer;
  const int used = e.Next_Position - 1;
  int length = 0;
  auto copy = [&](char c) {
    if (length == Buffer_Size) throw range_error();
    spread_buffer[length++] = c;
  };
  int i = 0;
  while (i < used) {
    char c = line[i++];
    copy(c);
    if (!At_Most_Blank(c)) break;
  }
  bool widened = false;
  while (i < used) {
    char c = line[i++];
    copy(c);
    if (c != ' ') continue;
    copy(' ');
    widened = true;
    if (--extra == 0) {
      while (i < used) copy(line[i++]);
      break;
    }
    while (i < used && line[i] == ' ') copy(line[i++]);
  }
  if (!widened) extra = 0;
  std::memcpy(e.Line_Buffer, spread_buffer, static_cast<size_t>(length));
  e.Next_Position = length + 1;
}

// Column is not changed: the line is written right afterwards.
void Justify_Line(Engine& e) {
  int extra = Right_Limit(e) - e.Column;
  while (extra > 0) Spread_Spaces(e, extra);
}

// Only the period gets two blanks after it; "!" and "?" get one.
int Gap_Before_Word(const Engine& e) {
  if (e.Line_Empty || e.Last_Char == ' ') return 0;
  return e.Last_Char == '.' ? 2 : 1;
}

// A word too long for an empty line is placed anyway and runs past the right
// limit; the next word then starts a new line.
void Put_Word(Engine& e, std::string_view word) {
  Reporting_Failures(Message::M_4_2_S, [&] {
    Start_First_Page(e);
    const int gap = Gap_Before_Word(e);
    if (e.Column + gap + static_cast<long>(word.size()) <= Right_Limit(e)) {
      if (e.Line_Empty) Start_Line(e);
      Put_What(e, word, gap);
      return;
    }
    if (e.Flags[Justify] && !e.Line_Empty) Justify_Line(e);
    Break_Line(&e);
    Start_Line(e);
    Put_What(e, word, 0);
  });
}

void Put_Underline_Bytes(Engine& e, std::string_view text) {
  char chunk[256];
  while (!text.empty()) {
    size_t n = std::min(text.size(), sizeof chunk);
    for (size_t i = 0; i < n; ++i) chunk[i] = Underline_Byte(e, text[i]);
    e.Output_Handle.Put(std::string_view(chunk, n));
    text.remove_prefix(n);
  }
}

// A nofill line goes straight to the output: the centring pad, then the
// indentation, then the text unchanged; the bold repetition comes before the
// underline marks here.
void Put_Nofill_Line(Engine& e, std::string_view text) {
  Output_File::Handle& out = e.Output_Handle;
  const long length = static_cast<long>(text.size());
  Break_Line(&e);
  Check_Page_Full(e);
  Start_Line(e);
  e.Line_Empty = true;
  if (e.Flags[Center]) {
    const long width = (Value(e, Right_Margin) - Value(e, Right_Indent)) -
                       (Value(e, Left_Margin) + Value(e, Left_Indent)) + 1;
    if (width < 0) throw range_error();
    if (width > length) Put_Repeated(out, ' ', (width - length) / 2);
  }
  out.Put(std::string_view(e.Line_Buffer, static_cast<size_t>(e.Column)));
  out.Put(text);
  if (e.Flags[Bold]) {
    Put_Repeated(out, Backspace, length);
    out.Put(text);
  }
  if (e.Flags[Underline]) {
    Put_Repeated(out, Backspace, length);
    Put_Underline_Bytes(e, text);
  }
  out.New_Line();
  ++e.Line_Count;
  Space_After_Line(e);
}

}  // namespace

void Put_Line(Formatted_File file, std::string_view text) {
  Reporting_Failures(Message::M_4_2_Q, [&] {
    Engine& e = Open_Engine(file);
    Start_First_Page(e);
    if (!e.Flags[Fill]) {
      Put_Nofill_Line(e, text);
      return;
    }
    size_t i = 0;
    while (i < text.size()) {
      while (i < text.size() && At_Most_Blank(text[i])) ++i;
      size_t start = i;
      while (i < text.size() && !At_Most_Blank(text[i])) ++i;
      if (i > start) Put_Word(e, text.substr(start, i - start));
    }
  });
}

// The bytes take no column: the gap before the next word is still decided by
// the word before them.
void Put_Invisible_Word(Formatted_File file, std::string_view text) {
  Reporting_Failures(Message::M_4_2_P, [&] {
    Engine& e = Open_Engine(file);
    Start_First_Page(e);
    if (e.Line_Empty) Start_Line(e);
    if (e.Next_Position - 1 + static_cast<long>(text.size()) > Buffer_Size) throw range_error();
    std::memcpy(e.Line_Buffer + e.Next_Position - 1, text.data(), text.size());
    e.Next_Position += static_cast<int>(text.size());
  });
}

// The line is taken as written once its bytes are out, before the count and
// the spacing lines: a failure there must not leave it to be written again.
void Break_Line(Formatted_File file) {
  Reporting_Failures(Message::M_4_2_C, [&] {
    Engine& e = Open_Engine(file);
    if (e.Line_Empty) return;
    Check_Page_Full(e);
    e.Output_Handle.Put_Line(
        std::string_view(e.Line_Buffer, static_cast<size_t>(e.Next_Position - 1)));
    e.Line_Empty = true;
    ++e.Line_Count;
    Space_After_Line(e);
  });
}

// Blank lines that do not fit on the page end it and are not carried over.
void Skip(Formatted_File file, int lines) {
  Reporting_Failures(Message::M_4_2_W, [&] {
    Engine& e = Open_Engine(file);
    Start_First_Page(e);
    Break_Line(file);
    const long spacing = Check_Range<0, Max_Line_Count>(Value(e, Spacing));
    const int need = static_cast<int>(Check_Range<0, Max_Line_Count>(spacing * lines + lines));
    if (!Has_Room(e, need)) {
      New_Page(e);
      return;
    }
    for (int i = 0; i < lines; ++i) {
      e.Output_Handle.New_Line();
      ++e.Line_Count;
      Space_After_Line(e);
    }
  });
}

// A page break before the first page has started writes no frame: the
// document does not begin with an empty page.
void Break_Page(Formatted_File file) {
  Reporting_Failures(Message::M_4_2_D, [&] {
    Engine& e = Open_Engine(file);
    if (e.First_Page_Pending) return;
    Break_Line(file);
    New_Page(e);
  });
}

// Before the first page has started, the number becomes that of the first
// page.
void Break_Page(Formatted_File file, int next_page_number) {
  Reporting_Failures(Message::M_4_2_E, [&] {
    Engine& e = Open_Engine(file);
    if (e.First_Page_Pending) {
      e.Page_Number = next_page_number;
      e.First_Page_Number_Given = true;
      return;
    }
    Break_Line(file);
    New_Page(e, next_page_number);
  });
}

}  // namespace FOF

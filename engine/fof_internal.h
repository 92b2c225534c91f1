// What the engine's sources share among themselves: the engine object, the
// page layer that the line layer calls, and the failure region of the
// reporting operations.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/checked.h"
#include "common/constants.h"
#include "common/messages.h"
#include "common/output_file.h"
#include "common/text_measure.h"
#include "common/utf8_text.h"
#include "engine/fof.h"
#include "engine/var_strings.h"

namespace FOF {

// Lines 1..8 (index 0..7), each with a left, centre and right part.
using Title_Table = std::array<std::array<Var_String, 3>, Max_Title_Lines>;

// Room behind the line buffer, so that a short word can be moved in as one
// 16-byte block; the bytes there have no meaning.
constexpr size_t Line_Buffer_Slack = 16;
// Room behind a source line copied for the word scan, which reads a little
// past the end of the text.
constexpr size_t Text_Padding = 16;
// Bytes readable from any position inside that text: the fill loop marks the
// blanks of so many bytes at once. Past the padding they have no meaning.
constexpr size_t Text_Window = 64;
// The widest header or footer line, in columns.
constexpr int Header_Columns = 1000;

// A header or footer line as it was last written, with everything its bytes
// were made from: the three parts, the page number image (when a part prints
// it), the margin columns and the way text is measured. While these stay the
// same the line is written again as it stands; any change composes it anew.
struct Title_Line_Cache {
  bool Valid = false;
  std::array<Var_String, 3> Parts;
  bool Numbered = false;  // a part holds "#"
  Page_Text Page_Number;  // compared only when Numbered
  int Left = 0;
  int Right = 0;
  bool Utf8 = false;
  size_t Length = 0;
  char Bytes[Header_Columns] = {};
  // Where the page number's characters stand in Bytes, for a line composed
  // by bytes with a number of printable ASCII characters: the line for
  // another such number of the same length is this one with those bytes
  // replaced. Number_Places is -1 when the line is not made that way.
  struct Number_Place {
    int16_t At;     // in Bytes
    uint8_t Index;  // in the page number
  };
  static constexpr int Max_Number_Places = 64;
  int Number_Places = -1;
  std::array<Number_Place, Max_Number_Places> Number_At = {};
};
// One cache line for each title line of the four tables: even and odd
// headers, even and odd footers.
constexpr int Title_Cache_Slots = 4 * Max_Title_Lines;

struct Engine {
  bool Is_Open = false;
  bool First_Page_Pending = false;
  // A numbered page break while the first page is pending has set
  // Page_Number to the number of the first page, which must not be stepped
  // again when that page starts.
  bool First_Page_Number_Given = false;
  bool Line_Empty = true;
  std::array<int16_t, Value_Kind_Count> Values = Default_Values;
  std::array<bool, Flag_Kind_Count> Flags = Default_Flags;
  Bounded<0, Max_Page_Number> Page_Number = 0;
  Bounded<0, Max_Line_Count> Line_Count = 1;
  Title_Table Even_Header, Odd_Header, Even_Footer, Odd_Footer;
  char Line_Buffer[Line_Buffer_Size + Line_Buffer_Slack] = {};
  int Next_Position = 1;  // 1-based index of the next free byte
  // The bytes of the line buffer before this index are blanks.
  int Blank_Margin = 0;
  int Column = 0;  // printed columns of the line built so far
  char Last_Char = ' ';
  // Where the gaps between the words of the line begin (0-based), as the
  // words were placed; not known once other bytes joined the line.
  bool Gaps_Known = false;
  int Gap_Count = 0;
  int Gap_Start[Line_Buffer_Size] = {};
  Number_Format Page_Number_Format = Number_Format::Arabic;
  Var_String Page_Number_Template;
  Output_File::Handle Output_Handle;

  // Work buffers, whose contents last for one operation only: the text line
  // being cut into words (with blanks behind it), the gaps found in a line
  // whose placed gaps are not known and the title part being expanded.
  char Padded_Text[Line_Buffer_Size + Text_Window] = {};
  int Found_Gap_Start[Line_Buffer_Size] = {};
  char Expanded_Part[Header_Columns] = {};

  // The sheets: form feeds written so far, and the page number image the
  // current sheet's headers or footers print, if any; who is told of them.
  int Sheets_Ended = 0;
  bool Sheet_Numbered = false;
  Page_Text Sheet_Label;
  Sheet_Listener* Listener = nullptr;
  Line_Place Last_Line;

  // Text is read as UTF-8 and measured in display columns, not in bytes.
  bool Utf8 = false;
  // The header or footer line being composed, by bytes or (UTF-8 parts that
  // are not all ASCII) by columns.
  Text_Measure::Byte_Line Title_Bytes{Header_Columns};
  Utf8_Text::Column_Line Title_Columns{Header_Columns};
  std::array<Title_Line_Cache, Title_Cache_Slots> Title_Cache;
};

}  // namespace FOF

namespace FOF::Internal {

// The engine of an open handle; file_not_open otherwise.
Engine& Open_Engine(Formatted_File file);

// Runs the work of an operation that has a message of its own: whatever fails
// inside is reported once with that message and the operation returns
// normally, keeping what it had already done.
template <typename Work>
void Reporting_Failures(Constants::Message message, Work&& work) {
  try {
    work();
  } catch (...) {
    Messages::Error(message);
  }
}

inline int Value(const Engine& e, Value_Kind kind) { return e.Values[kind]; }

// The page geometry: every rule that turns the margins, indents, page offset
// and line counts into columns and lines stands here, and the public
// questions of fof.h answer with these. Columns are 1-based positions on the
// printed line; lines are 1-based lines of the page.

// The column a temporary indent counts from: left margin plus left indent.
inline int Indent_Column(const Engine& e) { return Value(e, Left_Margin) + Value(e, Left_Indent); }
// The printed column where a body line starts (no temporary indent).
inline int Left_Start(const Engine& e) { return Indent_Column(e) + Value(e, Page_Offset); }
// The last printed column of a body line: right margin less right indent.
inline int Right_Limit(const Engine& e) {
  return Value(e, Right_Margin) - Value(e, Right_Indent) + Value(e, Page_Offset);
}
// The columns from the left start to the right limit (centred lines).
inline int Text_Width(const Engine& e) {
  return (Value(e, Right_Margin) - Value(e, Right_Indent)) - Indent_Column(e) + 1;
}
// The printed columns of the margins, where header and footer lines start
// and end: they ignore the indents.
inline int Title_Left(const Engine& e) { return Value(e, Left_Margin) + Value(e, Page_Offset); }
inline int Title_Right(const Engine& e) { return Value(e, Right_Margin) + Value(e, Page_Offset); }
// The columns from the left margin to the right margin (the text width that
// the index entry file records).
inline int Margin_Width(const Engine& e) {
  return Value(e, Right_Margin) - Value(e, Left_Margin) + 1;
}
// The width of a contents line. The line starts at the left start, shifted by
// the page offset, and is made narrower by the offset so that it still ends
// at the right margin: the system defines the contents width so.
inline int Contents_Width(const Engine& e) {
  return Value(e, Right_Margin) - Value(e, Page_Offset) - Value(e, Left_Margin) + 1;
}
// The first body line: after the top lines and the header lines.
inline int First_Body_Line(const Engine& e) {
  return Value(e, Top_Lines) + 1 + Value(e, Header_Lines);
}
// The last body line: before the footer lines and the bottom lines.
inline int Last_Body_Line(const Engine& e) {
  return Value(e, Page_Length) - (Value(e, Bottom_Lines) + Value(e, Footer_Lines));
}
// The lines of the body of a page.
inline int Body_Lines(const Engine& e) {
  return Value(e, Page_Length) - (Value(e, Header_Lines) + Value(e, Footer_Lines) +
                                  Value(e, Top_Lines) + Value(e, Bottom_Lines));
}

// True when the next body line starts a new page.
inline bool Body_Full(const Engine& e) { return e.Line_Count > Last_Body_Line(e); }

// True when the given number (0..200) of further lines fit in the body.
bool Has_Room(const Engine& e, int lines);

// A form feed was written, or the document ends on a sheet without one.
void End_Sheet(Engine& e);
// Notes where the body line about to be written goes.
void Note_Body_Line(Engine& e);

// Writes the byte count times, in spans.
void Put_Repeated(Output_File::Handle& out, char c, long count);

// The page layer. These pass their failures to the operation that called
// them; the top and bottom routines and Put_Header_Footer_Line report their
// own failures.
void Start_First_Page(Engine& e);
void Check_Page_Full(Engine& e);
void Space_After_Line(Engine& e);
void New_Page(Engine& e);
void New_Page(Engine& e, int next_page_number);
void Output_Top_Of_Page(Engine& e);
void Output_Bottom_Of_Page(Engine& e);
void Put_Header_Footer_Line(Engine& e, std::string_view left, std::string_view center,
                            std::string_view right, std::string_view page_number);

}  // namespace FOF::Internal

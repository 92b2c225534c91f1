// The formatting engine: one engine object per output document holds every
// formatting setting, the line being built and the buffers of its work. It
// fills and justifies words into lines, centres and overstrikes, frames pages
// with top lines, headers, footers and page numbers, and writes every byte
// through Output_File.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <string_view>

#include "common/checked.h"
#include "engine/var_strings.h"

namespace FOF {

// Order matters: it is the index used by Get_Value/Set_Value and the
// settings stack.
enum Value_Kind : int {
  Top_Lines,
  Bottom_Lines,
  Left_Margin,
  Right_Margin,
  Left_Indent,
  Right_Indent,
  Page_Length,
  Header_Lines,
  Footer_Lines,
  Spacing,
  Page_Offset,
  Temp_Indent,
};
constexpr int Value_Kind_Count = Temp_Indent + 1;

enum Flag_Kind : int {
  Bold,
  Center,
  Fill,
  Saved_Fill,
  Justify,
  Paging,
  Underline,
  Underline_All,
  Form_Feed,
};
constexpr int Flag_Kind_Count = Form_Feed + 1;

enum class Page_Variant { Even, Odd, Both };
enum class Number_Format { Arabic, Lower_Roman, Upper_Roman };
enum class Title_Part { Left_Part, Center_Part, Right_Part };

// The settings of a new engine.
constexpr std::array<int16_t, Value_Kind_Count> Default_Values = [] {
  std::array<int16_t, Value_Kind_Count> values{};
  values[Top_Lines] = 4;
  values[Bottom_Lines] = 4;
  values[Left_Margin] = 12;
  values[Right_Margin] = 90;
  values[Left_Indent] = 0;
  values[Right_Indent] = 0;
  values[Page_Length] = 66;
  values[Header_Lines] = 2;
  values[Footer_Lines] = 2;
  values[Spacing] = 0;
  values[Page_Offset] = 0;
  values[Temp_Indent] = 0;
  return values;
}();
constexpr std::array<bool, Flag_Kind_Count> Default_Flags = [] {
  std::array<bool, Flag_Kind_Count> flags{};
  flags[Bold] = false;
  flags[Center] = false;
  flags[Fill] = true;
  flags[Saved_Fill] = true;
  flags[Justify] = true;
  flags[Paging] = true;
  flags[Underline] = false;
  flags[Underline_All] = false;
  flags[Form_Feed] = true;
  return flags;
}();

constexpr int Max_Title_Lines = 8;
constexpr int Max_Line_Count = 200;
constexpr int Max_Page_Number = 32000;
constexpr size_t Line_Buffer_Size = 1000;
constexpr size_t Max_Page_Number_Image = 80;
constexpr size_t Max_Pnum_String = 20;

using Var_Strings::Var_String;
using Page_Text = Bounded_Text<Max_Page_Number_Image>;
using Pnum_Text = Bounded_Text<Max_Pnum_String>;

struct file_not_open : std::exception {
  const char* what() const noexcept override { return "file_not_open"; }
};

// The engine object of one output document, behind an opaque handle: only
// the engine's own sources see inside it.
struct Engine;
using Formatted_File = Engine*;

// Creates the engine and its output file; Failed is set when the file cannot
// be created (the engine then exists but is closed). Reports nothing.
void Create(Formatted_File& file, std::string_view name, bool& failed);
// Ends the line, finishes the page (with Paging) and closes the file:
// file_not_open passes to the caller.
void Close(Formatted_File file);
// True once the output document could not be written: the run ends there.
bool Output_Failed(Formatted_File file);
// True between a successful Create and Close.
bool Is_Open(Formatted_File file);
// Frees the engine (closing its file, if still open, without a report) and
// sets the handle to null; a null handle is left as it is.
void Release(Formatted_File& file);

// The operations on the text. Put_Line, Put_Invisible_Word and Skip start
// the first page when it is still pending. Each one reports its own failures
// once with its message ("4.2.Q", "4.2.P", "4.2.C", "4.2.W", "4.2.D",
// "4.2.E"), keeps what it had already done and returns normally; a closed or
// null handle is such a failure too.

// One source line of text. In fill mode its words are filled into the line
// being built (justified when a word no longer fits and justify is on); a
// word too long for an empty line runs past the right limit. In nofill mode
// the line being built is ended and the text becomes one output line of its
// own, centred when Center is set, with its bold and underline overstrike.
void Put_Line(Formatted_File file, std::string_view text);
// Bytes added to the line being built that take no column.
void Put_Invisible_Word(Formatted_File file, std::string_view text);
// Ends the line being built, if any: it is written as it stands (never
// justified), on a new page when the body is full, followed by the spacing
// lines. Nothing happens when no line is being built.
void Break_Line(Formatted_File file);
// Ends the line being built, then Lines blank lines, each followed by the
// spacing lines; when they do not all fit in the body the page ends instead
// and nothing is carried over to the next one.
void Skip(Formatted_File file, int lines);
// Ends the line being built and the page (with its bottom and the next top
// when paging); before the first page has started it does nothing, so a
// document never begins with an empty page.
void Break_Page(Formatted_File file);
// The same, the next page numbered Next_Page_Number; before the first page
// has started, that page takes the number.
void Break_Page(Formatted_File file, int next_page_number);

int16_t Get_Value(Formatted_File file, Value_Kind kind);
void Set_Value(Formatted_File file, Value_Kind kind, int16_t value);
bool Get_Flag(Formatted_File file, Flag_Kind kind);
// Setting Center also saves and suspends fill mode; clearing it restores it.
void Set_Flag(Formatted_File file, Flag_Kind kind, bool value);
int Get_Line_Count(Formatted_File file);
// Whether text is read as UTF-8 and measured in display columns (the run's
// -u8 option) rather than one column per byte.
void Set_Utf8(Formatted_File file, bool utf8);
bool Is_Utf8(Formatted_File file);
bool Room_For(Formatted_File file, int lines);

// The page geometry from the settings of the moment, in 1-based printed
// columns and page lines (the rules stand together in fof_internal.h).
// The column a temporary indent counts from: left margin plus left indent.
int Indent_Column(Formatted_File file);
// The printed column where a body line starts: the indent column shifted by
// the page offset.
int Left_Start(Formatted_File file);
// The last printed column of a body line: right margin less right indent,
// shifted by the page offset.
int Right_Limit(Formatted_File file);
// The columns from the left start to the right limit.
int Text_Width(Formatted_File file);
// The columns from the left margin to the right margin, indents ignored.
int Margin_Width(Formatted_File file);
// The width of a contents line: the margin width less the page offset.
int Contents_Width(Formatted_File file);
// The first and the last body line of a page, and the number of body lines.
int First_Body_Line(Formatted_File file);
int Last_Body_Line(Formatted_File file);
int Body_Lines(Formatted_File file);

void Set_Header_Line(Formatted_File file, Page_Variant variant, int line, std::string_view left,
                     std::string_view center, std::string_view right);
void Set_Footer_Line(Formatted_File file, Page_Variant variant, int line, std::string_view left,
                     std::string_view center, std::string_view right);
void Set_Page_Number_Format(Formatted_File file, Number_Format format,
                            std::string_view page_template);

// The current page number in its format, placed in the template (at most 80
// characters; a longer one raises range_error to the caller).
Page_Text Page_Number_Image(Formatted_File file);
// The same for the page on which the next body line will land: while the
// first page is pending, the number that page will carry; when the body has
// no room for another line, the next page's number. Contents and index
// entries take this one. range_error when that page would be numbered past
// Max_Page_Number.
Page_Text Next_Line_Page_Image(Formatted_File file);
// The sheets of the document, as the form feeds cut it. A listener is told
// of every sheet that ends (at its form feed, and a last one without) and,
// once the document is closed, of its size.
class Sheet_Listener {
 public:
  Sheet_Listener() = default;
  Sheet_Listener(const Sheet_Listener&) = delete;
  Sheet_Listener& operator=(const Sheet_Listener&) = delete;
  Sheet_Listener(Sheet_Listener&&) = delete;
  Sheet_Listener& operator=(Sheet_Listener&&) = delete;
  virtual ~Sheet_Listener() = default;
  // Sheets are counted from 1. LABEL is the page number image that the
  // sheet's headers or footers print, null when none of them prints it.
  virtual void Sheet_Ended(int sheet, const Page_Text* label) = 0;
  virtual void Document_Ended(unsigned long long bytes, int sheets) = 0;
};
// Null for none (the default).
void Set_Sheet_Listener(Formatted_File file, Sheet_Listener* listener);
// The sheet on which the next body line will land, by the rule of
// Next_Line_Page_Image.
int Next_Line_Sheet(Formatted_File file);
struct Line_Place {
  int Sheet = 0;         // 0 before the first body line
  int Line = 0;          // 1 = the first line of the sheet
  long long Serial = 0;  // body lines written up to this one
};
// Where the last body line went.
Line_Place Last_Line_Written(Formatted_File file);

// The page number N in a format, with a leading blank.
Pnum_Text Pnum_As_String(int number, Number_Format format);

}  // namespace FOF

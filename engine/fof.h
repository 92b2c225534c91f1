// The formatting engine: one engine object per output document holds every
// formatting setting and the line being built. It fills and justifies words
// into lines, centres and overstrikes, frames pages with top lines, headers,
// footers and page numbers, and writes every byte through Output_File.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <string_view>

#include "common/checked.h"
#include "common/output_file.h"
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
constexpr int Value_Kind_Count = 12;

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
constexpr int Flag_Kind_Count = 9;

enum class Page_Variant { Even, Odd, Both };
enum class Number_Format { Arabic, Lower_Roman, Upper_Roman };
enum class Title_Part { Left_Part, Center_Part, Right_Part };

constexpr std::array<int16_t, Value_Kind_Count> Default_Values = {4,  4, 12, 90, 0, 0,
                                                                  66, 2, 2,  0,  0, 0};
constexpr std::array<bool, Flag_Kind_Count> Default_Flags = {false, false, true,  true, true,
                                                             true,  false, false, true};

constexpr int Max_Title_Lines = 8;
constexpr int Max_Line_Count = 200;
constexpr int Max_Page_Number = 32000;
constexpr size_t Line_Buffer_Size = 1000;
// Room behind the line buffer, so that a short word can be moved in as one
// 16-byte block; the bytes there have no meaning.
constexpr size_t Line_Buffer_Slack = 16;
constexpr size_t Max_Page_Number_Image = 80;
constexpr size_t Max_Pnum_String = 20;

using Var_Strings::Var_String;
using Page_Text = Bounded_Text<Max_Page_Number_Image>;
using Pnum_Text = Bounded_Text<Max_Pnum_String>;

// Lines 1..8 (index 0..7), each with a left, centre and right part.
using Title_Table = std::array<std::array<Var_String, 3>, Max_Title_Lines>;

struct file_not_open : std::exception {
  const char* what() const noexcept override { return "file_not_open"; }
};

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
  int Column = 0;         // printed columns of the line built so far
  char Last_Char = ' ';
  // Where the gaps between the words of the line begin (0-based), as the
  // words were placed; not known once other bytes joined the line.
  bool Gaps_Known = false;
  int Gap_Count = 0;
  int Gap_Start[Line_Buffer_Size] = {};
  Number_Format Page_Number_Format = Number_Format::Arabic;
  Var_String Page_Number_Template;
  Output_File::Handle Output_Handle;
};

// The handle of the engine object of the output document. The object is
// allocated by Create and lives until the program ends.
using Formatted_File = Engine*;

// Creates the engine and its output file; Failed is set when the file cannot
// be created (the engine then exists but is closed). Reports nothing.
void Create(Formatted_File& file, std::string_view name, bool& failed);
// Ends the line, finishes the page (with Paging) and closes the file:
// file_not_open passes to the caller.
void Close(Formatted_File file);
// True once the output document could not be written: the run ends there.
bool Output_Failed(Formatted_File file);

void Put_Line(Formatted_File file, std::string_view text);
void Put_Invisible_Word(Formatted_File file, std::string_view text);
void Break_Line(Formatted_File file);
void Skip(Formatted_File file, int lines);
void Break_Page(Formatted_File file);
void Break_Page(Formatted_File file, int next_page_number);

int16_t Get_Value(Formatted_File file, Value_Kind kind);
void Set_Value(Formatted_File file, Value_Kind kind, int16_t value);
bool Get_Flag(Formatted_File file, Flag_Kind kind);
// Setting Center also saves and suspends fill mode; clearing it restores it.
void Set_Flag(Formatted_File file, Flag_Kind kind, bool value);
int Get_Line_Count(Formatted_File file);
bool Room_For(Formatted_File file, int lines);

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
// entries take this one.
Page_Text Next_Line_Page_Image(Formatted_File file);
// The page number N in a format, with a leading blank.
Pnum_Text Pnum_As_String(int number, Number_Format format);

}  // namespace FOF

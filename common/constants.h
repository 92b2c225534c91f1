// The tables filled at start-up: the numbered message texts and the command
// name table. Both programs carry the same message table.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace Constants {

// Every message text begins with its number: 4.1 errors in the input or the
// command line, 4.2 internal errors, 4.3 warnings, 4.4 failures of the files
// a run writes.
enum class Message : uint8_t {
  M_4_1_A,
  M_4_1_B,
  M_4_1_C,
  M_4_1_D,
  M_4_1_E,
  M_4_1_F,
  M_4_1_G,
  M_4_1_H,
  M_4_1_I,
  M_4_1_J,
  M_4_1_K,
  M_4_1_K_Output_Is_Run_File,  // a second 4.1.K, with its period
  M_4_1_L,
  M_4_1_M,
  M_4_1_N,
  M_4_1_O,
  M_4_1_P,
  M_4_1_Q,
  M_4_1_R,
  M_4_1_S,
  M_4_1_T,
  M_4_1_U,
  M_4_1_V,
  M_4_1_W,
  M_4_1_X,
  M_4_1_Y,
  M_4_1_Z,
  M_4_2_A,
  M_4_2_B,
  M_4_2_C,
  M_4_2_D,
  M_4_2_E,
  M_4_2_F,
  M_4_2_G,
  M_4_2_H,
  M_4_2_I,
  M_4_2_J,
  M_4_2_K,
  M_4_2_L,
  M_4_2_M,
  M_4_2_N,
  M_4_2_O,
  M_4_2_P,
  M_4_2_Q,
  M_4_2_R,
  M_4_2_S,
  M_4_2_T,
  M_4_2_U,
  M_4_2_V,
  M_4_2_W,
  M_4_2_X,
  M_4_2_Y,
  M_4_2_Z,
  M_4_3_A,
  M_4_3_B,
  M_4_3_C,
  M_4_3_E,
  M_4_4_A,
  Count
};

// The fixed text of a message (texts that take a detail end in a blank).
std::string_view Text(Message m);
// The number that begins the text: "4.1.Z", "4.1.K".
std::string_view Number(Message m);

// What a person reads about a message in its detail line on standard error.
// What says what was wrong, with the places "{1}" to "{3}" for the values
// the report names; Bare says it for a report that names none (empty where
// every report names its values); Hint says what to do, where that helps
// (it may hold the places too).
struct Message_Detail {
  std::string_view What;
  std::string_view Bare;
  std::string_view Hint;
};
const Message_Detail& Detail(Message m);

// The note of a run without -u8 that reads UTF-8 text, and the usage faults
// of the command line (with places as above).
constexpr std::string_view Utf8_Note = "this text is UTF-8; -u8 counts its characters as columns";
constexpr std::string_view Offset_Needs_Number = "{1} needs a number of columns, as in -po8";
constexpr std::string_view Files_Needed =
    "an input file and an output file are needed, as in: qlm doc.qlm doc.txt";

// The commands, named after what each does; 0 is "no command" (an unknown
// name). The values are the codes of the command table, one byte each.
enum class Command_Code : uint8_t {
  Unknown = 0,
  Auto_Paragraph = 1,
  Bold = 2,
  Break = 3,
  Center = 4,
  Comment = 5,
  Console_Message = 6,
  Select_Contents = 7,
  Disable_Bold = 8,
  Enable_Bold = 9,
  Contents_Line = 10,
  Restore = 11,
  Save = 12,
  Fill = 13,
  Footer = 14,
  Even_Footer = 15,
  Odd_Footer = 16,
  Header = 17,
  Even_Header = 18,
  Odd_Header = 19,
  Include = 20,
  Index_Entry = 21,
  Index_Length = 22,
  Justify = 23,
  Left_Indent = 24,
  Left_Margin = 25,
  Rename = 26,
  Line_Spacing = 27,
  Bottom_Lines = 28,
  Footer_Lines = 29,
  Header_Lines = 30,
  Top_Lines = 31,
  No_Auto_Paragraph = 32,
  No_Fill = 33,
  No_Justify = 34,
  No_Paging = 35,
  Number_Register = 36,
  Page_Offset = 37,
  Break_Page = 38,
  Page_Number_Style = 39,
  Page_Length = 40,
  Paging = 41,
  Print_Contents = 42,
  Right_Indent = 43,
  Right_Margin = 44,
  Command_Character = 45,
  Escape_Character = 46,
  Variable_Character = 47,
  Skip = 48,
  Space_To = 49,
  Define_Macro = 50,
  Macro_End = 51,
  Temporary_Indent = 52,
  Need = 53,
  Underline = 54,
  Underline_Mode = 55,
  Disable_Underline = 56,
  Enable_Underline = 57,
  Get_Variable = 58,
  Set_Variable = 59,
  Write = 60,
};
// The number of commands: the codes 1..Command_Count.
constexpr int Command_Count = static_cast<int>(Command_Code::Write);
constexpr int Command_Name_Length = 12;
constexpr int Command_Table_Size = 120;

struct Command_Entry {
  Command_Code Code;
  char Name[Command_Name_Length];  // padded with blanks on the right
};

// The process-wide command table in storage order; "lex" renames entries.
extern std::array<Command_Entry, Command_Table_Size> Command_Table;

// Fills the command table with the built-in names (start-up, and tests).
void Fill_Command_Table();

}  // namespace Constants

// Command lines: identification of command names in the name table,
// splitting of arguments, and the dispatcher that carries out one command on
// the output document through the command table (command_table.cc).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/source_file.h"
#include "engine/fof.h"

namespace Command {

// The commands, named after what each does, in the order of the rows of the
// command table; 0 is "no command" (an unknown name). One byte each.
enum class Command_Code : uint8_t {
  Unknown,
  Auto_Paragraph,
  Bold,
  Break,
  Center,
  Comment,
  Console_Message,
  Select_Contents,
  Disable_Bold,
  Enable_Bold,
  Contents_Line,
  Restore,
  Save,
  Fill,
  Footer,
  Even_Footer,
  Odd_Footer,
  Header,
  Even_Header,
  Odd_Header,
  Include,
  Index_Entry,
  Index_Length,
  Justify,
  Left_Indent,
  Left_Margin,
  Rename,
  Line_Spacing,
  Bottom_Lines,
  Footer_Lines,
  Header_Lines,
  Top_Lines,
  No_Auto_Paragraph,
  No_Fill,
  No_Justify,
  No_Paging,
  Number_Register,
  Page_Offset,
  Break_Page,
  Page_Number_Style,
  Page_Length,
  Paging,
  Print_Contents,
  Right_Indent,
  Right_Margin,
  Command_Character,
  Escape_Character,
  Variable_Character,
  Skip,
  Space_To,
  Define_Macro,
  Macro_End,
  Temporary_Indent,
  Need,
  Underline,
  Underline_Mode,
  Disable_Underline,
  Enable_Underline,
  Get_Variable,
  Set_Variable,
  Write,
  Count  // not a command: one past the last code
};

// A command name is compared as 12 characters, padded with blanks.
constexpr int Command_Name_Length = 12;

// Package state back to its start-up values, the name table filled anew
// from the command table (start-up, and tests).
void Initialize();

// The first word (up to the first blank, empty when the line starts with one)
// and the rest (from the next character above blank to the end).
void Split_Word(std::string_view line, std::string_view& word, std::string_view& rest);
// The code of the first table entry whose 12-character name equals the key
// of the word, or Unknown.
Command_Code Identify(std::string_view word);
// Gives the first entry named Old the name New; False when none matches.
bool Rename_Command(std::string_view old_name, std::string_view new_name);

// Carries out one command through its row of the command table; every
// failure inside is reported once, as "4.2.N", and the effects so far stay.
void Process(Source_File::Handle& source, FOF::Formatted_File& output, std::string_view arguments,
             Command_Code code);

// The function that carries out one command. The source file is the one the
// command line came from (the macro definition reads its body from it).
using Handler_Function = void(Source_File::Handle& source, FOF::Formatted_File file,
                              std::string_view arguments);
using Handler = Handler_Function*;

// One row per command, in code order: its built-in names, its code and its
// handler. Defined in command_table.cc, the one list of the built-in names
// and the one place that says which function carries out which command.
struct Command_Row {
  std::array<std::string_view, 4> Names;  // unused places empty
  Command_Code Code;
  Handler Run;
};
extern const std::span<const Command_Row> Command_Rows;

void Disable_Bold();
void Disable_Underline();

// The whole text as a number 0..32767; "4.1.O" and 0 otherwise.
int Numeric_Value(std::string_view text);
// "+N", "-N" (stopping at 0) or an absolute N; the current value when empty.
// A sum above 32767 raises range_error.
int Relative_Value(std::string_view text, int current);

// The include command processes another source file through source
// processing, which hands its entry point in when the output is opened.
using Include_Handler = bool (*)(std::string_view file_name);
void Set_Include_Handler(Include_Handler handler);

// The switches and the contents level, for the tests and the settings stack.
bool Bold_Enabled();
bool Underline_Enabled();

}  // namespace Command

// Command lines: identification of command names in the name table,
// splitting of arguments, and the dispatcher that carries out one command on
// the output document through the command table (command_table.cc).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/characters.h"
#include "common/checked.h"
#include "common/name_key.h"
#include "common/source_file.h"
#include "engine/fof.h"
#include "settings/save_stack.h"
#include "variables/variable.h"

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

// The first word (up to the first blank, empty when the line starts with one)
// and the rest (from the next character above blank to the end).
// Inline: every command line and most arguments are split so.
inline void Split_Word(std::string_view line, std::string_view& word, std::string_view& rest) {
  size_t end = 0;
  while (end < line.size() && !Characters::Is_Blank_Like(line[end])) ++end;
  word = std::string_view(line.data(), end);
  size_t start = end;
  while (start < line.size() && Characters::Is_Blank_Like(line[start])) ++start;
  rest = std::string_view(line.data() + start, line.size() - start);
}

// The renamable name table: every built-in name of the command table, in
// storage order (row order, and within a row the order of its names). A
// search takes the first matching entry and "lex" renames the first matching
// entry. A new table holds the built-in names.
class Name_Table {
 public:
  Name_Table();
  // The code of the first entry whose 12-character name equals the key of
  // the word, or Unknown.
  Command_Code Identify(std::string_view word) const;
  // Gives the first entry named Old the name New; False when none matches.
  bool Rename(std::string_view old_name, std::string_view new_name);

 private:
  struct Entry {
    Command_Code Code;
    Name_Key<Command_Name_Length> Name;  // padded with blanks on the right
  };
  void Build_Index();

  std::vector<Entry> entries_;
  // The first entry of every name, so that a command line does not walk the
  // whole table; built anew after every rename.
  std::unordered_map<Name_Key<Command_Name_Length>, size_t, Name_Key_Hash> first_entry_of_;
  // What Identify answers for every word of at most two characters (most
  // command names), indexed by the first two bytes of its key: a word that
  // short has blanks in the rest of its key, so no hashing is needed. Built
  // with the index.
  std::vector<Command_Code> short_codes_;
};

// What a command asks of the source processing that runs it.
class Source_Processing {
 public:
  // Processes another source file to its end, as the include command asks:
  // "4.1.F" when it cannot, and the file name and line of the including
  // file are back afterwards.
  virtual void Include(std::string_view name) = 0;

 protected:
  Source_Processing() = default;
  ~Source_Processing() = default;
  Source_Processing(const Source_Processing&) = default;
  Source_Processing& operator=(const Source_Processing&) = default;
};

// The state of one run that the commands read and change, beside the
// engine's own: a new object holds the start-up values.
struct Run_State {
  Variable::State Variables;
  Save_Stack::Stack Saved;
  Name_Table Names;
  // The "db"/"eb" and "du"/"eu" switches (and the -db, -du options).
  bool Bold_Enabled = true;
  bool Underline_Enabled = true;
  // The level of the contents lines that give none.
  Natural_15 Contents_Level = 0;
};

// What a command works on: the source file the command line came from (the
// macro definition reads its body from it), the output document, the run's
// state and the source processing (none in tests that run commands alone:
// an include then fails).
struct Context {
  Source_File::Handle& Source;
  FOF::Formatted_File File;
  Run_State& Run;
  Source_Processing* Sources = nullptr;
};

// Carries out one command through its row of the command table; every
// failure inside is reported once, as "4.2.N", and the effects so far stay.
void Process(Context& context, std::string_view arguments, Command_Code code);

// The paragraph indent of automatic paragraphs: the next line starts 5
// columns right of the indent column. Reported like a command ("4.2.N").
void Indent_Paragraph(FOF::Formatted_File file);

// The function that carries out one command.
using Handler_Function = void(Context& context, std::string_view arguments);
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

// The whole text as a number 0..32767; "4.1.O" and 0 otherwise.
int Numeric_Value(std::string_view text);
// "+N", "-N" (stopping at 0) or an absolute N; the current value when empty.
// A sum above 32767 raises range_error.
int Relative_Value(std::string_view text, int current);

}  // namespace Command

// The commands for registers, variables, special characters, macros, files,
// contents tables, the index, the settings stack, the console and renaming.
#include <string>
#include <string_view>

#include "commands/actions.h"
#include "common/characters.h"
#include "common/console.h"
#include "common/messages.h"
#include "common/source_position.h"
#include "contents_index/contents.h"
#include "contents_index/index.h"
#include "macros/macro.h"
#include "settings/save_stack.h"
#include "variables/variable.h"

namespace Command {

using Constants::Message;

namespace {

constexpr size_t Macro_Line_Length = 200;
constexpr size_t Keyboard_Line_Length = 200;

// What follows the register message: which part of the command is wrong.
constexpr std::string_view Register_Missing_Argument = "(after .nr)";
constexpr std::string_view Register_Empty_Word = "(argument)";
constexpr std::string_view Register_Bad_Letter = "(reg ID)";
// A "get" without a prompt of its own asks with the variable's name.
constexpr std::string_view Default_Prompt_End = "> ";

// The special characters that a "cc", "ec" or "fc" without argument brings back.
using Characters::Default_Command_Character;
using Characters::Default_Escape_Character;
using Characters::Default_Variable_Character;

constexpr int Default_Indent_Step = 3;
constexpr int Last_Contents_Table = 5;

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

namespace Handlers {

void Console_Message(Context&, std::string_view arguments) { Console::Put_Line(arguments); }

// "cc", "ec", "fc": the first character of the argument, or the start-up one.
void Command_Character(Context& context, std::string_view arguments) {
  context.Run.Variables.Set_Command_Character(arguments.empty() ? Default_Command_Character
                                                                : arguments[0]);
}

void Escape_Character(Context& context, std::string_view arguments) {
  context.Run.Variables.Set_Escape_Character(arguments.empty() ? Default_Escape_Character
                                                               : arguments[0]);
}

void Variable_Character(Context& context, std::string_view arguments) {
  context.Run.Variables.Set_Variable_Character(arguments.empty() ? Default_Variable_Character
                                                                 : arguments[0]);
}

// Only the first letter of the register word counts; an empty value text
// leaves the register as it is.
void Number_Register(Context& context, std::string_view arguments) {
  if (arguments.empty()) {
    Messages::Error(Message::M_4_1_P, Register_Missing_Argument);
    return;
  }
  std::string_view word, value;
  Split_Argument(arguments, word, value);
  if (word.empty()) {
    Messages::Error(Message::M_4_1_P, Register_Empty_Word);
    return;
  }
  char letter = word[0];
  if (letter < 'a' || letter > 'z') {
    Messages::Error(Message::M_4_1_P, Register_Bad_Letter, Messages::Subject{{word}});
    return;
  }
  context.Run.Variables.Set_Register(
      letter, To_Int16(Relative_Value(value, context.Run.Variables.Register(letter))));
}

void Set_Variable(Context& context, std::string_view arguments) {
  if (arguments.empty()) {
    Messages::Error(Message::M_4_1_Y);
    return;
  }
  std::string_view name, value;
  Split_Argument(arguments, name, value);
  context.Run.Variables.Set_Var(name, value);
}

// At the end of standard input the line read is empty, and so is the value.
void Get_Variable(Context& context, std::string_view arguments) {
  if (arguments.empty()) {
    Messages::Error(Message::M_4_1_Y);
    return;
  }
  std::string_view name, prompt;
  Split_Argument(arguments, name, prompt);
  if (prompt.empty()) {
    Console::Put(name);
    Console::Put(Default_Prompt_End);
  } else {
    Console::Put(prompt);
  }
  char line[Keyboard_Line_Length];
  size_t length = Console::Get_Line(line, sizeof line, FOF::Is_Utf8(context.File));
  context.Run.Variables.Set_Var(name, std::string_view(line, length));
}

// Reads the body from the source file up to the line whose command is the
// macro end (found by code, so a renamed end still ends it). Known commands
// are stored as they stand, known macros are copied in without the arguments
// of the call, empty lines are dropped.
void Define_Macro(Context& context, std::string_view arguments) {
  if (arguments.empty()) {
    Messages::Error(Message::M_4_1_K);
    return;
  }
  bool ok = false;
  Macro::Macro_Handle macro = Macro::Define(arguments, ok);
  if (!ok) {
    Messages::Error(Message::M_4_1_K, Messages::Subject{{arguments}});
    return;
  }
  char buffer[Macro_Line_Length];
  while (!context.Source.End_Of_File()) {
    size_t last = context.Source.Get_Line(buffer, sizeof buffer);
    Source_Position::Increment_Line_Number();
    if (last == 0) continue;
    std::string_view line(buffer, last);
    if (line[0] != context.Run.Variables.Command_Character()) {
      Macro::Write(macro, line);
      continue;
    }
    std::string_view word, rest;
    Split_Word(line.substr(1), word, rest);
    Command_Code code = context.Run.Names.Identify(word);
    if (code == Command_Code::Macro_End) break;
    if (code != Command_Code::Unknown) {
      Macro::Write(macro, line);
    } else if (Macro::Is_Macro(word)) {
      // The copied macro may be the one running this definition: its read
      // position must stay where it is.
      Macro::Copy_Lines(macro, word);
    } else {
      Messages::Error(Message::M_4_1_M, Messages::Subject{{word}});
    }
  }
  Macro::Close(macro);
}

// Inside a definition the end line never comes here.
void Macro_End(Context&, std::string_view) { Messages::Error(Message::M_4_1_L); }

// The source processing opens and processes the file, reports when it
// cannot and puts the including file's name and line back.
void Include(Context& context, std::string_view arguments) {
  if (arguments.empty()) {
    Messages::Error(Message::M_4_1_F);
  } else if (context.Sources == nullptr) {
    Messages::Error(Message::M_4_1_F, arguments);
  } else {
    context.Sources->Include(arguments);
  }
}

void Select_Contents(Context&, std::string_view arguments) {
  int table = 0;
  if (!arguments.empty()) {
    table = Numeric_Value(arguments);
    if (table > Last_Contents_Table) {
      Messages::Warning(Message::M_4_3_B, Messages::Subject{{std::to_string(table),
                                                             std::to_string(Last_Contents_Table)}});
      table = 0;
    }
  }
  Contents::Select_Table(table);
}

// An argument that starts with a digit sets the level for this and the later
// lines; the page text, taken after the break, is that of the page where
// the text that follows will land.
void Contents_Line(Context& context, std::string_view arguments) {
  FOF::Break_Line(context.File);
  FOF::Page_Text page = FOF::Next_Line_Page_Image(context.File);
  const int sheet = FOF::Next_Line_Sheet(context.File);
  if (arguments.empty()) {
    Contents::Add_Line(0, "", page.View(), sheet);
    return;
  }
  std::string_view text = arguments;
  if (Is_Digit(arguments[0])) {
    std::string_view word;
    Split_Argument(arguments, word, text);
    context.Run.Contents_Level = Numeric_Value(word);
  }
  Contents::Add_Line(context.Run.Contents_Level, text, page.View(), sheet);
}

void Print_Contents(Context& context, std::string_view arguments) {
  FOF::Break_Line(context.File);
  Contents::Print(context.File, arguments.empty() ? Default_Indent_Step : Numeric_Value(arguments));
}

void Index_Entry(Context& context, std::string_view arguments) {
  if (!arguments.empty()) Index::Record_Entry(context.File, arguments);
}

void Index_Length(Context&, std::string_view arguments) {
  if (arguments.empty()) return;
  int length = Numeric_Value(arguments);
  if (length > 0) Index::Set_Entry_Length(length);
}

void Save(Context& context, std::string_view) {
  FOF::Break_Line(context.File);
  context.Run.Saved.Save(context.File, context.Run.Variables, context.Run.Bold_Enabled,
                         context.Run.Underline_Enabled);
}

void Restore(Context& context, std::string_view) {
  FOF::Break_Line(context.File);
  context.Run.Saved.Restore(context.File, context.Run.Variables, context.Run.Bold_Enabled,
                            context.Run.Underline_Enabled);
}

void Rename(Context& context, std::string_view arguments) {
  if (arguments.empty()) {
    Messages::Error(Message::M_4_1_J);
    return;
  }
  std::string_view old_name, new_name;
  Split_Argument(arguments, old_name, new_name);
  if (!context.Run.Names.Rename(old_name, new_name)) {
    const char command_character = context.Run.Variables.Command_Character();
    Messages::Error(Message::M_4_1_V,
                    Messages::Subject{{old_name, std::string_view(&command_character, 1)}});
  }
}

}  // namespace Handlers

}  // namespace Command

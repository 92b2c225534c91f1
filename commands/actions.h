// Inside the command package: the handlers of the commands and their failure
// region.
// The command table (command_table.cc) names the handler of every command;
// the dispatcher (command.cc) runs each one inside its failure region.
#pragma once

#include <string_view>

#include "commands/command.h"
#include "common/messages.h"

namespace Command {

// Runs the work of one command: every failure inside is reported once, as
// "4.2.N", and whatever the work did before it stays done.
template <typename Work>
void As_Command(Work&& work) {
  try {
    work();
  } catch (...) {
    Messages::Error(Constants::Message::M_4_2_N);
  }
}

// Arguments that are split in two keep each part within 200 characters.
constexpr size_t Argument_Part_Length = 200;
void Split_Argument(std::string_view arguments, std::string_view& word, std::string_view& rest);

// One function per command, named like its code. Declared by their type so
// that each has exactly the signature the table holds.
namespace Handlers {

// Text, page, mode and layout commands (layout_commands.cc).
Handler_Function Auto_Paragraph;
Handler_Function No_Auto_Paragraph;
Handler_Function Bold;
Handler_Function Underline;
Handler_Function Center;
Handler_Function Disable_Bold;
Handler_Function Enable_Bold;
Handler_Function Disable_Underline;
Handler_Function Enable_Underline;
Handler_Function Underline_Mode;
Handler_Function Break;
Handler_Function Comment;
Handler_Function Fill;
Handler_Function No_Fill;
Handler_Function Justify;
Handler_Function No_Justify;
Handler_Function Paging;
Handler_Function No_Paging;
Handler_Function Left_Indent;
Handler_Function Right_Indent;
Handler_Function Right_Margin;
Handler_Function Left_Margin;
Handler_Function Temporary_Indent;
Handler_Function Line_Spacing;
Handler_Function Page_Offset;
Handler_Function Page_Length;
Handler_Function Top_Lines;
Handler_Function Bottom_Lines;
Handler_Function Header_Lines;
Handler_Function Footer_Lines;
Handler_Function Header;
Handler_Function Even_Header;
Handler_Function Odd_Header;
Handler_Function Footer;
Handler_Function Even_Footer;
Handler_Function Odd_Footer;
Handler_Function Break_Page;
Handler_Function Page_Number_Style;
Handler_Function Skip;
Handler_Function Space_To;
Handler_Function Need;
Handler_Function Write;

// Registers, variables, special characters, macros, files, contents, the
// index, the settings stack, the console and renaming (support_commands.cc).
Handler_Function Console_Message;
Handler_Function Command_Character;
Handler_Function Escape_Character;
Handler_Function Variable_Character;
Handler_Function Number_Register;
Handler_Function Set_Variable;
Handler_Function Get_Variable;
Handler_Function Define_Macro;
Handler_Function Macro_End;
Handler_Function Include;
Handler_Function Select_Contents;
Handler_Function Contents_Line;
Handler_Function Print_Contents;
Handler_Function Index_Entry;
Handler_Function Index_Length;
Handler_Function Save;
Handler_Function Restore;
Handler_Function Rename;

}  // namespace Handlers

}  // namespace Command

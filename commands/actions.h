// Inside the command package: its state and the actions by code. The
// dispatcher (command.cc) runs every action inside its failure region.
#pragma once

#include <string_view>

#include "commands/command.h"
#include "common/checked.h"

namespace Command {

struct Package_State {
  bool Bold_Enabled = true;
  bool Underline_Enabled = true;
  Natural_15 Contents_Level = 0;
  std::string_view Index_File_Name = "qlm.idx";
  bool Index_Created = false;
  Bounded<1, 32767> Index_Length = 35;
  Include_Handler Include = nullptr;
};

extern Package_State State;

// Arguments that are split in two keep each part within 200 characters.
constexpr size_t Argument_Part_Length = 200;
void Split_Argument(std::string_view arguments, std::string_view& word, std::string_view& rest);

// Text, page, mode and layout commands. Returns False for a code it does not
// carry out.
bool Layout_Action(Source_File::Handle& source, FOF::Formatted_File& output,
                   std::string_view arguments, Command_Code code);
// Registers, variables, special characters, macros, files, contents, the
// index, the settings stack, the console and renaming.
bool Support_Action(Source_File::Handle& source, FOF::Formatted_File& output,
                    std::string_view arguments, Command_Code code);

}  // namespace Command

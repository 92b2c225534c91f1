// Source processing: owns the output document, reads source files line by
// line, expands tabs, escapes and variable references, runs macros and
// commands, and feeds text lines to the engine.
#pragma once

#include <string_view>

namespace Word_Processor {

// A macro call that follows this many calls in a row without a source line
// read in between is refused: the expansion would never end.
constexpr int Max_Macro_Calls_In_A_Row = 1000;
// Includes nest at most this deep below the file named on the command line.
constexpr int Max_Include_Depth = 100;

bool Open_Output_File(std::string_view name, int column_offset, bool no_bold,
                      bool no_underline);
// Processes one source file to its end; False when it cannot be opened or
// its processing fails. Re-entered by the include command.
bool Process_File(std::string_view name);
void Close_Output_File();

}  // namespace Word_Processor

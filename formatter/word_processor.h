// Source processing: owns the output document, reads source files line by
// line, expands tabs, escapes and variable references, runs macros and
// commands, and feeds text lines to the engine.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/fof.h"

namespace Word_Processor {

// A macro call that follows this many calls in a row without a source line
// read in between is refused: the expansion would never end.
constexpr int Max_Macro_Calls_In_A_Row = 1000;
// Includes nest at most this deep below the file named on the command line.
constexpr int Max_Include_Depth = 100;
// A run opens at most this many includes; every further include fails like
// one nested too deep. No real document comes near it.
constexpr long Max_Include_Activations = 100000;

// True once the output document could not be written; the run then ends.
bool Output_Failed();

// With Utf8 the text is read as UTF-8 and measured in display columns.
bool Open_Output_File(std::string_view name, int column_offset, bool no_bold, bool no_underline,
                      bool utf8 = false);
// Processes one source file to its end; False when it cannot be opened or
// its processing fails. Re-entered by the include command.
bool Process_File(std::string_view name);
void Close_Output_File();
// The open output document tells the listener of its sheets (null: none).
void Report_Sheets_To(FOF::Sheet_Listener* listener);

// Expands tabs, escapes and variable references in the first Last characters
// of Line (a buffer of Line_Length characters) in place and drops trailing
// blank-like characters; an overflow ("4.1.C") leaves the line as it was.
// With Utf8 a tab moves to the next tab column counted in display columns.
constexpr size_t Line_Length = 400;
void Expand_Line(char* line, size_t& last, bool utf8 = false);

constexpr long long No_Line_Limit = -1;

// Back to the start-up state: the output document (its engine released), the
// blank-line memory and the nesting counts. Run at start-up, so that the
// formatter can also run more than once in one process (the fuzz target).
// The run that follows reads at most Line_Limit lines, from sources and
// macros together; past that every file's processing ends as after a read
// error. The fuzz target bounds its runs so.
void Reset(long long line_limit = No_Line_Limit);

}  // namespace Word_Processor

// The screen and the keyboard: standard output and standard input. Lines
// written to the console end with a line feed alone.
#pragma once

#include <cstddef>
#include <string_view>

namespace Console {

void Put(std::string_view text);
void Put_Line(std::string_view text);
void New_Line();
// Reads one line into the buffer and returns its length. A line longer than
// the buffer leaves the rest for the next read; at the end of standard input
// (or with it closed) the line is empty. With Whole_Characters such a line
// ends before a UTF-8 character that does not fit, which the next read gets.
size_t Get_Line(char* buffer, size_t capacity, bool whole_characters = false);
// Writes what the console holds (before a read, and on the way out).
void Flush();
// The descriptor the console writes to, for a last word from a signal handler.
int Descriptor();

// From here on the console writes to standard error: standard output carries
// the formatted document and nothing else.
void Use_Error_Stream();
// Standard input is a source of the document: from here on Get_Line reads
// nothing and gives an empty line, so that no document byte is taken for an
// answer.
void Leave_Input_To_Sources();
bool Input_Is_Source();

}  // namespace Console

// Numbered access to the command-line arguments (argument 0 is the program
// name given at initialisation). The list of input names built from them is
// File_List (common/file_list.h).
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace Arguments {

struct invalid_index : std::exception {
  const char* what() const noexcept override { return "invalid_index"; }
};
struct unexpected_error : std::exception {
  const char* what() const noexcept override { return "unexpected_error"; }
};

// The words of the command line as the platform delivers them (from main).
void Set_Command_Line(int argc, const char* const* argv);

void Initialize(std::string_view program_name);
// The number of command-line arguments plus one.
int Count();
// 0 gives the program name, 1 .. Count - 1 the arguments: invalid_index.
std::string Argument(int index);

// Adds an option of a two-character key ("db", "h ") to a list for people,
// "-db, -h", with the suffix after it ("N" for "-poN"). Keys in upper case
// are the second spelling of an option and are left out.
void Append_Option_Name(std::string& names, const char (&key)[2], std::string_view suffix = {});

}  // namespace Arguments

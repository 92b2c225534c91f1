// Numbered access to the command-line arguments (argument 0 is the program
// name given at initialisation), and the list of input names built from them
// with response files ("@name") expanded in place.
#pragma once

#include <cstddef>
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

}  // namespace Arguments

namespace File_List {

struct allocation_problem : std::exception {
  const char* what() const noexcept override { return "allocation_problem"; }
};
struct end_of_file_list : std::exception {
  const char* what() const noexcept override { return "end_of_file_list"; }
};
struct init_error : std::exception {
  const char* what() const noexcept override { return "init_error"; }
};
struct include_file_not_found : std::exception {
  const char* what() const noexcept override { return "include_file_not_found"; }
};
struct unexpected_error : std::exception {
  const char* what() const noexcept override { return "unexpected_error"; }
};

// Response files nest at most this deep; a deeper one (a circle of response
// files) fails like an unreadable one.
constexpr int Max_Response_Depth = 100;
// The list holds at most this many names (response files that name each
// other many times over); one more fails like memory running out.
constexpr size_t Max_Names = 1000000;

// With_Output: the last argument is the output name and is not expanded.
void Initialize(bool with_output, std::string_view program_name);
// The number of command-line arguments, before response files are expanded.
int Count();
bool At_End();
// Delivers the next name: end_of_file_list at the end.
std::string Next();
std::string Output_Name();

}  // namespace File_List

// The list of input names built from the command-line arguments, with
// response files ("@name") expanded in place, and the output name.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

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

// The list of input names built from the command-line arguments, with
// response files ("@name") expanded in place, and the output name.
#pragma once

#include <climits>
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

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
// The list cannot be built: a response file that cannot be used, or a limit
// of the list met. Detail says which limit or which line ("more than 100000
// response file openings"), for the detail line of the report; it is empty
// for a response file that cannot be opened or read.
struct unexpected_error : std::exception {
  unexpected_error() = default;
  explicit unexpected_error(std::string detail) : Detail(std::move(detail)) {}
  const char* what() const noexcept override { return "unexpected_error"; }
  std::string Detail;
};

// Response files nest at most this deep; a deeper one (a circle of response
// files) fails like an unreadable one.
constexpr int Max_Response_Depth = 100;
// At most this many response files are opened in a run: response files that
// name only each other add no name, yet would be opened without end.
constexpr long Max_Response_Openings = 100000;
// The list holds at most this many names (response files that name each
// other many times over).
constexpr size_t Max_Names = 1000000;
// A response-file line holds at most this many bytes, the longest name the
// system takes; a longer line is an error, and no part of it is used.
constexpr size_t Max_Response_Line_Length = PATH_MAX - 1;

// With_Output: the last argument is the output name and is not expanded.
void Initialize(bool with_output, std::string_view program_name);
// The number of command-line arguments, before response files are expanded.
int Count();
bool At_End();
// Delivers the next name: end_of_file_list at the end.
std::string Next();
std::string Output_Name();

}  // namespace File_List

/*
 * Turns the command line into one flat list of input names, built whole before the first is handed
 * out. Initialize passes each input argument to Add_Argument, which stores it or, for a leading
 * '@', reads the named file and calls itself for nested ones. Next then moves a cursor through the
 * list until At_End. The state is shared by the whole program, and the reading functions throw
 * init_error until an Initialize has succeeded.
 */
#include "common/file_list.h"

#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "common/arguments.h"
#include "common/source_file.h"

namespace File_List {

namespace {

bool initialized = false;
int argument_total = 0;
bool output_named = false;
std::string output_name;
std::vector<std::string> names;  // in insertion order
size_t current = 0;
long response_openings = 0;

void Add_Name(std::string_view text) {
  if (names.size() >= Max_Names) {
    throw unexpected_error("more than " + std::to_string(Max_Names) + " names in the file list");
  }
  try {
    names.emplace_back(text);
  } catch (const std::bad_alloc&) {
    throw allocation_problem();
  }
}

void Add_Argument(std::string_view text, int depth) {
  if (text.empty() || text[0] != '@') {
    Add_Name(text);
    return;
  }
  if (depth > Max_Response_Depth) throw include_file_not_found();
  // Counted over the whole expansion and not lowered on return, so files named side by side count
  // as well as nested ones.
  if (++response_openings > Max_Response_Openings) {
    throw unexpected_error("more than " + std::to_string(Max_Response_Openings) +
                           " response file openings");
  }
  // A FIFO or a device could feed names without end (and a FIFO nobody
  // writes would hold the run at its opening).
  std::error_code error;
  if (!std::filesystem::is_regular_file(std::string(text.substr(1)), error)) {
    throw include_file_not_found();
  }
  Source_File::Handle file;
  try {
    file.Open(text.substr(1));
  } catch (const Source_File::cannot_open_input_file&) {
    throw include_file_not_found();
  }
  if (!file.Is_Regular()) throw include_file_not_found();
  // One byte more than a line may hold shows a line that is too long.
  std::vector<char> line(Max_Response_Line_Length + 1);
  long line_number = 0;
  try {
    while (!file.End_Of_File()) {
      size_t last = file.Get_Line(line.data(), line.size());
      ++line_number;
      if (last > Max_Response_Line_Length) {
        throw unexpected_error("line " + std::to_string(line_number) + " of " +
                               std::string(text.substr(1)) + " is longer than " +
                               std::to_string(Max_Response_Line_Length) + " bytes");
      }
      std::string_view entry(line.data(), last);
      if (entry.empty()) continue;
      if (entry.size() >= 2 && entry[0] == '-' && entry[1] == '-') continue;  // comment
      if (entry[0] == '@') {
        // The entry points into this call's own line buffer, which the nested call leaves alone
        // because it allocates another.
        Add_Argument(entry, depth + 1);
      } else {
        Add_Name(entry);
      }
    }
  } catch (const Source_File::read_error&) {
    throw unexpected_error();
  }
  file.Close();
}

void Require_Initialized() {
  if (!initialized) throw init_error();
}

}  // namespace

void Initialize(bool with_output, std::string_view program_name) {
  try {
    Arguments::Initialize(program_name);
    argument_total = Arguments::Count() - 1;
    names.clear();
    current = 0;
    response_openings = 0;
    output_name.clear();
    // With three arguments and an output, 1 and 2 are inputs and 3 is the output; with none this
    // is -1 and the loop does not run.
    int last_input = with_output ? argument_total - 1 : argument_total;
    for (int i = 1; i <= last_input; ++i) Add_Argument(Arguments::Argument(i), 1);
    if (with_output && argument_total >= 1) output_name = Arguments::Argument(argument_total);
    output_named = with_output;
    initialized = true;
  } catch (const allocation_problem&) {
    throw;
  } catch (const unexpected_error&) {
    throw;
  } catch (...) {
    // An include_file_not_found from any depth ends here and becomes an unexpected_error with an
    // empty Detail; the two types caught above pass unchanged, so limit texts survive.
    throw unexpected_error();
  }
}

int Count() {
  Require_Initialized();
  return argument_total;
}

bool At_End() {
  Require_Initialized();
  return current >= names.size();
}

std::string Next() {
  Require_Initialized();
  if (current >= names.size()) throw end_of_file_list();
  return names[current++];
}

// Also empty when an output was asked for but the command line had no arguments.
std::string Output_Name() {
  Require_Initialized();
  return output_named ? output_name : std::string();
}

}  // namespace File_List

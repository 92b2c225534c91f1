/*
 * Keeps the argument count and vector it is handed and answers numbered requests with fresh
 * strings, index 0 from a separately stored program name.
 */
#include "common/arguments.h"

#include <string>

namespace Arguments {

namespace {
int argument_count = 0;
const char* const* argument_values = nullptr;
std::string program;
}  // namespace

// Stores the pointer alone, so argv must outlive later Argument calls.
void Set_Command_Line(int argc, const char* const* argv) {
  argument_count = argc;
  argument_values = argv;
}

void Initialize(std::string_view program_name) {
  program = std::string(program_name.substr(0, 100));
}

int Count() { return argument_count < 1 ? 1 : argument_count; }

std::string Argument(int index) {
  // Count is at least 1, so index 0 passes even before Set_Command_Line.
  if (index < 0 || index >= Count()) throw invalid_index();
  if (index == 0) return program;
  try {
    return std::string(argument_values[index]);
  } catch (...) {
    throw unexpected_error();
  }
}

void Append_Option_Name(std::string& names, const char (&key)[2], std::string_view suffix) {
  if (key[0] < 'a') return;
  if (!names.empty()) names.append(", ");
  names.append("-").append(1, key[0]);
  if (key[1] != ' ') names.append(1, key[1]);
  names.append(suffix);
}

}  // namespace Arguments

// The steps of a book: each a program started as a process (posix_spawn,
// never a shell), its console collected and shown on standard error with
// the step's name before each line. An interrupt, terminate or hangup
// signal is handed to the running step and stops the book after it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Qlmbook::Steps {

struct Result {
  // The exit status, or 128 plus the signal that ended the step.
  int Status = 0;
  // Standard output and standard error together, in the order written.
  std::string Console;
};

// Installs the signal handlers (a signal ignored from the start stays so).
void Guard();
// The signal that asked the book to stop; 0 while none came.
int Stop_Signal();
// Runs the program with the arguments, standard input empty; the error
// number when it could not be started (Status is then unset).
int Run(const std::string& program, const std::vector<std::string>& arguments, Result& result);
// Writes each line of a step's console to standard error after the prefix
// (not twice when the line already begins with it).
void Show(std::string_view prefix, std::string_view console);

}  // namespace Qlmbook::Steps

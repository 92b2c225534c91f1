#include "common/messages.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "common/checked.h"
#include "common/console.h"
#include "common/output_file.h"
#include "common/source_position.h"

namespace Messages {

namespace {

bool initialized = false;
bool to_console = false;
Output_File::Handle log;
int error_count = 0;
int warning_count = 0;
// The report being made is of a file that cannot be written.
bool reporting_file_failure = false;

// " 12": decimal images in reports have one leading blank.
std::string Image(int n) {
  std::string image(1, ' ');
  image += std::to_string(n);
  return image;
}

void Report(std::string_view prefix, std::string_view text, std::string_view detail) {
  if (!initialized) Initialize("");
  std::string line;
  line.reserve(prefix.size() + text.size() + detail.size() + Source_Position::Max_File_Name_Length +
               10);
  line.append(prefix).append(text).append(detail);
  line.append("(").append(Source_Position::File_Name()).append(":");
  line.append(Image(Source_Position::Line_Number())).append(")");
  if (to_console || !log.Is_Open()) {
    Console::Put_Line(line);
  } else {
    log.Put_Line(line);
    // A file that cannot be written often means a full disk: the log is
    // written out at once, so that where it fails too this report and every
    // later one reach the console.
    if (reporting_file_failure) log.Flush_Buffer();
    // The report whose write found the log failing goes to the console too,
    // after the report of the failure.
    if (to_console) Console::Put_Line(line);
  }
}

// A file that cannot be written is named once, with the platform's reason.
// A failing log gives way to the console first, which then carries the
// report. A broken pipe is no news to the reader who closed it.
void Report_File_Failure(const Output_File::Handle& file, int error) {
  if (&file == &log) to_console = true;
  if (error == EPIPE) return;
  std::string detail = file.Name();
  detail.append(" (").append(std::strerror(error)).append(")");
  bool outer = reporting_file_failure;
  reporting_file_failure = true;
  Error(Constants::Message::M_4_4_A, detail);
  reporting_file_failure = outer;
}

}  // namespace

void Initialize(std::string_view log_name) {
  Output_File::Set_Failure_Report(&Report_File_Failure);
  initialized = true;
  to_console = true;
  if (log_name.empty()) return;
  try {
    log.Create(log_name, Output_File::Kind::Log);
    to_console = false;
  } catch (const Output_File::cannot_create_output_file&) {
    // Reports stay on the console, the first one saying why.
    File_Not_Created(log_name);
  }
}

void Error(std::string_view text) {
  Report("Error   : ", text, {});
  if (error_count < Max_Natural_15) ++error_count;
}

void Error(Constants::Message message) { Error(Constants::Text(message)); }

void Error(Constants::Message message, std::string_view detail) {
  Report("Error   : ", Constants::Text(message), detail);
  if (error_count < Max_Natural_15) ++error_count;
}

void Warning(Constants::Message message) {
  Report("Warning : ", Constants::Text(message), {});
  if (warning_count < Max_Natural_15) ++warning_count;
}

void File_Not_Created(std::string_view name) {
  std::string detail(name);
  detail.append(" (").append(Output_File::Create_Failure_Reason()).append(")");
  Error(Constants::Message::M_4_4_A, detail);
}

void Summary() {
  if (initialized && !to_console) {
    to_console = true;
    log.Close();
  }
  std::string line = "  ";
  line += error_count == 0 ? "No Errors, " : Image(error_count) + " Error(s), ";
  line += warning_count == 0 ? "No Warnings" : Image(warning_count) + " Warning(s)";
  Console::Put_Line(line);
}

int Error_Count() { return error_count; }
int Warning_Count() { return warning_count; }

void Reset() {
  if (log.Is_Open()) log.Close();
  initialized = false;
  to_console = false;
  error_count = 0;
  warning_count = 0;
}

}  // namespace Messages

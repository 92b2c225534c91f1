#include "common/messages.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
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
std::string program_name = "qlm";
std::FILE* detail_stream = stderr;
// The report being made is of a file that cannot be written.
bool reporting_file_failure = false;

// " 12": decimal images in reports have one leading blank.
std::string Image(int n) {
  std::string image(1, ' ');
  image += std::to_string(n);
  return image;
}

// The places "{1}" to "{3}" of a detail text filled with the values.
void Fill_Places(std::string& line, std::string_view text, const Subject& subject) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{' && i + 2 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '3' &&
        text[i + 2] == '}') {
      line.append(subject.Values[text[i + 1] - '1']);
      i += 2;
    } else {
      line.push_back(text[i]);
    }
  }
}

// The colours only where a person looks: a terminal, and no NO_COLOR.
bool Use_Colour() {
  return detail_stream != nullptr && isatty(fileno(detail_stream)) == 1 &&
         std::getenv("NO_COLOR") == nullptr;
}

// "FILE:LINE: " or, before any source line was read, "PROGRAM: ".
void Append_Place(std::string& line, const Subject& subject) {
  std::string_view file = subject.Line >= 0 ? subject.File : Source_Position::File_Name();
  int number = subject.Line >= 0 ? subject.Line : Source_Position::Line_Number();
  if (number == 0) {
    line.append(program_name);
  } else {
    line.append(file).append(":").append(std::to_string(number));
  }
  line.append(": ");
}

// A failure of a checked value being handled now: the value and its range.
void Append_Range(std::string& line) {
  const std::exception_ptr failure = std::current_exception();
  if (!failure) return;
  try {
    std::rethrow_exception(failure);
  } catch (const range_error& error) {
    if (!error.Has_Range()) return;
    line.append(": ").append(std::to_string(error.Value)).append(" is outside the range ");
    line.append(std::to_string(error.Low)).append("..").append(std::to_string(error.High));
  } catch (...) {
    // No value to name.
  }
}

void Put_Detail_Line(const std::string& line) {
  if (detail_stream == nullptr) return;
  Console::Flush();  // the report line comes first where both share a stream
  std::fwrite(line.data(), 1, line.size(), detail_stream);
  std::fputc('\n', detail_stream);
}

void Append_Severity(std::string& line, std::string_view severity, std::string_view colour) {
  if (Use_Colour()) {
    line.append("\033[").append(colour).append("m").append(severity).append("\033[0m");
  } else {
    line.append(severity);
  }
  line.append(": ");
}

void Detail_Line(bool error, Constants::Message message, const Subject& subject) {
  if (detail_stream == nullptr) return;
  const Constants::Message_Detail& detail = Constants::Detail(message);
  const bool named = !subject.Values[0].empty() || detail.Bare.empty();
  std::string line;
  Append_Place(line, subject);
  Append_Severity(line, error ? "error" : "warning", error ? "1;31" : "1;35");
  Fill_Places(line, named ? detail.What : detail.Bare, subject);
  Append_Range(line);
  line.append(" (").append(Constants::Number(message)).append(")");
  if (!detail.Hint.empty()) {
    line.append("; ");
    Fill_Places(line, detail.Hint, subject);
  }
  Put_Detail_Line(line);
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
  Error(Constants::Message::M_4_4_A, detail, Subject{{file.Name(), std::strerror(error)}});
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

void Error(Constants::Message message) { Error(message, std::string_view(), Subject()); }

void Error(Constants::Message message, std::string_view detail) {
  Error(message, detail, Subject());
}

void Error(Constants::Message message, const Subject& subject) {
  Error(message, std::string_view(), subject);
}

void Error(Constants::Message message, std::string_view detail, const Subject& subject) {
  Report("Error   : ", Constants::Text(message), detail);
  Detail_Line(true, message, subject);
  if (error_count < Max_Natural_15) ++error_count;
}

void Warning(Constants::Message message) { Warning(message, Subject()); }

void Warning(Constants::Message message, const Subject& subject) {
  Report("Warning : ", Constants::Text(message), {});
  Detail_Line(false, message, subject);
  if (warning_count < Max_Natural_15) ++warning_count;
}

void Note(std::string_view text) {
  if (detail_stream == nullptr) return;
  std::string line;
  Append_Place(line, Subject());
  Append_Severity(line, "note", "1;36");
  line.append(text);
  Put_Detail_Line(line);
}

void Usage_Error(std::string_view text, const Subject& subject) {
  std::string line = program_name;
  line.append(": ");
  Fill_Places(line, text, subject);
  Put_Detail_Line(line);
}

void Set_Program_Name(std::string_view name) { program_name = name; }

void Set_Detail_Stream(std::FILE* stream) { detail_stream = stream; }

void File_Not_Created(std::string_view name) {
  const std::string reason = Output_File::Create_Failure_Reason();
  std::string detail(name);
  detail.append(" (").append(reason).append(")");
  Error(Constants::Message::M_4_4_A, detail, Subject{{name, reason}});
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

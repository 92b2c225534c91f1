// Source processing: owns the output document, reads source files line by
// line, expands tabs, escapes and variable references, runs macros and
// commands, and feeds text lines to the engine.
#pragma once

#include <cstddef>
#include <string_view>

#include "commands/command.h"
#include "engine/fof.h"
#include "variables/variable.h"

namespace Word_Processor {

// A macro call that follows this many calls in a row without a source line
// read in between is refused: the expansion would never end.
constexpr int Max_Macro_Calls_In_A_Row = 1000;
// Includes nest at most this deep below the file named on the command line.
constexpr int Max_Include_Depth = 100;
// A run opens at most this many includes; every further include fails like
// one nested too deep. No real document comes near it.
constexpr long Max_Include_Activations = 100000;

constexpr long long No_Line_Limit = -1;

// Expands tabs, escapes and variable references in the first Last characters
// of Line (a buffer of Line_Length characters) in place and drops trailing
// blank-like characters; an overflow ("4.1.C") leaves the line as it was.
// With Utf8 a tab moves to the next tab column counted in display columns.
constexpr size_t Line_Length = 400;
void Expand_Line(const Variable::State& variables, char* line, size_t& last, bool utf8 = false);

// The source processing of one run: the output document, the run's state
// that the commands change, and the position of the processing (the files
// being read, the nesting counts, the blank-line memory). The run reads at
// most Line_Limit lines, from sources and macros together; past that every
// file's processing ends as after a read error (the fuzz targets bound
// their runs so).
class Source_Loop final : public Command::Source_Processing {
 public:
  explicit Source_Loop(long long line_limit = No_Line_Limit) : line_limit_(line_limit) {}
  Source_Loop(const Source_Loop&) = delete;
  Source_Loop& operator=(const Source_Loop&) = delete;
  // Frees the engine (closing its file, if still open, without a report).
  ~Source_Loop();

  // With Utf8 the text is read as UTF-8 and measured in display columns.
  bool Open_Output_File(std::string_view name, int column_offset, bool no_bold, bool no_underline,
                        bool utf8 = false);
  // Processes one source file to its end; False when it cannot be opened or
  // its processing fails.
  bool Process_File(std::string_view name);
  void Close_Output_File();
  // True once the output document could not be written; the run then ends.
  bool Output_Failed() const { return FOF::Output_Failed(output_); }
  // The open output document tells the listener of its sheets (null: none).
  void Report_Sheets_To(FOF::Sheet_Listener* listener);

  void Include(std::string_view name) override;

  Command::Run_State& Run() { return run_; }
  FOF::Formatted_File Output() const { return output_; }

 private:
  class Line_Source;

  void Show_File_Name(std::string_view name) const;
  void Step_Counters();
  void Step_Running_Counters();
  void Blank_Line();
  void Command_Line(Line_Source& lines, Source_File::Handle& source, std::string_view command,
                    char* spare);
  void Text_Line(std::string_view text);
  void Process_Lines(Source_File::Handle& source);
  void Note_Utf8_Text(std::string_view line);

  FOF::Formatted_File output_ = nullptr;
  bool output_open_ = false;
  Command::Run_State run_;
  bool previous_line_blank_ = true;
  std::string_view file_name_;    // of the file being processed
  int active_files_ = 0;          // activations of Process_File now running
  long include_activations_ = 0;  // files the include command opened
  int macro_calls_in_a_row_ = 0;  // since the last source line was read
  long long line_limit_;          // lines the run may read; negative: any
  long long lines_read_ = 0;      // source and macro lines read
  bool utf8_text_ = false;        // the output counts UTF-8 characters as columns
  bool utf8_noted_ = false;       // the run was told that its text is UTF-8
};

// The source processing of the program's run, made anew by Reset: the
// driver runs through these.
bool Open_Output_File(std::string_view name, int column_offset, bool no_bold, bool no_underline,
                      bool utf8 = false);
bool Process_File(std::string_view name);
void Close_Output_File();
bool Output_Failed();
void Report_Sheets_To(FOF::Sheet_Listener* listener);

// A new source processing for the next run, the old one (and its engine)
// released. Run at start-up, so that the formatter can also run more than
// once in one process (the fuzz targets).
void Reset(long long line_limit = No_Line_Limit);

}  // namespace Word_Processor

// Every problem is reported here: one line of a severity prefix, the message
// text and the source position, on the console or in the error log. Errors
// and warnings are counted for the closing summary.
//
// Beside each report, one detail line goes to standard error for people and
// their editors: "FILE:LINE: error: what was wrong (4.1.Z); what to do". Its
// words come from the detail table beside the message table; a report passes
// the values it knows (the name, the number) for the table's places.
#pragma once

#include <cstdio>
#include <string_view>

#include "common/constants.h"

namespace Messages {

// An empty name sends reports to the console; otherwise they go to the log
// file of that name (the console again when it cannot be created). From
// here on a file that cannot be written is reported once, as "4.4.A" with
// its name and the platform's reason (a closed pipe silently); a failing
// log hands the reports over to the console.
void Initialize(std::string_view log_name);
// The name that stands for the place of a report made before any source
// line was read (the command line, the start-up): "qlm", "qlmidx".
void Set_Program_Name(std::string_view name);

// The values a report names in its detail line, for the places "{1}" to
// "{3}" of the message's detail. Without values the detail's form without
// them is used. A report whose cause lies elsewhere than the current source
// position (an include command, for the file it could not open) names that
// file and line.
struct Subject {
  std::string_view Values[3] = {};
  std::string_view File = {};
  int Line = -1;
};

void Error(std::string_view text);
void Error(Constants::Message message);
// The message text followed by a detail ("4.1.F. Error in include file: x").
void Error(Constants::Message message, std::string_view detail);
void Error(Constants::Message message, const Subject& subject);
void Error(Constants::Message message, std::string_view detail, const Subject& subject);
void Warning(Constants::Message message);
void Warning(Constants::Message message, const Subject& subject);

// Lines for standard error alone, counted nowhere: a note at the current
// source position ("FILE:LINE: note: TEXT"), and a usage fault of the
// command line ("qlm: TEXT").
void Note(std::string_view text);
void Usage_Error(std::string_view text, const Subject& subject = {});
// A file that cannot be created: "4.4.A" with its name and the reason of the
// last Output_File::Handle::Create that failed.
void File_Not_Created(std::string_view name);
// Closes the log, if any, and prints the summary line on the console.
void Summary();

// The counts stop at 32767.
int Error_Count();
int Warning_Count();

// Where the detail lines go: standard error (the default), or nowhere with
// null, for a caller that runs documents by the thousand and keeps standard
// error for its own reports. Reset leaves the choice as it is.
void Set_Detail_Stream(std::FILE* stream);

// Back to the state before any report (start-up and tests).
void Reset();

}  // namespace Messages

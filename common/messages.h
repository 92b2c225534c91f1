// Every problem is reported here: one line of a severity prefix, the message
// text and the source position, on the console or in the error log. Errors
// and warnings are counted for the closing summary.
#pragma once

#include <string_view>

#include "common/constants.h"

namespace Messages {

// An empty name sends reports to the console; otherwise they go to the log
// file of that name (the console again when it cannot be created). From
// here on a file that cannot be written is reported once, as "4.4.A" with
// its name and the platform's reason (a closed pipe silently); a failing
// log hands the reports over to the console.
void Initialize(std::string_view log_name);
void Error(std::string_view text);
void Error(Constants::Message message);
// The message text followed by a detail ("4.1.F. Error in include file: x").
void Error(Constants::Message message, std::string_view detail);
void Warning(Constants::Message message);
// A file that cannot be created: "4.4.A" with its name and the reason of the
// last Output_File::Handle::Create that failed.
void File_Not_Created(std::string_view name);
// Closes the log, if any, and prints the summary line on the console.
void Summary();

// The counts stop at 32767.
int Error_Count();
int Warning_Count();

// Back to the state before any report (start-up and tests).
void Reset();

}  // namespace Messages

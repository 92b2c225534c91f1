// What the engine's sources share among themselves: the page layer that the
// line layer calls, and the failure region of the reporting operations.
#pragma once

#include <string_view>

#include "common/constants.h"
#include "common/messages.h"
#include "engine/fof.h"

namespace FOF::Internal {

// The engine of an open handle; file_not_open otherwise.
Engine& Open_Engine(Formatted_File file);

// Runs the work of an operation that has a message of its own: whatever fails
// inside is reported once with that message and the operation returns
// normally, keeping what it had already done.
template <typename Work>
void Reporting_Failures(Constants::Message message, Work&& work) {
  try {
    work();
  } catch (...) {
    Messages::Error(message);
  }
}

inline int Value(const Engine& e, Value_Kind kind) { return e.Values[kind]; }

// Last line of the body: Page_Length - (Bottom_Lines + Footer_Lines).
inline int Body_End(const Engine& e) {
  return Value(e, Page_Length) - (Value(e, Bottom_Lines) + Value(e, Footer_Lines));
}

// True when the next body line starts a new page.
inline bool Body_Full(const Engine& e) { return e.Line_Count > Body_End(e); }

// True when the given number (0..200) of further lines fit in the body.
bool Has_Room(const Engine& e, int lines);

// Writes the byte count times, in spans.
void Put_Repeated(Output_File::Handle& out, char c, long count);

// The page layer. These pass their failures to the operation that called
// them; the top and bottom routines and Put_Header_Footer_Line report their
// own failures.
void Start_First_Page(Engine& e);
void Check_Page_Full(Engine& e);
void Space_After_Line(Engine& e);
void New_Page(Engine& e);
void New_Page(Engine& e, int next_page_number);
void Output_Top_Of_Page(Engine& e);
void Output_Bottom_Of_Page(Engine& e);
void Put_Header_Footer_Line(Engine& e, std::string_view left, std::string_view center,
                            std::string_view right, std::string_view page_number);

}  // namespace FOF::Internal

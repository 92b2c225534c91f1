// Macros: named sequences of source lines, defined once ("de" ... "en") and
// then called like commands. The newest definition of a name hides older
// ones. Parameters are the user variables "0" to "9".
#pragma once

#include <cstddef>
#include <exception>
#include <string_view>

#include "variables/variable.h"

namespace Macro {

struct macro_not_in_add_mode : std::exception {
  const char* what() const noexcept override { return "macro_not_in_add_mode"; }
};
struct macro_not_open : std::exception {
  const char* what() const noexcept override { return "macro_not_open"; }
};

struct Macro_Record;
using Macro_Handle = Macro_Record*;

constexpr int Macro_Name_Length = 20;
// The store holds at most this many macro lines in all (some 100 MB). A
// definition that copies earlier macros may double the store with every
// line it holds, so a short source could otherwise exhaust the memory.
constexpr size_t Max_Stored_Lines = size_t{1} << 20;

// Forgets every macro (start-up, and tests).
void Initialize();

// A new macro being defined; not yet known. Ok is False when it cannot be made.
Macro_Handle Define(std::string_view name, bool& ok);
// Appends a line (at most 100 characters, while the store has room);
// failures are reported as "4.2.K".
void Write(Macro_Handle macro, std::string_view line);
// Makes a macro being defined known; in every case the mode becomes closed.
void Close(Macro_Handle macro);
bool Is_Macro(std::string_view name);
// The newest macro of that name, or null when none is known: one look-up for
// a command word that may name a macro, kept for Open.
Macro_Handle Find(std::string_view name);
// The newest macro of that name, its read position on its first line.
Macro_Handle Open(std::string_view name, bool& found);
// The macro that Find gave (not null), its read position on its first line.
Macro_Handle Open(Macro_Handle macro);
// Raise macro_not_open unless the macro is being read.
bool At_End(Macro_Handle macro);
// The next line as it was written (empty at the end).
std::string_view Get_Line(Macro_Handle macro);
// Appends every line of the newest macro of that name to a macro being
// defined, without moving the copied macro's read position or changing its
// mode (it may be running at that moment). When the store is full the copy
// stops there, with one "4.2.K".
void Copy_Lines(Macro_Handle target, std::string_view name);
// Sets "0" to the name, "1".."8" to the words of the arguments, "9" to the
// rest from the ninth word on, and the missing ones to a single blank.
void Define_Parameters(Variable::State& variables, std::string_view name,
                       std::string_view arguments);

}  // namespace Macro

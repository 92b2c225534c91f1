// The source position shown in every report: the name of the file being read
// and the number of the line last read from it.
#pragma once

#include <string_view>

namespace Source_Position {

constexpr int Max_File_Name_Length = 100;
// The largest line number; the count stops there.
constexpr int Max_Line_Number = 32767;

// Stores the name (cut to its first 100 characters) and sets the line to 0.
void Set_File_Name(std::string_view name);
std::string_view File_Name();
// N lies in 0..32767 (another raises range_error).
void Set_Line_Number(int n);
int Line_Number();

namespace Internal {
// The number of the line last read; stepped once per source line, so kept
// where the step is inlined.
inline int line_number = 0;
// Reports that the number cannot go on ("4.2.I").
void Report_Line_Number_Limit();
}  // namespace Internal

// Adds 1; at 32767 reports "4.2.I" and the number stays.
inline void Increment_Line_Number() {
  if (Internal::line_number == Max_Line_Number) {
    Internal::Report_Line_Number_Limit();
    return;
  }
  ++Internal::line_number;
}

}  // namespace Source_Position

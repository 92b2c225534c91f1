// The source position shown in every report: the name of the file being read
// and the number of the line last read from it.
#pragma once

#include <string_view>

namespace Source_Position {

constexpr int Max_File_Name_Length = 100;

// Stores the name (cut to its first 100 characters) and sets the line to 0.
void Set_File_Name(std::string_view name);
std::string_view File_Name();
void Set_Line_Number(int n);
int Line_Number();
// Adds 1; at 32767 reports "4.2.I" and the number stays.
void Increment_Line_Number();

}  // namespace Source_Position

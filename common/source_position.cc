/*
 * Keeps the reported position in variables shared by the whole program. Setting a name also
 * restarts the line count, so a line number to be kept must be set after the name.
 */
#include "common/source_position.h"

#include <string>

#include "common/checked.h"
#include "common/constants.h"
#include "common/messages.h"

namespace Source_Position {

namespace {
char file_name[Max_File_Name_Length];
int file_name_length = 0;
Natural_15 line_number = 0;
}  // namespace

void Set_File_Name(std::string_view name) {
  if (name.size() > Max_File_Name_Length) name = name.substr(0, Max_File_Name_Length);
  name.copy(file_name, name.size());
  // The length alone bounds the name: the copy adds no terminating null, and a name of 100
  // characters fills the array.
  file_name_length = static_cast<int>(name.size());
  line_number = 0;
}

std::string_view File_Name() {
  return std::string_view(file_name, static_cast<size_t>(file_name_length));
}

void Set_Line_Number(int n) { line_number = n; }

int Line_Number() { return line_number; }

void Increment_Line_Number() {
  if (line_number == Max_Natural_15) {
    Messages::Error(Constants::Message::M_4_2_I,
                    Messages::Subject{{std::to_string(Max_Natural_15)}});
    return;
  }
  ++line_number;
}

}  // namespace Source_Position

/*
 * Keeps one position for the whole program: the name in a fixed buffer, the line in a counter
 * shared with the header's inlined step.
 */
#include "common/source_position.h"

#include <string>

#include "common/checked.h"
#include "common/constants.h"
#include "common/messages.h"

namespace Source_Position {

// The limit report prints Max_Natural_15, but counting stops at Max_Line_Number, so the two must
// agree.
static_assert(Max_Line_Number == Max_Natural_15);

namespace {
char file_name[Max_File_Name_Length];
// Alone marks where the name ends; no terminating null is stored.
int file_name_length = 0;
}  // namespace

void Set_File_Name(std::string_view name) {
  if (name.size() > Max_File_Name_Length) name = name.substr(0, Max_File_Name_Length);
  name.copy(file_name, name.size());
  file_name_length = static_cast<int>(name.size());
  Internal::line_number = 0;
}

// The view points into the shared buffer: copy it to keep a name past the next Set_File_Name.
std::string_view File_Name() {
  return std::string_view(file_name, static_cast<size_t>(file_name_length));
}

void Set_Line_Number(int n) { Internal::line_number = Check_Range<0, Max_Line_Number>(n); }

int Line_Number() { return Internal::line_number; }

void Internal::Report_Line_Number_Limit() {
  Messages::Error(Constants::Message::M_4_2_I, Messages::Subject{{std::to_string(Max_Natural_15)}});
}

}  // namespace Source_Position

/*
 * Creates, configures, closes and frees the engine behind a document handle. Create allocates the
 * engine and gives it its starting state; the setters and queries then reach that shared state
 * through Open_Engine, which throws when the handle is null or not open. Close finishes the last
 * page and shuts the output but keeps the engine allocated, so Release must follow to free it. The
 * layout queries forward to the Internal functions once the handle is checked.
 */
#include <cstdint>
#include <string_view>

#include "common/checked.h"
#include "common/constants.h"
#include "engine/fof.h"
#include "engine/fof_internal.h"
#include "engine/var_strings.h"

namespace FOF {

namespace Internal {

// The reference stays valid until Release deletes the engine; Close alone does not end its life.
Engine& Open_Engine(Formatted_File file) {
  if (file == nullptr || !file->Is_Open) throw file_not_open();
  return *file;
}

// Compares the request with the lines left in the body: with Last_Body_Line at 60 and Line_Count
// at 58, two lines fit and three do not.
bool Has_Room(const Engine& e, int lines) {
  Check_Range<0, Max_Line_Count>(lines);
  return lines <= Last_Body_Line(e) - e.Line_Count;
}

}  // namespace Internal

namespace {

using Constants::Message;
using Internal::Open_Engine;

// Each part becomes a single blank rather than an empty string.
void Fill_Blank_Title(Title_Table& table) {
  for (auto& line : table) {
    for (auto& part : line) part = Var_Strings::To_Var(' ');
  }
}

// Turns an enumerator into an array index; valid ones run from 0 to count - 1, so a value cast
// from outside the enumeration throws instead of reaching past the array.
template <typename Kind>
int Checked_Index(Kind kind, int count) {
  int index = static_cast<int>(kind);
  if (index < 0 || index >= count) throw range_error();
  return index;
}

void Store_Title_Line(Title_Table& even, Title_Table& odd, Page_Variant variant, int line,
                      std::string_view left, std::string_view center, std::string_view right) {
  if (line < 1 || line > Max_Title_Lines) throw range_error();
  std::array<Var_String, 3> parts;
  parts[static_cast<int>(Title_Part::Left_Part)] = Var_Strings::To_Var(left);
  parts[static_cast<int>(Title_Part::Center_Part)] = Var_Strings::To_Var(center);
  parts[static_cast<int>(Title_Part::Right_Part)] = Var_Strings::To_Var(right);
  // The two tests are negative so that a variant that is neither Odd nor Even fills both tables.
  if (variant != Page_Variant::Odd) even[line - 1] = parts;
  if (variant != Page_Variant::Even) odd[line - 1] = parts;
}

}  // namespace

// On failure the handle still points to the new engine, so the caller has to Release it in that
// case too.
void Create(Formatted_File& file, std::string_view name, bool& failed) {
  file = new Engine;
  failed = true;
  try {
    file->Output_Handle.Create(name, Output_File::Kind::Document);
  } catch (...) {
    return;  // the caller reports that the output cannot be created
  }
  Engine& e = *file;
  // Set after the output exists, because Open_Engine accepts the engine from here on.
  e.Is_Open = true;
  e.First_Page_Pending = true;
  e.First_Page_Number_Given = false;
  e.Line_Empty = true;
  e.Values = Default_Values;
  e.Flags = Default_Flags;
  e.Page_Number = 0;
  e.Line_Count = 1;
  Fill_Blank_Title(e.Even_Header);
  Fill_Blank_Title(e.Odd_Header);
  Fill_Blank_Title(e.Even_Footer);
  Fill_Blank_Title(e.Odd_Footer);
  e.Page_Number_Format = Number_Format::Arabic;
  e.Page_Number_Template = Var_Strings::To_Var('#');
  failed = false;
}

// A document that never started its first page is left empty: no frame is
// written for a page that holds nothing.
void Close(Formatted_File file) {
  Engine& e = Open_Engine(file);
  if (!e.First_Page_Pending) {
    // The pending line has to be written before the page's bottom is, or it would miss its page.
    Break_Line(file);
    if (e.Flags[Paging]) {
      Internal::Output_Bottom_Of_Page(e);
    } else {
      e.Line_Count = 1;
    }
  }
  if (e.Output_Handle.Page_Written()) Internal::End_Sheet(e);
  // Cleared before the output is closed, so a second Close throws file_not_open.
  e.Is_Open = false;
  e.Output_Handle.Close();
  // The listener is called last, so its totals include the sheet ended above.
  if (e.Listener != nullptr)
    e.Listener->Document_Ended(e.Output_Handle.Bytes_Written(), e.Sheets_Ended);
}

void Set_Sheet_Listener(Formatted_File file, Sheet_Listener* listener) {
  Open_Engine(file).Listener = listener;
}

// The body's end writes a form feed only when the page has bottom lines and
// form feeds are on.
int Next_Line_Sheet(Formatted_File file) {
  const Engine& e = Open_Engine(file);
  const int sheet = e.Sheets_Ended + 1;
  const bool feeds = e.Flags[Form_Feed] && Internal::Value(e, Bottom_Lines) > 0;
  if (e.Flags[Paging] && !e.First_Page_Pending && Internal::Body_Full(e) && feeds) return sheet + 1;
  return sheet;
}

Line_Place Last_Line_Written(Formatted_File file) { return Open_Engine(file).Last_Line; }

// Skips the open check, so it can be asked about a null handle or after Close.
bool Output_Failed(Formatted_File file) { return file != nullptr && file->Output_Handle.Failed(); }

bool Is_Open(Formatted_File file) { return file != nullptr && file->Is_Open; }

// Accepts a null handle, since deleting null does nothing, and clears the caller's pointer; other
// copies of the handle are left dangling.
void Release(Formatted_File& file) {
  delete file;
  file = nullptr;
}

int16_t Get_Value(Formatted_File file, Value_Kind kind) {
  return Open_Engine(file).Values[Checked_Index(kind, Value_Kind_Count)];
}

void Set_Value(Formatted_File file, Value_Kind kind, int16_t value) {
  Open_Engine(file).Values[Checked_Index(kind, Value_Kind_Count)] = value;
}

bool Get_Flag(Formatted_File file, Flag_Kind kind) {
  return Open_Engine(file).Flags[Checked_Index(kind, Flag_Kind_Count)];
}

void Set_Flag(Formatted_File file, Flag_Kind kind, bool value) {
  Engine& e = Open_Engine(file);
  e.Flags[Checked_Index(kind, Flag_Kind_Count)] = value;
  // Centering suspends filling: turning it on saves Fill and clears it, turning it off brings the
  // saved setting back. Other flags are simply stored.
  if (kind != Center) return;
  if (value) {
    e.Flags[Saved_Fill] = e.Flags[Fill];
    e.Flags[Fill] = false;
  } else {
    e.Flags[Fill] = e.Flags[Saved_Fill];
  }
}

int Get_Line_Count(Formatted_File file) { return Open_Engine(file).Line_Count; }

void Set_Utf8(Formatted_File file, bool utf8) { Open_Engine(file).Utf8 = utf8; }

bool Is_Utf8(Formatted_File file) { return Open_Engine(file).Utf8; }

bool Room_For(Formatted_File file, int lines) {
  return Internal::Has_Room(Open_Engine(file), lines);
}

int Indent_Column(Formatted_File file) { return Internal::Indent_Column(Open_Engine(file)); }
int Left_Start(Formatted_File file) { return Internal::Left_Start(Open_Engine(file)); }
int Right_Limit(Formatted_File file) { return Internal::Right_Limit(Open_Engine(file)); }
int Text_Width(Formatted_File file) { return Internal::Text_Width(Open_Engine(file)); }
int Margin_Width(Formatted_File file) { return Internal::Margin_Width(Open_Engine(file)); }
int Contents_Width(Formatted_File file) { return Internal::Contents_Width(Open_Engine(file)); }
int First_Body_Line(Formatted_File file) { return Internal::First_Body_Line(Open_Engine(file)); }
int Last_Body_Line(Formatted_File file) { return Internal::Last_Body_Line(Open_Engine(file)); }
int Body_Lines(Formatted_File file) { return Internal::Body_Lines(Open_Engine(file)); }

void Set_Header_Line(Formatted_File file, Page_Variant variant, int line, std::string_view left,
                     std::string_view center, std::string_view right) {
  // The handle is checked inside the lambda, so a closed file is handled by Reporting_Failures
  // just like a bad line number.
  Internal::Reporting_Failures(Message::M_4_2_U, [&] {
    Engine& e = Open_Engine(file);
    Store_Title_Line(e.Even_Header, e.Odd_Header, variant, line, left, center, right);
  });
}

void Set_Footer_Line(Formatted_File file, Page_Variant variant, int line, std::string_view left,
                     std::string_view center, std::string_view right) {
  Internal::Reporting_Failures(Message::M_4_2_T, [&] {
    Engine& e = Open_Engine(file);
    Store_Title_Line(e.Even_Footer, e.Odd_Footer, variant, line, left, center, right);
  });
}

void Set_Page_Number_Format(Formatted_File file, Number_Format format,
                            std::string_view page_template) {
  Engine& e = Open_Engine(file);
  e.Page_Number_Format = format;
  // An empty template keeps the current one, which is "#" after Create; the format changes either
  // way.
  if (!page_template.empty()) e.Page_Number_Template = Var_Strings::To_Var(page_template);
}

}  // namespace FOF

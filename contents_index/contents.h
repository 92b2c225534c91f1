// Contents tables 0..5: lines collected in "cnt0.cnt" .. "cnt5.cnt" while the
// document is formatted, printed with dot leaders on request.
#pragma once

#include <string>
#include <string_view>

#include "engine/fof.h"

namespace Contents {

constexpr int Table_Count = 6;
// The file of a table 0..5: "cnt0.cnt" .. "cnt5.cnt", in the work folder.
std::string Table_File_Name(int table);
// What a run with -fc leaves for the next one: the tables it collected, in
// "cnt0.prv" .. "cnt5.prv" in the work folder.
inline constexpr std::string_view Previous_Table_File_Name = "cnt0.prv";
std::string Previous_File_Name(int table);

// Table 0 current, no files, no previous tables (start-up, and tests).
void Initialize();
// From here on (-fc), Print prints the current table as the previous run
// left it and keeps this run's entries; Close_All makes the tables collected
// the previous tables of the next run and removes those of tables not
// collected.
void Use_Previous_Tables(bool previous);
// Table 0..5; another number raises range_error (the caller checks it).
void Select_Table(int table);
int Current_Table();
// Appends an entry (level image, text, page text) to the current table,
// creating its file first; failures are reported as "4.2.B". The entry goes
// into the page map too, with the sheet its text lands on.
void Add_Line(int level, std::string_view text, std::string_view page_text, int sheet = 0);
// Prints the current table through the engine with fill mode off, then
// deletes its file; "4.3.E" for an empty table, "4.2.O" for failures (the
// file then stays).
void Print(FOF::Formatted_File file, int indent_step);
// Closes and installs the files of tables never printed (end of the run); a
// file that cannot be written out is reported by the output-file layer.
void Close_All();
// The name the current table's file is written under, and read back from
// when printed (empty while it has none).
std::string_view Written_Name();

}  // namespace Contents

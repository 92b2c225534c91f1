// The page map "qlm.map": what the formatter knows of the document's sheets
// and contents entries, for a renderer to label, outline and link the pages.
// A text file of CR LF lines, one record a line:
//   QLM page map 1                    the format and its version, first
//   sheet S [LABEL]                   sheet S (1, 2, ...) ended; LABEL is the
//                                     page number its headers or footers
//                                     print, absent when they print none
//   entry E T L S [TEXT]              contents entry E (1, 2, ...) of table
//                                     T at level L; its text lands on sheet S
//   line S N E                        line N of sheet S prints entry E in a
//                                     contents table
//   file BYTES SHEETS                 the formatted file's size, last
// Records come in the order of the events they tell of.
#pragma once

#include <string>
#include <string_view>

#include "common/page_map_format.h"
#include "engine/fof.h"

namespace Page_Map {

constexpr std::string_view File_Name = "qlm.map";

// No map (start-up, and tests).
void Initialize();
// Creates the map and writes its first line: Output_File's
// cannot_create_output_file passes to the caller.
void Create(std::string_view name);
bool Is_Open();
// Is told of the document's sheets and its size.
FOF::Sheet_Listener& Sheets();
// A contents entry made in table 0..5; nothing without a map.
void Add_Entry(int table, int level, std::string_view text, int sheet);
// The entries of the table made since it was last printed are printed now,
// one a line, each line followed by Printed_Line with where it went.
void Begin_Table(int table);
void Printed_Line(FOF::Line_Place place);
// Closes and installs the map, if one was created.
void Close();

// The characters of an entry: each overstruck column keeps the character
// that is not an underline mark; other control bytes are left out.
std::string Plain_Text(std::string_view text);

}  // namespace Page_Map

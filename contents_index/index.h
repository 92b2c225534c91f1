// The index entry file "qlm.idx": two header lines (text width and body lines
// of the document) and one fixed-width line per index entry, the entry text
// from the left and its page text flush right.
#pragma once

#include <cstdint>
#include <exception>
#include <string_view>

#include "engine/fof.h"

namespace Index {

constexpr std::string_view File_Name = "qlm.idx";

struct create_error : std::exception {
  const char* what() const noexcept override { return "create_error"; }
};
struct index_file_not_open : std::exception {
  const char* what() const noexcept override { return "index_file_not_open"; }
};

// The width of an entry line when none is set.
constexpr int Default_Entry_Length = 35;

// No file, and the default entry length (start-up, and tests).
void Initialize();
// The width of the entry lines of a file created later (the index length
// command); at least 1.
void Set_Entry_Length(int length);
// Records one entry of the document: the first entry creates the file with
// the entry length and the page geometry of that moment ("4.1.H" when it
// cannot, tried again at the next entry), then the text is written with the
// page on which the next body line lands. An entry whose page text cannot
// be made is dropped. Never raises.
void Record_Entry(FOF::Formatted_File file, std::string_view text);
// Creates the file in the work folder and writes the two header lines:
// create_error (also for a negative entry width). With Utf8 the entry lines
// are padded to the width in display columns.
void Create(std::string_view file_name, int16_t entry_width, int16_t text_width, int16_t body_lines,
            bool utf8 = false);
// Writes one entry line; never raises ("4.3.C", "4.2.A" reported here).
void Add_Entry(std::string_view text, std::string_view page_text);
// Closes and installs the file if it was created (Is_Open stays True); a
// file that cannot be written out is reported by the output-file layer.
void Close();
bool Is_Open();

}  // namespace Index

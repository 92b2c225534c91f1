// The index entry file "qlm.idx": two header lines (text width and body lines
// of the document) and one fixed-width line per index entry, the entry text
// from the left and its page text flush right.
#pragma once

#include <cstdint>
#include <exception>
#include <string_view>

namespace Index {

constexpr std::string_view File_Name = "qlm.idx";

struct create_error : std::exception {
  const char* what() const noexcept override { return "create_error"; }
};
struct index_file_not_open : std::exception {
  const char* what() const noexcept override { return "index_file_not_open"; }
};

// No file (start-up, and tests).
void Initialize();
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

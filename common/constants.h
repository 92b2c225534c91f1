// The numbered message texts, which both programs carry.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace Constants {

// Every message text begins with its number: 4.1 errors in the input or the
// command line, 4.2 internal errors, 4.3 warnings, 4.4 failures of the files
// a run writes.
enum class Message : uint8_t {
  M_4_1_A,
  M_4_1_B,
  M_4_1_C,
  M_4_1_D,
  M_4_1_E,
  M_4_1_F,
  M_4_1_G,
  M_4_1_H,
  M_4_1_I,
  M_4_1_J,
  M_4_1_K,
  M_4_1_K_Output_Is_Run_File,  // a second 4.1.K, with its period
  M_4_1_L,
  M_4_1_M,
  M_4_1_N,
  M_4_1_O,
  M_4_1_P,
  M_4_1_Q,
  M_4_1_R,
  M_4_1_S,
  M_4_1_T,
  M_4_1_U,
  M_4_1_V,
  M_4_1_W,
  M_4_1_X,
  M_4_1_Y,
  M_4_1_Z,
  M_4_2_A,
  M_4_2_B,
  M_4_2_C,
  M_4_2_D,
  M_4_2_E,
  M_4_2_F,
  M_4_2_G,
  M_4_2_H,
  M_4_2_I,
  M_4_2_J,
  M_4_2_K,
  M_4_2_L,
  M_4_2_M,
  M_4_2_N,
  M_4_2_O,
  M_4_2_P,
  M_4_2_Q,
  M_4_2_R,
  M_4_2_S,
  M_4_2_T,
  M_4_2_U,
  M_4_2_V,
  M_4_2_W,
  M_4_2_X,
  M_4_2_Y,
  M_4_2_Z,
  M_4_3_A,
  M_4_3_B,
  M_4_3_C,
  M_4_3_E,
  M_4_4_A,
  Count
};

// The fixed text of a message (texts that take a detail end in a blank).
std::string_view Text(Message m);
// The number that begins the text: "4.1.Z", "4.1.K".
std::string_view Number(Message m);

// What a person reads about a message in its detail line on standard error.
// What says what was wrong, with the places "{1}" to "{3}" for the values
// the report names; Bare says it for a report that names none (empty where
// every report names its values); Hint says what to do, where that helps
// (it may hold the places too).
struct Message_Detail {
  std::string_view What;
  std::string_view Bare;
  std::string_view Hint;
};
const Message_Detail& Detail(Message m);

// The note of a run without -u8 that reads UTF-8 text, and the usage faults
// of the command line (with places as above).
constexpr std::string_view Utf8_Note = "this text is UTF-8; -u8 counts its characters as columns";
constexpr std::string_view Offset_Needs_Number = "{1} needs a number of columns, as in -po8";
constexpr std::string_view Folder_Needed =
    "the work folder \"{1}\" cannot be used ({2}); -wd needs an existing folder, as in -wdbuild";
constexpr std::string_view Files_Needed =
    "an input file and an output file are needed, as in: qlm doc.qlm doc.txt";

}  // namespace Constants

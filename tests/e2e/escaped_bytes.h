// The escaped notation of the end-to-end cases. Real line breaks in an
// escaped file are ignored, so each output line can stand on a line of its
// own; the bytes are spelled out with escapes:
//   \N  CR LF (a line end of a formatted file)   \n  LF   \r  CR
//   \f  form feed   \b  backspace   \t  tab   \e  escape (27)   \s  blank
//   \\  backslash   \xHH  any byte   \{N}X  the unit X (one character or one
//   escape) N times, for instance \{11}\s for eleven blanks, \{54}\N for
//   fifty-four empty lines.
#pragma once

#include <string>
#include <string_view>

namespace E2E {

// Decodes the notation; throws std::runtime_error on a malformed escape.
std::string Decode_Escaped(std::string_view text);

// Shows bytes readably: control characters as ^H, ^M, ^J, ^L, others as \xHH.
std::string Visible(std::string_view bytes);

}  // namespace E2E

// qlmrender: shows a file formatted by qlm (CR LF line ends, a form feed per
// page, bold and underline as backspace overstrikes) as PDF, HTML, terminal
// text with SGR attributes, or plain text. The stages have their own
// headers: decoder.h (bytes to pages of cells), layout.h (sheet geometry),
// forms.h with fonts.h (the four forms), output.h (where the bytes go).
#pragma once

#include <cstdint>

namespace Renderer {

// The most of an input that cannot be read twice (a pipe) that is kept in a
// temporary file for the second reading: 4 GiB.
inline constexpr std::uint64_t Spool_Limit = std::uint64_t{4} << 30;

// The whole program: options, input, the chosen form, the output file.
// Answers the exit status: 0 done, 1 a file could not be read or written,
// 2 a usage error. SPOOL_LIMIT: the bound of the temporary copy of an input
// that cannot be read twice.
int Main(int argc, char** argv, std::uint64_t spool_limit = Spool_Limit);

}  // namespace Renderer

// qlmrender: shows a file formatted by qlm (CR LF line ends, a form feed per
// page, bold and underline as backspace overstrikes) as PDF, HTML, terminal
// text with SGR attributes, or plain text. The stages have their own
// headers: decoder.h (bytes to pages of cells), layout.h (sheet geometry),
// forms.h with fonts.h (the four forms), output.h (where the bytes go).
#pragma once

namespace Renderer {

// The whole program: options, input, the chosen form, the output file.
// Answers the exit status: 0 done, 1 a file could not be read or written,
// 2 a usage error.
int Main(int argc, char** argv);

}  // namespace Renderer

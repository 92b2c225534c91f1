// qlmbook: from sources to a finished book in one command. It starts qlm,
// qlmidx and qlmrender as processes (never through a shell), keeps every file
// between them in a private work folder that it removes at the end, formats
// the document again until the contents it prints at the front settle, and
// writes nothing in the user's folders but the output.
#pragma once

#include <array>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Qlmbook {

inline constexpr std::string_view Version = "QLMBOOK, Version 1.2";

struct usage_error : std::exception {
  explicit usage_error(std::string reason) : Reason(std::move(reason)) {}
  std::string Reason;
  const char* what() const noexcept override { return "usage_error"; }
};

// What the output's extension asks for.
enum class Form { Pdf, Html, Ansi, Formatted_Text };

struct Options {
  // Handed to every formatting run as they stand: -u8, -da, -db, -du, -poN.
  std::vector<std::string> Formatter_Options;
  bool Utf8 = false;
  std::optional<std::string> Index_Head;
  std::optional<std::string> Title;
  std::optional<std::string> Author;
  std::optional<std::string> Subject;
  std::string Output_Name;  // given with -o, else the first source's stem .pdf
  Form Output_Form = Form::Pdf;
  std::vector<std::string> Sources;
  bool Help = false;
  bool Show_Version = false;
};

// The command line (without the program name): usage_error for an unknown
// option, an option without its value, an offset that is not a number, an
// output of no known form, or no source.
Options Parse(const std::vector<std::string>& arguments);
// The form an output name's extension gives (.pdf, .html, .htm, .ansi, .txt).
std::optional<Form> Form_Of(std::string_view output_name);
// The default output: the first source's name with its extension replaced
// by .pdf, in the folder of the source.
std::string Default_Output_Name(std::string_view source);

// The entries of one contents table file: three lines each (level, text,
// page text).
struct Contents_Entry {
  std::string Level;
  std::string Text;
  std::string Page;
  bool operator==(const Contents_Entry&) const = default;
};
using Contents_Tables = std::array<std::vector<Contents_Entry>, 6>;
std::vector<Contents_Entry> Parse_Table(std::string_view bytes);
// The entries whose page differs between two runs (an entry that only one
// of them has counts as moved), as "TEXT (page P, before Q)" texts.
std::vector<std::string> Moved_Entries(const Contents_Tables& before, const Contents_Tables& after);

// The whole program; answers the exit status.
int Main(int argc, char** argv);

}  // namespace Qlmbook

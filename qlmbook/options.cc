// The command line of qlmbook, and the contents tables it compares between
// runs.
#include <algorithm>
#include <filesystem>

#include "common/decimal.h"
#include "qlmbook/book.h"

namespace Qlmbook {

namespace {

// Options of the formatter that qlmbook hands on, both spellings of each.
constexpr std::string_view Passed_Formatter_Options[] = {"-u8", "-U8", "-da", "-DA",
                                                         "-db", "-DB", "-du", "-DU"};

// The length test rejects a bare "-po", which Parse then reports with its own message. The
// argument is only checked here and is handed on as text.
bool Is_Offset(std::string_view argument) {
  return argument.size() > 3 &&
         (argument.substr(0, 3) == "-po" || argument.substr(0, 3) == "-PO") &&
         Decimal::Parse(argument.substr(3)).has_value();
}

// "--name VALUE" or "--name=VALUE": the value, taking the next argument when
// needed; nullopt when the argument is not this option.
std::optional<std::string> Long_Value(const std::vector<std::string>& arguments, size_t& index,
                                      std::string_view name) {
  std::string_view argument = arguments[index];
  // A prefix match is not enough: "--titles" also begins with "--title", so the rest decides
  // below.
  if (argument.substr(0, name.size()) != name) return std::nullopt;
  std::string_view rest = argument.substr(name.size());
  if (rest.empty()) {
    if (index + 1 >= arguments.size()) {
      throw usage_error("option '" + std::string(name) + "' needs a value");
    }
    // The index belongs to the loop in Parse; advancing it here keeps the value from being read
    // again as an argument. The value is taken even when it begins with '-'.
    return arguments[++index];
  }
  if (rest[0] != '=') return std::nullopt;
  // "--title=" gives an empty string rather than nullopt, so the option still counts as given.
  return std::string(rest.substr(1));
}

}  // namespace

// The comparison is exact, so "BOOK.PDF" names no form. Only the last extension counts, and a name
// that is just ".pdf" has none for std::filesystem.
std::optional<Form> Form_Of(std::string_view output_name) {
  std::string extension = std::filesystem::path(output_name).extension().string();
  if (extension == ".pdf") return Form::Pdf;
  if (extension == ".html" || extension == ".htm") return Form::Html;
  if (extension == ".ansi") return Form::Ansi;
  if (extension == ".txt") return Form::Formatted_Text;
  return std::nullopt;
}

// A leading '@' is not part of the file name: "@parts/book.src" gives "parts/book.pdf". A source
// without an extension gets one added.
std::string Default_Output_Name(std::string_view source) {
  if (!source.empty() && source[0] == '@') source.remove_prefix(1);
  std::filesystem::path path(source);
  path.replace_extension(".pdf");
  return path.string();
}

Options Parse(const std::vector<std::string>& arguments) {
  Options options;
  bool only_sources = false;
  for (size_t index = 0; index < arguments.size(); ++index) {
    const std::string& argument = arguments[index];
    // A lone "-" and an empty argument count as sources, as does everything after "--", even when
    // it looks like an option.
    if (only_sources || argument.empty() || argument[0] != '-' || argument == "-") {
      options.Sources.push_back(argument);
      continue;
    }
    if (argument == "--") {
      only_sources = true;
    } else if (argument == "--help") {
      options.Help = true;
    } else if (argument == "--version") {
      options.Show_Version = true;
    } else if (std::find(std::begin(Passed_Formatter_Options), std::end(Passed_Formatter_Options),
                         argument) != std::end(Passed_Formatter_Options) ||
               Is_Offset(argument)) {
      options.Formatter_Options.push_back(argument);
      // The option is passed on and also remembered here, since Utf8 is a field of its own.
      if (argument == "-u8" || argument == "-U8") options.Utf8 = true;
    } else if (argument == "-o") {
      if (index + 1 >= arguments.size()) throw usage_error("option '-o' needs a value");
      options.Output_Name = arguments[++index];
      if (options.Output_Name.empty()) throw usage_error("empty output file name");
    } else if (auto head = Long_Value(arguments, index, "--index-head")) {
      options.Index_Head = *head;
    } else if (auto title = Long_Value(arguments, index, "--title")) {
      options.Title = *title;
    } else if (auto author = Long_Value(arguments, index, "--author")) {
      options.Author = *author;
    } else if (auto subject = Long_Value(arguments, index, "--subject")) {
      options.Subject = *subject;
    } else if (argument.substr(0, 3) == "-po" || argument.substr(0, 3) == "-PO") {
      throw usage_error("option '" + argument + "' needs a number 0 to 32767 after -po");
    } else {
      throw usage_error("unknown option '" + argument + "'");
    }
  }
  // Help and version need no source or output, so they return before those checks, with
  // Output_Name possibly still empty. A bad option anywhere on the line has already thrown by now.
  if (options.Help || options.Show_Version) return options;
  if (options.Sources.empty()) throw usage_error("no source file");
  // Empty can only mean that -o was not given, because an empty value for it was refused above.
  if (options.Output_Name.empty()) options.Output_Name = Default_Output_Name(options.Sources[0]);
  std::optional<Form> form = Form_Of(options.Output_Name);
  if (!form) {
    throw usage_error("the output '" + options.Output_Name +
                      "' names no form (.pdf, .html, .htm, .ansi or .txt)");
  }
  options.Output_Form = *form;
  return options;
}

std::vector<Contents_Entry> Parse_Table(std::string_view bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A last line without a newline still counts, while a final newline adds no empty line after it.
  // Empty lines in between are kept, since dropping one would shift every later group of three.
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string line(bytes.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  std::vector<Contents_Entry> entries;
  for (size_t line = 0; line + 2 < lines.size(); line += 3) {
    entries.push_back({lines[line], lines[line + 1], lines[line + 2]});
  }
  return entries;
}

std::vector<std::string> Moved_Entries(const Contents_Tables& before,
                                       const Contents_Tables& after) {
  std::vector<std::string> moved;
  for (size_t table = 0; table < after.size(); ++table) {
    const std::vector<Contents_Entry>& old_entries = before[table];
    const std::vector<Contents_Entry>& new_entries = after[table];
    // Entries are paired by position, not by text. With A, B before and N, A, B after, all three
    // positions are reported: N against A, A against B, and B against none.
    for (size_t entry = 0; entry < std::max(old_entries.size(), new_entries.size()); ++entry) {
      const Contents_Entry* old_entry = entry < old_entries.size() ? &old_entries[entry] : nullptr;
      const Contents_Entry* new_entry = entry < new_entries.size() ? &new_entries[entry] : nullptr;
      if (old_entry != nullptr && new_entry != nullptr && *old_entry == *new_entry) continue;
      // The loop runs to the longer of the two lists, so at least one pointer is set here.
      const Contents_Entry& shown = new_entry != nullptr ? *new_entry : *old_entry;
      std::string text = "\"" + shown.Text + "\" (page ";
      text.append(new_entry != nullptr ? new_entry->Page : "none").append(", before ");
      text.append(old_entry != nullptr ? old_entry->Page : "none").append(")");
      moved.push_back(std::move(text));
    }
  }
  return moved;
}

}  // namespace Qlmbook

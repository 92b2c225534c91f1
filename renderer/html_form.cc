// The HTML form: one self-contained UTF-8 file, each page a block of
// preformatted text. On a screen the pages are sheets whose text is made
// smaller when they are wider than the window; printed, each page is one
// sheet, at the size and pitch of the PDF form.
#include <algorithm>
#include <cstdio>

#include "common/byte_scan.h"
#include "renderer/forms.h"

namespace Renderer {

namespace {

void Append_Escaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
    }
  }
}

std::string Points(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3fpt", value);
  return text;
}

// The column width of a browser's monospace font, in ems, with a margin for
// a font a little wider than the one named.
constexpr double Screen_Advance = 0.62;

// A font family as a CSS string; characters that would end the string or
// the style sheet are left out.
void Append_Family(std::string& out, std::string_view family) {
  out.push_back('"');
  for (char c : family)
    if (c != '"' && c != '\\' && c != '<' && c != '>' && static_cast<unsigned char>(c) >= 0x20)
      out.push_back(c);
  out.push_back('"');
}

// Text of the page: "&", "<" and ">" as references, everything else as it
// stands. The reference of a byte, or "" for a byte that stands as it is.
std::string_view Reference_Of(char byte) {
  switch (byte) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    default:
      return "";
  }
}
// The most bytes a byte of text takes as a reference.
constexpr std::size_t Most_Reference_Bytes = 5;

// Writes TEXT as text of the page at AT, with room for Most_Reference_Bytes
// per byte; returns the end of what it wrote.
char* Put_Page_Text(char* at, std::string_view text) {
  while (!text.empty()) {
    std::size_t plain = Byte_Scan::Find_Any_Of(text.data(), text.size(), '&', '<', '>');
    at = std::copy_n(text.data(), plain, at);
    if (plain == text.size()) return at;
    std::string_view reference = Reference_Of(text[plain]);
    at = std::copy(reference.begin(), reference.end(), at);
    text.remove_prefix(plain + 1);
  }
  return at;
}

// The escaped UTF-8 text of a cell, at AT: room for Most_Reference_Bytes,
// and Most_Utf8_Bytes for each code point of the cell.
// A non-character is left out: it is an error in an HTML page.
char* Put_Cell_Html(char* at, const Line& line, const Cell& cell) {
  if (cell.Kind == Cell_Kind::Character && Is_Noncharacter(cell.Code)) return at;
  if (cell.Kind == Cell_Kind::Character && cell.Mark_Count == 0 && cell.Code < 0x80) {
    const char code = static_cast<char>(cell.Code);
    std::string_view reference = Reference_Of(code);
    if (reference.empty()) {
      *at = code;
      return at + 1;
    }
    return std::copy(reference.begin(), reference.end(), at);
  }
  return Put_Cell_Utf8(at, line, cell);
}

// What ends a line: its link's end and the line end.
constexpr std::string_view Link_End = "</a>";
constexpr std::size_t Most_Line_End_Bytes = Link_End.size() + 1;

}  // namespace

Html_Writer::Html_Writer(const Form_Options& options, Output& out)
    : out_(out), map_(options.Map != nullptr && !options.Map->Empty() ? options.Map : nullptr) {
  Layout layout = Compute_Layout(options.Paper_Size, Widest_Advance, options.Measure);
  std::string head =
      "<!DOCTYPE html>\n"
      "<html>\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"generator\" content=\"qlmrender\">\n";
  if (!options.Author.empty()) {
    head += "<meta name=\"author\" content=\"";
    Append_Escaped(head, Printable_Text(options.Author));
    head += "\">\n";
  }
  if (!options.Subject.empty()) {
    head += "<meta name=\"description\" content=\"";
    Append_Escaped(head, Printable_Text(options.Subject));
    head += "\">\n";
  }
  head += "<title>";
  Append_Escaped(head, Printable_Text(options.Title));
  head +=
      "</title>\n"
      "<style>\n"
      "body { margin: 0; padding: 1em 0; background: #d8d8d8; }\n";
  // On a screen every page is a sheet of the widest line and the longest
  // page; the text is made smaller where the widest line would not fit the
  // window (a phone), so that no page scrolls sideways. The reader can zoom.
  std::size_t columns = std::max<std::size_t>(options.Measure.Widest_Line, 1);
  char fit[160];
  std::snprintf(fit, sizeof fit, "calc((100vw - %dpx) / %.3f)", 64,
                static_cast<double>(columns) * Screen_Advance);
  char narrow_fit[160];
  std::snprintf(narrow_fit, sizeof narrow_fit, "calc((100vw - %dpx) / %.3f)", 16,
                static_cast<double>(columns) * Screen_Advance);
  head += "pre.page { display: block; width: ";
  head += std::to_string(columns);
  head += "ch; max-width: calc(100% - 48px);\n  min-height: ";
  head += std::to_string(options.Measure.Longest_Page * 5 / 4);
  head += "em; ";
  head +=
      "overflow-x: auto; margin: 0 auto 1em; padding: 24px; background: #fff; color: #000;\n"
      "  font-family: ";
  Append_Family(head, options.Font_Family);
  head += ", monospace;\n  font-size: min(13px, ";
  head += fit;
  head +=
      "); line-height: 1.25; box-shadow: 0 0 0.3em #888; }\n"
      "b { font-weight: bold; }\n"
      "u { text-decoration: underline; }\n"
      "@media (max-width: 40em) { body { padding: 0.5em 0; }\n"
      "  pre.page { font-size: min(11px, ";
  head += narrow_fit;
  head +=
      "); padding: 6px; margin-bottom: 0.5em;\n"
      "    max-width: calc(100% - 12px); } }\n"
      "@page { size: ";
  head += options.Paper_Size == Paper::A4 ? "A4" : "letter";
  head += " portrait; margin: 1.5cm; }\n";
  head += "@media print {\n";
  head += "  body { padding: 0; background: none; }\n";
  head +=
      "  pre.page { width: auto; max-width: none; min-height: 0; overflow: hidden; margin: 0 0 0 ";
  head += Points(layout.Left - layout.Margin);
  head += "; padding: 0;\n    box-shadow: none; font-size: ";
  head += Points(layout.Character_Size);
  head += "; line-height: ";
  head += Points(layout.Pitch);
  head += "; break-before: page; }\n";
  head += "  pre.page:first-child { break-before: auto; }\n";
  // The outline is for the screen; the first sheet is still the first page.
  if (map_ != nullptr)
    head += "  nav.outline { display: none; }\n  pre.page:first-of-type { break-before: auto; }\n";
  head += "}\n";
  if (map_ != nullptr) {
    head +=
        "nav.outline { max-width: 60em; margin: 0 auto 1em; padding: 0.5em 1.5em;\n"
        "  background: #fff; font-family: sans-serif; font-size: 14px; }\n"
        "pre.page a { color: inherit; text-decoration: none; }\n";
  }
  head += "</style>\n</head>\n<body>\n";
  out_.Put(head);
  if (map_ != nullptr) Put_Outline();
}

// The contents entries as nested lists, each a link to the sheet its text
// lands on.
void Html_Writer::Put_Outline() {
  if (map_->Outline.empty()) return;
  std::string text = "<nav class=\"outline\">\n<ul>\n";
  int depth = 0;
  bool item_open = false;
  for (const Outline_Item& item : map_->Outline) {
    for (; depth < item.Depth; ++depth) {
      text += "\n<ul>\n";
      item_open = false;
    }
    for (; depth > item.Depth; --depth) text += "</li>\n</ul>\n";
    if (item_open) text += "</li>\n";
    text += "<li><a href=\"#page-";
    text += std::to_string(item.Sheet);
    text += "\">";
    Append_Escaped(text, Printable_Text(item.Title));
    text += "</a>";
    item_open = true;
  }
  for (; depth > 0; --depth) text += "</li>\n</ul>\n";
  text += "</li>\n</ul>\n</nav>\n";
  out_.Put(text);
}

void Html_Writer::Open_Page(std::size_t page_number) {
  // The line break right after <pre> is not part of the text.
  text_ += "<pre class=\"page\" id=\"page-";
  text_ += std::to_string(page_number);
  text_ += "\">\n";
  page_open_ = true;
  page_lines_ = 0;
}

// Every line, plain or not, begins and ends here.
std::size_t Html_Writer::Begin_Line(std::size_t page_number) {
  text_.clear();
  if (!page_open_) Open_Page(page_number);
  ++page_lines_;
  // A printed contents line leads to its entry's sheet.
  const std::size_t target = map_ != nullptr ? map_->Link_Target(page_number, page_lines_) : 0;
  if (target != 0) text_ += "<a href=\"#page-" + std::to_string(target) + "\">";
  return target;
}

// The line written up to AT, in the room that Begin_Line's text was copied
// into first.
void Html_Writer::End_Line(char* at, std::size_t target) {
  if (target != 0) at = std::copy(Link_End.begin(), Link_End.end(), at);
  *at++ = '\n';
  out_.Put(room_.Text(at));
}

void Html_Writer::Put_Line(const Line& line, std::size_t page_number) {
  const std::size_t target = Begin_Line(page_number);
  Runs_Of(line, runs_);
  constexpr std::string_view Tags = "<b><u></u></b>";
  char* at = room_.Make(text_.size() + Most_Reference_Bytes * line.Cells.size() +
                        Most_Utf8_Bytes * line.Marks.size() + Tags.size() * runs_.size() +
                        Most_Line_End_Bytes);
  at = std::copy(text_.begin(), text_.end(), at);
  auto put = [&at](std::string_view tag) { at = std::copy(tag.begin(), tag.end(), at); };
  for (const Run& run : runs_) {
    if (run.Attributes & Bold) put("<b>");
    if (run.Attributes & Underline) put("<u>");
    for (std::size_t c = run.First; c < run.End; ++c) at = Put_Cell_Html(at, line, line.Cells[c]);
    if (run.Attributes & Underline) put("</u>");
    if (run.Attributes & Bold) put("</b>");
  }
  End_Line(at, target);
}

// A plain line is one run without attributes: its bytes, escaped.
void Html_Writer::Put_Plain_Line(std::string_view text, std::size_t page_number) {
  const std::size_t target = Begin_Line(page_number);
  char* at = room_.Make(text_.size() + Most_Reference_Bytes * text.size() + Most_Line_End_Bytes);
  at = std::copy(text_.begin(), text_.end(), at);
  End_Line(Put_Page_Text(at, text), target);
}

void Html_Writer::End_Page(const Page& page) {
  text_.clear();
  if (!page_open_) Open_Page(page.Number);
  text_ += "</pre>\n";
  out_.Put(text_);
  page_open_ = false;
  ++pages_;
}

void Html_Writer::Close() {
  // An empty input still makes one (empty) page.
  if (pages_ == 0) End_Page(Page{1, 0, false});
  out_.Put("</body>\n</html>\n");
  out_.Flush();
}

}  // namespace Renderer

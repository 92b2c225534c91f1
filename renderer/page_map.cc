/*
 * Turns the text of a page map into tables, then merges the tables of several inputs into one
 * numbering of sheets. Parse_Page_Map reads record by record through Fields and throws map_error
 * at the first fault, so a caller gets a complete map or none. Document_Map::Add shifts a map's
 * sheet numbers by the sheets added before it, so inputs must be added in output order, those
 * without a map included. Link_Target then searches the links that Add leaves sorted.
 */
#include "renderer/page_map.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

#include "common/page_map_format.h"

namespace Renderer {

namespace {

constexpr std::string_view Format_Line = Page_Map_Format::First_Line;
constexpr int Table_Count = Page_Map_Format::Table_Count;
constexpr int Max_Level = 32767;

// The fields of one record, read from the left.
class Fields {
 public:
  Fields(std::string_view text, std::size_t line) : text_(text), line_(line) {}

  // Takes the text up to the next space and drops that one space. Two spaces in a row thus yield
  // an empty word, which Number rejects.
  std::string_view Word() {
    std::size_t end = text_.find(' ');
    std::string_view word = text_.substr(0, end);
    text_ = end == std::string_view::npos ? std::string_view() : text_.substr(end + 1);
    return word;
  }

  unsigned long long Number(const char* what, unsigned long long low, unsigned long long high) {
    std::string_view word = Word();
    unsigned long long value = 0;
    auto result = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be digits: "12x", "-1" and "+1" fail here, and so does a value too large
    // for the type.
    if (word.empty() || result.ec != std::errc() || result.ptr != word.data() + word.size())
      throw map_error(line_, std::string("the ") + what + " is not a number");
    if (value < low || value > high)
      throw map_error(line_, std::string("the ") + what + " is out of range");
    return value;
  }

  // What is left of the line: the text of a record that ends in one.
  std::string_view Rest() const { return text_; }
  bool At_End() const { return text_.empty(); }
  void Expect_End() const {
    if (!text_.empty()) throw map_error(line_, "more fields than the record has");
  }

 private:
  std::string_view text_;
  std::size_t line_;
};

// Half the range of size_t, so that the sum of two accepted numbers cannot wrap.
constexpr unsigned long long Any = std::numeric_limits<std::size_t>::max() / 2;

}  // namespace

Page_Map Parse_Page_Map(std::string_view text) {
  Page_Map map;
  bool ended = false;
  std::size_t line_number = 0;
  while (!text.empty()) {
    ++line_number;
    std::size_t end = text.find('\n');
    if (end == std::string_view::npos) throw map_error(line_number, "the last line has no end");
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    // A map with CR LF line ends reads the same as one with LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line_number == 1) {
      if (line != Format_Line) throw map_error(1, "not a page map of version 1");
      continue;
    }
    if (ended) throw map_error(line_number, "a record after the file record");
    Fields fields(line, line_number);
    std::string_view kind = fields.Word();
    if (kind == "sheet") {
      std::size_t sheet = fields.Number("sheet", 1, Any);
      if (sheet != map.Labels.size() + 1)
        throw map_error(line_number, "the sheets are not numbered 1, 2, 3, ...");
      // "sheet 3" gives a sheet without a label, and so does "sheet 3 " with nothing after the
      // space.
      if (fields.At_End()) {
        map.Labels.emplace_back();
      } else {
        map.Labels.emplace_back(std::string(fields.Rest()));
      }
    } else if (kind == "entry") {
      Map_Entry entry;
      std::size_t number = fields.Number("entry", 1, Any);
      if (number != map.Entries.size() + 1)
        throw map_error(line_number, "the entries are not numbered 1, 2, 3, ...");
      entry.Table = static_cast<int>(fields.Number("table", 0, Table_Count - 1));
      entry.Level = static_cast<int>(fields.Number("level", 0, Max_Level));
      entry.Sheet = fields.Number("sheet", 1, Any);
      entry.Text = std::string(fields.Rest());
      map.Entries.push_back(std::move(entry));
    } else if (kind == "line") {
      Map_Line printed;
      printed.Sheet = fields.Number("sheet", 1, Any);
      printed.Line = fields.Number("line", 1, Any);
      std::size_t entry = fields.Number("entry", 1, Any);
      fields.Expect_End();
      // A line record can name only an entry already read. Add later indexes Entries with this
      // number unchecked, so the bound must hold here.
      if (entry > map.Entries.size()) throw map_error(line_number, "the entry is not in the map");
      printed.Entry = entry - 1;
      map.Lines.push_back(printed);
    } else if (kind == "file") {
      map.Bytes = fields.Number("byte count", 0, std::numeric_limits<unsigned long long>::max());
      map.Sheets = fields.Number("sheet count", 0, Any);
      fields.Expect_End();
      if (map.Sheets != map.Labels.size())
        throw map_error(line_number, "the sheet count is not that of the sheet records");
      ended = true;
    } else {
      throw map_error(line_number, "unknown record '" + std::string(kind) + "'");
    }
  }
  if (line_number == 0) throw map_error(1, "the map is empty");
  if (!ended) throw map_error(line_number, "the map ends before its file record");
  // Every sheet named must be one of the document.
  for (std::size_t i = 0; i < map.Entries.size(); ++i) {
    // Checked after the loop because the sheet count comes with the last record; the error
    // therefore carries the number of the last line.
    if (map.Entries[i].Sheet > map.Sheets)
      throw map_error(line_number, "entry " + std::to_string(i + 1) + " lands past the last sheet");
  }
  for (const Map_Line& printed : map.Lines) {
    if (printed.Sheet > map.Sheets)
      throw map_error(line_number, "a contents line lies past the last sheet");
  }
  return map;
}

void Document_Map::Add(const Page_Map* map, std::size_t sheets) {
  const std::size_t first = sheets_;
  sheets_ += sheets;
  if (map == nullptr) {
    if (used_) Labels.resize(sheets_);
    return;
  }
  // The first map to arrive pads the labels for the inputs before it: after 3 sheets without a
  // map, its labels start at index 3.
  if (!used_) Labels.resize(first);
  used_ = true;
  Labels.insert(Labels.end(), map->Labels.begin(), map->Labels.end());
  Labels.resize(sheets_);
  // An entry nests under the nearest entry before it of a lower level.
  for (int table = 0; table < Table_Count; ++table) {
    // The levels of the entries that enclose the current one, strictly rising. Levels 1, 3, 2 give
    // depths 0, 1, 1: the 2 removes the 3 and nests under the 1. Depth thus grows by at most one
    // from item to item.
    std::vector<int> levels;
    for (const Map_Entry& entry : map->Entries) {
      // An entry without text gets no outline item, but printed lines can still link to its sheet.
      if (entry.Table != table || entry.Text.empty()) continue;
      while (!levels.empty() && levels.back() >= entry.Level) levels.pop_back();
      Outline.push_back({entry.Text, first + entry.Sheet, static_cast<int>(levels.size())});
      levels.push_back(entry.Level);
    }
  }
  for (const Map_Line& printed : map->Lines) {
    // With 3 sheets before this input, a line on its sheet 1 whose entry is on sheet 2 links sheet
    // 4 to sheet 5.
    Links.push_back(
        {first + printed.Sheet, printed.Line, first + map->Entries[printed.Entry].Sheet});
  }
  // Link_Target's binary search needs this same order. Being stable, the sort keeps the first
  // added of two links for one line in front, and that one is found.
  std::stable_sort(Links.begin(), Links.end(), [](const Sheet_Link& a, const Sheet_Link& b) {
    return a.Sheet != b.Sheet ? a.Sheet < b.Sheet : a.Line < b.Line;
  });
}

std::size_t Document_Map::Link_Target(std::size_t sheet, std::size_t line) const {
  auto place = std::lower_bound(Links.begin(), Links.end(), Sheet_Link{sheet, line, 0},
                                [](const Sheet_Link& a, const Sheet_Link& b) {
                                  return a.Sheet != b.Sheet ? a.Sheet < b.Sheet : a.Line < b.Line;
                                });
  // The search stops at the first link not before the place asked for, which may belong to a later
  // line. Sheets count from 1, so 0 is free to mean none.
  if (place == Links.end() || place->Sheet != sheet || place->Line != line) return 0;
  return place->Target;
}

}  // namespace Renderer

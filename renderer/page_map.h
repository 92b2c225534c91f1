// The page map a formatter run writes with its document (qlm -pm): the label
// of every sheet, the contents entries with the sheet each lands on, and the
// printed contents lines with the entry each shows. Read here into plain
// tables, for the forms to label, outline and link the sheets; nothing here
// knows how a form draws.
#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Renderer {

struct Map_Entry {
  int Table = 0;  // contents table 0..5
  int Level = 0;
  std::size_t Sheet = 0;  // 1-based, the sheet the entry's text lands on
  std::string Text;
};

struct Map_Line {
  std::size_t Sheet = 0;  // 1-based
  std::size_t Line = 0;   // 1 = the first line of the sheet
  std::size_t Entry = 0;  // index into Page_Map::Entries
};

struct Page_Map {
  std::vector<std::optional<std::string>> Labels;  // per sheet; none: no number
  std::vector<Map_Entry> Entries;
  std::vector<Map_Line> Lines;   // in the order they were printed
  unsigned long long Bytes = 0;  // the size of the formatted file described
  std::size_t Sheets = 0;

  // True when the map describes a file of this size and number of sheets.
  bool Describes(unsigned long long bytes, std::size_t sheets) const {
    return bytes == Bytes && sheets == Sheets;
  }
};

// A map that cannot be parsed: the line (1-based) and what is wrong with it.
struct map_error : std::exception {
  map_error(std::size_t line, std::string reason) : Line(line), Reason(std::move(reason)) {}
  std::size_t Line;
  std::string Reason;
  const char* what() const noexcept override { return "map_error"; }
};

// The map in TEXT: map_error on anything but a whole, well-formed map of the
// version this program knows. Memory follows the size of TEXT.
Page_Map Parse_Page_Map(std::string_view text);

// What the forms use of the maps of all inputs, by sheet of the whole output
// (the sheets of the second input follow those of the first).
struct Outline_Item {
  std::string Title;
  std::size_t Sheet = 0;  // 1-based, in the whole output
  int Depth = 0;          // 0 = the top level
};
struct Sheet_Link {
  std::size_t Sheet = 0;   // where the printed contents line is
  std::size_t Line = 0;    // its line on that sheet
  std::size_t Target = 0;  // the sheet of its entry
};
struct Document_Map {
  // Per sheet of the output; none for a sheet without a number or without a
  // map. Empty while no input has a map.
  std::vector<std::optional<std::string>> Labels;
  // Depth first: each contents table's entries as one tree nested by level,
  // table 0 first, the inputs in order.
  std::vector<Outline_Item> Outline;
  std::vector<Sheet_Link> Links;  // ordered by sheet and line

  // Adds an input of SHEETS sheets after those added so far, with its map or
  // none.
  void Add(const Page_Map* map, std::size_t sheets);
  bool Empty() const { return !used_; }
  // The target of the contents line on that sheet and line, 0 for none.
  std::size_t Link_Target(std::size_t sheet, std::size_t line) const;

 private:
  bool used_ = false;
  std::size_t sheets_ = 0;
};

// A map file at most this large is read; a larger one is no map.
inline constexpr std::size_t Max_Map_Size = std::size_t{64} << 20;

}  // namespace Renderer

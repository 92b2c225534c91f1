/*
 * Checks how the text of a page map is read and how several maps are joined into one document.
 * Parse_Page_Map gives sheet labels, outline entries and line links, or throws map_error with the
 * line at fault. Document_Map takes the inputs in order through Add and shifts a map's sheet
 * numbers by the sheets of the inputs before it. Good serves both the reading and the joining
 * test, so a change to its records moves the numbers expected in both.
 */
#include "renderer/page_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Renderer::Document_Map;
using Renderer::map_error;
using Renderer::Page_Map;
using Renderer::Parse_Page_Map;

// An entry record gives number, table, level, sheet and text; a line record gives sheet, line and
// entry. An entry may name a sheet whose record comes later, as entry 4 does with sheet 3.
const std::string Good =
    "QLM page map 1\r\n"
    "entry 1 0 0 1 Preface\r\n"
    "entry 2 1 0 1 Figure one\r\n"
    "sheet 1 i\r\n"
    "entry 3 0 0 2 Start\r\n"
    "entry 4 0 1 3 Part\r\n"
    "entry 5 0 2 3 Detail\r\n"
    "entry 6 0 1 3 Second part\r\n"
    "entry 7 0 0 3\r\n"
    "sheet 2 1\r\n"
    "line 3 5 1\r\n"
    "sheet 3\r\n"
    "line 4 3 4\r\n"
    "sheet 4 Page 3\r\n"
    "file 251 4\r\n";

TEST(Page_Map, A_Whole_Map_Is_Read) {
  Page_Map map = Parse_Page_Map(Good);
  ASSERT_EQ(map.Labels.size(), 4U);
  EXPECT_EQ(map.Labels[0], "i");
  EXPECT_EQ(map.Labels[1], "1");
  EXPECT_FALSE(map.Labels[2].has_value());
  EXPECT_EQ(map.Labels[3], "Page 3");
  ASSERT_EQ(map.Entries.size(), 7U);
  EXPECT_EQ(map.Entries[1].Table, 1);
  EXPECT_EQ(map.Entries[1].Text, "Figure one");
  EXPECT_EQ(map.Entries[4].Level, 2);
  EXPECT_EQ(map.Entries[4].Sheet, 3U);
  EXPECT_EQ(map.Entries[6].Text, "");
  ASSERT_EQ(map.Lines.size(), 2U);
  EXPECT_EQ(map.Lines[1].Sheet, 4U);
  EXPECT_EQ(map.Lines[1].Line, 3U);
  // Sheets and lines keep their numbers from 1, but Entry is an index from 0: the record names
  // entry 4 and is read as 3.
  EXPECT_EQ(map.Lines[1].Entry, 3U);
  EXPECT_TRUE(map.Describes(251, 4));
  EXPECT_FALSE(map.Describes(252, 4));
  EXPECT_FALSE(map.Describes(251, 3));
  // Line feeds alone end lines as well.
  std::string bare = Good;
  for (std::size_t at; (at = bare.find('\r')) != std::string::npos;) bare.erase(at, 1);
  EXPECT_EQ(Parse_Page_Map(bare).Entries.size(), 7U);
}

struct Bad_Map {
  std::string text;
  std::size_t line;  // the line the failure names
};

TEST(Page_Map, A_Map_That_Is_None_Names_Its_Line) {
  const std::string head = "QLM page map 1\r\n";
  const Bad_Map cases[] = {
      {"", 1},
      {"QLM page map 2\r\nfile 0 0\r\n", 1},
      {head, 1},                               // no file record
      {head + "sheet 1\r\nfile 10 1", 3},      // no line end
      {head + "sheet 2\r\nfile 10 1\r\n", 2},  // sheets not from 1
      {head + "sheet 1\r\nsheet 1\r\nfile 1 2\r\n", 3},
      {head + "sheet x\r\nfile 10 1\r\n", 2},
      {head + "sheet -1\r\nfile 10 1\r\n", 2},
      {head + "entry 2 0 0 1 A\r\nfile 10 0\r\n", 2},  // entries not from 1
      {head + "entry 1 6 0 1 A\r\nfile 10 0\r\n", 2},  // no table 6
      {head + "entry 1 0 32768 1 A\r\nfile 10 0\r\n", 2},
      {head + "entry 1 0 0 0 A\r\nfile 10 0\r\n", 2},  // no sheet 0
      {head + "entry 1 0 0\r\nfile 10 0\r\n", 2},
      {head + "line 1 1 1\r\nfile 10 0\r\n", 2},  // no such entry
      {head + "line 1 1 1 1\r\n", 2},
      {head + "page 1\r\nfile 1 0\r\n", 2},
      {head + "\r\nfile 1 0\r\n", 2},
      {head + "file 10 0\r\nsheet 1\r\n", 3},  // after the file record
      {head + "sheet 1\r\nfile 10 2\r\n", 3},  // sheet count off
      {head + "file 99999999999999999999 0\r\n", 2},
      {head + "entry 1 0 0 2 A\r\nsheet 1\r\nfile 10 1\r\n", 4},  // lands past the end
      {head + "entry 1 0 0 1 A\r\nline 2 1 1\r\nsheet 1\r\nfile 10 1\r\n", 5},
  };
  for (const Bad_Map& c : cases) {
    try {
      Parse_Page_Map(c.text);
      // Reached only when nothing was thrown. The failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << "taken: " << c.text;
    } catch (const map_error& failure) {
      EXPECT_EQ(failure.Line, c.line) << c.text << ": " << failure.Reason;
      EXPECT_FALSE(failure.Reason.empty());
    }
  }
}

TEST(Page_Map, Inputs_Follow_Each_Other_In_The_Document) {
  Page_Map first = Parse_Page_Map(Good);
  Page_Map second = Parse_Page_Map(
      "QLM page map 1\r\nentry 1 0 5 1 Index\r\nentry 2 0 7 2 A\r\nsheet 1 31\r\nsheet 2 32\r\n"
      "line 2 1 2\r\nfile 9 2\r\n");
  Document_Map document;
  EXPECT_TRUE(document.Empty());
  // Its sheets count all the same: the first map starts after 2 sheets, the second after 2 + 4 =
  // 6.
  document.Add(nullptr, 2);  // a first input without a map
  document.Add(&first, 4);
  document.Add(&second, 2);
  EXPECT_FALSE(document.Empty());
  ASSERT_EQ(document.Labels.size(), 8U);
  EXPECT_FALSE(document.Labels[0].has_value());
  EXPECT_EQ(document.Labels[2], "i");
  EXPECT_EQ(document.Labels[7], "32");
  // Table 0 nested by level, its entry without text left out, then table 1;
  // the second input's levels 5 and 7 nest from the top again.
  struct Item {
    std::string title;
    std::size_t sheet;
    int depth;
  };
  const std::vector<Item> expected = {
      {"Preface", 3, 0},     {"Start", 4, 0},      {"Part", 5, 1},  {"Detail", 5, 2},
      {"Second part", 5, 1}, {"Figure one", 3, 0}, {"Index", 7, 0}, {"A", 8, 1},
  };
  ASSERT_EQ(document.Outline.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(document.Outline[i].Title, expected[i].title);
    EXPECT_EQ(document.Outline[i].Sheet, expected[i].sheet) << expected[i].title;
    EXPECT_EQ(document.Outline[i].Depth, expected[i].depth) << expected[i].title;
  }
  // Sheets are those of the whole document, both given and answered: entry 1 is on sheet 1 of its
  // map, so the answer is 1 + 2 = 3.
  EXPECT_EQ(document.Link_Target(5, 5), 3U);  // line 5 of sheet 3 of the first map
  EXPECT_EQ(document.Link_Target(6, 3), 5U);
  EXPECT_EQ(document.Link_Target(8, 1), 8U);
  // 0 means no link; it cannot be mistaken for a sheet, since sheets count from 1.
  EXPECT_EQ(document.Link_Target(5, 4), 0U);
  EXPECT_EQ(document.Link_Target(1, 1), 0U);
}

}  // namespace

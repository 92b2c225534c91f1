#include "contents_index/page_map.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Plain_Case {
  std::string text;
  std::string plain;
};

TEST(Page_Map, Plain_Text_Removes_Overstrikes) {
  const Plain_Case cases[] = {
      {"Introduction", "Introduction"},
      {"B\bBold", "Bold"},                // bold by repetition
      {"abc\b\b\babc done", "abc done"},  // a bold word struck back in one run
      {"_\bA_\bB", "AB"},                 // underline marks before the letters
      {"AB\b\b__", "AB"},                 // underline marks after them
      {"a\b\b\bb", "b"},                  // backspaces stop at column 1
      {"x\ty\x01z", "xyz"},               // other control bytes go
      {" \bq", "q"},                      // anything replaces a blank
      {"\b", ""},
  };
  for (const Plain_Case& c : cases) EXPECT_EQ(Page_Map::Plain_Text(c.text), c.plain) << c.text;
}

}  // namespace

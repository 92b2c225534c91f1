/*
 * Runs Word_Processor::Expand_Line on one line at a time and compares the text it leaves with
 * literal results. The call rewrites a char buffer in place and updates its length through the
 * argument, so each case copies its line in afresh and builds a string from both afterwards.
 * Variables live in a local Variable::State, but message state is shared between tests, so each
 * test resets Messages at its start and end and logs into its own temporary directory.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/messages.h"
#include "common/source_position.h"
#include "formatter/word_processor.h"
#include "tests/common/temp_dir.h"
#include "variables/variable.h"

namespace {

struct Expansion_Case {
  const char* line;
  const char* result;
  int missing;  // "variable not found" reports
};

TEST(Expand_Line, EscapesReferencesAndTabs) {
  Temp_Dir dir;
  Messages::Reset();
  Messages::Initialize(dir.Path("log"));
  Variable::State variables;
  variables.Set_Var("x", "eks");
  variables.Set_Var("my var", "blanks inside");
  variables.Set_Var("nB", "user");
  variables.Set_Var("padded", "  in the middle  ");
  variables.Set_Register('b', 42);
  // A name runs on over letters and digits, so @nab and @x9 miss as a whole although nb and x
  // exist. Braces end at the first closing one: @{@x}} looks up "@x", reports it and leaves "}".
  // An underscore makes the next character literal; one that ends the line vanishes.
  const Expansion_Case cases[] = {
      {"@x!", "eks!", 0},
      {"@{my var}.", "blanks inside.", 0},
      {"@{x}y", "eksy", 0},
      {"@nb @nB", "42 user", 0},
      {"@nab", "", 1},
      {"_@x and __", "@x and _", 0},
      {"@@x", "eks", 1},
      {"end_", "end", 0},
      {"[@padded]", "[in the middle]", 0},
      {"\tA", " A", 0},
      {"abc\tX", "abc      X", 0},
      {"_\tZ", "\tZ", 0},
      {"trailing \t ", "trailing", 0},
      {"@ab{c}d", "d", 1},
      {"@{x", "eks", 0},
      {"@{x}@{x}@x@x.", "ekseksekseks.", 0},
      {"@{@x}}", "}", 1},
      {"@{}", "", 1},
      {"(@x)", "(eks)", 0},
      {"@x9", "", 1},
      {"@{nb}@nb", "4242", 0},
  };
  for (const Expansion_Case& c : cases) {
    char line[Word_Processor::Line_Length];
    size_t last = std::strlen(c.line);
    std::memcpy(line, c.line, last);
    // The count grows over the whole table, so only the difference belongs to this case.
    int before = Messages::Error_Count();
    Word_Processor::Expand_Line(variables, line, last);
    EXPECT_EQ(std::string(line, last), c.result) << c.line;
    EXPECT_EQ(Messages::Error_Count() - before, c.missing) << c.line;
  }
  Messages::Reset();
}

// In UTF-8 a tab moves to the next tab column counted in display columns:
// an accented letter, a letter with a combining mark and a substituted value
// take one column, a wide character two. Counting bytes, the same lines move
// by their bytes.
TEST(Expand_Line, Utf8TabsCountColumns) {
  Temp_Dir dir;
  Messages::Reset();
  Messages::Initialize(dir.Path("log"));
  Variable::State variables;
  variables.Set_Var("v", "\xC3\xBC");  // u with diaeresis
  // Tab stops are 1, 9, 17 and 25, counted from 0: an accented letter of one column needs eight
  // blanks to reach 9, but as two bytes only seven.
  struct Tab_Case {
    const char* line;
    const char* columns;
    const char* bytes;
  } cases[] = {
      {"\xC3\xA9\tX", "\xC3\xA9        X", "\xC3\xA9       X"},
      {"\xE4\xB8\xAD\tX", "\xE4\xB8\xAD       X", "\xE4\xB8\xAD      X"},
      {"e\xCC\x81\tX", "e\xCC\x81        X", "e\xCC\x81      X"},
      {"a\tb\t\xC3\xA9\tc", "a        b       \xC3\xA9       c",
       "a        b       \xC3\xA9      c"},
      {"@v\tX", "\xC3\xBC        X", "\xC3\xBC       X"},
  };
  for (const Tab_Case& c : cases) {
    for (bool utf8 : {true, false}) {
      char line[Word_Processor::Line_Length];
      size_t last = std::strlen(c.line);
      std::memcpy(line, c.line, last);
      Word_Processor::Expand_Line(variables, line, last, utf8);
      EXPECT_EQ(std::string(line, last), utf8 ? c.columns : c.bytes) << c.line << " " << utf8;
    }
  }
  EXPECT_EQ(Messages::Error_Count(), 0);
  Messages::Reset();
}

TEST(Expand_Line, OverflowLeavesTheLineAsItWas) {
  Temp_Dir dir;
  Messages::Reset();
  Messages::Initialize(dir.Path("log"));
  Variable::State variables;
  variables.Set_Var("x", "0123456789");
  Source_Position::Set_File_Name("doc");
  char line[Word_Processor::Line_Length];
  std::string text = std::string(391, 'a') + "@x";  // 391 + 10 would be 401
  text.copy(line, text.size());
  // The 393 characters fit as they stand; only the expanded text is too long, so both text and
  // length must come back unchanged.
  size_t last = text.size();
  Word_Processor::Expand_Line(variables, line, last);
  EXPECT_EQ(std::string(line, last), text);
  Messages::Summary();
  EXPECT_EQ(dir.Read("log"), "Error   : 4.1.C. Not enough room to expand line(doc: 0)\r\n");
  Messages::Reset();
}

}  // namespace

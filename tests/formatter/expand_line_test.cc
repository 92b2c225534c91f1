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
  Variable::Initialize();
  Variable::Set_Var("x", "eks");
  Variable::Set_Var("my var", "blanks inside");
  Variable::Set_Var("nB", "user");
  Variable::Set_Var("padded", "  in the middle  ");
  Variable::Set_Register('b', 42);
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
  };
  for (const Expansion_Case& c : cases) {
    char line[Word_Processor::Line_Length];
    size_t last = std::strlen(c.line);
    std::memcpy(line, c.line, last);
    int before = Messages::Error_Count();
    Word_Processor::Expand_Line(line, last);
    EXPECT_EQ(std::string(line, last), c.result) << c.line;
    EXPECT_EQ(Messages::Error_Count() - before, c.missing) << c.line;
  }
  Messages::Reset();
}

TEST(Expand_Line, OverflowLeavesTheLineAsItWas) {
  Temp_Dir dir;
  Messages::Reset();
  Messages::Initialize(dir.Path("log"));
  Variable::Initialize();
  Variable::Set_Var("x", "0123456789");
  Source_Position::Set_File_Name("doc");
  char line[Word_Processor::Line_Length];
  std::string text = std::string(391, 'a') + "@x";  // 391 + 10 would be 401
  text.copy(line, text.size());
  size_t last = text.size();
  Word_Processor::Expand_Line(line, last);
  EXPECT_EQ(std::string(line, last), text);
  Messages::Summary();
  EXPECT_EQ(dir.Read("log"), "Error   : 4.1.C. Not enough room to expand line(doc: 0)\r\n");
  Messages::Reset();
}

}  // namespace

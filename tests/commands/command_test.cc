#include "commands/command.h"

#include <gtest/gtest.h>

#include <string>

#include "common/checked.h"
#include "common/constants.h"
#include "common/messages.h"
#include "tests/common/temp_dir.h"

namespace {

using Constants::Command_Code;

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Constants::Fill_Command_Table();
    Command::Initialize();
    Messages::Reset();
    Messages::Initialize(dir.Path("log"));
  }
  void TearDown() override { Messages::Reset(); }
  std::string Log() {
    Messages::Summary();
    return dir.Read("log");
  }
  Temp_Dir dir;
};

TEST_F(CommandTest, SplitWord) {
  struct Case {
    std::string line, word, rest;
  } cases[] = {
      {"nr  a  +1", "nr", "a  +1"},         {"br", "br", ""}, {" x", "", "x"},
      {"word\t\trest  ", "word", "rest  "}, {"", "", ""},     {"a ", "a", ""},
  };
  for (const Case& c : cases) {
    std::string_view word, rest;
    Command::Split_Word(c.line, word, rest);
    EXPECT_EQ(word, c.word) << c.line;
    EXPECT_EQ(rest, c.rest) << c.line;
  }
}

TEST_F(CommandTest, IdentifyIsExactAndTakesTheFirstEntry) {
  struct Case {
    const char* word;
    Command_Code code;
  } cases[] = {
      {"fi", 13},
      {"FI", 0},
      {"Fi", 0},
      {"ap", 1},
      {"write", 60},
      {"indexlength", 22},
      {"rightindent", 43},
      {"rightmargin", 44},
      {"indexlengthx", 0},
      {"", 0},
      {"#", 5},
      {".", 5},
      {"require", 20},
      {"en", 51},
      {"testpage", 53},
      {"ti", 52},
  };
  for (const Case& c : cases) EXPECT_EQ(Command::Identify(c.word), c.code) << c.word;
}

TEST_F(CommandTest, RenameCommand) {
  EXPECT_TRUE(Command::Rename_Command("bd", "ce"));
  EXPECT_EQ(Command::Identify("ce"), 2);  // entry "bd" comes before entry "ce"
  EXPECT_EQ(Command::Identify("bold"), 2);
  EXPECT_EQ(Command::Identify("center"), 4);
  EXPECT_EQ(Command::Identify("bd"), 0);
  EXPECT_FALSE(Command::Rename_Command("nosuch", "x"));
  EXPECT_TRUE(Command::Rename_Command("br", ""));
  EXPECT_EQ(Command::Identify("br"), 0);
  EXPECT_EQ(Command::Identify(""), 3);  // renamed to blanks: the empty word finds it
}

TEST_F(CommandTest, NumericValue) {
  struct Case {
    const char* text;
    int value;
    bool error;
  } cases[] = {
      {"007", 7, false}, {"  7  ", 7, false},
      {"+7", 7, false},  {"32767", 32767, false},
      {"0", 0, false},   {"-0", 0, false},
      {"-3", 0, true},   {"32768", 0, true},
      {"", 0, true},     {"7 x", 0, true},
      {"x", 0, true},    {"- 3", 0, true},
      {"1e2", 0, true},  {"99999999999999999999", 0, true},
  };
  for (const Case& c : cases) {
    int errors = Messages::Error_Count();
    EXPECT_EQ(Command::Numeric_Value(c.text), c.value) << c.text;
    EXPECT_EQ(Messages::Error_Count() - errors, c.error ? 1 : 0) << c.text;
  }
  EXPECT_NE(Log().find("Error   : 4.1.O. Numeric conversion problem on \"-3\"("),
            std::string::npos);
}

TEST_F(CommandTest, RelativeValue) {
  struct Case {
    const char* text;
    int current, value;
    bool error;
  } cases[] = {
      {"+5", 10, 15, false}, {"-4", 10, 6, false},       {"-40", 10, 0, false},
      {"3", 10, 3, false},   {"+5 word", 10, 15, false}, {"", 10, 10, false},
      {"+", 10, 10, true},   {"-", 10, 10, true},        {"x", 10, 0, true},
  };
  for (const Case& c : cases) {
    int errors = Messages::Error_Count();
    EXPECT_EQ(Command::Relative_Value(c.text, c.current), c.value) << c.text;
    EXPECT_EQ(Messages::Error_Count() - errors, c.error ? 1 : 0) << c.text;
  }
  EXPECT_THROW(Command::Relative_Value("+1", 32767), range_error);
}

}  // namespace

#include "commands/command.h"

#include <gtest/gtest.h>

#include <string>

#include "common/checked.h"
#include "common/constants.h"
#include "common/messages.h"
#include "tests/common/temp_dir.h"

namespace {

using Command::Command_Code;

}  // namespace

namespace Command {
// Failures name the code by its number.
void PrintTo(Command_Code code, std::ostream* out) { *out << static_cast<int>(code); }
}  // namespace Command

namespace {

class CommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
      {"fi", Command_Code::Fill},
      {"FI", Command_Code::Unknown},
      {"Fi", Command_Code::Unknown},
      {"ap", Command_Code::Auto_Paragraph},
      {"write", Command_Code::Write},
      {"indexlength", Command_Code::Index_Length},
      {"rightindent", Command_Code::Right_Indent},
      {"rightmargin", Command_Code::Right_Margin},
      {"indexlengthx", Command_Code::Unknown},
      {"", Command_Code::Unknown},
      {"#", Command_Code::Comment},
      {".", Command_Code::Comment},
      {"require", Command_Code::Include},
      {"en", Command_Code::Macro_End},
      {"testpage", Command_Code::Need},
      {"ti", Command_Code::Temporary_Indent},
  };
  for (const Case& c : cases) EXPECT_EQ(Command::Identify(c.word), c.code) << c.word;
}

// Every row has a handler, and each of its names finds its code: no name
// stands in two rows.
TEST_F(CommandTest, EveryNameFindsItsRow) {
  for (const Command::Command_Row& row : Command::Command_Rows) {
    EXPECT_NE(row.Run, nullptr) << row.Names[0];
    for (std::string_view name : row.Names) {
      if (!name.empty()) {
        EXPECT_EQ(Command::Identify(name), row.Code) << name;
      }
    }
  }
}

TEST_F(CommandTest, RenameCommand) {
  EXPECT_TRUE(Command::Rename_Command("bd", "ce"));
  EXPECT_EQ(Command::Identify("ce"), Command_Code::Bold);  // entry "bd" comes before entry "ce"
  EXPECT_EQ(Command::Identify("bold"), Command_Code::Bold);
  EXPECT_EQ(Command::Identify("center"), Command_Code::Center);
  EXPECT_EQ(Command::Identify("bd"), Command_Code::Unknown);
  EXPECT_FALSE(Command::Rename_Command("nosuch", "x"));
  EXPECT_TRUE(Command::Rename_Command("br", ""));
  EXPECT_EQ(Command::Identify("br"), Command_Code::Unknown);
  EXPECT_EQ(Command::Identify(""),
            Command_Code::Break);  // renamed to blanks: the empty word finds it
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

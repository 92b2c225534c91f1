#include "commands/command.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/checked.h"
#include "common/constants.h"
#include "common/messages.h"
#include "common/source_file.h"
#include "engine/fof.h"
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
    Messages::Reset();
    Messages::Initialize(dir.Path("log"));
  }
  // Runs before the fixture's members are destroyed, so the reset happens while the directory
  // holding the log is still there.
  void TearDown() override { Messages::Reset(); }
  // Calls Summary before reading, so the returned text is the log as it stands after the summary
  // step.
  std::string Log() {
    Messages::Summary();
    return dir.Read("log");
  }
  Temp_Dir dir;
  Command::Name_Table names_;  // the built-in names, fresh for every test
};

// Blanks and tabs both separate, and a whole run of them is dropped between word and rest. A
// leading blank gives an empty word, as " x" splits into "" and "x", while blanks at the end of
// the rest are kept.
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

// Case and full length both count: "FI" and "indexlengthx" must find nothing, and neither may the
// empty word, although rows can hold empty names.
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
  for (const Case& c : cases) EXPECT_EQ(names_.Identify(c.word), c.code) << c.word;
}

// Every row has a handler, and each of its names finds its code: no name
// stands in two rows.
TEST_F(CommandTest, EveryNameFindsItsRow) {
  for (const Command::Command_Row& row : Command::Command_Rows) {
    EXPECT_NE(row.Run, nullptr) << row.Names[0];
    for (std::string_view name : row.Names) {
      if (!name.empty()) {
        // Lookup answers the first match, so a name repeated in a later row would come back with
        // the earlier row's code and fail here.
        EXPECT_EQ(names_.Identify(name), row.Code) << name;
      }
    }
  }
}

// The steps build on each other in one table. Renaming replaces a single name, so "bold" and
// "center" keep their commands while "bd" is gone.
TEST_F(CommandTest, RenameCommand) {
  EXPECT_TRUE(names_.Rename("bd", "ce"));
  EXPECT_EQ(names_.Identify("ce"), Command_Code::Bold);  // entry "bd" comes before entry "ce"
  EXPECT_EQ(names_.Identify("bold"), Command_Code::Bold);
  EXPECT_EQ(names_.Identify("center"), Command_Code::Center);
  EXPECT_EQ(names_.Identify("bd"), Command_Code::Unknown);
  EXPECT_FALSE(names_.Rename("nosuch", "x"));
  EXPECT_TRUE(names_.Rename("br", ""));
  EXPECT_EQ(names_.Identify("br"), Command_Code::Unknown);
  EXPECT_EQ(names_.Identify(""),
            Command_Code::Break);  // renamed to blanks: the empty word finds it
}

// Short names (two characters or fewer) and longer ones are found alike,
// also after a rename moves a name from one kind to the other; a blank at
// the end of a word is a blank of its key.
TEST_F(CommandTest, RenameBetweenShortAndLongNames) {
  EXPECT_TRUE(names_.Rename("indexlength", "q"));
  EXPECT_TRUE(names_.Rename("fi", "fillmode"));
  EXPECT_TRUE(names_.Rename("ti", "t\xE9"));
  struct Case {
    const char* word;
    Command_Code code;
  } cases[] = {
      {"q", Command_Code::Index_Length},
      {"indexlength", Command_Code::Unknown},
      {"fillmode", Command_Code::Fill},
      {"fi", Command_Code::Unknown},
      {"t\xE9", Command_Code::Temporary_Indent},
      {"t", Command_Code::Unknown},
      {"ti", Command_Code::Unknown},
      {"q ", Command_Code::Index_Length},
      {"\xE9", Command_Code::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(names_.Identify(c.word), c.code) << c.word;
  // Renamed back and forth, a short name is found only while it is a name.
  for (int round = 0; round < 3; ++round) {
    EXPECT_TRUE(names_.Rename("q", "indexlength"));
    EXPECT_EQ(names_.Identify("q"), Command_Code::Unknown);
    EXPECT_EQ(names_.Identify("indexlength"), Command_Code::Index_Length);
    EXPECT_TRUE(names_.Rename("indexlength", "q"));
    EXPECT_EQ(names_.Identify("q"), Command_Code::Index_Length);
    EXPECT_EQ(names_.Identify("indexlength"), Command_Code::Unknown);
  }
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
    // The count runs on through the loop, so the difference across one call shows whether that
    // text alone raised exactly one error.
    int errors = Messages::Error_Count();
    EXPECT_EQ(Command::Numeric_Value(c.text), c.value) << c.text;
    EXPECT_EQ(Messages::Error_Count() - errors, c.error ? 1 : 0) << c.text;
  }
  EXPECT_NE(Log().find("Error   : 4.1.O. Numeric conversion problem on \"-3\"("),
            std::string::npos);
}

// A sign changes the current value, no sign replaces it, and text after the first word is ignored.
// From 10, "-40" stops at 0 rather than giving -30. A lone sign reports an error and keeps 10,
// whereas "x" reports one and gives 0.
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
  // 32767 + 1 passes the upper bound, which throws instead of being logged or cut off as at the
  // lower end.
  EXPECT_THROW(Command::Relative_Value("+1", 32767), range_error);
}

}  // namespace

namespace {

// Records what the include command asks of the source processing.
class Recording_Sources final : public Command::Source_Processing {
 public:
  // Stores a string of its own, so the record does not depend on how long the viewed characters
  // live.
  void Include(std::string_view name) override { included.emplace_back(name); }
  std::vector<std::string> included;
};

// Commands change the run state they are handed and no other: two runs side
// by side keep their switches, saved setups, names and special characters
// apart, and the include command goes to the source processing of its own
// context (with none, it fails).
TEST_F(CommandTest, HandlersWorkOnTheRunStateTheyAreGiven) {
  FOF::Formatted_File file = nullptr;
  bool failed = true;
  FOF::Create(file, dir.Path("out"), failed);
  // Stops the test here on failure, since the handlers below work on this file.
  ASSERT_FALSE(failed);
  Source_File::Handle source;
  Command::Run_State first, second;
  Recording_Sources sources;
  Command::Context context{source, file, first, &sources};
  // Shares source and file with the first context, leaving the run state and the absent source
  // processing as the differences under test.
  Command::Context other{source, file, second};

  Command::Process(context, "", Command_Code::Disable_Bold);
  Command::Process(context, "#", Command_Code::Command_Character);
  Command::Process(context, "", Command_Code::Save);
  Command::Process(context, "bd strong", Command_Code::Rename);
  Command::Process(context, "part.qlm", Command_Code::Include);
  EXPECT_FALSE(first.Bold_Enabled);
  EXPECT_EQ(first.Variables.Command_Character(), '#');
  EXPECT_EQ(first.Saved.Depth(), 1);
  EXPECT_EQ(first.Names.Identify("strong"), Command_Code::Bold);
  EXPECT_EQ(sources.included, std::vector<std::string>{"part.qlm"});

  EXPECT_TRUE(second.Bold_Enabled);
  EXPECT_EQ(second.Variables.Command_Character(), '.');
  EXPECT_EQ(second.Saved.Depth(), 0);
  EXPECT_EQ(second.Names.Identify("strong"), Command_Code::Unknown);
  EXPECT_EQ(second.Names.Identify("bd"), Command_Code::Bold);
  // The recorder must still hold one name afterwards: this context has no source processing, so
  // the request ends as a logged error.
  Command::Process(other, "part.qlm", Command_Code::Include);
  EXPECT_EQ(sources.included.size(), 1u);
  EXPECT_NE(Log().find("4.1.F. Error in include file: part.qlm"), std::string::npos);

  FOF::Close(file);
  FOF::Release(file);
}

}  // namespace

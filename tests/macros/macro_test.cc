#include "macros/macro.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "common/messages.h"
#include "common/source_position.h"
#include "tests/common/logged_test.h"
#include "variables/variable.h"

namespace {

class Macro_Test : public Logged_Test {
 protected:
  void SetUp() override {
    Logged_Test::SetUp();
    Macro::Initialize();
  }
  Variable::State variables_;  // fresh for every test
};

Macro::Macro_Handle Define(std::string_view name, std::initializer_list<std::string_view> lines) {
  bool ok = false;
  Macro::Macro_Handle macro = Macro::Define(name, ok);
  EXPECT_TRUE(ok);
  for (std::string_view line : lines) Macro::Write(macro, line);
  Macro::Close(macro);
  return macro;
}

std::vector<std::string> Read_All(std::string_view name) {
  bool found = false;
  Macro::Macro_Handle macro = Macro::Open(name, found);
  EXPECT_TRUE(found);
  std::vector<std::string> lines;
  while (!Macro::At_End(macro)) lines.emplace_back(Macro::Get_Line(macro));
  Macro::Close(macro);
  return lines;
}

using Lines = std::vector<std::string>;

TEST_F(Macro_Test, LinesComeBackAsWritten) {
  Define("para", {".sp 1", "  indented\ttab @1 _x", ""});
  EXPECT_TRUE(Macro::Is_Macro("para"));
  EXPECT_EQ(Read_All("para"), (Lines{".sp 1", "  indented\ttab @1 _x", ""}));
  // Read again: a closed macro can be opened any number of times.
  EXPECT_EQ(Read_All("para"), (Lines{".sp 1", "  indented\ttab @1 _x", ""}));
}

TEST_F(Macro_Test, MacroBeingDefinedIsNotKnown) {
  bool ok = false;
  Macro::Macro_Handle macro = Macro::Define("open", ok);
  Macro::Write(macro, "line");
  EXPECT_FALSE(Macro::Is_Macro("open"));
  bool found = true;
  EXPECT_EQ(Macro::Open("open", found), nullptr);
  EXPECT_FALSE(found);
  Macro::Close(macro);
  EXPECT_TRUE(Macro::Is_Macro("open"));
}

TEST_F(Macro_Test, NamesAreTwentyCharacterKeys) {
  Define("Heading", {"upper"});
  EXPECT_FALSE(Macro::Is_Macro("heading"));
  Define("abcdefghijklmnopqrstXYZ", {"long"});
  EXPECT_EQ(Read_All("abcdefghijklmnopqrst!!!!!"), (Lines{"long"}));
  // A name of two words can be defined but never called by one word.
  Define("two words", {"x"});
  EXPECT_FALSE(Macro::Is_Macro("two"));
}

// Find answers for every word as the key comparison does: words that share
// their first bytes with a macro's name, shorter and empty words (padded
// with blanks, so that a trailing blank changes nothing), longer ones (cut),
// and names defined after a miss.
TEST_F(Macro_Test, FindTellsEveryWordAsTheKeysDo) {
  const Macro::Macro_Handle pp = Define("pp", {"a"});
  const Macro::Macro_Handle p = Define("p", {"b"});
  const struct {
    std::string_view word;
    Macro::Macro_Handle found;
  } cases[] = {{"pp", pp},    {"p", p},       {"p ", p},       {"ppx", nullptr}, {"px", nullptr},
               {"", nullptr}, {"P", nullptr}, {"qp", nullptr}, {" p", nullptr}};
  for (const auto& c : cases) {
    EXPECT_EQ(Macro::Find(c.word), c.found) << "\"" << c.word << "\"";
    EXPECT_EQ(Macro::Is_Macro(c.word), c.found != nullptr) << "\"" << c.word << "\"";
  }
  EXPECT_EQ(Macro::Find(""), nullptr);
  const Macro::Macro_Handle empty = Define("", {"c"});
  EXPECT_EQ(Macro::Find(""), empty);
  const Macro::Macro_Handle long_name = Define("abcdefghijklmnopqrstuvw", {"d"});
  EXPECT_EQ(Macro::Find("abcdefghijklmnopqrst"), long_name);
  EXPECT_EQ(Macro::Find("abcdefghijklmnopqrs"), nullptr);
  // Opened through the handle Find gave, as by name.
  EXPECT_EQ(Macro::Open(pp), pp);
  EXPECT_EQ(Macro::Get_Line(pp), "a");
  Macro::Initialize();
  EXPECT_EQ(Macro::Find("pp"), nullptr);
}

TEST_F(Macro_Test, NewestDefinitionWins) {
  Define("m", {"old 1", "old 2"});
  Define("m", {"new"});
  EXPECT_EQ(Read_All("m"), (Lines{"new"}));
}

TEST_F(Macro_Test, ReadingPastTheEnd) {
  Define("m", {"only"});
  bool found = false;
  Macro::Macro_Handle macro = Macro::Open("m", found);
  EXPECT_FALSE(Macro::At_End(macro));
  EXPECT_EQ(Macro::Get_Line(macro), "only");
  EXPECT_TRUE(Macro::At_End(macro));
  EXPECT_EQ(Macro::Get_Line(macro), "");
  EXPECT_TRUE(Macro::At_End(macro));

  Define("empty", {});
  macro = Macro::Open("empty", found);
  EXPECT_TRUE(found);
  EXPECT_TRUE(Macro::At_End(macro));
}

TEST_F(Macro_Test, OpenAgainRewinds) {
  Define("m", {"1", "2"});
  bool found = false;
  Macro::Macro_Handle macro = Macro::Open("m", found);
  EXPECT_EQ(Macro::Get_Line(macro), "1");
  EXPECT_EQ(Macro::Open("m", found), macro);
  EXPECT_EQ(Macro::Get_Line(macro), "1");
}

TEST_F(Macro_Test, ReadingNeedsAnOpenMacro) {
  bool ok = false;
  Macro::Macro_Handle adding = Macro::Define("m", ok);
  EXPECT_THROW(Macro::At_End(adding), Macro::macro_not_open);
  EXPECT_THROW(Macro::Get_Line(adding), Macro::macro_not_open);
  Macro::Close(adding);
  EXPECT_THROW(Macro::At_End(adding), Macro::macro_not_open);
  EXPECT_THROW(Macro::Get_Line(adding), Macro::macro_not_open);
}

TEST_F(Macro_Test, WriteFailuresStoreNothing) {
  bool ok = false;
  Macro::Macro_Handle macro = Macro::Define("m", ok);
  Macro::Write(macro, std::string(100, 'a'));
  Macro::Write(macro, std::string(101, 'b'));
  Macro::Close(macro);
  Macro::Write(macro, "after close");
  EXPECT_EQ(Read_All("m"), (Lines{std::string(100, 'a')}));
  const std::string error = "Error   : 4.2.K. Internal error in Macro.Write(doc: 0)\r\n";
  EXPECT_EQ(Log(), error + error);
}

// The store takes Max_Stored_Lines lines in all. Past that a line is
// refused with "4.2.K", and a copy stops at its first refused line with one
// report.
TEST_F(Macro_Test, FullStoreRefusesLines) {
  bool ok = false;
  Macro::Macro_Handle big = Macro::Define("big", ok);
  for (size_t i = 1; i < Macro::Max_Stored_Lines; ++i) Macro::Write(big, "x");
  Macro::Close(big);
  Macro::Macro_Handle copy = Macro::Define("copy", ok);
  Macro::Copy_Lines(copy, "big");
  Macro::Write(copy, "refused");
  Macro::Close(copy);
  EXPECT_EQ(Read_All("copy"), (Lines{"x"}));
  const std::string error = "Error   : 4.2.K. Internal error in Macro.Write(doc: 0)\r\n";
  EXPECT_EQ(Log(), error + error);
}

struct Parameter_Case {
  const char* arguments;
  std::array<const char*, 9> expected;  // "1" .. "9"
};

TEST_F(Macro_Test, DefineParameters) {
  const Parameter_Case cases[] = {
      {"a b c", {"a", "b", "c", " ", " ", " ", " ", " ", " "}},
      {"w1 w2 w3 w4 w5 w6 w7 w8 w9 w10 w11",
       {"w1", "w2", "w3", "w4", "w5", "w6", "w7", "w8", "w9 w10 w11"}},
      {"a  b", {"a", "b", " ", " ", " ", " ", " ", " ", " "}},
      {"", {" ", " ", " ", " ", " ", " ", " ", " ", " "}},
      {" \t ", {" ", " ", " ", " ", " ", " ", " ", " ", " "}},
      {"  x\ty  ", {"x", "y", " ", " ", " ", " ", " ", " ", " "}},
      {"1 2 3 4 5 6 7 8 9", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      {"1 2 3 4 5 6 7 8   nine  ten  ", {"1", "2", "3", "4", "5", "6", "7", "8", "nine  ten  "}},
      // Calls in a row with the same words, and back to fewer.
      {"1 2 3", {"1", "2", "3", " ", " ", " ", " ", " ", " "}},
      {"1 2 3", {"1", "2", "3", " ", " ", " ", " ", " ", " "}},
      {"1", {"1", " ", " ", " ", " ", " ", " ", " ", " "}},
  };
  for (const Parameter_Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    Macro::Define_Parameters(variables_, "call", c.arguments);
    EXPECT_EQ(variables_.Get_Var("0"), "call");
    for (int k = 1; k <= 9; ++k) {
      EXPECT_EQ(variables_.Get_Var(std::to_string(k)), c.expected[k - 1]) << "parameter " << k;
    }
  }
  EXPECT_EQ(Messages::Error_Count(), 0);
}

TEST_F(Macro_Test, LongParameterIsReportedAndTheRestAreSet) {
  Macro::Define_Parameters(variables_, "call", "old old");
  Macro::Define_Parameters(variables_, "call", std::string(101, 'x') + " b");
  EXPECT_EQ(variables_.Get_Var("1"), "");
  EXPECT_EQ(variables_.Get_Var("2"), "b");
  EXPECT_EQ(variables_.Get_Var("3"), " ");
  EXPECT_EQ(Log(), "Error   : 4.2.V. Internal error in Variable.Set_Var(doc: 0)\r\n");
}

// A call like the one before sets its parameters again where a variable was
// set in between, also one that is no parameter, or where the variables are
// another state; a value too long to store is reported on every call.
TEST_F(Macro_Test, RepeatedCallsFollowWhatWasSetBetween) {
  Macro::Define_Parameters(variables_, "call", "a b");
  variables_.Set_Var("1", "changed");
  Macro::Define_Parameters(variables_, "call", "a b");
  EXPECT_EQ(variables_.Get_Var("1"), "a");
  variables_.Set_Var("2", "changed");
  variables_.Set_Var("other", "x");
  Macro::Define_Parameters(variables_, "call", "a b");
  EXPECT_EQ(variables_.Get_Var("2"), "b");
  Macro::Define_Parameters(variables_, "other", "a b");
  EXPECT_EQ(variables_.Get_Var("0"), "other");
  Macro::Define_Parameters(variables_, "other", "a");
  EXPECT_EQ(variables_.Get_Var("2"), " ");

  Variable::State fresh;
  Macro::Define_Parameters(fresh, "other", "a");
  EXPECT_EQ(fresh.Get_Var("0"), "other");
  EXPECT_EQ(fresh.Get_Var("1"), "a");
  EXPECT_EQ(fresh.Get_Var("9"), " ");
  EXPECT_EQ(Messages::Error_Count(), 0);

  const std::string long_call = std::string(101, 'x') + " b";
  Macro::Define_Parameters(variables_, "call", long_call);
  Macro::Define_Parameters(variables_, "call", long_call);
  const std::string error = "Error   : 4.2.V. Internal error in Variable.Set_Var(doc: 0)\r\n";
  EXPECT_EQ(Log(), error + error);
}

}  // namespace

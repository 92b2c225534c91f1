#include "variables/variable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/checked.h"
#include "common/messages.h"
#include "tests/common/logged_test.h"

namespace {

class Variable_Test : public Logged_Test {
 protected:
  void SetUp() override {
    Logged_Test::SetUp();
    Variable::Initialize();
  }
};

const std::string Set_Var_Error = "Error   : 4.2.V. Internal error in Variable.Set_Var(doc: 0)\r\n";

TEST_F(Variable_Test, StartUpValues) {
  Variable::Set_Auto_Paragraph(true);
  Variable::Set_Bold_Count(3);
  Variable::Set_Command_Character('#');
  Variable::Set_Register('q', 9);
  Variable::Set_Var("x", "1");
  Variable::Initialize();
  EXPECT_FALSE(Variable::Auto_Paragraph());
  EXPECT_EQ(Variable::Bold_Count(), 0);
  EXPECT_EQ(Variable::Center_Count(), 0);
  EXPECT_EQ(Variable::Underline_Count(), 0);
  EXPECT_EQ(Variable::Command_Character(), '.');
  EXPECT_EQ(Variable::Escape_Character(), '_');
  EXPECT_EQ(Variable::Variable_Character(), '@');
  for (char letter = 'a'; letter <= 'z'; ++letter) EXPECT_EQ(Variable::Register(letter), 0);
  EXPECT_EQ(Variable::Get_Var("x"), "");
}

TEST_F(Variable_Test, CountsHoldNaturalNumbersOnly) {
  Variable::Set_Center_Count(32767);
  EXPECT_EQ(Variable::Center_Count(), 32767);
  EXPECT_THROW(Variable::Set_Center_Count(32768), range_error);
  EXPECT_THROW(Variable::Set_Underline_Count(-1), range_error);
}

TEST_F(Variable_Test, RegisterImage) {
  struct Case {
    int16_t value;
    const char* image;
  };
  for (Case c : {Case{0, "0"}, Case{1234, "1234"}, Case{7, "7"}, Case{32767, "32767"},
                 Case{-5, "-5"}, Case{-32768, "-32768"}}) {
    Variable::Set_Register('z', c.value);
    EXPECT_EQ(Variable::Register('z'), c.value);
    EXPECT_EQ(Variable::Register_Image('z').View(), c.image);
  }
  EXPECT_EQ(Variable::Register_Image('a').View(), "0");
}

TEST_F(Variable_Test, SettingTwiceKeepsTheSecondValue) {
  Variable::Set_Var("name", "first");
  Variable::Set_Var("name", "second");
  EXPECT_EQ(Variable::Get_Var("name"), "second");
  Variable::Set_Var("name", "");
  EXPECT_EQ(Variable::Get_Var("name"), "");
}

TEST_F(Variable_Test, NamesAreTwentyCharacterKeys) {
  Variable::Set_Var("Title", "upper");
  Variable::Set_Var("title", "lower");
  EXPECT_EQ(Variable::Get_Var("Title"), "upper");
  EXPECT_EQ(Variable::Get_Var("title"), "lower");

  // Agreeing in the first 20 characters is the same name.
  Variable::Set_Var("abcdefghijklmnopqrstUVWXY", "long");
  EXPECT_EQ(Variable::Get_Var("abcdefghijklmnopqrst"), "long");
  EXPECT_EQ(Variable::Get_Var("abcdefghijklmnopqrst-----"), "long");
  EXPECT_EQ(Variable::Get_Var("abcdefghijklmnopqrs"), "");

  // Keys are padded with blanks, so trailing blanks do not count; inner ones do.
  Variable::Set_Var("v", "padded");
  EXPECT_EQ(Variable::Get_Var("v   "), "padded");
  Variable::Set_Var("a b", "inner");
  EXPECT_EQ(Variable::Get_Var("ab"), "");
  EXPECT_EQ(Variable::Get_Var("a b"), "inner");

  EXPECT_EQ(Variable::Get_Var("never set"), "");
  EXPECT_EQ(Messages::Error_Count(), 0);
}

// One-character names (the macro parameters) are the same names as their
// padded forms, however they were first set, and a new start forgets them.
TEST_F(Variable_Test, OneCharacterNamesShareTheirKeysAndGoAtANewStart) {
  Variable::Set_Var("1  ", "padded first");
  EXPECT_EQ(Variable::Get_Var("1"), "padded first");
  Variable::Set_Var("1", "short");
  EXPECT_EQ(Variable::Get_Var("1 "), "short");
  Variable::Set_Var(" ", "blank");
  EXPECT_EQ(Variable::Get_Var(""), "blank");
  Variable::Initialize();
  EXPECT_EQ(Variable::Get_Var("1"), "");
  EXPECT_EQ(Variable::Get_Var(" "), "");
  Variable::Set_Var("1", "again");
  EXPECT_EQ(Variable::Get_Var("1"), "again");
}

TEST_F(Variable_Test, ValueOfAHundredCharactersIsTheLimit) {
  std::string hundred(100, 'h');
  Variable::Set_Var("full", hundred);
  EXPECT_EQ(Variable::Get_Var("full"), hundred);
  EXPECT_EQ(Messages::Error_Count(), 0);

  // An existing variable is left empty.
  Variable::Set_Var("full", hundred + "!");
  EXPECT_EQ(Variable::Get_Var("full"), "");
  // A new one is not made.
  Variable::Set_Var("fresh", std::string(150, 'f'));
  EXPECT_EQ(Variable::Get_Var("fresh"), "");
  EXPECT_EQ(Log(), Set_Var_Error + Set_Var_Error);
}

TEST_F(Variable_Test, ValuesStayInPlaceWhileOthersAreAdded) {
  Variable::Set_Var("keep", "kept value");
  std::string_view kept = Variable::Get_Var("keep");
  for (int i = 0; i < 5000; ++i) {
    std::string name = std::to_string(i);
    Variable::Set_Var(name.insert(0, 1, 'v'), std::to_string(i));
  }
  EXPECT_EQ(kept, "kept value");
  EXPECT_EQ(Variable::Get_Var("v4999"), "4999");
}

}  // namespace

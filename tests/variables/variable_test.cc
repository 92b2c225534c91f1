/*
 * Checks the registers, counts and user variables of Variable::State through its public setters
 * and getters. The fixture gives each test its own state, and New_Start swaps in another to show
 * what a new run forgets. Rejected values are seen in two ways: the counts throw, while Set_Var
 * reports through the message log, which the tests compare or count. Several tests reach one
 * variable through different spellings of its name, because lookups take different paths by name
 * length and must agree.
 */
#include "variables/variable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "common/checked.h"
#include "common/messages.h"
#include "tests/common/logged_test.h"

namespace {

// Views taken from variables_ point into the state object, so none may be used after New_Start,
// which destroys it.
class Variable_Test : public Logged_Test {
 protected:
  // A new object for the start of another run.
  void New_Start() { variables_ = std::make_unique<Variable::State>(); }

  std::unique_ptr<Variable::State> variables_ = std::make_unique<Variable::State>();
};

// Log() is compared as a whole, so the text must match to the last character, including the
// closing "\r\n".
const std::string Set_Var_Error = "Error   : 4.2.V. Internal error in Variable.Set_Var(doc: 0)\r\n";

// Values are changed before New_Start so that the checks would notice anything kept outside the
// object.
TEST_F(Variable_Test, StartUpValues) {
  variables_->Set_Auto_Paragraph(true);
  variables_->Set_Bold_Count(3);
  variables_->Set_Command_Character('#');
  variables_->Set_Register('q', 9);
  variables_->Set_Var("x", "1");
  New_Start();
  EXPECT_FALSE(variables_->Auto_Paragraph());
  EXPECT_EQ(variables_->Bold_Count(), 0);
  EXPECT_EQ(variables_->Center_Count(), 0);
  EXPECT_EQ(variables_->Underline_Count(), 0);
  EXPECT_EQ(variables_->Command_Character(), '.');
  EXPECT_EQ(variables_->Escape_Character(), '_');
  EXPECT_EQ(variables_->Variable_Character(), '@');
  for (char letter = 'a'; letter <= 'z'; ++letter) EXPECT_EQ(variables_->Register(letter), 0);
  EXPECT_EQ(variables_->Get_Var("x"), "");
}

TEST_F(Variable_Test, CountsHoldNaturalNumbersOnly) {
  variables_->Set_Center_Count(32767);
  EXPECT_EQ(variables_->Center_Count(), 32767);
  // The setter takes an int, so 32768 arrives intact and the conversion to Natural_15 is what
  // throws.
  EXPECT_THROW(variables_->Set_Center_Count(32768), range_error);
  EXPECT_THROW(variables_->Set_Underline_Count(-1), range_error);
}

TEST_F(Variable_Test, RegisterImage) {
  struct Case {
    int16_t value;
    const char* image;
  };
  // -32768 gives the longest image, six characters, which fits the eight that Register_Image
  // provides.
  for (Case c : {Case{0, "0"}, Case{1234, "1234"}, Case{7, "7"}, Case{32767, "32767"},
                 Case{-5, "-5"}, Case{-32768, "-32768"}}) {
    variables_->Set_Register('z', c.value);
    EXPECT_EQ(variables_->Register('z'), c.value);
    EXPECT_EQ(variables_->Register_Image('z').View(), c.image);
  }
  EXPECT_EQ(variables_->Register_Image('a').View(), "0");
}

TEST_F(Variable_Test, SettingTwiceKeepsTheSecondValue) {
  variables_->Set_Var("name", "first");
  variables_->Set_Var("name", "second");
  EXPECT_EQ(variables_->Get_Var("name"), "second");
  variables_->Set_Var("name", "");
  EXPECT_EQ(variables_->Get_Var("name"), "");
}

TEST_F(Variable_Test, NamesAreTwentyCharacterKeys) {
  variables_->Set_Var("Title", "upper");
  variables_->Set_Var("title", "lower");
  EXPECT_EQ(variables_->Get_Var("Title"), "upper");
  EXPECT_EQ(variables_->Get_Var("title"), "lower");

  // Agreeing in the first 20 characters is the same name.
  variables_->Set_Var("abcdefghijklmnopqrstUVWXY", "long");
  EXPECT_EQ(variables_->Get_Var("abcdefghijklmnopqrst"), "long");
  EXPECT_EQ(variables_->Get_Var("abcdefghijklmnopqrst-----"), "long");
  // Nineteen letters are padded with a blank in place of the "t", so this is a different key.
  EXPECT_EQ(variables_->Get_Var("abcdefghijklmnopqrs"), "");

  // Keys are padded with blanks, so trailing blanks do not count; inner ones do.
  variables_->Set_Var("v", "padded");
  EXPECT_EQ(variables_->Get_Var("v   "), "padded");
  variables_->Set_Var("a b", "inner");
  EXPECT_EQ(variables_->Get_Var("ab"), "");
  EXPECT_EQ(variables_->Get_Var("a b"), "inner");

  EXPECT_EQ(variables_->Get_Var("never set"), "");
  // Looking up an unknown name is no error; nothing is logged for it.
  EXPECT_EQ(Messages::Error_Count(), 0);
}

// One-character names (the macro parameters) are the same names as their
// padded forms, however they were first set, and a new start forgets them.
TEST_F(Variable_Test, OneCharacterNamesShareTheirKeysAndGoAtANewStart) {
  // Three characters long, this name bypasses the one-character table, so the lookup of "1" finds
  // its slot null and must fall back to the map.
  variables_->Set_Var("1  ", "padded first");
  EXPECT_EQ(variables_->Get_Var("1"), "padded first");
  // Finds the pair already stored under the padded key, overwrites it and records its address in
  // the slot for "1".
  variables_->Set_Var("1", "short");
  EXPECT_EQ(variables_->Get_Var("1 "), "short");
  variables_->Set_Var(" ", "blank");
  // An empty name pads to twenty blanks, the same key as " ", but has no slot and is found through
  // the map.
  EXPECT_EQ(variables_->Get_Var(""), "blank");
  New_Start();
  EXPECT_EQ(variables_->Get_Var("1"), "");
  EXPECT_EQ(variables_->Get_Var(" "), "");
  variables_->Set_Var("1", "again");
  EXPECT_EQ(variables_->Get_Var("1"), "again");
}

TEST_F(Variable_Test, ValueOfAHundredCharactersIsTheLimit) {
  std::string hundred(100, 'h');
  variables_->Set_Var("full", hundred);
  EXPECT_EQ(variables_->Get_Var("full"), hundred);
  EXPECT_EQ(Messages::Error_Count(), 0);

  // An existing variable is left empty.
  variables_->Set_Var("full", hundred + "!");
  EXPECT_EQ(variables_->Get_Var("full"), "");
  // A new one is not made.
  variables_->Set_Var("fresh", std::string(150, 'f'));
  // An empty answer is also what an unknown name gives, so this check alone does not tell the two
  // apart.
  EXPECT_EQ(variables_->Get_Var("fresh"), "");
  EXPECT_EQ(Log(), Set_Var_Error + Set_Var_Error);
}

// Names looked up again and again, alternating, some sharing a first letter
// and length, give each its own value as it is now; a name looked up before
// it exists is found once it is set.
TEST_F(Variable_Test, RepeatedLookupsFollowEveryChange) {
  // "org", "opq" and "pz" fall into the same entry of the recent names (111 + 3, 111 + 3 and 112 +
  // 2 are all 114, entry 2 of 4), so they displace each other on every pass, while the other three
  // keep entries of their own.
  const char* names[] = {"org", "product", "opq", "pz", "abcdefghijklmnopqrst", "zz"};
  // A miss must not be remembered, or "zz" would still read as empty after it is set below.
  EXPECT_EQ(variables_->Get_Var("zz"), "");
  for (int round = 0; round < 3; ++round) {
    for (const char* name : names) {
      variables_->Set_Var(name, std::string(name) + std::to_string(round));
    }
    // The second pass can answer from the entries filled by the first; later rounds also show that
    // those entries follow an update in place.
    for (int twice = 0; twice < 2; ++twice) {
      for (const char* name : names) {
        EXPECT_EQ(variables_->Get_Var(name), std::string(name) + std::to_string(round)) << name;
      }
    }
  }
  EXPECT_EQ(variables_->Get_Var("org "), "org2");
  EXPECT_EQ(variables_->Get_Var("or"), "");
  // "org " was just kept in the entry that "orgx" maps to, with the same length, so only comparing
  // the characters tells them apart.
  EXPECT_EQ(variables_->Get_Var("orgx"), "");
  EXPECT_EQ(variables_->Get_Var("abcdefghijklmnopqrstu"), "abcdefghijklmnopqrst2");
  variables_->Set_Var("org", "");
  EXPECT_EQ(variables_->Get_Var("org"), "");
  variables_->Set_Var("org", "back");
  EXPECT_EQ(variables_->Get_Var("org"), "back");
  EXPECT_EQ(Messages::Error_Count(), 0);
}

TEST_F(Variable_Test, ValuesStayInPlaceWhileOthersAreAdded) {
  variables_->Set_Var("keep", "kept value");
  std::string_view kept = variables_->Get_Var("keep");
  // Enough insertions to make the map rehash repeatedly; the view taken above must survive because
  // rehashing does not move the nodes.
  for (int i = 0; i < 5000; ++i) {
    std::string name = std::to_string(i);
    variables_->Set_Var(name.insert(0, 1, 'v'), std::to_string(i));
  }
  EXPECT_EQ(kept, "kept value");
  EXPECT_EQ(variables_->Get_Var("v4999"), "4999");
}

}  // namespace

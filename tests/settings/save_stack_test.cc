/*
 * Checks that a stack of snapshots puts a formatted file's values and flags, the variable settings
 * and the two enable switches back as they were. Most tests write a recognisable setup from a seed
 * with Put_Setup, save it, write another, restore, and compare with Expect_Setup. These two
 * helpers rest on the same formulas and must be changed together. The file, the variable state and
 * the stack belong to the fixture, so each test starts with an empty stack.
 */
#include "settings/save_stack.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/messages.h"
#include "common/source_position.h"
#include "engine/fof.h"
#include "tests/common/logged_test.h"
#include "variables/variable.h"

namespace {

using FOF::Flag_Kind;
using FOF::Value_Kind;

// Compared with the whole log, so a second message or a changed character fails the test.
const std::string Empty_Stack_Error =
    "Error   : 4.1.T. Restore requested of an empty stack(doc: 0)\r\n";
const std::string Overflow_Error =
    "Error   : 4.1.U. Save resulted in an overflow of the stack -- save not done(doc: 0)\r\n";

class Save_Stack_Test : public Logged_Test {
 protected:
  // The base class goes first, since the file is created under its dir_; TearDown undoes this in
  // reverse. failed starts true, so that only a Create that clears it passes.
  void SetUp() override {
    Logged_Test::SetUp();
    bool failed = true;
    FOF::Create(file_, dir_ + "/out", failed);
    ASSERT_FALSE(failed);
  }
  void TearDown() override {
    // No page frame from the odd settings the tests leave behind.
    FOF::Set_Flag(file_, FOF::Paging, false);
    FOF::Close(file_);
    FOF::Release(file_);
    Logged_Test::TearDown();
  }

  // A setup that differs from the defaults in every saved item, derived from
  // a seed so that several setups can be told apart.
  void Put_Setup(int seed) {
    // Seed 2 gives 200, 201, 202 and so on. Neighbouring seeds ask for opposite flags, while seeds
    // 1 and 3 ask for the same flags and are told apart by the values.
    for (int k = 0; k < FOF::Value_Kind_Count; ++k) {
      FOF::Set_Value(file_, static_cast<Value_Kind>(k), static_cast<int16_t>(seed * 100 + k));
    }
    // Center last but one: setting it moves Fill, which is then set again.
    for (Flag_Kind kind : {FOF::Bold, FOF::Saved_Fill, FOF::Justify, FOF::Paging, FOF::Underline,
                           FOF::Underline_All, FOF::Form_Feed, FOF::Center, FOF::Fill}) {
      FOF::Set_Flag(file_, kind, (seed + kind) % 2 == 0);
    }
    variables_.Set_Command_Character(static_cast<char>('a' + seed));
    variables_.Set_Escape_Character(static_cast<char>('A' + seed));
    variables_.Set_Variable_Character(static_cast<char>('0' + seed));
    variables_.Set_Auto_Paragraph(seed % 2 == 1);
    variables_.Set_Bold_Count(seed + 1);
    variables_.Set_Center_Count(seed + 2);
    variables_.Set_Underline_Count(seed + 3);
  }

  // Saved_Fill is left out of the flags compared: a restore brings it back only along with Center,
  // so it does not follow from the seed alone.
  void Expect_Setup(int seed) {
    SCOPED_TRACE(seed);
    for (int k = 0; k < FOF::Value_Kind_Count; ++k) {
      EXPECT_EQ(FOF::Get_Value(file_, static_cast<Value_Kind>(k)), seed * 100 + k) << "value " << k;
    }
    for (Flag_Kind kind : {FOF::Bold, FOF::Center, FOF::Fill, FOF::Justify, FOF::Paging,
                           FOF::Underline, FOF::Underline_All, FOF::Form_Feed}) {
      EXPECT_EQ(FOF::Get_Flag(file_, kind), (seed + kind) % 2 == 0) << "flag " << kind;
    }
    EXPECT_EQ(variables_.Command_Character(), 'a' + seed);
    EXPECT_EQ(variables_.Escape_Character(), 'A' + seed);
    EXPECT_EQ(variables_.Variable_Character(), '0' + seed);
    EXPECT_EQ(variables_.Auto_Paragraph(), seed % 2 == 1);
    EXPECT_EQ(variables_.Bold_Count(), seed + 1);
    EXPECT_EQ(variables_.Center_Count(), seed + 2);
    EXPECT_EQ(variables_.Underline_Count(), seed + 3);
  }

  FOF::Formatted_File file_ = nullptr;
  // A fresh run state for every test.
  Variable::State variables_;
  Save_Stack::Stack stack_;
};

TEST_F(Save_Stack_Test, RestoreGivesBackEverySavedSetting) {
  Put_Setup(1);
  stack_.Save(file_, variables_, false, true);
  EXPECT_EQ(stack_.Depth(), 1);
  Put_Setup(2);
  // The switches start opposite to what was saved, so a restore that left them alone would be
  // noticed.
  bool bold_enabled = true;
  bool underline_enabled = false;
  stack_.Restore(file_, variables_, bold_enabled, underline_enabled);
  Expect_Setup(1);
  EXPECT_FALSE(bold_enabled);
  EXPECT_TRUE(underline_enabled);
  EXPECT_EQ(stack_.Depth(), 0);
  EXPECT_EQ(Messages::Error_Count(), 0);
}

TEST_F(Save_Stack_Test, ThreeSavesComeBackInReverseOrder) {
  for (int seed = 1; seed <= 3; ++seed) {
    Put_Setup(seed);
    // The switches differ by snapshot: both off for 1, bold alone for 2, underline alone for 3.
    stack_.Save(file_, variables_, seed == 2, seed == 3);
  }
  Put_Setup(4);
  for (int seed = 3; seed >= 1; --seed) {
    bool bold_enabled = false;
    bool underline_enabled = false;
    stack_.Restore(file_, variables_, bold_enabled, underline_enabled);
    Expect_Setup(seed);
    EXPECT_EQ(bold_enabled, seed == 2);
    EXPECT_EQ(underline_enabled, seed == 3);
  }
  EXPECT_EQ(Messages::Error_Count(), 0);

  // A fourth restore finds the stack empty: it logs the error and leaves the settings and both
  // switches as they were.
  bool bold_enabled = true;
  bool underline_enabled = false;
  stack_.Restore(file_, variables_, bold_enabled, underline_enabled);
  Expect_Setup(1);
  EXPECT_TRUE(bold_enabled);
  EXPECT_FALSE(underline_enabled);
  EXPECT_EQ(Log(), Empty_Stack_Error);
}

// The second level holds setup 2, is given up, then takes setup 3. The next restore must give 3
// and not the old 2, and the level below must still hold 1.
TEST_F(Save_Stack_Test, SlotsAreReusedAtTheSameDepth) {
  bool bold_enabled = true;
  bool underline_enabled = true;
  Put_Setup(1);
  stack_.Save(file_, variables_, true, true);
  Put_Setup(2);
  stack_.Save(file_, variables_, true, true);
  stack_.Restore(file_, variables_, bold_enabled, underline_enabled);
  Put_Setup(3);
  stack_.Save(file_, variables_, true, true);
  Put_Setup(4);
  stack_.Restore(file_, variables_, bold_enabled, underline_enabled);
  Expect_Setup(3);
  stack_.Restore(file_, variables_, bold_enabled, underline_enabled);
  Expect_Setup(1);
  EXPECT_EQ(stack_.Depth(), 0);
}

TEST_F(Save_Stack_Test, EmptyStackErrorThenNormalUse) {
  Put_Setup(1);
  bool bold_enabled = false;
  bool underline_enabled = true;
  stack_.Restore(file_, variables_, bold_enabled, underline_enabled);
  Expect_Setup(1);
  EXPECT_FALSE(bold_enabled);
  EXPECT_TRUE(underline_enabled);
  // A refused restore leaves the depth at 0 rather than -1, so the save below is an ordinary first
  // save.
  EXPECT_EQ(stack_.Depth(), 0);

  stack_.Save(file_, variables_, true, false);
  Put_Setup(2);
  stack_.Restore(file_, variables_, bold_enabled, underline_enabled);
  Expect_Setup(1);
  EXPECT_TRUE(bold_enabled);
  EXPECT_FALSE(underline_enabled);
  EXPECT_EQ(Log(), Empty_Stack_Error);
}

TEST_F(Save_Stack_Test, CenterRestoredWhileFillIsOn) {
  FOF::Set_Flag(file_, FOF::Center, true);  // Fill off, Saved_Fill on
  ASSERT_FALSE(FOF::Get_Flag(file_, FOF::Fill));
  stack_.Save(file_, variables_, true, true);
  // Turns the three flags round from what was saved. Fill comes after Center because setting
  // Center moves it.
  FOF::Set_Flag(file_, FOF::Center, false);
  FOF::Set_Flag(file_, FOF::Fill, true);
  FOF::Set_Flag(file_, FOF::Saved_Fill, false);
  bool bold_enabled = true;
  bool underline_enabled = true;
  stack_.Restore(file_, variables_, bold_enabled, underline_enabled);
  EXPECT_TRUE(FOF::Get_Flag(file_, FOF::Center));
  EXPECT_FALSE(FOF::Get_Flag(file_, FOF::Fill));
  EXPECT_TRUE(FOF::Get_Flag(file_, FOF::Saved_Fill));
}

TEST_F(Save_Stack_Test, SavedFillIsNotRestoredWithoutCenter) {
  stack_.Save(file_, variables_, true, true);  // Saved_Fill on
  FOF::Set_Flag(file_, FOF::Saved_Fill, false);
  bool bold_enabled = true;
  bool underline_enabled = true;
  // Center is off in this snapshot, so the restore must leave the cleared Saved_Fill alone,
  // although it was on at the save.
  stack_.Restore(file_, variables_, bold_enabled, underline_enabled);
  EXPECT_FALSE(FOF::Get_Flag(file_, FOF::Saved_Fill));
  EXPECT_TRUE(FOF::Get_Flag(file_, FOF::Fill));
}

// Registers and variables live in the same state object as the saved settings, yet keep what was
// set after the save.
TEST_F(Save_Stack_Test, RegistersAndVariablesAreNotSaved) {
  variables_.Set_Register('a', 1);
  variables_.Set_Var("v", "before");
  stack_.Save(file_, variables_, true, true);
  variables_.Set_Register('a', 2);
  variables_.Set_Var("v", "after");
  bool bold_enabled = true;
  bool underline_enabled = true;
  stack_.Restore(file_, variables_, bold_enabled, underline_enabled);
  EXPECT_EQ(variables_.Register('a'), 2);
  EXPECT_EQ(variables_.Get_Var("v"), "after");
}

// The save that would pass the limit has already written its snapshot into a
// new slot when the count refuses to grow, so the next restore brings back
// that snapshot.
TEST_F(Save_Stack_Test, DepthLimit) {
  Put_Setup(1);
  for (int i = 0; i < Save_Stack::Max_Depth; ++i) stack_.Save(file_, variables_, true, true);
  EXPECT_EQ(stack_.Depth(), 32767);
  EXPECT_EQ(Messages::Error_Count(), 0);
  Put_Setup(2);
  stack_.Save(file_, variables_, false, false);
  EXPECT_EQ(stack_.Depth(), 32767);
  Put_Setup(3);
  bool bold_enabled = true;
  bool underline_enabled = true;
  stack_.Restore(file_, variables_, bold_enabled, underline_enabled);
  // Setup 2 comes from the refused save; the last counted one held setup 1. The depth still drops
  // by one, from 32767 to 32766.
  Expect_Setup(2);
  EXPECT_FALSE(bold_enabled);
  EXPECT_EQ(stack_.Depth(), 32766);
  EXPECT_EQ(Log(), Overflow_Error);
}

}  // namespace

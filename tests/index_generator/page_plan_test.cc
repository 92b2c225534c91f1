#include <gtest/gtest.h>

#include "index_generator/qlmidx.h"

namespace {

using Qlmidx::Column_Plan;
using Qlmidx::Is_Heading;
using Qlmidx::Plan_Page;

struct Page {
  size_t first_1, last_1, first_2, last_2;
};

void Expect_Page(const Column_Plan& plan, const Page& page) {
  EXPECT_EQ(plan.Column_1.First, page.first_1);
  EXPECT_EQ(plan.Column_1.Last, page.last_1);
  EXPECT_EQ(plan.Column_2.First, page.first_2);
  EXPECT_EQ(plan.Column_2.Last, page.last_2);
  EXPECT_EQ(plan.Column_2_Left, page.first_2 == 0 ? 0 : page.last_2 - page.first_2 + 1);
}

TEST(Plan_Page, SevenLinesOfThreeMakeTwoPages) {
  Column_Plan plan;
  plan.Remaining = 7;
  Plan_Page(plan, 3);
  Expect_Page(plan, {1, 3, 4, 6});
  EXPECT_EQ(plan.Remaining, 1u);
  plan.Column_2_Left = 0;  // as printed
  Plan_Page(plan, 3);
  Expect_Page(plan, {7, 7, 0, 0});
  EXPECT_EQ(plan.Remaining, 0u);
}

TEST(Plan_Page, AFullPageOfTheFormatterDefaultsHolds108Lines) {
  Column_Plan plan;
  plan.Remaining = 109;
  Plan_Page(plan, 54);
  Expect_Page(plan, {1, 54, 55, 108});
  plan.Column_2_Left = 0;
  Plan_Page(plan, 54);
  Expect_Page(plan, {109, 109, 0, 0});
  EXPECT_EQ(plan.Remaining, 0u);
}

TEST(Plan_Page, ColumnTwoTakesWhatIsLeft) {
  Column_Plan plan;
  plan.Remaining = 5;
  Plan_Page(plan, 4);
  Expect_Page(plan, {1, 4, 5, 5});
  EXPECT_EQ(plan.Remaining, 0u);
}

TEST(Plan_Page, ColumnOneTakesOverTheHeadingStateOfColumnTwo) {
  Column_Plan plan;
  plan.Remaining = 10;
  plan.Column_2.Heading_Seen = true;
  plan.Column_1.Heading_Seen = false;
  Plan_Page(plan, 2);
  EXPECT_TRUE(plan.Column_1.Heading_Seen);
  EXPECT_FALSE(plan.Column_2.Heading_Seen);
}

TEST(Is_Heading, TheFirstLineOfAPairIsAnEmptySlotTheSecondIsPrinted) {
  Column_Plan plan;
  EXPECT_TRUE(Is_Heading(plan, "A    ", 1));
  EXPECT_FALSE(Is_Heading(plan, "A    ", 1));
  EXPECT_FALSE(Is_Heading(plan, "alpha", 1));
  EXPECT_FALSE(plan.Column_1.Heading_Seen);
}

TEST(Is_Heading, EachColumnHasItsOwnState) {
  Column_Plan plan;
  EXPECT_TRUE(Is_Heading(plan, "B  ", 1));
  EXPECT_TRUE(Is_Heading(plan, "B  ", 2));
  EXPECT_FALSE(Is_Heading(plan, "B  ", 2));
  EXPECT_FALSE(Is_Heading(plan, "B  ", 1));
}

TEST(Is_Heading, BlanksAreAllCodesUpTo32AndOneCharacterCounts) {
  Column_Plan plan;
  EXPECT_TRUE(Is_Heading(plan, "x\t\x01 ", 1));
  plan.Column_1.Heading_Seen = false;
  EXPECT_TRUE(Is_Heading(plan, "x", 1));
  plan.Column_1.Heading_Seen = false;
  EXPECT_FALSE(Is_Heading(plan, "x  !", 1));
  EXPECT_FALSE(plan.Column_1.Heading_Seen);
  // The entry after a first heading line is printed, whatever it holds.
  EXPECT_TRUE(Is_Heading(plan, "C  ", 2));
  EXPECT_FALSE(Is_Heading(plan, "C  ", 2));
  EXPECT_TRUE(Is_Heading(plan, "C  ", 2));
  EXPECT_FALSE(Is_Heading(plan, "cat", 2));
}

}  // namespace

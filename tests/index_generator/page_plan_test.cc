#include <gtest/gtest.h>

#include "index_generator/qlmidx_pages.h"

namespace {

using Qlmidx::Is_Heading;
using Qlmidx::Page_Plan;
using Qlmidx::Plan_Page;
using Qlmidx::Side;

struct Page {
  size_t first_1, last_1, first_2, last_2;
};

void Expect_Page(const Page_Plan& plan, const Page& page) {
  EXPECT_EQ(plan.Left.First, page.first_1);
  EXPECT_EQ(plan.Left.Last, page.last_1);
  EXPECT_EQ(plan.Right.First, page.first_2);
  EXPECT_EQ(plan.Right.Last, page.last_2);
  EXPECT_EQ(plan.Right_Lines_Left, page.first_2 == 0 ? 0 : page.last_2 - page.first_2 + 1);
}

TEST(Plan_Page, SevenLinesOfThreeMakeTwoPages) {
  Page_Plan plan;
  plan.Remaining = 7;
  Plan_Page(plan, 3);
  Expect_Page(plan, {1, 3, 4, 6});
  EXPECT_EQ(plan.Remaining, 1u);
  plan.Right_Lines_Left = 0;  // as printed
  Plan_Page(plan, 3);
  Expect_Page(plan, {7, 7, 0, 0});
  EXPECT_EQ(plan.Remaining, 0u);
}

TEST(Plan_Page, AFullPageOfTheFormatterDefaultsHolds108Lines) {
  Page_Plan plan;
  plan.Remaining = 109;
  Plan_Page(plan, 54);
  Expect_Page(plan, {1, 54, 55, 108});
  plan.Right_Lines_Left = 0;
  Plan_Page(plan, 54);
  Expect_Page(plan, {109, 109, 0, 0});
  EXPECT_EQ(plan.Remaining, 0u);
}

TEST(Plan_Page, TheRightSideTakesWhatIsLeft) {
  Page_Plan plan;
  plan.Remaining = 5;
  Plan_Page(plan, 4);
  Expect_Page(plan, {1, 4, 5, 5});
  EXPECT_EQ(plan.Remaining, 0u);
}

TEST(Plan_Page, TheLeftSideTakesOverTheHeadingStateOfTheRightSide) {
  Page_Plan plan;
  plan.Remaining = 10;
  plan.Right.Heading_Seen = true;
  plan.Left.Heading_Seen = false;
  Plan_Page(plan, 2);
  EXPECT_TRUE(plan.Left.Heading_Seen);
  EXPECT_FALSE(plan.Right.Heading_Seen);
}

TEST(Is_Heading, TheFirstLineOfAPairIsAnEmptySlotTheSecondIsPrinted) {
  Page_Plan plan;
  EXPECT_TRUE(Is_Heading(plan, "A    ", Side::Left));
  EXPECT_FALSE(Is_Heading(plan, "A    ", Side::Left));
  EXPECT_FALSE(Is_Heading(plan, "alpha", Side::Left));
  EXPECT_FALSE(plan.Left.Heading_Seen);
}

TEST(Is_Heading, EachSideHasItsOwnState) {
  Page_Plan plan;
  EXPECT_TRUE(Is_Heading(plan, "B  ", Side::Left));
  EXPECT_TRUE(Is_Heading(plan, "B  ", Side::Right));
  EXPECT_FALSE(Is_Heading(plan, "B  ", Side::Right));
  EXPECT_FALSE(Is_Heading(plan, "B  ", Side::Left));
}

TEST(Is_Heading, BlanksAreAllCodesUpTo32AndOneCharacterCounts) {
  Page_Plan plan;
  EXPECT_TRUE(Is_Heading(plan, "x\t\x01 ", Side::Left));
  plan.Left.Heading_Seen = false;
  EXPECT_TRUE(Is_Heading(plan, "x", Side::Left));
  plan.Left.Heading_Seen = false;
  EXPECT_FALSE(Is_Heading(plan, "x  !", Side::Left));
  EXPECT_FALSE(plan.Left.Heading_Seen);
  // The entry after a first heading line is printed, whatever it holds.
  EXPECT_TRUE(Is_Heading(plan, "C  ", Side::Right));
  EXPECT_FALSE(Is_Heading(plan, "C  ", Side::Right));
  EXPECT_TRUE(Is_Heading(plan, "C  ", Side::Right));
  EXPECT_FALSE(Is_Heading(plan, "cat", Side::Right));
}

}  // namespace

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/fof.h"
#include "engine_fixture.h"

namespace engine_test {
namespace {

using Constants::Message;

TEST_F(Engine_Test, TooManyHeaderLinesLeaveTheTopBlankLinesOnly) {
  Layout layout;
  layout.header_lines = 9;
  Open(layout);
  Lines({"a"});
  EXPECT_EQ(Output(), Blank_Lines(1) + Line("  a") + Small_Bottom(6));
  EXPECT_EQ(Reports(), Texts({Message::M_4_2_X}));
}

TEST_F(Engine_Test, TooManyFooterLinesLeaveTheFillerOnly) {
  Layout layout;
  layout.footer_lines = 9;
  layout.page_length = 18;  // the body still ends at line 8
  Open(layout);
  Lines({"a"});
  EXPECT_EQ(Output(), Small_Top() + Line("  a") + Blank_Lines(5));
  EXPECT_EQ(Reports(), Texts({Message::M_4_2_F}));
}

TEST_F(Engine_Test, ABodyEndBelowZeroWritesNoBottom) {
  Open();
  Lines({"a"});
  Set(FOF::Page_Length, 1);
  EXPECT_EQ(Output(), Small_Top() + Small_Top() + Line("  a"));
  EXPECT_EQ(Reports(), Texts({Message::M_4_2_F, Message::M_4_2_F}));
}

TEST_F(Engine_Test, APageNumberTextOverEightyCharactersStopsTheTitleLines) {
  Open();
  FOF::Set_Page_Number_Format(file_, FOF::Number_Format::Arabic, std::string(79, 'x') + "#");
  FOF::Break_Page(file_, 10);
  Lines({"a"});
  // Neither the header nor the footer is written, nor the form feed after it.
  EXPECT_EQ(Output(), Blank_Lines(1) + Line("  a") + Blank_Lines(6));
  EXPECT_EQ(Reports(), Texts({Message::M_4_2_X, Message::M_4_2_F}));
}

TEST_F(Engine_Test, AnExpandedPartOverOneThousandCharactersDropsItsLineOnly) {
  Layout layout;
  layout.header_lines = 2;
  layout.page_length = 11;
  Open(layout);
  FOF::Set_Page_Number_Format(file_, FOF::Number_Format::Arabic, std::string(79, 'x') + "#");
  FOF::Set_Header_Line(file_, FOF::Page_Variant::Both, 1, "", std::string(13, '#'), "");
  Lines({"a"});
  EXPECT_EQ(Output(), Small_Top() + Line("  a") + Small_Bottom(6));
  EXPECT_EQ(Reports(), Texts({Message::M_4_2_G}));
}

// Lines of up to 2000 columns, without a frame: only the 1000 bytes of the
// line buffer limit them.
class Long_Line_Test : public Engine_Test {
 protected:
  void SetUp() override {
    Engine_Test::SetUp();
    Layout layout;
    layout.left_margin = 1;
    layout.right_margin = 2000;
    Open(layout);
    FOF::Set_Flag(file_, FOF::Paging, false);
  }

  // Nine words of 99 letters and one of the given length: 899 + 1 + n bytes.
  static std::string Words(int last_length) {
    std::string text;
    for (int i = 0; i < 9; ++i) text += std::string(99, static_cast<char>('a' + i)) + " ";
    return text + std::string(last_length, 'y');
  }
};

TEST_F(Long_Line_Test, AWordPastByteOneThousandIsNotStored) {
  Lines({Words(98), "z"});  // exactly 1000 bytes
  Lines({"w"});
  EXPECT_EQ(Output(), Line(Words(98) + " z"));
  EXPECT_EQ(Reports(), Texts({Message::M_4_2_R}));
}

TEST_F(Long_Line_Test, OverstrikeBytesThatFitStay) {
  Lines({Words(95)});  // 995 bytes
  FOF::Set_Flag(file_, FOF::Underline, true);
  Lines({"ab"});
  EXPECT_EQ(Output(), Line(Words(95) + " ab\b\b"));
  EXPECT_EQ(Reports(), Texts({Message::M_4_2_R}));
}

TEST_F(Long_Line_Test, InvisibleBytesPastByteOneThousandAreNotStored) {
  FOF::Put_Invisible_Word(file_, std::string(1001, 'i'));
  FOF::Put_Invisible_Word(file_, std::string(999, 'i'));
  Lines({"x"});
  EXPECT_EQ(Output(), Line(std::string(999, 'i') + "x"));
  EXPECT_EQ(Reports(), Texts({Message::M_4_2_P}));
}

// A word that breaks the line and then finds no room in the buffer on the
// new one: the line is written, the next one started, the word is lost.
TEST_F(Engine_Test, AWordWithNoRoomOnTheNextLineIsNotStored) {
  Layout layout;
  layout.left_margin = 990;
  layout.right_margin = 1000;
  Open(layout);
  FOF::Set_Flag(file_, FOF::Paging, false);
  Lines({"aaaa " + std::string(20, 'b') + " c"});
  const std::string margin(989, ' ');
  EXPECT_EQ(Output(), Line(margin + "aaaa") + Line(margin + "c"));
  EXPECT_EQ(Reports(), Texts({Message::M_4_2_R}));
}

TEST_F(Engine_Test, JustificationPastByteOneThousandKeepsTheEarlierPasses) {
  Layout layout;
  layout.left_margin = 1;
  layout.right_margin = 10;
  Open(layout);
  FOF::Set_Flag(file_, FOF::Paging, false);
  Lines({"a b c"});
  FOF::Put_Invisible_Word(file_, std::string(993, '\x01'));  // 998 bytes in all
  // Five extra columns: the first pass adds two blanks, the second cannot.
  // The word that caused the break is lost and the line stays open.
  Lines({"dddddd"});
  EXPECT_EQ(FOF::Get_Line_Count(file_), 1);
  EXPECT_EQ(Output(), Line("a  b  c" + std::string(993, '\x01')));
  EXPECT_EQ(Reports(), Texts({Message::M_4_2_S}));
}

TEST_F(Engine_Test, JustificationWithNoPassThatFitsLeavesTheLine) {
  Layout layout;
  layout.left_margin = 1;
  layout.right_margin = 10;
  Open(layout);
  FOF::Set_Flag(file_, FOF::Paging, false);
  Lines({"a b c"});
  FOF::Put_Invisible_Word(file_, std::string(994, '\x01'));  // 999 bytes in all
  // Even one pass over the two gaps would need 1001 bytes.
  Lines({"dddddd"});
  EXPECT_EQ(Output(), Line("a b c" + std::string(994, '\x01')));
  EXPECT_EQ(Reports(), Texts({Message::M_4_2_S}));
}

TEST_F(Engine_Test, ASkipOverTwoHundredLinesWritesOnlyTheLine) {
  Open();
  Lines({"a"});
  FOF::Skip(file_, 201);
  Set(FOF::Spacing, 300);
  Lines({"b"});
  FOF::Skip(file_, 0);
  Set(FOF::Spacing, 0);
  EXPECT_EQ(Output(), Small_Top() + Line("  a") + Line("  b") + Small_Bottom(4));
  EXPECT_EQ(Reports(), Texts({Message::M_4_2_W, Message::M_4_2_C, Message::M_4_2_W}));
}

TEST_F(Engine_Test, CentringWithANegativeWidthWritesNoLine) {
  Layout layout;
  layout.left_margin = 20;
  Open(layout);
  FOF::Set_Flag(file_, FOF::Center, true);
  Lines({"abc"});
  Set(FOF::Left_Margin, 13);  // width 0: no pad
  Lines({"abc"});
  EXPECT_EQ(Output(), Small_Top() + Line(std::string(12, ' ') + "abc") + Small_Bottom(5));
  EXPECT_EQ(Reports(), Texts({Message::M_4_2_Q}));
}

// A line is written once: when counting it fails at line 200, it is not
// written again with the next one.
TEST_F(Engine_Test, ALineCountPastTwoHundredIsReportedForEachLine) {
  Layout layout;
  layout.page_length = 300;
  Open(layout);
  FOF::Set_Flag(file_, FOF::Paging, false);
  for (int i = 0; i < 200; ++i) {
    Lines({"a"});
    FOF::Break_Line(file_);
  }
  Lines({"b"});
  FOF::Break_Line(file_);
  EXPECT_EQ(FOF::Get_Line_Count(file_), 200);
  EXPECT_EQ(Output(), Repeat(Line("  a"), 200) + Line("  b"));
  EXPECT_EQ(Reports(), Texts({Message::M_4_2_C, Message::M_4_2_C}));
}

// The line count of a page stops at 200: a page without top, titles or
// footer whose body ends at line 199 is filled and ended; with the body end
// at 200 the filler line that would make the count 201 fails the bottom
// (the line itself is out, the form feed is not); a body end past 200 fails
// the bottom before it writes anything.
TEST_F(Engine_Test, APageBodyEndsAtLine200AtMost) {
  struct Case {
    int page_length;
    std::string output;
    std::vector<std::string> reports;
  };
  const Case cases[] = {
      {200, Line("x") + Blank_Lines(198) + "\f", Texts({})},
      {201, Line("x") + Blank_Lines(199), Texts({Message::M_4_2_F})},
      {202, Line("x"), Texts({Message::M_4_2_F})},
  };
  for (const Case& c : cases) {
    Layout layout;
    layout.page_length = c.page_length;
    layout.top_lines = 0;
    layout.header_lines = 0;
    layout.footer_lines = 0;
    layout.bottom_lines = 1;
    layout.left_margin = 1;
    Open(layout);
    Lines({"x"});
    EXPECT_EQ(Output(), c.output) << c.page_length;
    EXPECT_EQ(Reports(), c.reports) << c.page_length;
    FOF::Release(file_);
    Messages::Initialize(dir_ + "/log");
  }
}

TEST_F(Engine_Test, APageNumberOver32000EndsThePageWithoutATop) {
  Open();
  Lines({"a"});
  FOF::Break_Page(file_, 32001);
  // Closing finishes the page again: no filler is left, the footer and the
  // form feed are written once more.
  EXPECT_EQ(Output(), Small_Top() + Line("  a") + Small_Bottom(5) + Line(" ") + "\f");
  EXPECT_EQ(Reports(), Texts({Message::M_4_2_E}));
}

}  // namespace
}  // namespace engine_test

#include <gtest/gtest.h>

#include <string>

#include "engine/fof.h"
#include "engine_fixture.h"

namespace engine_test {
namespace {

using Constants::Message;
using FOF::Page_Variant;

// A page of two lines, its only header line on line 1: the first output
// writes the header, and closing adds the one filler line of the body.
class Header_Line_Test : public Engine_Test {
 protected:
  std::string Header(int left_margin, int right_margin, int page_offset, const std::string& left,
                     const std::string& center, const std::string& right) {
    Layout layout;
    layout.page_length = 2;
    layout.top_lines = 0;
    layout.bottom_lines = 0;
    layout.footer_lines = 0;
    layout.left_margin = left_margin;
    layout.right_margin = right_margin;
    Open(layout);
    Set(FOF::Page_Offset, page_offset);
    FOF::Set_Header_Line(file_, Page_Variant::Both, 1, left, center, right);
    FOF::Break_Page(file_, 12);  // before the first page: it becomes page 12
    FOF::Skip(file_, 0);
    std::string written = Output();
    FOF::Release(file_);
    return written;
  }
};

TEST_F(Header_Line_Test, PlacesThePartsByTheirColumns) {
  struct Case {
    int left_margin, right_margin, page_offset;
    std::string left, center, right;
    std::string line;
  };
  // Left margin 3, right margin 12: LS 3, RE 12, width 10, middle column 7.
  const Case cases[] = {
      {3, 12, 0, "L", "C", "R", "  L   C    R"},
      {3, 12, 0, "", "ab", "", "     ab"},
      {3, 12, 0, "", "abc", "", "     abc"},
      {3, 12, 0, "", "abcd", "", "    abcd"},
      {3, 12, 0, "", "", "Pg #", "       Pg 12"},
      {3, 12, 0, "", "-#-", "", "    -12-"},
      // Later parts overwrite earlier ones: left, then right, then centre.
      {3, 12, 0, "abcdef", "XY", "", "  abcXYf"},
      {3, 12, 0, "abcdefgh", "", "123", "  abcdefg123"},
      // A part as wide as the line or wider is cut and placed from LS.
      {3, 12, 0, "", "", "abcdefghijkl", "  abcdefghij"},
      {3, 12, 0, "", "abcdefghij", "", "  abcdefghij"},
      {3, 12, 0, "", "", "abcdefghi", "   abcdefghi"},
      // Leading blanks stay, trailing blanks and control bytes go.
      {3, 12, 0, "  x  ", "", "", "    x"},
      {3, 12, 0, "", "", "ab\t", "          ab"},
      {3, 12, 0, " ", " ", " ", " "},
      {3, 12, 0, "", "", "", " "},
      // The page offset moves every part; the middle column of 5..14 is 9.
      {3, 12, 2, "L", "C", "R", "    L   C    R"},
      // A right margin before the left one leaves no width: nothing placed.
      {10, 8, 0, "L", "C", "R", " "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Header(c.left_margin, c.right_margin, c.page_offset, c.left, c.center, c.right),
              Line(c.line) + Blank_Lines(1))
        << "[" << c.left << "|" << c.center << "|" << c.right << "]";
  }
  EXPECT_EQ(Reports(), Texts({}));
}

TEST_F(Header_Line_Test, ALineEndingBeyondColumnOneThousandFailsEvenWhenEmpty) {
  // The header line is neither written nor counted: the body keeps both lines.
  EXPECT_EQ(Header(3, 1001, 0, "", "", ""), Blank_Lines(2));
  EXPECT_EQ(Header(3, 990, 11, "", "", ""), Blank_Lines(2));
  EXPECT_EQ(Header(3, 990, 10, "", "", "x"), Line(std::string(999, ' ') + "x") + Blank_Lines(1));
  EXPECT_EQ(Reports(), Texts({Message::M_4_2_G, Message::M_4_2_G}));
}

TEST_F(Engine_Test, TheDefaultPageHasFiftyFourBodyLines) {
  bool failed = true;
  FOF::Create(file_, dir_ + "/out", failed);
  ASSERT_FALSE(failed);
  FOF::Set_Header_Line(file_, Page_Variant::Both, 1, "1", "2", "3");
  FOF::Set_Header_Line(file_, Page_Variant::Both, 2, "", "", "Page #");
  FOF::Break_Page(file_, 12);
  Lines({"Hello"});
  const std::string blanks_38(38, ' ');
  EXPECT_EQ(Output(),
            Blank_Lines(4) + Line(std::string(11, ' ') + "1" + blanks_38 + "2" + blanks_38 + "3") +
                Line(std::string(83, ' ') + "Page 12") + Line(std::string(11, ' ') + "Hello") +
                Blank_Lines(53) + Line(" ") + Line(" ") + "\f");
}

TEST_F(Engine_Test, PagesTakeTheirTitlesByParityAndEndWithFootersAndAFormFeed) {
  Open();
  FOF::Set_Header_Line(file_, Page_Variant::Odd, 1, "odd", "", "#");
  FOF::Set_Header_Line(file_, Page_Variant::Even, 1, "even", "", "#");
  FOF::Set_Footer_Line(file_, Page_Variant::Both, 1, "", "-#-", "");
  Lines({"one"});
  FOF::Break_Page(file_);
  Lines({"two"});
  EXPECT_EQ(Output(), Blank_Lines(1) + Line("  odd      1") + Line("  one") + Blank_Lines(5) +
                          Line("     -1-") + "\f" +  //
                          Blank_Lines(1) + Line("  even     2") + Line("  two") + Blank_Lines(5) +
                          Line("     -2-") + "\f");
  EXPECT_EQ(Reports(), Texts({}));
}

TEST_F(Engine_Test, PageZeroIsEven) {
  Open();
  FOF::Set_Header_Line(file_, Page_Variant::Odd, 1, "odd #", "", "");
  FOF::Set_Header_Line(file_, Page_Variant::Even, 1, "even #", "", "");
  FOF::Break_Page(file_, 0);
  Lines({"a"});
  FOF::Break_Page(file_);
  EXPECT_EQ(Output(), Blank_Lines(1) + Line("  even 0") + Line("  a") + Small_Bottom(5) +
                          Blank_Lines(1) + Line("  odd 1") + Small_Bottom(6));
}

TEST_F(Engine_Test, TheBottomMarginIsAFormFeedOrBlankLinesOrNothing) {
  struct Case {
    bool form_feed;
    int bottom_lines;
    std::string margin;
  };
  const Case cases[] = {
      {true, 1, "\f"},
      {false, 2, Blank_Lines(2)},
      {true, 0, ""},
  };
  for (const Case& c : cases) {
    Layout layout;
    layout.bottom_lines = c.bottom_lines;
    layout.page_length = 8 + c.bottom_lines + layout.footer_lines;  // the body still ends at 8
    Open(layout);
    FOF::Set_Flag(file_, FOF::Form_Feed, c.form_feed);
    Lines({"x"});
    FOF::Break_Page(file_);
    Lines({"y"});
    const std::string page_end = Blank_Lines(5) + Line(" ") + c.margin;
    const std::string page_x = Small_Top() + Line("  x") + page_end;
    const std::string page_y = Small_Top() + Line("  y") + page_end;
    EXPECT_EQ(Output(), page_x + page_y) << c.bottom_lines;
    FOF::Release(file_);
  }
}

// A title line written on one page is written again on the next only while
// everything it is made from stays: each change between pages below must
// show on the next title line, while the page number stays 2.
TEST_F(Engine_Test, TitleLinesFollowEveryChangeBetweenPages) {
  Open();
  FOF::Set_Header_Line(file_, Page_Variant::Both, 1, "", "", "p#");
  FOF::Set_Footer_Line(file_, Page_Variant::Both, 1, "F", "", "");
  auto page = [](const std::string& header, const std::string& body, const std::string& footer) {
    return Blank_Lines(1) + Line(header) + Line(body) + Blank_Lines(5) + Line(footer) + "\f";
  };
  const std::string blanks(12, ' ');
  auto indent = [&](int count) { return blanks.substr(0, static_cast<size_t>(count)); };
  std::string expected;
  Lines({"a"});
  FOF::Break_Page(file_);
  expected += page(indent(10) + "p1", "  a", "  F");
  Lines({"a"});
  // The page number's format, then its template, with the same number.
  FOF::Set_Page_Number_Format(file_, FOF::Number_Format::Upper_Roman, "");
  FOF::Break_Page(file_, 2);
  expected += page(indent(10) + "p2", "  a", "  F");
  Lines({"a"});
  FOF::Set_Page_Number_Format(file_, FOF::Number_Format::Upper_Roman, "<#>");
  FOF::Break_Page(file_, 2);
  expected += page(indent(9) + "pII", "  a", "  F");
  Lines({"a"});
  // The parts of both titles.
  FOF::Set_Header_Line(file_, Page_Variant::Both, 1, "", "", "q#");
  FOF::Set_Footer_Line(file_, Page_Variant::Both, 1, "G", "", "");
  FOF::Break_Page(file_, 2);
  expected += page(indent(7) + "p<II>", "  a", "  G");
  Lines({"a"});
  // The right margin, the left margin, the page offset.
  Set(FOF::Right_Margin, 11);
  FOF::Break_Page(file_, 2);
  expected += page(indent(7) + "q<II>", "  a", "  G");
  Lines({"a"});
  Set(FOF::Left_Margin, 1);
  FOF::Break_Page(file_, 2);
  expected += page(indent(6) + "q<II>", "  a", "G");
  Lines({"a"});
  Set(FOF::Page_Offset, 2);
  FOF::Break_Page(file_, 2);
  expected += page(indent(6) + "q<II>", "a", "  G");
  Lines({"a"});
  // The measure: two bytes of one column under UTF-8.
  FOF::Set_Footer_Line(file_, Page_Variant::Both, 1, "", "", "\xC3\xA9");
  FOF::Break_Page(file_, 2);
  expected += page(indent(8) + "q<II>", "  a", indent(11) + "\xC3\xA9");
  Lines({"a"});
  FOF::Set_Utf8(file_, true);
  FOF::Break_Page(file_, 2);
  expected += page(indent(8) + "q<II>", "  a", indent(12) + "\xC3\xA9");
  Lines({"a"});
  expected += page(indent(8) + "q<II>", "  a", indent(12) + "\xC3\xA9");
  EXPECT_EQ(Output(), expected);
  EXPECT_EQ(Reports(), Texts({}));
}

// Title lines that print the page number, page after page: the number in
// every part, overwritten in part by a later part, repeated and cut at the
// line's width; its length changing from 8 to 10 and from xii to xiii and
// back to three letters with xiv. The format changes before page 11 ends:
// its footer already prints xi.
TEST_F(Engine_Test, TitleLinesFollowThePageNumberOfEveryPage) {
  Open();
  FOF::Set_Header_Line(file_, Page_Variant::Both, 1, "#", "-#-", "p#");
  FOF::Set_Footer_Line(file_, Page_Variant::Both, 1, "#####", "XY", "");
  auto page = [](const std::string& header, const std::string& footer) {
    return Blank_Lines(1) + Line(header) + Line("  a") + Blank_Lines(5) + Line(footer) + "\f";
  };
  FOF::Break_Page(file_, 8);
  const std::pair<std::string, std::string> titles[] = {
      {"  8  -8-  p8", "  888XY"},      {"  9  -9-  p9", "  999XY"},
      {"  10-10- p10", "  101XY01010"}, {"  11-11- p11", "  xixXYixixi"},
      {"  xi-xii-xii", "  xiiXYixiix"}, {"  x-xiii-iii", "  xiiXYiiixi"},
      {"  xi-xiv-xiv", "  xivXYvxivx"},
  };
  std::string expected;
  for (size_t i = 0; i < std::size(titles); ++i) {
    if (i == 4) FOF::Set_Page_Number_Format(file_, FOF::Number_Format::Lower_Roman, "");
    if (i > 0) FOF::Break_Page(file_);
    Lines({"a"});
    expected += page(titles[i].first, titles[i].second);
  }
  EXPECT_EQ(Output(), expected);
  EXPECT_EQ(Reports(), Texts({}));
}

TEST_F(Engine_Test, AFullBodyStartsANewPage) {
  Open();
  FOF::Set_Flag(file_, FOF::Fill, false);
  Lines({"1", "2", "3", "4", "5", "6", "7"});
  // A body that has run past its end gets no filler but still its frame.
  Set(FOF::Page_Length, 4);
  EXPECT_EQ(Output(), Small_Top() + Line("  1") + Line("  2") + Line("  3") + Line("  4") +
                          Line("  5") + Line("  6") + Small_Bottom(0) +  //
                          Small_Top() + Line("  7") + Small_Bottom(0));
}

TEST_F(Engine_Test, WithoutPagingNoFrameIsWrittenAndTheCountRestarts) {
  Open();
  FOF::Set_Flag(file_, FOF::Paging, false);
  FOF::Set_Flag(file_, FOF::Fill, false);
  // The body ends at line 8: nine lines restart the count at 1 once.
  Lines({"1", "2", "3", "4", "5", "6", "7", "8", "9"});
  EXPECT_EQ(FOF::Get_Line_Count(file_), 2);
  Lines({"a", "b", "c", "d", "e", "f"});
  // Line 8 is next: two blank lines do not fit, so none is written.
  FOF::Skip(file_, 2);
  EXPECT_EQ(FOF::Get_Line_Count(file_), 1);
  Lines({"z"});
  EXPECT_EQ(FOF::Page_Number_Image(file_).View(), "0");
  EXPECT_EQ(Output(), Line("  1") + Line("  2") + Line("  3") + Line("  4") + Line("  5") +
                          Line("  6") + Line("  7") + Line("  8") + Line("  9") + Line("  a") +
                          Line("  b") + Line("  c") + Line("  d") + Line("  e") + Line("  f") +
                          Line("  z"));
}

TEST_F(Engine_Test, APageBreakRightAfterAnotherLeavesAPageOfFrameOnly) {
  Open();
  Lines({"a"});
  FOF::Break_Page(file_);
  FOF::Break_Page(file_);
  EXPECT_EQ(Output(), Small_Top() + Line("  a") + Small_Bottom(5) + Small_Top() + Small_Bottom(6) +
                          Small_Top() + Small_Bottom(6));
}

TEST_F(Engine_Test, APageBreakBeforeTheFirstPageWritesNoFrame) {
  struct Case {
    bool numbered;
    int number;
    std::string first_header, second_header;
  };
  const Case cases[] = {
      {false, 0, "           1", "           2"},
      {true, 5, "           5", "           6"},
      {true, 0, "           0", "           1"},
  };
  for (const Case& c : cases) {
    Open();
    FOF::Set_Header_Line(file_, Page_Variant::Both, 1, "", "", "#");
    if (c.numbered) {
      FOF::Break_Page(file_, c.number);
    } else {
      FOF::Break_Page(file_);
    }
    Lines({"a"});
    FOF::Break_Page(file_);
    EXPECT_EQ(Output(), Blank_Lines(1) + Line(c.first_header) + Line("  a") + Small_Bottom(5) +
                            Blank_Lines(1) + Line(c.second_header) + Small_Bottom(6))
        << c.number;
    FOF::Release(file_);
  }
}

TEST_F(Engine_Test, ADocumentThatNeverStartsAPageIsEmpty) {
  Open();
  FOF::Break_Page(file_);
  FOF::Break_Page(file_, 3);
  FOF::Break_Line(file_);
  EXPECT_EQ(Output(), "");
}

TEST_F(Engine_Test, ANumberedPageBreakWithoutPagingSetsTheNumberOnly) {
  Open();
  FOF::Set_Flag(file_, FOF::Paging, false);
  FOF::Set_Flag(file_, FOF::Fill, false);
  Lines({"a"});
  FOF::Break_Page(file_, 9);
  EXPECT_EQ(FOF::Get_Line_Count(file_), 1);
  EXPECT_EQ(FOF::Page_Number_Image(file_).View(), "9");
  EXPECT_EQ(Output(), Line("  a"));
}

}  // namespace
}  // namespace engine_test

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/fof.h"
#include "engine_fixture.h"

namespace engine_test {
namespace {

// The body lines of one small page: everything between its top and bottom.
class Body_Test : public Engine_Test {
 protected:
  void Open_Body(int left_margin, int right_margin) {
    Layout layout;
    layout.left_margin = left_margin;
    layout.right_margin = right_margin;
    Open(layout);
  }

  // The small page has six body lines, and the filler makes up what the text leaves; more than six
  // lines would make the count negative.
  std::string Body(const std::vector<std::string>& lines) {
    std::string body;
    for (const auto& l : lines) body += Line(l);
    return Small_Top() + body + Small_Bottom(6 - static_cast<int>(lines.size()));
  }
};

// Only the period earns a second blank, and it does so across input lines too: "g." and "h" come
// from different texts. A text of blanks adds no word, and a tab separates words as a blank does.
TEST_F(Body_Test, FilledWordsGetOneBlankAndTwoAfterAPeriod) {
  Open_Body(3, 30);
  Lines({"a. b! c? d, e", "  ", "f\tg.", "h"});
  EXPECT_EQ(Output(), Body({"  a.  b! c? d, e f g.  h"}));
}

TEST_F(Body_Test, AWordThatReachesTheRightLimitFitsOneColumnMoreBreaks) {
  // "abcd efghi" takes columns 3 to 12 exactly; one letter more would end in column 13. The
  // 14-letter word is wider than any line here, so it stands alone and runs over the limit uncut.
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  // Words from column 3; the right limit is column 12.
  const Case cases[] = {
      {"abcd efghi", {"  abcd efghi"}},
      {"abcd efghij", {"  abcd", "  efghij"}},
      {"ab abcdefghijklmn cd", {"  ab", "  abcdefghijklmn", "  cd"}},
  };
  for (const Case& c : cases) {
    Open_Body(3, 12);
    Lines({c.text});
    EXPECT_EQ(Output(), Body(c.lines)) << c.text;
    FOF::Release(file_);
  }
}

TEST_F(Body_Test, ABrokenLineIsJustifiedFromTheLeftGap) {
  // Extra blanks are shared evenly and the remainder goes to the leftmost gaps. "a b c d" is 7
  // wide: to column 10 its three gaps get one more each, to column 11 the fourth blank goes to the
  // first gap. The double blank after a period is one gap. A single word has no gap and stays as
  // it is, and so does the last line.
  struct Case {
    int left_margin, right_margin;
    bool justify;
    std::string text;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {1, 10, true, "a b c d efgh i", {"a  b  c  d", "efgh i"}},
      {1, 11, true, "a b c d efgh i", {"a   b  c  d", "efgh i"}},
      {1, 10, false, "a b c d efgh i", {"a b c d", "efgh i"}},
      {3, 12, true, "a b c d efgh", {"  a  b  c  d", "  efgh"}},
      {1, 9, true, "a. b c dddd", {"a.   b  c", "dddd"}},
      {1, 10, true, "a. b c dddd", {"a.    b  c", "dddd"}},
      {1, 10, true, "abcdefg hijk", {"abcdefg", "hijk"}},
  };
  for (const Case& c : cases) {
    Open_Body(c.left_margin, c.right_margin);
    FOF::Set_Flag(file_, FOF::Justify, c.justify);
    Lines({c.text});
    EXPECT_EQ(Output(), Body(c.lines)) << c.text << " to " << c.right_margin;
    FOF::Release(file_);
  }
}

// Lines of many short words, filled by the fill loop's one look at the
// sixteen bytes from each word's start: words across the ends of those
// groups and of two, words of sixteen bytes and more, a period, two
// blanks, a tab and a control byte between words, a byte above 127, lines
// that end exactly at the right limit (column 40, or 39 and 38) and
// justified lines.
TEST_F(Body_Test, LongLinesOfShortWordsFillAsWordByWord) {
  struct Case {
    int right_margin;
    bool justify, utf8;
    std::vector<std::string> texts;
    std::vector<std::string> lines;
  };
  const std::string ten = "aaa bbb ccc ddd eee fff ggg hhh iii jjj";
  const std::string long_text =
      "a bb ccc dddd eeeee ffffff ggggggg hhhhhhhh iiiiiiiii jjjjjjjjjjjjjjjjjjjj  k. l\tmm nnn. "
      "oooooooooooooo pp qqq rrrr sssss tttttt uuuuuuu vvvvvvvv wwwwwwwww xxxxxxxxxx";
  const Case cases[] = {
      {40, false, false, {ten + " kkk lll mmm"}, {ten, "kkk lll mmm"}},
      {39, false, false, {ten + " kkk lll mmm"}, {ten, "kkk lll mmm"}},
      {38,
       false,
       false,
       {ten + " kkk lll mmm"},
       {"aaa bbb ccc ddd eee fff ggg hhh iii", "jjj kkk lll mmm"}},
      {60,
       false,
       false,
       {"one two. three  four\tfive six.  seven\x01"
        "eight nine."},
       {"one two.  three four five six.  seven eight nine."}},
      // A word across the 32nd byte, and words of 16 bytes and more.
      {58,
       false,
       false,
       {"ab cdefghijklmnopqrstuvwxyz0123 ef ghijklmnopqrstuvwxyzABCD kl"},
       {"ab cdefghijklmnopqrstuvwxyz0123 ef", "ghijklmnopqrstuvwxyzABCD kl"}},
      // Words carried over from line to line of the text.
      {40,
       false,
       false,
       {"aaa bbb ccc ddd eee", "fff.", "ggg hhh iii jjj kkk"},
       {"aaa bbb ccc ddd eee fff.  ggg hhh iii", "jjj kkk"}},
      // Ten words of 38 columns: the first two of the nine gaps widen.
      {40,
       true,
       false,
       {"aaa bbb ccc ddd eee fff ggg hhh iii jj kkk"},
       {"aaa  bbb  ccc ddd eee fff ggg hhh iii jj", "kkk"}},
      // The gap after the period counts as one.
      {40,
       true,
       false,
       {"a. bbb ccc ddd eee fff ggg hhh iii jjj kkk lll"},
       {"a.   bbb ccc ddd eee fff ggg hhh iii jjj", "kkk lll"}},
      {40,
       true,
       false,
       {ten + " kkk lll mmm nnn ooo ppp qqq rrr sss t uuu"},
       {"aaa  bbb ccc ddd eee fff ggg hhh iii jjj", "kkk  lll  mmm  nnn ooo ppp qqq rrr sss t",
        "uuu"}},
      // Three columns and six bytes, or six columns.
      {40,
       false,
       true,
       {"aaa bbb ccc ddd \xc3\xa9\xc3\xa9\xc3\xa9 fff ggg hhh iii jjj kkk"},
       {"aaa bbb ccc ddd \xc3\xa9\xc3\xa9\xc3\xa9 fff ggg hhh iii jjj", "kkk"}},
      {40,
       false,
       false,
       {"aaa bbb ccc ddd \xc3\xa9\xc3\xa9\xc3\xa9 fff ggg hhh iii jjj kkk"},
       {"aaa bbb ccc ddd \xc3\xa9\xc3\xa9\xc3\xa9 fff ggg hhh iii", "jjj kkk"}},
      // A text of 166 bytes: words of 1 to 20 bytes across the 48th, 64th and
      // 128th byte, two blanks, a tab and periods among them; on one line, and
      // broken at 40 and at 30 columns.
      {170,
       false,
       false,
       {long_text},
       {"a bb ccc dddd eeeee ffffff ggggggg hhhhhhhh iiiiiiiii jjjjjjjjjjjjjjjjjjjj k.  l mm "
        "nnn.  oooooooooooooo pp qqq rrrr sssss tttttt uuuuuuu vvvvvvvv wwwwwwwww xxxxxxxxxx"}},
      {40,
       false,
       false,
       {long_text},
       {"a bb ccc dddd eeeee ffffff ggggggg", "hhhhhhhh iiiiiiiii jjjjjjjjjjjjjjjjjjjj",
        "k.  l mm nnn.  oooooooooooooo pp qqq", "rrrr sssss tttttt uuuuuuu vvvvvvvv",
        "wwwwwwwww xxxxxxxxxx"}},
      {40,
       false,
       true,
       {long_text},
       {"a bb ccc dddd eeeee ffffff ggggggg", "hhhhhhhh iiiiiiiii jjjjjjjjjjjjjjjjjjjj",
        "k.  l mm nnn.  oooooooooooooo pp qqq", "rrrr sssss tttttt uuuuuuu vvvvvvvv",
        "wwwwwwwww xxxxxxxxxx"}},
      {30,
       false,
       false,
       {long_text},
       {"a bb ccc dddd eeeee ffffff", "ggggggg hhhhhhhh iiiiiiiii", "jjjjjjjjjjjjjjjjjjjj k.  l mm",
        "nnn.  oooooooooooooo pp qqq", "rrrr sssss tttttt uuuuuuu",
        "vvvvvvvv wwwwwwwww xxxxxxxxxx"}},
  };
  for (const Case& c : cases) {
    Open_Body(1, c.right_margin);
    FOF::Set_Flag(file_, FOF::Justify, c.justify);
    FOF::Set_Utf8(file_, c.utf8);
    for (const std::string& text : c.texts) FOF::Put_Line(file_, text);
    EXPECT_EQ(Output(), Body(c.lines)) << c.texts[0] << " to " << c.right_margin;
    FOF::Release(file_);
  }
}

// The blanks of invisible bytes make gaps of their own when the line is
// widened: the gaps are those that stand in the line, not only those placed
// between words. Gaps after "a", after "b" and the run " " + " " after "x":
// 5 extra blanks over 3 gaps give 2, 2 and 1.
TEST_F(Body_Test, InvisibleBlanksAreGapsWhenTheLineIsJustified) {
  Open_Body(1, 10);
  FOF::Set_Flag(file_, FOF::Justify, true);
  Lines({"a b"});
  FOF::Put_Invisible_Word(file_, " x ");
  Lines({"c dddddd"});
  // The line has 13 bytes, three of them invisible, so its visible text ends in column 10.
  EXPECT_EQ(Output(), Body({"a   b   x   c", "dddddd"}));
}

TEST_F(Body_Test, ALineEndedByABreakKeepsItsGaps) {
  Open_Body(1, 10);
  Lines({"a b c"});
  FOF::Break_Line(file_);
  // With no line pending, a second break writes nothing.
  FOF::Break_Line(file_);
  Lines({"d"});
  EXPECT_EQ(Output(), Body({"a b c", "d"}));
}

TEST_F(Body_Test, NofillLinesCarryTheIndentationAfterTheCentringPad) {
  // The pad is half the free width, rounded down, and the indentation is added to it: "abc" gets
  // (10 - 3) / 2 = 3 plus 2 blanks. With left indent 2 the width is 8, so "ab" gets 3 plus 4. Text
  // wider than the line gets no pad and isn't cut.
  struct Case {
    int left_indent;
    bool center;
    std::string text;
    std::string line;
  };
  // Margins 3 and 12: the centring width is 10 less the indents.
  const Case cases[] = {
      {0, false, "a\tb  c ", "  a\tb  c "},
      {0, false, "", "  "},
      {2, false, "ab", "    ab"},
      {0, true, "abcd", "     abcd"},
      {0, true, "abc", "     abc"},
      {0, true, "abcdefghij", "  abcdefghij"},
      {0, true, "abcdefghijk", "  abcdefghijk"},
      {2, true, "ab", "       ab"},
  };
  for (const Case& c : cases) {
    Open_Body(3, 12);
    Set(FOF::Left_Indent, c.left_indent);
    // Center clears Fill by itself; the next line is needed for the rows without it.
    if (c.center) FOF::Set_Flag(file_, FOF::Center, true);
    FOF::Set_Flag(file_, FOF::Fill, false);
    Lines({c.text});
    EXPECT_EQ(Output(), Body({c.line})) << c.text;
    FOF::Release(file_);
  }
}

// "ab cd" is still pending when Fill goes off, and must be written before "x  y" to keep the order
// of the input.
TEST_F(Body_Test, ANofillLineEndsTheFilledLineFirst) {
  Open_Body(3, 12);
  Lines({"ab cd"});
  FOF::Set_Flag(file_, FOF::Fill, false);
  Lines({"x  y"});
  FOF::Set_Flag(file_, FOF::Fill, true);
  Lines({"ef"});
  EXPECT_EQ(Output(), Body({"  ab cd", "  x  y", "  ef"}));
}

TEST_F(Body_Test, BoldAndUnderlineOverstrikeWithBackspaces) {
  // Plain underlining leaves punctuation unmarked, while Underline_All marks it too; neither marks
  // blanks or tabs. The backspaces match the bytes they go back over, so each pass starts in the
  // same column.
  struct Case {
    bool fill, bold, underline, underline_all;
    std::string text;
    std::string line;
  };
  const std::string bs4 = "\b\b\b\b";
  // Filled words: underline marks before the bold repetition, gaps plain.
  // Nofill lines: the bold repetition before the marks, blanks kept.
  const Case cases[] = {
      {true, true, true, false, "abc.", "abc." + bs4 + "___." + bs4 + "abc."},
      {true, true, true, true, "abc.", "abc." + bs4 + "____" + bs4 + "abc."},
      {true, false, true, false, "ab cd", "ab\b\b__ cd\b\b__"},
      {true, true, false, false, "a! b", "a!\b\ba! b\bb"},
      {false, false, true, false, "a, b", "a, b" + bs4 + "_, _"},
      {false, false, true, true, "a, b", "a, b" + bs4 + "__ _"},
      {false, true, true, false, "a, b", "a, b" + bs4 + "a, b" + bs4 + "_, _"},
      {false, false, true, false, "a\tb", "a\tb\b\b\b_\t_"},
  };
  for (const Case& c : cases) {
    Open_Body(1, 40);
    FOF::Set_Flag(file_, FOF::Fill, c.fill);
    FOF::Set_Flag(file_, FOF::Bold, c.bold);
    FOF::Set_Flag(file_, FOF::Underline, c.underline);
    FOF::Set_Flag(file_, FOF::Underline_All, c.underline_all);
    Lines({c.text});
    EXPECT_EQ(Output(), Body({c.line})) << c.text;
    FOF::Release(file_);
  }
}

TEST_F(Body_Test, InvisibleBytesTakeNoColumn) {
  Open_Body(3, 12);
  // Comes before any word, so it follows the indentation. Further down, "{}" joins "ab" without a
  // gap.
  FOF::Put_Invisible_Word(file_, "<>");
  Lines({"abcd efghi x"});
  Lines({"ab"});
  FOF::Put_Invisible_Word(file_, "{}");
  Lines({"cd"});
  EXPECT_EQ(Output(), Body({"  <>abcd efghi", "  x ab{} cd"}));
}

TEST_F(Body_Test, ATemporaryIndentServesOneStartedLine) {
  Open_Body(3, 12);
  // The value is a column, not a distance from the margin: "aaaa" takes columns 5 to 8, and "bbbb"
  // would end in 13, so it breaks.
  Set(FOF::Temp_Indent, 5);
  Lines({"aaaa bbbb"});
  EXPECT_EQ(FOF::Get_Value(file_, FOF::Temp_Indent), 0);
  // The line with "bbbb" has already started in column 3, so this indent waits for "c".
  Set(FOF::Temp_Indent, 2);
  FOF::Set_Flag(file_, FOF::Fill, false);
  Lines({"c", "d"});
  EXPECT_EQ(Output(), Body({"    aaaa", "  bbbb", " c", "  d"}));
}

TEST_F(Engine_Test, SkipWritesBlankLinesThatFitAndOtherwiseEndsThePage) {
  Open();
  Lines({"a"});
  FOF::Skip(file_, 2);
  Lines({"b"});
  // "b" is still pending here, so the new spacing already applies to it.
  Set(FOF::Spacing, 1);
  // Line 8 is next after "b" and its spacing line: Skip(1) needs 2 lines.
  FOF::Skip(file_, 1);
  Lines({"c"});
  EXPECT_EQ(Output(), Small_Top() + Line("  a") + Blank_Lines(2) + Line("  b") + Blank_Lines(1) +
                          Small_Bottom(1) +  //
                          Small_Top() + Line("  c") + Blank_Lines(1) + Small_Bottom(4));
}

TEST_F(Engine_Test, SpacingLinesThatDoNotFitEndThePage) {
  Open();
  Set(FOF::Spacing, 2);
  FOF::Set_Flag(file_, FOF::Fill, false);
  Lines({"a", "b", "c"});
  // "b" is on line 6; with line 7 next, Room_For(2) is false: the page ends.
  EXPECT_EQ(Output(), Small_Top() + Line("  a") + Blank_Lines(2) + Line("  b") + Small_Bottom(2) +
                          Small_Top() + Line("  c") + Blank_Lines(2) + Small_Bottom(3));
}

TEST_F(Engine_Test, ClosingWritesThePartLineWithoutPaging) {
  Open();
  FOF::Set_Flag(file_, FOF::Paging, false);
  Lines({"a b"});
  EXPECT_EQ(Output(), Line("  a b"));
}

}  // namespace
}  // namespace engine_test

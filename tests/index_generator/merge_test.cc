// Merging the pages of an entry: where a record's page number begins, roman
// values, the decimal successor of numbers of any length, the page list and
// its lines, and the sort step with merging on work files made by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "index_generator/qlmidx_merge.h"
#include "index_generator/qlmidx_sort.h"
#include "tests/common/temp_dir.h"

namespace {

TEST(Split_Record, FindsTheNumberThatEndsTheRecord) {
  struct Case {
    std::string record;
    bool merged;
    std::string entry_text;
    std::string page_text;
    bool roman;
  };
  const Case cases[] = {
      {"farms     12", true, "farms", "12", false},
      {"farms    xiv", true, "farms", "xiv", true},
      {"farms     XL", true, "farms", "XL", true},
      {"farms\t\t  3", true, "farms", "3", false},  // any character up to 32 is a blank
      {"chapter ii 3", true, "chapter ii", "3", false},
      {"123", true, "", "123", false},  // the number starts the record
      {"     7", true, "", "7", false},
      {"farms - 3 -", false, "", "", false},    // a template with text after the number
      {"farms    p.3", false, "", "", false},   // not after a blank
      {"farms     Xiv", false, "", "", false},  // roman letters of one case only
      {"farms    iv3", false, "", "", false},
      {"farmsextra12", false, "", "", false},  // the page text ran into the entry text
      {"farms      a", false, "", "", false},
      {"", false, "", "", false},
  };
  for (const Case& c : cases) {
    Qlmidx::Record_Parts parts;
    ASSERT_EQ(Qlmidx::Split_Record(c.record, parts), c.merged) << c.record;
    if (!c.merged) continue;
    EXPECT_EQ(parts.Entry_Text, c.entry_text) << c.record;
    EXPECT_EQ(parts.Page_Text, c.page_text) << c.record;
    EXPECT_EQ(parts.Roman, c.roman) << c.record;
  }
}

TEST(Roman_Value, CountsLettersBeforeGreaterOnesNegative) {
  const std::pair<std::string, uint64_t> cases[] = {
      {"i", 1},          {"iv", 4},   {"ix", 9},        {"xiv", 14},
      {"xlix", 49},      {"XC", 90},  {"CD", 400},      {"cmxcix", 999},
      {"mcmxliv", 1944}, {"iiii", 4}, {"ivxlcdm", 334}, {"ccclxxxviii", 388},
  };
  for (const auto& [letters, value] : cases)
    EXPECT_EQ(Qlmidx::Roman_Value(letters), value) << letters;
}

TEST(Is_Next_Decimal, HoldsForOneMoreAtAnyLength) {
  const struct {
    const char* before;
    const char* after;
    bool next;
  } cases[] = {
      {"3", "4", true},       {"", "1", true},  // zero is the empty text
      {"9", "10", true},      {"19", "20", true},
      {"99", "100", true},    {"129", "130", true},
      {"1999", "2000", true}, {"99999999999999999999", "100000000000000000000", true},
      {"3", "3", false},      {"3", "5", false},
      {"4", "3", false},      {"9", "100", false},
      {"19", "30", false},    {"12", "23", false},
      {"99", "101", false},   {"", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Qlmidx::Is_Next_Decimal(c.before, c.after), c.next) << c.before << " " << c.after;
  }
}

// The lines of an entry laid out in Width, or none when it cannot be.
std::vector<std::string> Lay_Out(const std::string& entry_text,
                                 const std::vector<std::string>& pages, size_t width,
                                 Qlmidx::Measure measure = Qlmidx::Measure::Bytes) {
  Qlmidx::Merged_Entry entry;
  entry.Start(entry_text);
  for (const std::string& page : pages) {
    Qlmidx::Record_Parts parts;
    parts.Page_Text = page;
    parts.Roman = page.back() > '9';
    entry.Add_Page(parts);
  }
  std::vector<std::string> lines;
  if (!entry.Lay_Out(width, measure)) return lines;
  for (size_t i = 0; i < entry.Line_Count(); ++i) lines.emplace_back(entry.Line(i));
  return lines;
}

using Lines = std::vector<std::string>;

TEST(Merged_Entry, ListsEachPageOnceRomanFirstWithRanges) {
  EXPECT_EQ(Lay_Out("farms", {"3", "3", "4", "5", "7"}, 16), Lines{"farms     3-5, 7"});
  EXPECT_EQ(Lay_Out("farms", {"4", "3"}, 16), Lines{"farms       3, 4"});
  EXPECT_EQ(Lay_Out("farms", {"12", "9", "10", "11", "2"}, 16), Lines{"farms    2, 9-12"});
  EXPECT_EQ(Lay_Out("farms", {"99", "100", "101"}, 16), Lines{"farms     99-101"});
  EXPECT_EQ(Lay_Out("ab", {"14", "12", "13"}, 8), Lines{"ab 12-14"});
  EXPECT_EQ(Lay_Out("a", {"1", "iii", "ii", "i", "2", "3"}, 14), Lines{"a   i-iii, 1-3"});
  // One value is one page, whatever its case or leading zeros.
  EXPECT_EQ(Lay_Out("a", {"iv", "IV", "07", "7", "8"}, 14), Lines{"a    IV, 07, 8"});
  // Roman and arabic pages of one value are not one run.
  EXPECT_EQ(Lay_Out("a", {"ii", "3", "iii", "4", "iv", "5"}, 14), Lines{"a   ii-iv, 3-5"});
}

// With -u8 the entry text is measured in display columns: the lines have
// the width in columns, more bytes than columns where the text has accents.
TEST(Merged_Entry, ColumnsOfAUtf8EntryText) {
  EXPECT_EQ(Lay_Out("\xC3\xA9lan", {"3", "1", "2"}, 12, Qlmidx::Measure::Columns),
            Lines{"\xC3\xA9lan     1-3"});
  EXPECT_EQ(Lay_Out("\xE4\xB8\xAD\xE6\x96\x87", {"1", "3", "5", "7"}, 10, Qlmidx::Measure::Columns),
            (Lines{"\xE4\xB8\xAD\xE6\x96\x87 1, 3,", "      5, 7"}));
  // Counted in bytes the same text is wider and leaves less room.
  EXPECT_EQ(Lay_Out("\xC3\xA9lan", {"3", "1", "2"}, 12), Lines{"\xC3\xA9lan    1-3"});
}

TEST(Merged_Entry, WrapsWholePartsOntoContinuationLines) {
  // Lines filled exactly, one blank after the text and four at the left.
  EXPECT_EQ(Lay_Out("notes", {"1", "3", "5", "7", "9", "11"}, 14),
            (Lines{"notes 1, 3, 5,", "      7, 9, 11"}));
  // "5" would fit but for the comma that follows it.
  EXPECT_EQ(Lay_Out("notes", {"1", "3", "5", "7", "9", "11"}, 13),
            (Lines{"notes   1, 3,", "     5, 7, 9,", "           11"}));
  // No part beside a long text.
  EXPECT_EQ(Lay_Out("long entry text", {"1", "3"}, 16),
            (Lines{"long entry text ", "            1, 3"}));
}

TEST(Merged_Entry, RefusesWhatItCannotLayOut) {
  // The text line would be blank but for one character: it would read as a
  // heading.
  EXPECT_EQ(Lay_Out("a", {"12", "13", "14"}, 6), Lines{});
  EXPECT_EQ(Lay_Out("", {"12", "13", "14"}, 5), Lines{});
  // A part wider than a continuation line.
  EXPECT_EQ(Lay_Out("abcd", {"1234", "1236"}, 8), Lines{});
}

class Merge_Step : public ::testing::Test {
 protected:
  std::string Sort(const std::vector<std::string>& records, int body_lines) {
    std::string bytes;
    for (const std::string& record : records) bytes += record + "\r\n";
    dir_.Write(std::string(Qlmidx::Work_File_Name), bytes);
    state_.Work_File = Qlmidx::Work_File_Name;
    state_.Entry_Width = records.front().size();
    state_.Entry_Count = records.size();
    state_.Body_Lines = body_lines;
    state_.Merge_Pages = true;
    Qlmidx::Sort_Entries(state_);
    return dir_.Read(state_.Work_File);
  }

  Temp_Dir dir_;
  Current_Directory here_{dir_.Root()};
  Qlmidx::Run_State state_;
};

TEST_F(Merge_Step, GathersTheRecordsOfATextThatAnotherSortsAmong) {
  // "a      0 5" sorts between the two pages of "a" (its "0" between the
  // blank and the "1"); its own text ends in "0".
  EXPECT_EQ(Sort({"a      123", "a      0 5", "a        3"}, 10),
            "A         \r\nA         \r\na   3, 123\r\na      0 5\r\n");
  EXPECT_EQ(state_.Entry_Count, 4u);
}

TEST_F(Merge_Step, KeepsTheRecordsOfAnEntryItCannotLayOut) {
  // "12-14" has no room beside "a" nor on a continuation line: the records
  // stay as they are, the repeated one too.
  EXPECT_EQ(Sort({"a   14", "a   12", "a   13", "a   12", "b    1"}, 10),
            "A     \r\nA     \r\na   12\r\na   12\r\na   13\r\na   14\r\n"
            "B     \r\nB     \r\nb    1\r\n");
  EXPECT_EQ(state_.Entry_Count, 9u);
}

TEST_F(Merge_Step, MovesAnEntryThatWouldRunPastTheColumnEnd) {
  // Columns of 4 lines. The three lines of "bb" would take lines 7 to 9 (of
  // column 2 and the next column 1): two blank lines fill column 2 instead.
  // "cc", of five lines, is longer than a column and is split.
  const std::vector<std::string> records = {"cc    9", "a     1", "bb    1", "bb    3", "cc    1",
                                            "bb    5", "cc    3", "ab    1", "cc    5", "cc    7"};
  EXPECT_EQ(Sort(records, 4),
            "A      \r\nA      \r\na     1\r\nab    1\r\n"
            "B      \r\nB      \r\n       \r\n       \r\n"
            "bb   1,\r\n     3,\r\n      5\r\n"
            "C      \r\nC      \r\n"
            "cc   1,\r\n     3,\r\n     5,\r\n     7,\r\n      9\r\n");
  EXPECT_EQ(state_.Entry_Count, 18u);
}

}  // namespace

#include "common/text_measure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Placement {
  long column;
  std::string text;
};

// The same placements on a line by bytes and on a line by columns.
template <typename Line>
std::string Compose(Line& line, size_t columns, const std::vector<Placement>& placements,
                    size_t& last_used) {
  line.Clear(columns);
  for (const Placement& p : placements) line.Place(p.column, p.text);
  last_used = line.Last_Used(columns);
  return std::string(line.Bytes(columns));
}

// For ASCII text a line by bytes holds what a line by columns holds:
// overlapping pieces, pieces cut at the last column, pieces past it, blanks
// that end a piece, and an empty line.
TEST(Text_Measure, ByteLineComposesAsTheColumnLineOnAscii) {
  const struct Case {
    size_t columns;
    std::vector<Placement> placements;
    std::string bytes;
    size_t last_used;
  } cases[] = {
      {10, {{1, "abc"}, {3, "XY"}}, "abXY      ", 4},
      {6, {{4, "long text"}}, "   lon", 6},
      {5, {{6, "past"}, {2, ""}}, "     ", 0},
      {8, {{2, "a b  "}}, " a b    ", 4},
      {0, {{1, "x"}}, "", 0},
      {12, {{1, "dots......."}, {9, " 12"}}, "dots.... 12 ", 11},
  };
  Text_Measure::Byte_Line bytes(20);
  Utf8_Text::Column_Line columns(20);
  for (const Case& c : cases) {
    size_t byte_last = 99, column_last = 99;
    EXPECT_EQ(Compose(bytes, c.columns, c.placements, byte_last), c.bytes);
    EXPECT_EQ(Compose(columns, c.columns, c.placements, column_last), c.bytes);
    EXPECT_EQ(byte_last, c.last_used) << c.bytes;
    EXPECT_EQ(column_last, c.last_used) << c.bytes;
  }
  EXPECT_THROW(bytes.Clear(21), range_error);
  bytes.Clear(3);
  EXPECT_THROW(bytes.Place(0, "x"), range_error);
}

// Underline bytes: an ASCII byte goes through the byte rule; by bytes every
// other byte is one mark, by columns every other character one mark per
// column (none for a combining mark).
TEST(Text_Measure, UnderlineBytesPerCharacter) {
  auto underline = [](auto measure, std::string_view text) {
    std::string out;
    Text_Measure::For_Underline_Bytes<decltype(measure)>(
        text, '_', [](char c) { return c == ' ' ? ' ' : '-'; }, [&out](char c) { out += c; });
    return out;
  };
  const std::string wide = "\xe4\xb8\xad";    // 2 columns
  const std::string combining = "e\xcc\x81";  // e and a combining acute
  EXPECT_EQ(underline(Text_Measure::Bytes{}, "a b"), "- -");
  EXPECT_EQ(underline(Text_Measure::Columns{}, "a b"), "- -");
  EXPECT_EQ(underline(Text_Measure::Bytes{}, wide), "___");
  EXPECT_EQ(underline(Text_Measure::Columns{}, wide), "__");
  EXPECT_EQ(underline(Text_Measure::Columns{}, combining), "-");
  EXPECT_EQ(underline(Text_Measure::Columns{}, "\xff"), "_");
}

TEST(Text_Measure, WidthAndPrefix) {
  EXPECT_EQ(Text_Measure::Bytes::Width("\xe4\xb8\xad"), 3);
  EXPECT_EQ(Text_Measure::Columns::Width("\xe4\xb8\xad"), 2);
  EXPECT_EQ(Text_Measure::Bytes::Prefix_Of_Width("abcdef", 4), 4u);
  EXPECT_EQ(Text_Measure::Bytes::Prefix_Of_Width("abc", 9), 3u);
  EXPECT_EQ(Text_Measure::Bytes::Prefix_Of_Width("abc", -2), 0u);
  EXPECT_EQ(Text_Measure::Columns::Prefix_Of_Width("\xe4\xb8\xad\xe4\xb8\xad", 3), 3u);
}

}  // namespace

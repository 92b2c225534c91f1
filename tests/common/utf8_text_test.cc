#include "common/utf8_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace std::string_literals;

// Bytes of the characters used below: e acute (2 bytes), a combining acute
// accent (2 bytes, 0 columns), a CJK ideograph (3 bytes, 2 columns), the
// no-break space (2 bytes) and an emoji (4 bytes, 2 columns).
const std::string E_Acute = "\xC3\xA9";
const std::string Combining_Acute = "\xCC\x81";
const std::string Ideograph = "\xE4\xB8\xAD";
const std::string No_Break_Space = "\xC2\xA0";
const std::string Emoji = "\xF0\x9F\x98\x80";

TEST(Utf8_Text, WidthCountsColumnsAsAReaderSeesThem) {
  struct Case {
    std::string text;
    long width;
  } cases[] = {
      {"", 0},
      {"plain ASCII text, longer than eight bytes", 41},
      {"caf" + E_Acute, 4},
      {"e" + Combining_Acute, 1},
      {Ideograph + Ideograph, 4},
      {"a" + No_Break_Space + "b", 3},
      {Emoji, 2},
      {"\x80", 1},              // a lone continuation byte
      {"\xC3", 1},              // a lead byte at the end
      {"\xC3x", 2},             // a lead byte not followed by a continuation
      {"\xE4\xB8", 2},          // a sequence cut short: two bytes of one column
      {"\xC0\xAF", 2},          // an overlong form
      {"\xED\xA0\x80", 3},      // a surrogate
      {"\xF4\x90\x80\x80", 4},  // beyond U+10FFFF
      {"\x01\x1B", 2},          // ASCII control bytes are one column, as bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8_Text::Width(c.text), c.width) << c.text;
  }
}

// The word-at-a-time checks against a plain loop over the bytes: every
// length up to 40 (the padded form up to 16), a byte above 127 at every place
// inside and just outside the text.
TEST(Utf8_Text, IsAsciiAgreesWithAByteLoop) {
  for (size_t size = 0; size <= 40; ++size) {
    for (size_t at = 0; at <= size + 16; ++at) {
      std::string buffer(size + 16, 'a');
      if (at < buffer.size()) buffer[at] = '\xC3';
      const std::string_view text(buffer.data(), size);
      bool plain = true;
      for (char c : text) plain = plain && static_cast<unsigned char>(c) < 0x80;
      EXPECT_EQ(Utf8_Text::Is_Ascii(text), plain) << size << " " << at;
      if (size <= 16) {
        EXPECT_EQ(Utf8_Text::Is_Ascii_Padded(buffer.data(), size), plain) << size << " " << at;
      }
    }
  }
}

TEST(Utf8_Text, PrefixOfWidthTakesWholeCharactersAndTheirMarks) {
  struct Case {
    std::string text;
    long columns;
    size_t bytes;
    long width;
  } cases[] = {
      {"abcdef", 3, 3, 3},
      {"abc", 10, 3, 3},
      {"ab" + E_Acute + "d", 3, 4, 3},
      {"ab" + Ideograph, 3, 2, 2},  // the wide character does not fit in one column
      {"ab" + Ideograph, 4, 5, 4},
      {"e" + Combining_Acute + "x", 1, 3, 1},  // the mark goes with its letter
      {"abc", 0, 0, 0},
      {"abc", -2, 0, 0},
  };
  for (const Case& c : cases) {
    long width = -1;
    EXPECT_EQ(Utf8_Text::Prefix_Of_Width(c.text, c.columns, &width), c.bytes) << c.text;
    EXPECT_EQ(width, c.width) << c.text;
  }
}

TEST(Utf8_Text, WholePrefixNeverEndsInsideACharacter) {
  struct Case {
    std::string text;
    size_t bytes;
    size_t prefix;
  } cases[] = {
      {"abcdef", 4, 4},
      {"abc", 7, 3},
      {"ab" + E_Acute, 3, 2},
      {"ab" + E_Acute, 4, 4},
      {"a" + Ideograph + "b", 2, 1},
      {"a" + Ideograph + "b", 3, 1},
      {"a" + Ideograph + "b", 4, 4},
      {"a" + Emoji, 4, 1},
      {"ab\xC3x", 3, 3},     // an invalid lead byte is a character of its own
      {"ab\x80\x80", 3, 3},  // so are stray continuation bytes
      {E_Acute, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8_Text::Whole_Prefix(c.text, c.bytes), c.prefix) << c.text << " " << c.bytes;
  }
}

TEST(Utf8_Text, UpperFirstMapsTheFirstCharacter) {
  struct Case {
    std::string text;
    std::string upper;
  } cases[] = {
      {"apple", "A"},
      {"Zebra", "Z"},
      {"1st", "1"},
      {E_Acute + "t" + E_Acute, "\xC3\x89"},
      {"\xC3\xB6l", "\xC3\x96"},  // o with diaeresis
      {"\xCE\xB1", "\xCE\x91"},   // Greek alpha
      {Ideograph, Ideograph},
      {"\xFF"
       "abc",
       "\xFF"},
  };
  for (const Case& c : cases) {
    char out[4];
    size_t length = Utf8_Text::Upper_First(c.text, out);
    EXPECT_EQ(std::string(out, length), c.upper) << c.text;
  }
}

TEST(Utf8_Text, ColumnLinePlacesByColumnsAndLaterTextWins) {
  Utf8_Text::Column_Line line(20);
  line.Clear(10);
  line.Place(1, "caf" + E_Acute);
  line.Place(8, "xyz");
  EXPECT_EQ(line.Bytes(10), "caf" + E_Acute + "   xyz");
  EXPECT_EQ(line.Last_Used(10), 10u);
  EXPECT_EQ(line.Last_Used(6), 4u);

  // A character that would pass the last column is left out, with the rest.
  line.Clear(5);
  line.Place(4, Ideograph + Ideograph);
  EXPECT_EQ(line.Bytes(5), "   " + Ideograph);

  // Covering one half of a wide character blanks the other half.
  line.Clear(6);
  line.Place(1, Ideograph + Ideograph + Ideograph);
  line.Place(2, "a");
  line.Place(5, "b");
  EXPECT_EQ(line.Bytes(6), " a" + Ideograph + "b ");
  EXPECT_EQ(line.Last_Used(6), 5u);

  // Zero-width characters go with the character before them.
  line.Clear(4);
  line.Place(1, "e" + Combining_Acute + "f");
  line.Place(2, "g");
  EXPECT_EQ(line.Bytes(4), "e" + Combining_Acute + "g  ");

  // Blanks placed count as blanks at the end of the line.
  line.Clear(4);
  line.Place(1, "a  ");
  EXPECT_EQ(line.Last_Used(4), 1u);
  EXPECT_EQ(line.Bytes(2), "a ");
}

}  // namespace

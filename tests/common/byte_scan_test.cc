// Each word-at-a-time search against the plain byte loop it stands for: one
// chosen byte (every value) at every position of texts of every length around
// the word and group sizes, from every start alignment, on backgrounds that
// make the carries and borrows between bytes matter; then random texts.
#include "common/byte_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/source_file.h"

namespace {

constexpr size_t Max_Length = 2 * Byte_Scan::Group_Size + 3;
constexpr size_t Alignments[] = {0, 1, Byte_Scan::Word_Size - 1};
// Room behind the text for the searches that read past its end.
constexpr size_t Behind = Byte_Scan::Group_Size;

unsigned char Byte(char c) { return static_cast<unsigned char>(c); }

size_t Plain_First_Above_Blank(const char* text, size_t from, size_t size) {
  for (size_t i = from; i < size; ++i) {
    if (Byte(text[i]) > ' ') return i;
  }
  return size;
}

size_t Plain_Word_End(const char* text, size_t i) {
  while (Byte(text[i]) > ' ') ++i;
  return i;
}

// The gap starts of a line, found one way or the other; compared as a whole.
struct Gaps {
  int count = 0;
  std::array<int, Max_Length + 1> starts{};
  bool operator==(const Gaps& other) const {
    return count == other.count &&
           std::equal(starts.begin(), starts.begin() + count, other.starts.begin());
  }
};

std::ostream& operator<<(std::ostream& out, const Gaps& gaps) {
  for (int i = 0; i < gaps.count; ++i) out << gaps.starts[static_cast<size_t>(i)] << ' ';
  return out;
}

Gaps Plain_Gap_Starts(const char* line, int first, int used) {
  Gaps gaps;
  for (int i = first + 1; i < used; ++i) {
    if (line[i] == ' ' && line[i - 1] != ' ') gaps.starts[static_cast<size_t>(gaps.count++)] = i;
  }
  return gaps;
}

Gaps Gap_Starts(const char* line, int first, int used) {
  Gaps gaps;
  gaps.count = Byte_Scan::Gap_Starts(line, first, used, gaps.starts.data());
  return gaps;
}

size_t Plain_Find_Any_Of(const char* text, size_t size, char a, char b, char c) {
  for (size_t i = 0; i < size; ++i) {
    if (text[i] == a || text[i] == b || text[i] == c) return i;
  }
  return size;
}

size_t Plain_First_Outside(const char* text, size_t size, unsigned char low, unsigned char high) {
  for (size_t i = 0; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < low || c > high) return i;
  }
  return size;
}

size_t Plain_Plain_Length(const char* text, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    const char c = text[i];
    if (c == '\n' || c == '\f' || c == '\r' || c == 26) return i;
  }
  return size;
}

// The line scan as three plain loops: the stop, the first marked byte before
// it, any byte above 127 before it.
Byte_Scan::Line_Scan Plain_Scan_Line(const char* text, size_t size, char a, char b) {
  const size_t stop = Plain_Plain_Length(text, size);
  const size_t first_marked = Plain_Find_Any_Of(text, stop, '\t', a, b);
  bool ascii = true;
  for (size_t i = 0; i < stop; ++i) ascii = ascii && Byte(text[i]) < 0x80;
  return {stop, first_marked, ascii};
}

// Scan_Line against the plain loops, field by field.
void Expect_Scan_As_Plain(const char* text, size_t size, char a, char b) {
  const Byte_Scan::Line_Scan scan = Byte_Scan::Scan_Line(text, size, a, b);
  const Byte_Scan::Line_Scan plain = Plain_Scan_Line(text, size, a, b);
  ASSERT_EQ(scan.Stop, plain.Stop);
  ASSERT_EQ(scan.First_Marked, plain.First_Marked);
  ASSERT_EQ(scan.Ascii, plain.Ascii);
}

// Backgrounds next to the bytes that the marks treat specially.
const char Backgrounds[] = {' ', '!', '\x1F', '\x80', '\xFF'};

// The start positions tried: the first byte, and at and after the chosen one.
std::vector<size_t> Starts(size_t position, size_t length) {
  std::vector<size_t> starts = {0};
  for (size_t at : {position, position + 1}) {
    if (at > 0 && at <= length) starts.push_back(at);
  }
  return starts;
}

// Calls Check(text, length) with the bytes of a text at Text[0 .. length),
// followed by Behind bytes of Tail: every alignment, length, background,
// position and value of the one chosen byte (a position at or past the
// length puts the byte behind the text, where it must not count).
template <typename Check>
void For_Every_Text(char tail, Check check) {
  std::vector<char> buffer(Byte_Scan::Word_Size + Max_Length + Behind + 1);
  for (size_t alignment : Alignments) {
    char* text = buffer.data() + alignment;
    for (size_t length = 0; length <= Max_Length; ++length) {
      for (char background : Backgrounds) {
        for (size_t position = 0; position <= length + 1; ++position) {
          for (int value = 0; value < 256; ++value) {
            std::fill(buffer.begin(), buffer.end(), tail);
            std::fill(text, text + length, background);
            text[position] = static_cast<char>(value);
            check(text, length, position);
            if (testing::Test::HasFailure()) {
              ADD_FAILURE() << "alignment " << alignment << ", length " << length << ", background "
                            << Byte(background) << ", byte " << value << " at " << position;
              return;
            }
          }
        }
      }
    }
  }
}

TEST(Byte_Scan, FirstAboveBlankAsTheByteLoop) {
  for (char tail : {' ', 'x'}) {
    For_Every_Text(tail, [](const char* text, size_t length, size_t position) {
      for (size_t from : Starts(position, length)) {
        ASSERT_EQ(Byte_Scan::First_Above_Blank(text, from, length),
                  Plain_First_Above_Blank(text, from, length));
      }
    });
  }
}

TEST(Byte_Scan, PaddedWordEndAsTheByteLoop) {
  // The text is followed by blanks, as the engine pads it.
  For_Every_Text(' ', [](const char* text, size_t length, size_t position) {
    for (size_t from : Starts(position, length)) {
      ASSERT_EQ(Byte_Scan::Padded_Word_End(text, from), Plain_Word_End(text, from));
    }
  });
}

TEST(Byte_Scan, GapStartsAsTheByteLoop) {
  for (char tail : {' ', 'x'}) {
    For_Every_Text(tail, [](const char* text, size_t length, size_t position) {
      // The search starts after a byte that is no blank.
      for (size_t start : Starts(position, length)) {
        const int first = static_cast<int>(start);
        if (start >= length || text[first] == ' ') continue;
        ASSERT_EQ(Gap_Starts(text, first, static_cast<int>(length)),
                  Plain_Gap_Starts(text, first, static_cast<int>(length)));
      }
    });
  }
}

TEST(Byte_Scan, FindAnyOfAsTheByteLoop) {
  For_Every_Text('\t', [](const char* text, size_t length, size_t) {
    ASSERT_EQ(Byte_Scan::Find_Any_Of(text, length, '\t', '@', '\xFF'),
              Plain_Find_Any_Of(text, length, '\t', '@', '\xFF'));
  });
}

// Marks of every kind: printable, a control byte that is no line end, a
// byte above 127, a line end itself (which never counts as marked).
TEST(Byte_Scan, ScanLineAsTheByteLoops) {
  const std::pair<char, char> marks[] = {{'@', '\\'}, {'\0', '\x1F'}, {'\xFF', '@'}, {'\n', '\r'}};
  for (char tail : {'\n', 'x', '@'}) {
    For_Every_Text(tail, [&marks](const char* text, size_t length, size_t) {
      for (auto [a, b] : marks) Expect_Scan_As_Plain(text, length, a, b);
    });
  }
}

TEST(Byte_Scan, FirstOutsideAsTheByteLoop) {
  for (auto [low, high] : {std::pair<unsigned char, unsigned char>{0x20, 0x7E}, {0, 0x7F}}) {
    For_Every_Text('x', [low = low, high = high](const char* text, size_t length, size_t) {
      ASSERT_EQ(Byte_Scan::First_Outside(text, length, low, high),
                Plain_First_Outside(text, length, low, high));
    });
  }
}

TEST(Byte_Scan, PlainLengthAsTheByteLoop) {
  for (char tail : {'\n', 'x'}) {
    For_Every_Text(tail, [](const char* text, size_t length, size_t) {
      ASSERT_EQ(Source_File::Plain_Length(text, length), Plain_Plain_Length(text, length));
      Expect_Scan_As_Plain(text, length, '@', '\0');
    });
  }
}

// Texts of bytes drawn from a few that matter, so that runs and neighbours
// of every kind occur.
TEST(Byte_Scan, RandomTextsAsTheByteLoop) {
  const char alphabet[] = {' ',    ' ', ' ',  'a',    '.', '\t',   '\n',   '\r',   '\f',
                           '\x1A', '@', '\0', '\x1F', '!', '\x7F', '\x80', '\xFF', '\xDF'};
  std::mt19937 random(14);
  std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 1);
  std::vector<char> buffer(Max_Length + Behind + 1);
  for (int round = 0; round < 20000; ++round) {
    const size_t length = round % (Max_Length + 1);
    for (char& c : buffer) c = alphabet[pick(random)];
    const char* text = buffer.data();
    for (size_t from = 0; from <= length; ++from) {
      ASSERT_EQ(Byte_Scan::First_Above_Blank(text, from, length),
                Plain_First_Above_Blank(text, from, length));
    }
    ASSERT_EQ(Byte_Scan::Find_Any_Of(text, length, '\t', '@', '\0'),
              Plain_Find_Any_Of(text, length, '\t', '@', '\0'));
    ASSERT_EQ(Source_File::Plain_Length(text, length), Plain_Plain_Length(text, length));
    Expect_Scan_As_Plain(text, length, '@', '\0');
    ASSERT_EQ(Byte_Scan::First_Outside(text, length, 0x20, 0x7E),
              Plain_First_Outside(text, length, 0x20, 0x7E));
    for (int first = 0; first < static_cast<int>(length); ++first) {
      if (text[first] == ' ') continue;
      ASSERT_EQ(Gap_Starts(text, first, static_cast<int>(length)),
                Plain_Gap_Starts(text, first, static_cast<int>(length)));
    }
    buffer[length] = ' ';  // the padding the word end needs
    for (size_t from = 0; from <= length; ++from) {
      ASSERT_EQ(Byte_Scan::Padded_Word_End(text, from), Plain_Word_End(text, from));
    }
  }
}

// Both forms of the group's bits against the bytes: every single mark and
// random sets of marks.
TEST(Byte_Scan, GroupBitsAsTheByteLoop) {
  const auto check = [](const std::array<bool, Byte_Scan::Group_Size>& marked) {
    Byte_Scan::Bytes marks{};
    uint32_t expected = 0;
    for (size_t i = 0; i < Byte_Scan::Group_Size; ++i) {
      marks[i] = marked[i] ? 0xFF : 0;
      if (marked[i]) expected |= uint32_t{1} << i;
    }
    ASSERT_EQ(Byte_Scan::Group_Bits(marks), expected);
    ASSERT_EQ(Byte_Scan::Portable_Group_Bits(marks), expected);
  };
  check({});
  for (size_t i = 0; i < Byte_Scan::Group_Size; ++i) {
    std::array<bool, Byte_Scan::Group_Size> one{};
    one[i] = true;
    check(one);
  }
  std::mt19937 random(31);
  for (int round = 0; round < 10000; ++round) {
    std::array<bool, Byte_Scan::Group_Size> marked{};
    for (bool& m : marked) m = (random() & 1) != 0;
    check(marked);
  }
}

TEST(Byte_Scan, WordsLoadInTheirByteOrder) {
  const char bytes[] = "\x01\x02\x03\x04\x05\x06\x07\x88";
  EXPECT_EQ(Byte_Scan::Load_Low_First(bytes), 0x8807060504030201ULL);
  EXPECT_EQ(Byte_Scan::Load_High_First(bytes), 0x0102030405060788ULL);
  EXPECT_EQ(Byte_Scan::Byte_Swap(0x0102030405060788ULL), 0x8807060504030201ULL);
}

}  // namespace

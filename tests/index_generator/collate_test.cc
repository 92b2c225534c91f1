// The order of -c on random entry sets: a total order (a shuffled copy of
// the same records sorts to the same bytes, with and without -m), every
// heading the base letter of the entries under it, and Latin-1 records
// without -u8 sorted exactly as the same characters in UTF-8 with -u8.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "index_generator/qlmidx_sort.h"
#include "tests/common/temp_dir.h"

namespace {

constexpr size_t Width = 16;

// Latin-1 characters and the heading each gives as the first letter of an
// entry text; a character without one heads with itself.
struct Letter {
  char Byte;
  char Heading;
};
constexpr Letter Letters[] = {
    {'a', 'A'},    {'A', 'A'},    {'\xE0', 'A'}, {'e', 'E'}, {'E', 'E'}, {'\xE9', 'E'},
    {'\xC9', 'E'}, {'\xE8', 'E'}, {'\xDF', 'S'}, {'s', 'S'}, {'z', 'Z'}, {'Z', 'Z'},
    {'0', '0'},    {'9', '9'},    {'-', '-'},    {' ', ' '}, {'!', '!'},
};

std::string Latin1_To_Utf8(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 128) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return out;
}

// Records of Width bytes: a text of letters from the table beginning with
// a letter (so that it ends in no blank), blanks and a page number.
std::vector<std::string> Records(std::mt19937& random, bool levels) {
  std::vector<std::string> records;
  for (int i = 0; i < 400; ++i) {
    std::string text(1, Letters[random() % 12].Byte);
    const size_t length = random() % 8;
    for (size_t k = 0; k < length; ++k) text += Letters[random() % std::size(Letters)].Byte;
    if (levels && random() % 3 == 0) text += std::string("!") + Letters[random() % 12].Byte;
    while (text.back() == ' ' || text.back() == '!') text.pop_back();
    const std::string page = std::to_string(1 + random() % 30);
    text.append(Width - text.size() - page.size(), ' ');
    records.push_back(text.append(page));
  }
  return records;
}

class Collate_Step : public ::testing::Test {
 protected:
  std::string Sort(const std::vector<std::string>& records, bool merge, bool utf8) {
    std::string bytes;
    for (const std::string& record : records)
      bytes += (utf8 ? Latin1_To_Utf8(record) : record) + "\r\n";
    dir_.Write(std::string(Qlmidx::Work_File_Name), bytes);
    Qlmidx::Run_State state;
    state.Work_File = Qlmidx::Work_File_Name;
    state.Entry_Width = Width;
    state.Entry_Count = records.size();
    state.Body_Lines = 10000;
    state.Collate = true;
    state.Merge_Pages = merge;
    state.Utf8 = utf8;
    Qlmidx::Sort_Entries(state);
    return dir_.Read(state.Work_File);
  }

  Temp_Dir dir_;
  Current_Directory here_{dir_.Root()};
};

TEST_F(Collate_Step, TheOrderDoesNotDependOnTheInputOrder) {
  std::mt19937 random(27);
  for (const bool merge : {false, true}) {
    for (int round = 0; round < 5; ++round) {
      std::vector<std::string> records = Records(random, merge);
      const std::string sorted = Sort(records, merge, false);
      std::shuffle(records.begin(), records.end(), random);
      EXPECT_EQ(Sort(records, merge, false), sorted) << "merge " << merge << " round " << round;
      std::reverse(records.begin(), records.end());
      EXPECT_EQ(Sort(records, merge, true), Latin1_To_Utf8(sorted));
    }
  }
}

TEST_F(Collate_Step, EveryHeadingIsTheBaseLetterOfTheEntriesUnderIt) {
  std::mt19937 random(23);
  const std::string sorted = Sort(Records(random, false), false, false);
  std::vector<std::string> lines;
  for (size_t start = 0; start < sorted.size();) {
    const size_t end = sorted.find("\r\n", start);
    lines.push_back(sorted.substr(start, end - start));
    start = end + 2;
  }
  char heading = 0;
  std::string seen;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.find_first_not_of(' ', 1) == std::string::npos) {
      // A heading pair: two equal lines, a heading not seen before.
      ASSERT_LT(i + 1, lines.size());
      EXPECT_EQ(lines[i + 1], line);
      heading = line[0];
      EXPECT_EQ(seen.find(heading), std::string::npos) << "heading " << heading << " twice";
      seen += heading;
      ++i;
      continue;
    }
    const auto* const letter = std::find_if(std::begin(Letters), std::end(Letters),
                                            [&line](const Letter& l) { return l.Byte == line[0]; });
    ASSERT_NE(letter, std::end(Letters));
    EXPECT_EQ(heading, letter->Heading) << line;
  }
  EXPECT_EQ(seen, "AESZ") << "one group per letter, in alphabetical order";
}

}  // namespace

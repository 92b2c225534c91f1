// The sort step on hand-made work files: the order must be that of unsigned
// character codes for every record width (shorter and longer than the
// eight-byte words the sort compares, and widths in between), with long
// shared beginnings, non-adjacent duplicates, tabs and bytes above 127; a
// work file with other line ends must give the same result, and a broken
// one must fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "index_generator/qlmidx_sort.h"
#include "tests/common/temp_dir.h"

namespace {

class Sort_Step : public ::testing::Test {
 protected:
  // Runs the step on the records written with the given line end; answers
  // the work file it leaves.
  std::string Sort(const std::vector<std::string>& records, const std::string& line_end) {
    std::string bytes;
    for (const std::string& record : records) bytes += record + line_end;
    dir_.Write(std::string(Qlmidx::Work_File_Name), bytes);
    state_.Work_File = Qlmidx::Work_File_Name;
    state_.Entry_Width = records.front().size();
    state_.Entry_Count = records.size();
    Qlmidx::Sort_Entries(state_);
    return dir_.Read(state_.Work_File);
  }

  Temp_Dir dir_;
  Current_Directory here_{dir_.Root()};
  Qlmidx::Run_State state_;
};

// Records of one width that share long beginnings: a few stems, each
// followed by a few endings, so that many records agree in their first
// eight, sixteen or more bytes.
std::vector<std::string> Records(size_t width, std::mt19937& random) {
  const std::string alphabet = std::string(" \taAbB0~") + '\x80' + '\xff';
  auto some_text = [&](size_t length) {
    std::string text;
    for (size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    return text;
  };
  std::vector<std::string> stems;
  stems.reserve(12);
  for (int i = 0; i < 12; ++i) stems.push_back(some_text(random() % (width + 1)));
  std::vector<std::string> records;
  for (int i = 0; i < 3000; ++i) {
    std::string record = stems[random() % stems.size()];
    record += some_text(width - record.size()).substr(0, random() % 3 == 0 ? 0 : width);
    record.resize(width, 'a');
    records.push_back(record);
  }
  return records;
}

// The upper case of the ASCII letters, all other codes unchanged.
char Upper_Case(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The work file the step must leave: the records in order of unsigned
// character codes, a heading pair before each run of one upper-case first
// character.
std::string Expected_Work_File(std::vector<std::string> records) {
  std::sort(records.begin(), records.end());  // std::string compares bytes as unsigned
  std::string bytes;
  char letter = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const char first = Upper_Case(records[i][0]);
    if (i == 0 || first != letter) {
      letter = first;
      std::string heading(records[i].size(), ' ');
      heading[0] = letter;
      for (int copy = 0; copy < 2; ++copy) bytes.append(heading).append("\r\n");
    }
    bytes.append(records[i]).append("\r\n");
  }
  return bytes;
}

TEST_F(Sort_Step, OrdersRecordsOfEveryWidthByUnsignedCodes) {
  std::mt19937 random(11);
  for (size_t width : {1, 3, 7, 8, 9, 12, 15, 16, 17, 24, 35, 70}) {
    SCOPED_TRACE(width);
    std::vector<std::string> records = Records(width, random);
    std::string expected = Expected_Work_File(records);
    EXPECT_EQ(Sort(records, "\r\n"), expected);
  }
}

TEST_F(Sort_Step, WorkFileWithOtherLineEndsGivesTheSameOrder) {
  std::mt19937 random(12);
  std::vector<std::string> records = Records(35, random);
  std::string expected = Expected_Work_File(records);
  EXPECT_EQ(Sort(records, "\n"), expected);
}

TEST_F(Sort_Step, LineOfAnotherLengthOrMissingLineFails) {
  std::vector<std::string> records(40, "entry one          12");
  records[17] = "entry two         12";
  EXPECT_THROW(Sort(records, "\r\n"), Qlmidx::temp_file_error);

  records[17] = records[0];
  dir_.Write(std::string(Qlmidx::Work_File_Name), records[0] + "\r\n");
  state_.Work_File = Qlmidx::Work_File_Name;
  state_.Entry_Width = records[0].size();
  state_.Entry_Count = 2;
  EXPECT_THROW(Qlmidx::Sort_Entries(state_), Qlmidx::temp_file_error);
}

}  // namespace

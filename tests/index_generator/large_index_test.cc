// A large index through all three steps, in a temporary directory: the sort,
// the duplicate test and the page layout must hold for many entries and
// finish well within the test's time limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "index_generator/qlmidx_pages.h"
#include "index_generator/qlmidx_read.h"
#include "index_generator/qlmidx_sort.h"
#include "tests/common/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class Large_Index : public ::testing::Test {
 protected:
  Temp_Dir dir_;
  Current_Directory here_{dir_.Root()};
};

// "entry 000042" with its page number flush right in 35 characters.
std::string Entry(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "entry %06d", n);
  std::string page = std::to_string(n % 997 + 1);
  std::string line(35, ' ');
  line.replace(0, 12, text);
  line.replace(35 - page.size(), page.size(), page);
  return line;
}

std::string Read_Bytes(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(Large_Index, TwoHundredThousandEntriesComeOutSortedInTwoColumns) {
  constexpr int Count = 200000;
  std::vector<int> order(Count);
  for (int i = 0; i < Count; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  {
    std::ofstream idx("qlm.idx", std::ios::binary);
    idx << " 79\r\n 54\r\n";
    for (int i = 0; i < Count; ++i) {
      idx << Entry(order[i]) << "\r\n";
      if (i % 10 == 0) idx << Entry(order[i]) << "\r\n";  // dropped again
    }
  }

  Qlmidx::Run_State state;
  Qlmidx::Read_Index_File(state);
  EXPECT_EQ(state.Entry_Count, static_cast<size_t>(Count));
  Qlmidx::Sort_Entries(state);
  EXPECT_EQ(state.Entry_Count, static_cast<size_t>(Count) + 2);  // one heading pair
  Qlmidx::Write_Output(state);
  EXPECT_FALSE(fs::exists(Qlmidx::Work_File_Name));

  // The work lines in order: the "E" pair, then every entry by number; each
  // page shows 54 of them on the left and the next 54 on the right.
  std::vector<std::string> lines;
  lines.push_back(std::string(35, ' '));  // first of the pair: an empty slot
  lines.push_back("E" + std::string(34, ' '));
  for (int i = 0; i < Count; ++i) lines.push_back(Entry(i));
  std::string expected = ".nf\r\n.nap\r\n";
  for (size_t page = 0; page * 108 < lines.size(); ++page) {
    if (page > 0) expected += ".bp\r\n";
    for (size_t row = 0; row < 54 && page * 108 + row < lines.size(); ++row) {
      std::string line(79, ' ');
      line.replace(0, 35, lines[page * 108 + row]);
      size_t right = page * 108 + 54 + row;
      if (right < lines.size()) line.replace(44, 35, lines[right]);
      expected += line + "\r\n";
    }
  }
  expected += ".fi\r\n.ap\r\n";
  EXPECT_EQ(Read_Bytes("qlmidx.qlm"), expected);
}

}  // namespace

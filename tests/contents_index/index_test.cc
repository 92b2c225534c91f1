#include "contents_index/index.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/messages.h"
#include "common/source_position.h"
#include "engine/fof.h"
#include "tests/common/logged_test.h"

namespace {

const std::string Too_Long = "Warning : 4.3.C. Index line too long - truncated(doc: 0)\r\n";
const std::string Add_Entry_Error =
    "Error   : 4.2.A. Internal error in Index.Add_Entry(doc: 0)\r\n";

// Works in a directory of its own, since the index file name is relative.
class Index_Test : public Logged_Test {
 protected:
  void SetUp() override {
    Logged_Test::SetUp();
    Index::Initialize();
  }
  void TearDown() override {
    Index::Initialize();
    Logged_Test::TearDown();
  }
  std::string Read(const std::string& name) { return temp_.Read(name); }
  // The entry lines after the two header lines.
  std::string Entries() {
    Index::Close();
    std::string all = Read("qlm.idx");
    size_t first = all.find("\r\n");
    size_t second = all.find("\r\n", first + 2);
    return all.substr(second + 2);
  }

  Current_Directory here_{temp_.Root()};
};

TEST_F(Index_Test, HeaderLinesWithTheDefaultGeometry) {
  Index::Create("qlm.idx", 35, 79, 54);
  EXPECT_TRUE(Index::Is_Open());
  Index::Close();
  EXPECT_TRUE(Index::Is_Open());
  EXPECT_EQ(Read("qlm.idx"), " 79\r\n 54\r\n");
}

TEST_F(Index_Test, HeaderImagesHaveOneLeadingBlank) {
  Index::Create("qlm.idx", 35, 7, 32767);
  Index::Close();
  EXPECT_EQ(Read("qlm.idx"), " 7\r\n 32767\r\n");
}

TEST_F(Index_Test, EntryLines) {
  struct Case {
    int16_t width;
    std::string text, page, line;
    bool warned;
  };
  const std::string text_32 = "abcdefghijklmnopqrstuvwxyz012345";
  const Case cases[] = {
      {35, "nine char", "12", "nine char" + std::string(24, ' ') + "12", false},
      {35, text_32, "123", text_32 + "123", false},
      // The page text replaces the last two characters of the text.
      {35, text_32 + "67", "123", text_32 + "123", true},
      // A page text wider than the line fills it; the text does not show.
      {5, "ab", "123456", "12345", true},
      {5, "abcdefgh", "", "abcde", true},
      {5, "", "7", "    7", false},
      {50, "x", "iv", "x" + std::string(47, ' ') + "iv", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + "/" + c.page);
    Messages::Reset();
    Index::Create("qlm.idx", c.width, 79, 54);
    Index::Add_Entry(c.text, c.page);
    EXPECT_EQ(Entries(), c.line + "\r\n");
    EXPECT_EQ(Messages::Warning_Count(), c.warned ? 1 : 0);
    EXPECT_EQ(Messages::Error_Count(), 0);
  }
}

TEST_F(Index_Test, EntriesInOrderAndTheWarningText) {
  Index::Create("qlm.idx", 4, 79, 54);
  Index::Add_Entry("a", "1");
  Index::Add_Entry("bcde", "2");
  Index::Add_Entry("f", "10");
  EXPECT_EQ(Entries(), "a  1\r\nbcd2\r\nf 10\r\n");
  EXPECT_EQ(Log(), Too_Long);
}

TEST_F(Index_Test, WidestEntryLine) {
  Index::Create("qlm.idx", 32767, 79, 54);
  Index::Add_Entry("t", "9");
  EXPECT_EQ(Entries(), "t" + std::string(32765, ' ') + "9\r\n");
}

TEST_F(Index_Test, EntryWithoutAnOpenFileIsLost) {
  Index::Add_Entry("early", "1");
  EXPECT_FALSE(std::filesystem::exists("qlm.idx"));
  Index::Create("qlm.idx", 10, 79, 54);
  Index::Add_Entry("kept", "2");
  Index::Close();
  Index::Add_Entry("late", "3");
  EXPECT_EQ(Read("qlm.idx"), " 79\r\n 54\r\nkept     2\r\n");
  EXPECT_EQ(Log(), Add_Entry_Error + Add_Entry_Error);
}

TEST_F(Index_Test, CreateFailures) {
  std::filesystem::create_directory("qlm.idx");
  EXPECT_THROW(Index::Create("qlm.idx", 35, 79, 54), Index::create_error);
  EXPECT_THROW(Index::Create("other.idx", -1, 79, 54), Index::create_error);
  EXPECT_FALSE(std::filesystem::exists("other.idx"));
  EXPECT_EQ(Messages::Error_Count(), 0);
}

// The first recorded entry creates the file with the entry length and the
// geometry of that moment (the default page: margins 12 to 90, 54 body
// lines); a failed creation is reported and tried again at the next entry.
TEST_F(Index_Test, RecordEntryCreatesTheFileWithTheGeometryOfTheFirstEntry) {
  FOF::Formatted_File file = nullptr;
  bool failed = true;
  FOF::Create(file, "doc.txt", failed);
  ASSERT_FALSE(failed);
  Index::Set_Entry_Length(8);
  std::filesystem::create_directory("qlm.idx");
  Index::Record_Entry(file, "lost");
  std::filesystem::remove("qlm.idx");
  FOF::Set_Value(file, FOF::Right_Margin, 60);
  Index::Record_Entry(file, "alpha");
  Index::Set_Entry_Length(20);  // the file keeps its entry length
  FOF::Set_Value(file, FOF::Right_Margin, 70);
  Index::Record_Entry(file, "beta");
  EXPECT_EQ(Entries(), "alpha  1\r\nbeta   1\r\n");
  EXPECT_EQ(Read("qlm.idx").substr(0, 10), " 49\r\n 54\r\n");
  EXPECT_EQ(Log(), "Error   : 4.1.H. Cannot create index file(doc: 0)\r\n");
  FOF::Release(file);
}

TEST_F(Index_Test, CreateReplacesAnOldFile) {
  std::ofstream("qlm.idx") << "old contents\n";
  Index::Create("qlm.idx", 35, 70, 50);
  Index::Close();
  EXPECT_EQ(Read("qlm.idx"), " 70\r\n 50\r\n");
}

}  // namespace

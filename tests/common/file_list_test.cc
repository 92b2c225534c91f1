#include "common/file_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/arguments.h"
#include "tests/common/temp_dir.h"

namespace {

class FileListTest : public ::testing::Test {
 protected:
  std::vector<std::string> Initialize(std::vector<const char*> words, bool with_output = true) {
    words.insert(words.begin(), "qlm");
    argv_ = words;
    Arguments::Set_Command_Line(static_cast<int>(argv_.size()), argv_.data());
    File_List::Initialize(with_output, "QLM");
    std::vector<std::string> names;
    while (!File_List::At_End()) names.push_back(File_List::Next());
    return names;
  }

  Temp_Dir dir;

 private:
  Current_Directory here_{dir.Root()};
  std::vector<const char*> argv_;
};

TEST_F(FileListTest, ResponseFileExpandedInPlace) {
  dir.Write("list", "a.txt\n-- chapter two\n\nb.txt\n-db\n a.txt\n-\n  \n");
  auto names = Initialize({"first", "@list", "last", "out.txt"});
  EXPECT_EQ(names, (std::vector<std::string>{"first", "a.txt", "b.txt", "-db", " a.txt", "-", "  ",
                                             "last"}));
  EXPECT_EQ(File_List::Count(), 4);
  EXPECT_EQ(File_List::Output_Name(), "out.txt");
  EXPECT_THROW(File_List::Next(), File_List::end_of_file_list);
}

TEST_F(FileListTest, NestedResponseFilesAndTheOutputName) {
  dir.Write("outer", "x\n@inner\nz\n");
  dir.Write("inner", "y\n");
  auto names = Initialize({"@outer", "@out"});
  EXPECT_EQ(names, (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(File_List::Output_Name(), "@out");  // the output name is never expanded
}

TEST_F(FileListTest, WithoutOutputName) {
  auto names = Initialize({"a", "b"}, false);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(File_List::Output_Name(), "");
}

TEST_F(FileListTest, LongLinesComeInPiecesOf200) {
  dir.Write("list", std::string(250, 'a') + "\n");
  auto names = Initialize({"@list", "out"});
  EXPECT_EQ(names, (std::vector<std::string>{std::string(200, 'a'), std::string(50, 'a')}));
}

TEST_F(FileListTest, MissingOrCircularResponseFiles) {
  EXPECT_THROW(Initialize({"@missing", "out"}), File_List::unexpected_error);
  dir.Write("circle", "@circle\n");
  EXPECT_THROW(Initialize({"@circle", "out"}), File_List::unexpected_error);
}

TEST(Arguments, NumberedAccess) {
  const char* argv[] = {"prog", "one", "two"};
  Arguments::Set_Command_Line(3, argv);
  Arguments::Initialize("QLM");
  EXPECT_EQ(Arguments::Count(), 3);
  EXPECT_EQ(Arguments::Argument(0), "QLM");
  EXPECT_EQ(Arguments::Argument(2), "two");
  EXPECT_THROW(Arguments::Argument(3), Arguments::invalid_index);
}

}  // namespace

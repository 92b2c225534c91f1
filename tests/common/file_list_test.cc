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

// A line may be as long as the longest name the system takes; a longer one
// is an error naming the response file and the line, and no part of it
// becomes a name.
TEST_F(FileListTest, ResponseFileLinesUpToTheLongestFileName) {
  const size_t longest = File_List::Max_Response_Line_Length;
  ASSERT_EQ(longest, 4095U);
  dir.Write("list", std::string(250, 'a') + "\n" + std::string(longest, 'b') + "\n");
  auto names = Initialize({"@list", "out"});
  EXPECT_EQ(names, (std::vector<std::string>{std::string(250, 'a'), std::string(longest, 'b')}));

  dir.Write("long", "a.txt\n\n-- comment\n" + std::string(longest + 1, 'c') + "\nb.txt\n");
  dir.Write("outer", "x\n@long\n");
  try {
    Initialize({"@outer", "out"});
    ADD_FAILURE() << "a line too long was taken";
  } catch (const File_List::unexpected_error& problem) {
    EXPECT_EQ(problem.Detail, "line 4 of long is longer than 4095 bytes");
  }
}

// Response files that name only each other: the openings are bounded, and
// the error names the bound. Here 41 files each name the next one twice
// (2^40 openings without a bound); 100,000 openings are made.
TEST_F(FileListTest, ResponseFileOpeningsAreBounded) {
  for (int i = 0; i < 41; ++i) {
    std::string next = "@r" + std::to_string(i + 1) + "\n";
    dir.Write("r" + std::to_string(i), next + next);
  }
  dir.Write("r41", "");
  try {
    Initialize({"@r0", "out"});
    ADD_FAILURE() << "the openings were not bounded";
  } catch (const File_List::unexpected_error& problem) {
    EXPECT_EQ(problem.Detail, "more than 100000 response file openings");
  }
  // 100,000 openings exactly are allowed: 99,999 empty files and the list.
  std::string list;
  for (int i = 0; i < 99999; ++i) list += "@r41\n";
  dir.Write("many", list + "name\n");
  EXPECT_EQ(Initialize({"@many", "out"}), (std::vector<std::string>{"name"}));
  dir.Write("many", list + "@r41\n");
  EXPECT_THROW(Initialize({"@many", "out"}), File_List::unexpected_error);
}

// Exactly 1,000,000 names are taken; one more is refused, the error naming
// the limit.
TEST_F(FileListTest, NameLimitHoldsExactly) {
  std::string list;
  for (size_t i = 0; i < File_List::Max_Names - 1; ++i) list += "-db\n";
  dir.Write("list", list);
  EXPECT_EQ(Initialize({"@list", "last", "out"}).size(), 1000000U);
  try {
    Initialize({"@list", "one", "two", "out"});
    ADD_FAILURE() << "1,000,001 names were taken";
  } catch (const File_List::unexpected_error& problem) {
    EXPECT_EQ(problem.Detail, "more than 1000000 names in the file list");
  }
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

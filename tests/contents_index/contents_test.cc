#include "contents_index/contents.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/checked.h"
#include "common/messages.h"
#include "common/output_file.h"
#include "common/source_position.h"
#include "engine/fof.h"
#include "tests/common/logged_test.h"

namespace {

const std::string Empty_Table = "Warning : 4.3.E. Current contents table is empty(doc: 0)\r\n";
const std::string Too_Long = "Warning : 4.3.A. Contents line too long - truncated(doc: 0)\r\n";
const std::string Print_Error = "Error   : 4.2.O. Internal error in Contents.Print(doc: 0)\r\n";

// The indentation the engine puts before every nofill line with the default
// left margin of 12.
const std::string Margin(11, ' ');

std::string Dots(int n) { return std::string(static_cast<size_t>(n), '.'); }
std::string Blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

// Works in a directory of its own, since the table file names are relative.
// The engine writes no page frame, so its output holds only the printed lines.
class Contents_Test : public Logged_Test {
 protected:
  void SetUp() override {
    Logged_Test::SetUp();
    Contents::Initialize();
    New_Engine();
  }
  void TearDown() override {
    Delete_Engine();
    Contents::Initialize();
    Logged_Test::TearDown();
  }
  std::string Read(const std::string& name) { return temp_.Read(name); }
  void New_Engine() {
    Delete_Engine();
    bool failed = true;
    FOF::Create(file_, "out", failed);
    ASSERT_FALSE(failed);
    FOF::Set_Flag(file_, FOF::Paging, false);
  }
  void Delete_Engine() {
    if (FOF::Is_Open(file_)) FOF::Close(file_);
    FOF::Release(file_);
  }
  std::string Output() {
    FOF::Close(file_);
    return Read("out");
  }
  // Puts other contents under the name the open table file is written
  // under; the table's own handle keeps writing to the file that was there.
  void Replace_Table_File(const std::string& contents) {
    std::ofstream("replacement", std::ios::binary) << contents;
    std::filesystem::rename("replacement", std::string(Contents::Written_Name()));
  }

  Current_Directory here_{temp_.Root()};
  FOF::Formatted_File file_ = nullptr;
};

TEST_F(Contents_Test, TableFileHoldsThreeLinesPerEntry) {
  Contents::Add_Line(2, "Methods", "5");
  Contents::Add_Line(0, "", "iv");
  Contents::Add_Line(32767, "Deep", "Page 6");
  Contents::Close_All();
  EXPECT_EQ(Read("cnt0.cnt"), " 2\r\nMethods\r\n5\r\n 0\r\n\r\niv\r\n 32767\r\nDeep\r\nPage 6\r\n");
}

// Tables never printed are closed at the end of the run; each that cannot be
// written out is named once and keeps what reached it.
TEST_F(Contents_Test, UnprintedTablesThatCannotBeWrittenOut) {
  Output_File::Filling_Disk disk(5);
  Output_File::Use_Disk(disk);
  Contents::Add_Line(1, "First", "1");
  Contents::Select_Table(3);
  Contents::Add_Line(2, "Third", "4");
  Output_File::Use_Disk(Output_File::Platform_Disk());
  Contents::Close_All();
  Contents::Close_All();
  // The five bytes the disk takes go to the first table closed.
  EXPECT_EQ(Read("cnt0.cnt"), " 1\r\nF");
  EXPECT_EQ(Read("cnt3.cnt"), "");
  EXPECT_EQ(Log(),
            "Error   : 4.4.A. Cannot write file: cnt0.cnt (No space left on device)(doc: 0)\r\n"
            "Error   : 4.4.A. Cannot write file: cnt3.cnt (No space left on device)(doc: 0)\r\n");
}

// A printed table is read back from the file this run wrote, even when
// another file has taken its name meanwhile (a second run in the folder);
// once printed, no file of that name is left, as before.
TEST_F(Contents_Test, PrintReadsItsOwnTable) {
  Contents::Add_Line(0, "Own", "1");
  std::ofstream("cnt0.cnt", std::ios::binary) << " 0\r\nOther\r\n9\r\n";
  Contents::Print(file_, 3);
  EXPECT_EQ(Output(), Margin + "Own " + Dots(73) + " 1\r\n");
  EXPECT_FALSE(std::filesystem::exists("cnt0.cnt"));
}

TEST_F(Contents_Test, TablesSwitchedAndContinued) {
  Contents::Select_Table(2);
  Contents::Add_Line(1, "A", "1");
  Contents::Select_Table(0);
  EXPECT_EQ(Contents::Current_Table(), 0);
  Contents::Add_Line(0, "B", "2");
  Contents::Select_Table(2);
  Contents::Add_Line(1, "C", "3");
  Contents::Print(file_, 3);
  EXPECT_FALSE(std::filesystem::exists("cnt2.cnt"));
  Contents::Close_All();
  EXPECT_TRUE(std::filesystem::exists("cnt0.cnt"));
  // W 79; text from position 4, dots from 7 to 77 (position 5 is odd).
  const std::string a = Blanks(3) + "A" + Blanks(2) + Dots(71) + " 1";
  const std::string c = Blanks(3) + "C" + Blanks(2) + Dots(71) + " 3";
  EXPECT_EQ(Output(), Margin + a + "\r\n" + Margin + c + "\r\n");
  EXPECT_EQ(Messages::Warning_Count() + Messages::Error_Count(), 0);
}

TEST_F(Contents_Test, PrintedLines) {
  struct Case {
    const char* name;
    int level, indent_step;
    std::string text, page, line;
    bool warned;
  };
  const std::string text_76 = std::string(75, 'x') + "y";
  const Case cases[] = {
      // Text in 4..15, blank 16, dots 17..77, blank 78, page 79.
      {"introduction", 1, 3, "Introduction", "5", Blanks(3) + "Introduction " + Dots(61) + " 5",
       false},
      {"even length at level 0", 0, 3, "Abcd", "12", "Abcd" + Blanks(2) + Dots(70) + " 12", false},
      {"odd length at level 0", 0, 3, "Abc", "7", "Abc " + Dots(73) + " 7", false},
      {"indent step 0", 4, 0, "Abc", "7", "Abc " + Dots(73) + " 7", false},
      // The text ends in position Q: the blank before the page text takes its
      // last character.
      {"text ends at the page blank", 0, 3, text_76, "123", std::string(75, 'x') + " 123", false},
      {"text ends after the page blank", 0, 3, text_76 + "z", "123", std::string(75, 'x') + " 123",
       true},
      {"no room for dots", 0, 3, std::string(74, 'x'), "123", std::string(74, 'x') + "  123",
       false},
      // Text in 71..81, past W: cut at the page blank.
      {"text beyond the line", 10, 7, "Overflowing", "9", Blanks(70) + "Overflo 9", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Messages::Reset();
    New_Engine();
    Contents::Add_Line(c.level, c.text, c.page);
    Contents::Print(file_, c.indent_step);
    EXPECT_EQ(Output(), Margin + c.line + "\r\n");
    EXPECT_EQ(Messages::Warning_Count(), c.warned ? 1 : 0);
    EXPECT_EQ(Messages::Error_Count(), 0);
  }
}

TEST_F(Contents_Test, WidthFollowsTheMarginsAndPageOffset) {
  FOF::Set_Value(file_, FOF::Page_Offset, 5);
  Contents::Add_Line(0, "Abc", "7");
  Contents::Print(file_, 3);
  // W 74; the engine indents by the offset as well.
  EXPECT_EQ(Output(), Blanks(16) + "Abc " + Dots(68) + " 7\r\n");
}

TEST_F(Contents_Test, EmptyTextGivesAnEmptyLine) {
  Contents::Add_Line(0, "", "5");
  Contents::Add_Line(3, "", "6");
  Contents::Print(file_, 3);
  EXPECT_EQ(Output(), Margin + "\r\n" + Margin + "\r\n");
}

TEST_F(Contents_Test, PrintTwice) {
  Contents::Add_Line(0, "Abc", "7");
  Contents::Print(file_, 3);
  EXPECT_TRUE(FOF::Get_Flag(file_, FOF::Fill));
  Contents::Print(file_, 3);
  EXPECT_TRUE(FOF::Get_Flag(file_, FOF::Fill));
  EXPECT_EQ(Output(), Margin + "Abc " + Dots(73) + " 7\r\n");
  EXPECT_EQ(Log(), Empty_Table);
}

TEST_F(Contents_Test, FillModeIsRestored) {
  FOF::Set_Flag(file_, FOF::Fill, false);
  Contents::Add_Line(0, "Abc", "7");
  Contents::Print(file_, 3);
  EXPECT_FALSE(FOF::Get_Flag(file_, FOF::Fill));
  FOF::Set_Flag(file_, FOF::Fill, true);
  Contents::Add_Line(0, "Abc", "7");
  Contents::Print(file_, 3);
  EXPECT_TRUE(FOF::Get_Flag(file_, FOF::Fill));
}

TEST_F(Contents_Test, LevelLines) {
  struct Case {
    const char* level_line;
    int start;  // position of the text with indent step 2
  };
  const Case cases[] = {
      {" 2", 5},
      {"  3", 7},
      {" +4", 9},
      {"\t1", 3},
      {"2", 1},
      {" ", 1},
      {" x", 1},
      {" 2x", 1},
      {" -1", 1},
      {" 32768", 1},
      {" 99999999999999999999", 1},
      {"x 1", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level_line);
    New_Engine();
    Contents::Add_Line(0, "", "");
    Replace_Table_File(std::string(c.level_line) + "\r\nT\r\n1\r\n");
    Contents::Print(file_, 2);
    std::string line = Output();
    EXPECT_EQ(line.find('T'), Margin.size() + static_cast<size_t>(c.start) - 1);
  }
  EXPECT_EQ(Messages::Error_Count() + Messages::Warning_Count(), 0);
}

TEST_F(Contents_Test, LineWiderThanTheBuffer) {
  FOF::Set_Value(file_, FOF::Right_Margin, 211);  // W 200 is the widest line
  Contents::Add_Line(0, "Wide", "1");
  Contents::Print(file_, 3);
  FOF::Set_Value(file_, FOF::Right_Margin, 212);
  Contents::Add_Line(0, "Wider", "1");
  Contents::Print(file_, 3);
  EXPECT_FALSE(FOF::Get_Flag(file_, FOF::Fill));
  EXPECT_TRUE(std::filesystem::exists("cnt0.cnt"));
  EXPECT_EQ(Output(), Margin + "Wide" + Blanks(2) + Dots(192) + " 1\r\n");
  EXPECT_EQ(Log(), Print_Error);
}

TEST_F(Contents_Test, TextEndBeyondTheBufferStopsPrinting) {
  Contents::Add_Line(0, "First", "1");
  Contents::Add_Line(66, "Far", "2");  // text in 199..201
  Contents::Add_Line(0, "Never", "3");
  Contents::Print(file_, 3);
  EXPECT_FALSE(FOF::Get_Flag(file_, FOF::Fill));
  EXPECT_EQ(Output(), Margin + "First " + Dots(71) + " 1\r\n");
  EXPECT_EQ(Log(), Print_Error);
}

TEST_F(Contents_Test, TextOfTwoHundredCharacters) {
  FOF::Set_Value(file_, FOF::Right_Margin, 211);
  Contents::Add_Line(0, std::string(200, 'a'), "1");
  Contents::Add_Line(0, "Next", "2");
  Contents::Add_Line(0, std::string(201, 'b'), "3");
  Contents::Print(file_, 3);
  EXPECT_EQ(Output(), Margin + std::string(198, 'a') + " 1\r\n" + Margin + "Next" + Blanks(2) +
                          Dots(192) + " 2\r\n");
  EXPECT_EQ(Log(), Too_Long + Print_Error);
}

TEST_F(Contents_Test, PageFieldBeforePositionOne) {
  FOF::Set_Value(file_, FOF::Right_Margin, 13);  // W 2
  Contents::Add_Line(0, "A", "123");
  Contents::Print(file_, 3);
  EXPECT_EQ(Log(), Too_Long + Print_Error);
}

TEST_F(Contents_Test, FileEndingInsideAnEntry) {
  Contents::Add_Line(0, "", "");
  Replace_Table_File(" 0\r\nShown\r\n1\r\n 0\r\nLost\r\n");
  Contents::Print(file_, 3);
  EXPECT_TRUE(std::filesystem::exists("cnt0.cnt"));
  EXPECT_EQ(Output(), Margin + "Shown " + Dots(71) + " 1\r\n");
  EXPECT_EQ(Log(), Print_Error);
}

// A table file that cannot be created is named once, with the reason; each
// later line tries again.
TEST_F(Contents_Test, TableFileThatCannotBeCreated) {
  std::filesystem::create_directory("cnt0.cnt");
  Contents::Add_Line(0, "Lost", "1");
  Contents::Add_Line(0, "Lost too", "1");
  std::filesystem::remove("cnt0.cnt");
  Contents::Add_Line(0, "Kept", "2");
  Contents::Close_All();
  EXPECT_EQ(Read("cnt0.cnt"), " 0\r\nKept\r\n2\r\n");
  EXPECT_EQ(Log(), "Error   : 4.4.A. Cannot write file: cnt0.cnt (not a regular file)(doc: 0)\r\n");
}

// A current folder where no file can be made (here one that was removed;
// one without write permission gives "Permission denied") is named with the
// platform's reason.
TEST_F(Contents_Test, TableFileInAFolderThatTakesNoFile) {
  std::filesystem::create_directory("gone");
  {
    Current_Directory inside("gone");
    std::filesystem::remove(std::filesystem::current_path());
    Contents::Add_Line(0, "Lost", "1");
    Contents::Close_All();
  }
  EXPECT_EQ(Log(),
            "Error   : 4.4.A. Cannot write file: cnt0.cnt (No such file or directory)(doc: 0)\r\n");
}

TEST_F(Contents_Test, SelectTableOutsideTheTables) {
  EXPECT_THROW(Contents::Select_Table(6), range_error);
  EXPECT_THROW(Contents::Select_Table(-1), range_error);
  EXPECT_EQ(Contents::Current_Table(), 0);
}

}  // namespace

#include "common/messages.h"

#include <gtest/gtest.h>

#include "common/source_position.h"
#include "tests/common/temp_dir.h"

namespace {

using Constants::Message;

class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override { Messages::Reset(); }
  void TearDown() override { Messages::Reset(); }
  Temp_Dir dir;
};

TEST_F(MessagesTest, ReportLinesInTheLog) {
  Messages::Initialize(dir.Path("qlm.err"));
  Source_Position::Set_File_Name("QLM");
  Messages::Error(Message::M_4_1_W);
  Source_Position::Set_File_Name("chap1.txt");
  Source_Position::Set_Line_Number(12);
  Messages::Error(Message::M_4_1_F, "other.txt");
  Messages::Warning(Message::M_4_3_A);
  testing::internal::CaptureStdout();
  Messages::Summary();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "   2 Error(s),  1 Warning(s)\n");
  EXPECT_EQ(dir.Read("qlm.err"),
            "Error   : 4.1.W. User Abort(QLM: 0)\r\n"
            "Error   : 4.1.F. Error in include file: other.txt(chap1.txt: 12)\r\n"
            "Warning : 4.3.A. Contents line too long - truncated(chap1.txt: 12)\r\n");
}

TEST_F(MessagesTest, SummaryForms) {
  struct Case {
    int errors, warnings;
    const char* line;
  } cases[] = {
      {0, 0, "  No Errors, No Warnings\n"},
      {1, 0, "   1 Error(s), No Warnings\n"},
      {0, 3, "  No Errors,  3 Warning(s)\n"},
  };
  for (const Case& c : cases) {
    Messages::Reset();
    Messages::Initialize(dir.Path("log"));
    for (int i = 0; i < c.errors; ++i) Messages::Error(Message::M_4_1_V);
    for (int i = 0; i < c.warnings; ++i) Messages::Warning(Message::M_4_3_E);
    testing::internal::CaptureStdout();
    Messages::Summary();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
  }
}

TEST_F(MessagesTest, ReportBeforeInitializeGoesToTheConsole) {
  Source_Position::Set_File_Name("a.txt");
  Source_Position::Set_Line_Number(7);
  testing::internal::CaptureStdout();
  Messages::Error(Message::M_4_1_V);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error   : 4.1.V. Unknown command(a.txt: 7)\n");
}

TEST_F(MessagesTest, CountsStopAt32767) {
  Messages::Initialize(dir.Path("log"));
  for (int i = 0; i < 32770; ++i) Messages::Error(Message::M_4_1_V);
  EXPECT_EQ(Messages::Error_Count(), 32767);
}

TEST(Source_Position, NamesAndLineNumbers) {
  Source_Position::Set_File_Name(std::string(120, 'n'));
  EXPECT_EQ(Source_Position::File_Name(), std::string(100, 'n'));
  Source_Position::Set_Line_Number(5);
  Source_Position::Set_File_Name("x");
  EXPECT_EQ(Source_Position::Line_Number(), 0);
  Source_Position::Increment_Line_Number();
  EXPECT_EQ(Source_Position::Line_Number(), 1);

  Temp_Dir dir;
  Messages::Reset();
  Messages::Initialize(dir.Path("log"));
  Source_Position::Set_Line_Number(32767);
  Source_Position::Increment_Line_Number();
  EXPECT_EQ(Source_Position::Line_Number(), 32767);
  EXPECT_EQ(Messages::Error_Count(), 1);
  Messages::Summary();
  EXPECT_EQ(dir.Read("log"),
            "Error   : 4.2.I. Internal error in Variable.Increment_Line_Number(x: 32767)\r\n");
  Messages::Reset();
}

}  // namespace

/*
 * Checks the wording, destination and counts of error and warning reports, and the source position
 * they carry. A report takes its place from the file name and line last given to Source_Position,
 * goes to the log opened by Initialize and adds to a count; its detail line goes to a separate
 * stream. All this is process-wide state, so tests that report bracket their work with Reset.
 * Summary prints the counts on standard output and closes the log, so it comes before the log is
 * read back.
 */
#include "common/messages.h"

#include <gtest/gtest.h>

#include "common/checked.h"
#include "common/source_position.h"
#include "tests/common/temp_dir.h"

namespace {

using Constants::Message;

// TearDown runs before the members are destroyed, so Reset still finds the directory that holds
// the log.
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
  // The name goes in before the line number, because Set_File_Name puts the line back to 0; that
  // is also why the first report ends in QLM: 0.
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
  // A zero count is worded No, and both forms fill the same width: four characters at the start ("
  // 1" or "  No"), three after the comma ("  3" or " No").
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

// Initialize is not called, so there is no log: the line goes to standard output and ends in a
// bare line feed, not the CR LF of the log.
TEST_F(MessagesTest, ReportBeforeInitializeGoesToTheConsole) {
  Source_Position::Set_File_Name("a.txt");
  Source_Position::Set_Line_Number(7);
  testing::internal::CaptureStdout();
  Messages::Error(Message::M_4_1_V);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error   : 4.1.V. Unknown command(a.txt: 7)\n");
}

TEST_F(MessagesTest, CountsStopAt32767) {
  Messages::Initialize(dir.Path("log"));
  // Three reports past the limit, so a count that wrapped or kept growing would show.
  for (int i = 0; i < 32770; ++i) Messages::Error(Message::M_4_1_V);
  EXPECT_EQ(Messages::Error_Count(), 32767);
}

// Every message has a detail, and its number is the start of its text.
TEST(Message_Details, EveryMessageHasOne) {
  for (int m = 0; m < static_cast<int>(Message::Count); ++m) {
    const auto message = static_cast<Message>(m);
    const Constants::Message_Detail& detail = Constants::Detail(message);
    EXPECT_FALSE(detail.What.empty() && detail.Bare.empty()) << Constants::Text(message);
    // Bare has to read whole without values, so it may hold no place such as {1}.
    EXPECT_EQ(detail.Bare.find('{'), std::string_view::npos) << Constants::Text(message);
    const std::string_view number = Constants::Number(message);
    EXPECT_EQ(Constants::Text(message).substr(0, number.size()), number);
    EXPECT_EQ(number.size(), 5U) << Constants::Text(message);
  }
  EXPECT_EQ(Constants::Number(Message::M_4_1_K), "4.1.K");
  EXPECT_EQ(Constants::Number(Message::M_4_4_A), "4.4.A");
}

// The detail line: place, severity, the values in their places, the range
// of a checked value being handled, the number and the hint.
TEST_F(MessagesTest, DetailLineForms) {
  Messages::Initialize(dir.Path("log"));
  Messages::Set_Program_Name("qlm");
  Source_Position::Set_File_Name("doc.qlm");
  Source_Position::Set_Line_Number(4);
  testing::internal::CaptureStderr();
  Messages::Error(Message::M_4_1_V, Messages::Subject{{"zz", "."}});
  Messages::Error(Message::M_4_1_Y);
  Messages::Warning(Message::M_4_3_B, Messages::Subject{{"9", "5"}});
  // The subject brings its own place, so the line starts with main.qlm:2 although the current
  // position is doc.qlm:4.
  Messages::Error(Message::M_4_1_F, "x.qlm", Messages::Subject{{"x.qlm", "gone"}, "main.qlm", 2});
  try {
    throw range_error(250, 0, 200);
  } catch (...) {
    // Error is not handed the exception: it finds 250 and 0..200 in the one being handled, so the
    // call must stay inside the catch block. The second throw carries no values, and its line
    // leaves the range out.
    Messages::Error(Message::M_4_2_N);
  }
  try {
    throw range_error();
  } catch (...) {
    Messages::Error(Message::M_4_2_N);
  }
  Messages::Note("a note");
  Source_Position::Set_Line_Number(0);
  Messages::Error(Message::M_4_1_W, Messages::Subject{{"out.txt"}});
  Messages::Usage_Error("{1} needs a value", Messages::Subject{{"-po"}});
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "doc.qlm:4: error: unknown command \"zz\" (4.1.V); a line that starts with \".\" is a "
            "command: check the name, or define the macro before it\n"
            "doc.qlm:4: error: the command needs a variable name (4.1.Y); as in .set name value\n"
            "doc.qlm:4: warning: contents table 9 does not exist; table 0 is used (4.3.B); the "
            "tables are 0 to 5\n"
            "main.qlm:2: error: cannot include \"x.qlm\": gone (4.1.F)\n"
            "doc.qlm:4: error: the command could not be carried out: 250 is outside the range "
            "0..200 (4.2.N)\n"
            "doc.qlm:4: error: the command could not be carried out (4.2.N)\n"
            "doc.qlm:4: note: a note\n"
            "qlm: error: output file \"out.txt\" exists and was left as it is (4.1.W); -ow "
            "replaces it without a question\n"
            "qlm: -po needs a value\n");
  // The note and the usage line are counted nowhere.
  EXPECT_EQ(Messages::Error_Count(), 6);
  EXPECT_EQ(Messages::Warning_Count(), 1);
}

// With no detail stream the reports and their counts stay, the lines go.
TEST_F(MessagesTest, DetailLinesCanGoNowhere) {
  Messages::Initialize(dir.Path("log"));
  Source_Position::Set_Line_Number(3);
  Messages::Set_Detail_Stream(nullptr);
  testing::internal::CaptureStderr();
  Messages::Error(Message::M_4_1_V, Messages::Subject{{"zz", "."}});
  Messages::Warning(Message::M_4_3_E, Messages::Subject{{"0"}});
  Messages::Note("a note");
  Messages::Usage_Error("a fault");
  const std::string errors = testing::internal::GetCapturedStderr();
  // Put back before the checks, since the stream setting is not part of this test object.
  Messages::Set_Detail_Stream(stderr);
  EXPECT_EQ(errors, "");
  EXPECT_EQ(Messages::Error_Count(), 1);
  EXPECT_EQ(Messages::Warning_Count(), 1);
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
  // A plain TEST has no fixture, so it resets by hand, here and at the end while dir still exists.
  Messages::Reset();
  Messages::Initialize(dir.Path("log"));
  // The line number stops at 32767 too: the increment leaves it there and reports 4.2.I, which
  // makes the error count 1.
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

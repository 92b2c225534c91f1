/*
 * Checks the state the engine keeps rather than the text it formats: its starting values, the
 * columns and lines derived from margins, indents and offset, the link between Center and Fill,
 * and the answers of an engine that is closed or failed to open. The tests act on the fixture's
 * file_ handle, read state through the getters, then compare the written file and the reported
 * messages. Output() also ends the document, so getters that need an open engine come before it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <utility>

#include "engine/fof.h"
#include "engine_fixture.h"

namespace engine_test {
namespace {

using Constants::Message;

TEST_F(Engine_Test, ANewEngineHasTheDefaultsAndWritesNothing) {
  // Starts as true so that the check below also proves that Create clears it.
  bool failed = true;
  FOF::Create(file_, dir_ + "/out", failed);
  ASSERT_FALSE(failed);
  const std::pair<FOF::Value_Kind, int> values[] = {
      {FOF::Top_Lines, 4},     {FOF::Bottom_Lines, 4}, {FOF::Left_Margin, 12},
      {FOF::Right_Margin, 90}, {FOF::Left_Indent, 0},  {FOF::Right_Indent, 0},
      {FOF::Page_Length, 66},  {FOF::Header_Lines, 2}, {FOF::Footer_Lines, 2},
      {FOF::Spacing, 0},       {FOF::Page_Offset, 0},  {FOF::Temp_Indent, 0},
  };
  // Compares counts, not kinds: a kind added to the enum without a row here stops the build.
  static_assert(std::size(values) == FOF::Value_Kind_Count, "every value has its default");
  for (auto [kind, value] : values) EXPECT_EQ(FOF::Get_Value(file_, kind), value) << kind;
  const std::pair<FOF::Flag_Kind, bool> flags[] = {
      {FOF::Bold, false},      {FOF::Center, false},        {FOF::Fill, true},
      {FOF::Saved_Fill, true}, {FOF::Justify, true},        {FOF::Paging, true},
      {FOF::Underline, false}, {FOF::Underline_All, false}, {FOF::Form_Feed, true},
  };
  static_assert(std::size(flags) == FOF::Flag_Kind_Count, "every flag has its default");
  for (auto [kind, flag] : flags) EXPECT_EQ(FOF::Get_Flag(file_, kind), flag) << kind;
  EXPECT_EQ(FOF::Get_Line_Count(file_), 1);
  EXPECT_EQ(FOF::Page_Number_Image(file_).View(), "0");
  // With the default page the body ends at line 60.
  EXPECT_TRUE(FOF::Room_For(file_, 59));
  // The last body line is 66 - 4 - 2 = 60. The count stands at 1, so 59 more lines reach 60 and
  // fit, while 60 more reach 61.
  EXPECT_FALSE(FOF::Room_For(file_, 60));
  // A request over 200 throws instead of answering false, and the empty Reports() below shows that
  // it logs nothing.
  EXPECT_THROW(FOF::Room_For(file_, 201), range_error);
  // An empty document gives an empty file.
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(Reports(), Texts({}));
}

// The geometry questions on the small page (margins 3 and 12, body lines 3
// to 8), with indents and a page offset one at a time and together.
TEST_F(Engine_Test, GeometryFollowsTheMarginsIndentsAndOffset) {
  struct Case {
    int left_indent, right_indent, offset;
    // The indent column is left margin plus left indent, without the offset; the left start and
    // right limit add the offset. For {1, 2, 5}: 3 + 1 = 4, 4 + 5 = 9 and 12 - 2 + 5 = 15, so the
    // text width is 15 - 9 + 1 = 7. The contents width takes only the offset from the margin
    // width: 10 - 5 = 5.
    int indent_column, left_start, right_limit, text_width, contents_width;
  } cases[] = {
      {0, 0, 0, 3, 3, 12, 10, 10}, {2, 0, 0, 5, 5, 12, 8, 10}, {0, 3, 0, 3, 3, 9, 7, 10},
      {0, 0, 4, 3, 7, 16, 10, 6},  {1, 2, 5, 4, 9, 15, 7, 5},
  };
  Open();
  for (const Case& c : cases) {
    Set(FOF::Left_Indent, c.left_indent);
    Set(FOF::Right_Indent, c.right_indent);
    Set(FOF::Page_Offset, c.offset);
    EXPECT_EQ(FOF::Indent_Column(file_), c.indent_column) << c.left_indent;
    EXPECT_EQ(FOF::Left_Start(file_), c.left_start) << c.left_indent;
    EXPECT_EQ(FOF::Right_Limit(file_), c.right_limit) << c.right_indent;
    EXPECT_EQ(FOF::Text_Width(file_), c.text_width) << c.left_indent << c.right_indent;
    EXPECT_EQ(FOF::Margin_Width(file_), 10);  // indents and offset ignored
    EXPECT_EQ(FOF::Contents_Width(file_), c.contents_width) << c.offset;
  }
  EXPECT_EQ(FOF::First_Body_Line(file_), 3);
  EXPECT_EQ(FOF::Last_Body_Line(file_), 8);
  EXPECT_EQ(FOF::Body_Lines(file_), 6);
  // One more top line moves the first body line from 3 to 4, and giving up the footer line moves
  // the last from 8 to 9, so the body keeps its six lines.
  Set(FOF::Top_Lines, 2);
  Set(FOF::Footer_Lines, 0);
  EXPECT_EQ(FOF::First_Body_Line(file_), 4);
  EXPECT_EQ(FOF::Last_Body_Line(file_), 9);
  EXPECT_EQ(FOF::Body_Lines(file_), 6);
}

// Setting Center copies Fill to Saved_Fill and clears Fill; clearing Center copies Saved_Fill
// back. Setting Center twice therefore saves the already cleared Fill, and the later clear leaves
// Fill off.
TEST_F(Engine_Test, CenterSuspendsAndRestoresFill) {
  struct Step {
    FOF::Flag_Kind kind;
    bool value;
    bool fill_after;
    bool saved_fill_after;
  };
  // One sequence from the defaults (Fill and Saved_Fill set).
  const Step steps[] = {
      {FOF::Center, true, false, true},    {FOF::Center, false, true, true},
      {FOF::Center, true, false, true},    {FOF::Center, true, false, false},
      {FOF::Center, false, false, false},  {FOF::Fill, true, true, false},
      {FOF::Saved_Fill, true, true, true},
  };
  Open();
  int index = 0;
  // Each row starts from the flags the row before it left, so the rows can't be reordered.
  for (const Step& s : steps) {
    FOF::Set_Flag(file_, s.kind, s.value);
    EXPECT_EQ(FOF::Get_Flag(file_, s.kind), s.value) << "step " << index;
    EXPECT_EQ(FOF::Get_Flag(file_, FOF::Fill), s.fill_after) << "step " << index;
    EXPECT_EQ(FOF::Get_Flag(file_, FOF::Saved_Fill), s.saved_fill_after) << "step " << index;
    ++index;
  }
}

TEST_F(Engine_Test, AClosedEngineReportsInTheReportingOperationsAndRaisesInTheOthers) {
  Open();
  Lines({"a"});
  // Closes the engine; the calls below depend on that.
  const std::string written = Output();
  ASSERT_EQ(written, Small_Top() + Line("  a") + Small_Bottom(5));

  const std::pair<std::function<void()>, Message> reporting[] = {
      {[&] { FOF::Put_Line(file_, "b"); }, Message::M_4_2_Q},
      {[&] { FOF::Put_Invisible_Word(file_, "b"); }, Message::M_4_2_P},
      {[&] { FOF::Break_Line(file_); }, Message::M_4_2_C},
      {[&] { FOF::Skip(file_, 1); }, Message::M_4_2_W},
      {[&] { FOF::Break_Page(file_); }, Message::M_4_2_D},
      {[&] { FOF::Break_Page(file_, 3); }, Message::M_4_2_E},
      {[&] { FOF::Set_Header_Line(file_, FOF::Page_Variant::Both, 1, "", "", ""); },
       Message::M_4_2_U},
      {[&] { FOF::Set_Footer_Line(file_, FOF::Page_Variant::Both, 1, "", "", ""); },
       Message::M_4_2_T},
  };
  for (const auto& [operation, message] : reporting) {
    // Starts the log afresh for each operation, so that Reports() holds its one message alone.
    Messages::Initialize(dir_ + "/log");
    EXPECT_NO_THROW(operation());
    EXPECT_EQ(Reports(), Texts({message}));
  }

  const std::function<void()> raising[] = {
      [&] { FOF::Close(file_); },
      [&] { FOF::Get_Value(file_, FOF::Spacing); },
      [&] { FOF::Set_Value(file_, FOF::Spacing, 1); },
      [&] { FOF::Get_Flag(file_, FOF::Bold); },
      [&] { FOF::Set_Flag(file_, FOF::Bold, true); },
      [&] { FOF::Get_Line_Count(file_); },
      [&] { FOF::Room_For(file_, 1); },
      [&] { FOF::Set_Page_Number_Format(file_, FOF::Number_Format::Arabic, "#"); },
      [&] { FOF::Page_Number_Image(file_); },
  };
  Messages::Initialize(dir_ + "/log");
  for (const auto& operation : raising) EXPECT_THROW(operation(), FOF::file_not_open);
  EXPECT_EQ(Reports(), Texts({}));
  // The refused calls have left the file as it was at the close.
  EXPECT_EQ(Output(), written);
}

TEST_F(Engine_Test, AFailedCreateLeavesAClosedEngine) {
  bool failed = false;
  FOF::Create(file_, dir_ + "/missing/out", failed);
  EXPECT_TRUE(failed);
  // Even a failed Create hands back an engine object, so later calls meet the closed state and not
  // a null pointer.
  ASSERT_NE(file_, nullptr);
  EXPECT_EQ(Reports(), Texts({}));
  Messages::Initialize(dir_ + "/log");
  FOF::Put_Line(file_, "text");
  EXPECT_THROW(FOF::Get_Line_Count(file_), FOF::file_not_open);
  EXPECT_EQ(Reports(), Texts({Message::M_4_2_Q}));
}

TEST_F(Engine_Test, TitleLinesOutOfRangeAreReportedAndNotStored) {
  Open();
  // 101 characters is one over what a title part can hold. The next calls try line numbers above
  // and below the range, then an overlong part in the last position.
  FOF::Set_Header_Line(file_, FOF::Page_Variant::Both, 1, std::string(101, 'x'), "", "");
  FOF::Set_Header_Line(file_, FOF::Page_Variant::Both, 9, "x", "", "");
  FOF::Set_Footer_Line(file_, FOF::Page_Variant::Odd, 0, "x", "", "");
  FOF::Set_Footer_Line(file_, FOF::Page_Variant::Odd, 1, "", "", std::string(101, 'x'));
  Lines({"a"});
  EXPECT_EQ(Output(), Small_Top() + Line("  a") + Small_Bottom(5));
  EXPECT_EQ(Reports(),
            Texts({Message::M_4_2_U, Message::M_4_2_U, Message::M_4_2_T, Message::M_4_2_T}));
}

}  // namespace
}  // namespace engine_test

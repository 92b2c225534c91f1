#include "index_generator/qlmidx_pages.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/characters.h"
#include "common/output_file.h"
#include "common/utf8_text.h"

namespace Qlmidx {

namespace {
using Characters::Is_Blank_Like;

// The bytes of the record's first character: the heading character.
size_t First_Length(std::string_view record, Measure measure) {
  if (measure == Measure::Bytes || record.empty()) return 1;
  return Utf8_Text::First_Character(record).Length;
}
}  // namespace

bool Is_Heading(Page_Plan& plan, std::string_view record, Side side, size_t first) {
  bool& seen = side == Side::Left ? plan.Left.Heading_Seen : plan.Right.Heading_Seen;
  if (seen) {
    seen = false;
    return false;
  }
  for (size_t i = first; i < record.size(); ++i) {
    if (!Is_Blank_Like(record[i])) return false;
  }
  seen = true;
  return true;
}

bool Shows_Empty(Page_Plan& plan, std::string_view record, Side side, size_t first) {
  if (Is_Heading(plan, record, side, first)) return true;
  return plan.Blank_Lines_Empty && record.find_first_not_of(' ') == std::string_view::npos;
}

void Plan_Page(Page_Plan& plan, size_t body_lines) {
  // The text runs from the bottom of the right side to the top of the left
  // side of the next page, so the left side carries on the heading state of
  // the right one.
  plan.Left.Heading_Seen = plan.Right.Heading_Seen;
  plan.Right.Heading_Seen = false;
  plan.Left.First = plan.Right.Last + 1;
  if (body_lines >= plan.Remaining) {
    plan.Left.Last = plan.Left.First + plan.Remaining - 1;
    plan.Right.First = 0;
    plan.Right.Last = 0;
    plan.Right_Lines_Left = 0;
    plan.Remaining = 0;
    return;
  }
  plan.Left.Last = plan.Left.First + body_lines - 1;
  plan.Remaining -= body_lines;
  size_t lines = std::min(plan.Remaining, body_lines);
  plan.Right.First = plan.Left.Last + 1;
  plan.Right.Last = plan.Right.First + lines - 1;
  plan.Right_Lines_Left = lines;
  plan.Remaining -= lines;
}

Page_Line::Page_Line(size_t text_width, Measure measure)
    : text_width_(text_width),
      measure_(measure),
      bytes_(measure == Measure::Bytes ? text_width : 0, ' '),
      columns_(measure == Measure::Bytes ? 0 : text_width) {}

namespace {

template <Measure M>
void Write_Page_Lines(Page_Plan& plan, const Entry_Table& table, Page_Line& line,
                      Output_File::Handle& output) {
  // Where two entry widths do not fit, the right side overwrites the end of
  // the left one.
  const size_t right_start = line.Text_Width() - table.Width();
  size_t j = plan.Right.First;
  for (size_t i = plan.Left.First; i <= plan.Left.Last; ++i) {
    line.Clear<M>();
    std::string_view record = table.Record(i);
    if (!Shows_Empty(plan, record, Side::Left, First_Length(record, M))) {
      line.Place<M>(0, record);
    }
    if (plan.Right_Lines_Left > 0) {
      record = table.Record(j);
      if (!Shows_Empty(plan, record, Side::Right, First_Length(record, M))) {
        line.Place<M>(right_start, record);
      }
      ++j;
      --plan.Right_Lines_Left;
    }
    output.Put_Line(line.Bytes<M>());
  }
}

}  // namespace

void Write_Page(Page_Plan& plan, const Entry_Table& table, Page_Line& line,
                Output_File::Handle& output) {
  if (table.Width() > line.Text_Width()) throw entry_too_wide();
  if (line.Line_Measure() == Measure::Bytes) {
    Write_Page_Lines<Measure::Bytes>(plan, table, line, output);
  } else {
    Write_Page_Lines<Measure::Columns>(plan, table, line, output);
  }
}

void Write_Index_Source(const std::function<void(Output_File::Handle&)>& write_pages) {
  Output_File::Handle output;
  try {
    output.Create(Output_File_Name);
  } catch (const Output_File::cannot_create_output_file&) {
    throw cannot_create_output_file();
  }
  try {
    output.Put_Line(".nf");
    output.Put_Line(".nap");
    write_pages(output);
    output.Put_Line(".fi");
    output.Put_Line(".ap");
  } catch (...) {
    output.Discard();
    throw;
  }
  output.Finish();
  if (output.Failed()) {
    output.Discard();
    throw file_not_written();
  }
  output.Install();
}

void Write_Output(Run_State& state) {
  // Without room for a line no page would ever take one.
  if (state.Body_Lines <= 0) throw input_file_format();
  const Measure measure = Measure_Of(state);
  Entry_Table table;
  table.Load(state.Work_File, state.Entry_Count, state.Entry_Width, measure);
  Drop_Work_File(state);
  Write_Index_Source([&](Output_File::Handle& output) {
    Page_Plan plan;
    plan.Remaining = state.Entry_Count;
    plan.Blank_Lines_Empty = state.Merge_Pages;
    const size_t body_lines = static_cast<size_t>(state.Body_Lines);
    Page_Line line(static_cast<size_t>(state.Text_Width), measure);
    while (plan.Remaining > 0) {
      Plan_Page(plan, body_lines);
      Write_Page(plan, table, line, output);
      if (plan.Remaining > 0) output.Put_Line(".bp");
    }
  });
}

}  // namespace Qlmidx

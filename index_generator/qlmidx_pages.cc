#include "index_generator/qlmidx_pages.h"

#include <algorithm>
#include <string>

#include "common/characters.h"
#include "common/output_file.h"
#include "common/text_measure.h"
#include "common/work_folder.h"

namespace Qlmidx {

using Characters::Is_Blank_Like;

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

namespace {

// Writes the planned page, one line of Text_Width per line of the left side,
// the right side flush right over it, in lines of the measure M
// (Text_Measure).
template <typename M>
void Write_Page(Page_Plan& plan, const Entry_Table& table, size_t text_width,
                typename M::Line& line, Output_File::Handle& output) {
  const size_t width = table.Width();
  if (width > text_width) throw entry_too_wide();
  // Where two entry widths do not fit, the right side overwrites the end of
  // the left one.
  const long right_start = static_cast<long>(text_width - width) + 1;
  const auto first_length = [](std::string_view record) {
    return record.empty() ? 1 : M::First(record).Length;
  };
  size_t j = plan.Right.First;
  for (size_t i = plan.Left.First; i <= plan.Left.Last; ++i) {
    line.Clear(text_width);
    std::string_view record = table.Record(i);
    if (!Shows_Empty(plan, record, Side::Left, first_length(record))) line.Place(1, record);
    if (plan.Right_Lines_Left > 0) {
      record = table.Record(j);
      if (!Shows_Empty(plan, record, Side::Right, first_length(record))) {
        line.Place(right_start, record);
      }
      ++j;
      --plan.Right_Lines_Left;
    }
    output.Put_Line(line.Bytes(text_width));
  }
}

template <typename M>
void Write_Pages(const Run_State& state, const Entry_Table& table, Output_File::Handle& output) {
  Page_Plan plan;
  plan.Remaining = state.Entry_Count;
  plan.Blank_Lines_Empty = state.Merge_Pages;
  const auto body_lines = static_cast<size_t>(state.Body_Lines);
  const auto text_width = static_cast<size_t>(state.Text_Width);
  typename M::Line line(text_width);
  while (plan.Remaining > 0) {
    Plan_Page(plan, body_lines);
    Write_Page<M>(plan, table, text_width, line, output);
    if (plan.Remaining > 0) output.Put_Line(".bp");
  }
}

}  // namespace

void Write_Index_Source(const std::function<void(Output_File::Handle&)>& write_pages) {
  Output_File::Handle output;
  try {
    output.Create(Work_Folder::Path(Output_File_Name));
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
    if (measure == Measure::Bytes) {
      Write_Pages<Text_Measure::Bytes>(state, table, output);
    } else {
      Write_Pages<Text_Measure::Columns>(state, table, output);
    }
  });
}

}  // namespace Qlmidx

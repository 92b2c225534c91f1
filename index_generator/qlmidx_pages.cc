#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "common/characters.h"
#include "common/output_file.h"
#include "common/work_folder.h"
#include "index_generator/qlmidx.h"

namespace Qlmidx {

namespace {
using Characters::Is_Blank_Like;
}  // namespace

bool Is_Heading(Column_Plan& plan, std::string_view record, int column, size_t first) {
  bool& seen = column == 1 ? plan.Column_1.Heading_Seen : plan.Column_2.Heading_Seen;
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

void Plan_Page(Column_Plan& plan, size_t body_lines) {
  // The text runs from the bottom of column 2 to the top of column 1 of the
  // next page, so column 1 carries on the heading state of column 2.
  plan.Column_1.Heading_Seen = plan.Column_2.Heading_Seen;
  plan.Column_2.Heading_Seen = false;
  plan.Column_1.First = plan.Column_2.Last + 1;
  if (body_lines >= plan.Remaining) {
    plan.Column_1.Last = plan.Column_1.First + plan.Remaining - 1;
    plan.Column_2.First = 0;
    plan.Column_2.Last = 0;
    plan.Column_2_Left = 0;
    plan.Remaining = 0;
    return;
  }
  plan.Column_1.Last = plan.Column_1.First + body_lines - 1;
  plan.Remaining -= body_lines;
  size_t lines = std::min(plan.Remaining, body_lines);
  plan.Column_2.First = plan.Column_1.Last + 1;
  plan.Column_2.Last = plan.Column_2.First + lines - 1;
  plan.Column_2_Left = lines;
  plan.Remaining -= lines;
}

void Write_Page(Column_Plan& plan, const Entry_Table& table, size_t text_width,
                Output_File::Handle& output) {
  const size_t width = table.Width();
  if (width > text_width) throw entry_too_wide();
  // Where two entry widths do not fit, column 2 overwrites the end of column 1.
  const size_t column_2_start = text_width - width;
  std::string line(text_width, ' ');
  size_t j = plan.Column_2.First;
  for (size_t i = plan.Column_1.First; i <= plan.Column_1.Last; ++i) {
    std::fill(line.begin(), line.end(), ' ');
    std::string_view record = table.Record(i);
    if (!Is_Heading(plan, record, 1)) std::memcpy(line.data(), record.data(), width);
    if (plan.Column_2_Left > 0) {
      record = table.Record(j);
      if (!Is_Heading(plan, record, 2)) {
        std::memcpy(line.data() + column_2_start, record.data(), width);
      }
      ++j;
      --plan.Column_2_Left;
    }
    output.Put_Line(line);
  }
}

namespace {

void Write_Pages(const Run_State& state, const Entry_Table& table, Output_File::Handle& output) {
  Column_Plan plan;
  plan.Remaining = state.Entry_Count;
  const size_t text_width = static_cast<size_t>(state.Text_Width);
  while (plan.Remaining > 0) {
    Plan_Page(plan, static_cast<size_t>(state.Body_Lines));
    Write_Page(plan, table, text_width, output);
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
  if (state.Utf8) {
    Write_Output_Columns(state);
    return;
  }
  Entry_Table table;
  table.Load(state.Work_File, state.Entry_Count, state.Entry_Width);
  Drop_Work_File(state);
  Write_Index_Source([&](Output_File::Handle& output) { Write_Pages(state, table, output); });
}

}  // namespace Qlmidx

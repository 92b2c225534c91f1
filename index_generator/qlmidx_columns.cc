// The steps of the index generator with -u8: entries padded in display
// columns, so that lines of one width may differ in bytes.
#include <algorithm>
#include <string>

#include "common/output_file.h"
#include "common/source_file.h"
#include "common/utf8_text.h"
#include "index_generator/qlmidx.h"

namespace Qlmidx {

// Reads count records into one string, with starts_ holding the boundaries: "abc" and "äbc" of
// width 3 give 0, 3, 7. Too few lines or a record of another width is a temp_file_error.
void Column_Table::Load(const std::string& work_file, size_t count, size_t width) {
  width_ = width;
  bytes_.clear();
  starts_.assign(1, 0);
  Source_File::Handle work;
  Open_Work_File(work, work_file);
  Line_Reader reader;
  for (size_t i = 0; i < count; ++i) {
    if (work.End_Of_File()) throw temp_file_error();
    std::string_view line = reader.Get_Line(work);
    if (static_cast<size_t>(Utf8_Text::Width(line)) != width) throw temp_file_error();
    bytes_.append(line);
    starts_.push_back(bytes_.size());
  }
  work.Close();
}

std::vector<std::string_view> Column_Table::Sorted_Records() const {
  std::vector<std::string_view> order;
  order.reserve(Count());
  for (size_t i = 1; i <= Count(); ++i) order.push_back(Record(i));
  // The comparison of character traits is by unsigned bytes.
  std::sort(order.begin(), order.end());
  return order;
}

// Sorts in memory and writes a new work file. Entry_Count has to match that file afterwards, as
// the next Load reads that many lines.
void Sort_Entries_Columns(Run_State& state) {
  try {
    Column_Table table;
    table.Load(state.Work_File, state.Entry_Count, state.Entry_Width);
    // The records are in the table now, so the old file can go before the new one is begun.
    Drop_Work_File(state);
    const std::vector<std::string_view> order = table.Sorted_Records();
    Begin_Work_File(state);
    Output_File::Handle& work = state.Work;
    // A heading needs a first character.
    if (state.Entry_Width == 0) throw temp_file_error();
    if (state.Merge_Pages) {
      if (state.Body_Lines <= 0) throw temp_file_error();
      state.Entry_Count = Write_Merged_Entries(work, order, state.Entry_Width,
                                               static_cast<size_t>(state.Body_Lines));
      End_Work_File(state);
      return;
    }
    std::string heading;
    std::string letter;  // the upper-case first character of the group
    size_t added_lines = 0;
    for (size_t i = 0; i < order.size(); ++i) {
      char upper[4];
      const std::string_view first(upper, Utf8_Text::Upper_First(order[i], upper));
      if (i == 0 || first != letter) {
        letter.assign(first);
        heading.assign(first);
        // Padding gives the heading the full entry width, which Load demands. A capital wider than
        // the entry would make the count negative, and huge as a size_t, hence the max.
        const long blanks = static_cast<long>(state.Entry_Width) - Utf8_Text::Width(first);
        heading.append(static_cast<size_t>(std::max(blanks, 0L)), ' ');
        work.Put_Line(heading);
        work.Put_Line(heading);
        // Both heading lines count as entries: three records under two letters make 3 + 4 = 7
        // lines.
        added_lines += 2;
      }
      work.Put_Line(order[i]);
    }
    End_Work_File(state);
    state.Entry_Count += added_lines;
  } catch (const file_not_written&) {
    // Passed on unchanged, since Run has a handler of its own for it.
    throw;
  } catch (...) {
    throw temp_file_error();
  }
}

void Write_Page_Columns(Column_Plan& plan, const Column_Table& table, size_t text_width,
                        Output_File::Handle& output, Utf8_Text::Column_Line& line) {
  const size_t width = table.Width();
  // The check also keeps the unsigned subtraction below from wrapping. With text_width 70 and
  // width 30, column 2 starts at 41.
  if (width > text_width) throw entry_too_wide();
  // Where two entry widths do not fit, column 2 overwrites the end of column 1.
  const long column_2_start = static_cast<long>(text_width - width) + 1;
  // An empty record has no first character to measure, so it counts as 1.
  auto first_length = [](std::string_view record) {
    return record.empty() ? 1 : Utf8_Text::First_Character(record).Length;
  };
  size_t j = plan.Column_2.First;
  // Column 1 sets the number of lines; column 2 runs beside it until Column_2_Left is 0, and later
  // lines hold column 1 alone.
  for (size_t i = plan.Column_1.First; i <= plan.Column_1.Last; ++i) {
    line.Clear(text_width);
    std::string_view record = table.Record(i);
    if (!Shows_Empty(plan, record, 1, first_length(record))) line.Place(1, record);
    if (plan.Column_2_Left > 0) {
      record = table.Record(j);
      if (!Shows_Empty(plan, record, 2, first_length(record))) line.Place(column_2_start, record);
      ++j;
      --plan.Column_2_Left;
    }
    output.Put_Line(line.Bytes(text_width));
  }
}

void Write_Output_Columns(Run_State& state) {
  Column_Table table;
  // Loaded before Write_Index_Source is called, so a work file that does not fit the state is
  // found first.
  table.Load(state.Work_File, state.Entry_Count, state.Entry_Width);
  Drop_Work_File(state);
  Write_Index_Source([&](Output_File::Handle& output) {
    Column_Plan plan;
    plan.Remaining = state.Entry_Count;
    plan.Blank_Lines_Empty = state.Merge_Pages;
    const size_t text_width = static_cast<size_t>(state.Text_Width);
    Utf8_Text::Column_Line line(text_width);
    while (plan.Remaining > 0) {
      Plan_Page(plan, static_cast<size_t>(state.Body_Lines));
      Write_Page_Columns(plan, table, text_width, output, line);
      // Remaining is asked again after the page, so ".bp" stands between pages and not after the
      // last.
      if (plan.Remaining > 0) output.Put_Line(".bp");
    }
  });
}

}  // namespace Qlmidx

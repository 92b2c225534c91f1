/*
 * Replaces the work file with its records in sorted order, adding a pair of heading lines before
 * each new first letter. The entries are loaded into a table, the old work file is dropped and a
 * new one begun. A collation, merged pages or structured entries send the table to other writers;
 * the plain run is written here. Each path leaves Entry_Count equal to the lines written, which
 * Write_Output later loads by.
 */
#include "index_generator/qlmidx_sort.h"

#include <string>
#include <string_view>
#include <vector>

#include "common/output_file.h"
#include "index_generator/qlmidx_collate.h"
#include "index_generator/qlmidx_merge.h"
#include "index_generator/qlmidx_work_file.h"

namespace Qlmidx {

void Sort_Entries(Run_State& state) {
  const Measure measure = Measure_Of(state);
  const size_t width = state.Entry_Width;
  Entry_Table table;
  try {
    table.Load(state.Work_File, state.Entry_Count, width, measure);
    Drop_Work_File(state);
    if (state.Collate) {
      Begin_Work_File(state);
      // A heading needs a first character.
      if (width == 0 || state.Body_Lines <= 0) throw temp_file_error();
      const Collation collation(measure);
      // Both writers return all lines put, headings and filler included, so the count is replaced,
      // not added to.
      state.Entry_Count = state.Merge_Pages ? Write_Ordered_Entries(
                                                  state.Work, table,
                                                  static_cast<size_t>(state.Body_Lines), &collation)
                                            : Write_Collated_Entries(state.Work, table, collation);
      End_Work_File(state);
      return;
    }
    // Sub-entries and cross-references are ordered level by level.
    const bool structured = state.Merge_Pages && Has_Structured_Entry(table);
    // Left empty for structured entries, since Write_Ordered_Entries sorts the table itself.
    const std::vector<std::string_view> order =
        structured ? std::vector<std::string_view>() : table.Sorted_Records();

    Begin_Work_File(state);
    Output_File::Handle& work = state.Work;
    // A heading needs a first character.
    if (width == 0) throw temp_file_error();
    if (state.Merge_Pages) {
      if (state.Body_Lines <= 0) throw temp_file_error();
      const auto body_lines = static_cast<size_t>(state.Body_Lines);
      state.Entry_Count = structured
                              ? Write_Ordered_Entries(work, table, body_lines, nullptr)
                              : Write_Merged_Entries(work, order, width, body_lines, measure);
      End_Work_File(state);
      return;
    }
    std::string heading;
    std::string letter;  // the upper-case first character of the group
    size_t added_lines = 0;
    for (size_t i = 0; i < order.size(); ++i) {
      Fetch_Ahead(order, i);
      char upper[4];
      const std::string_view first = Upper_First(order[i], measure, upper);
      if (i == 0 || !Same_Letter(first, letter)) {
        letter.assign(first);
        heading.assign(first);
        const size_t letter_width = Text_Width(first, measure);
        // With width 20 and a letter one wide, 19 blanks follow; the test keeps the unsigned
        // difference from wrapping.
        heading.append(width > letter_width ? width - letter_width : 0, ' ');
        // Put twice because the page step shows the first line of a pair as an empty slot and
        // prints the second.
        work.Put_Line(heading);
        work.Put_Line(heading);
        added_lines += 2;
      }
      work.Put_Line(order[i]);
    }
    End_Work_File(state);
    // 100 records under 5 letters give 110 lines.
    state.Entry_Count += added_lines;
  } catch (const file_not_written&) {
    // Passed on unchanged; any other failure, even running out of memory, becomes temp_file_error.
    throw;
  } catch (...) {
    throw temp_file_error();
  }
}

}  // namespace Qlmidx

#include "index_generator/qlmidx_read.h"

#include <string>
#include <string_view>

#include "common/output_file.h"
#include "common/source_file.h"
#include "common/work_folder.h"
#include "index_generator/qlmidx_work_file.h"

namespace Qlmidx {

namespace {

int Read_Header_Number(Source_File::Handle& input, Line_Reader& reader) {
  if (input.End_Of_File()) throw input_file_format();
  try {
    return To_Number(reader.Get_Line(input));
  } catch (const invalid_number&) {
    throw input_file_format();
  } catch (const Source_File::read_error&) {
    throw input_file_format();
  }
}

}  // namespace

void Read_Index_File(Run_State& state) {
  Source_File::Handle input;
  try {
    input.Open(Work_Folder::Path(Input_File_Name), Source_File::Accept::Only_Regular);
  } catch (const Source_File::not_a_regular_file&) {
    throw input_not_regular_file();
  } catch (const Source_File::cannot_open_input_file&) {
    throw cannot_open_input_file();
  }
  Line_Reader reader;
  state.Text_Width = Read_Header_Number(input, reader);
  state.Body_Lines = Read_Header_Number(input, reader);
  // No page could ever take a line.
  if (state.Body_Lines == 0) throw input_file_format();
  if (input.End_Of_File()) throw input_file_format();
  std::string_view line = reader.Get_Line(input);
  state.Entry_Width = Text_Width(line, Measure_Of(state));
  Begin_Work_File(state);
  Output_File::Handle& work = state.Work;
  std::string previous_line(line);
  work.Put_Line(previous_line);
  state.Entry_Count = 1;
  // The formatter writes one line per index command, so the same entry on
  // the same page given twice in a row arrives twice; it is kept once.
  while (!input.End_Of_File()) {
    line = reader.Get_Line(input);
    if (line == previous_line) continue;
    previous_line.assign(line);
    work.Put_Line(line);
    ++state.Entry_Count;
  }
  input.Close();
  End_Work_File(state);
}

}  // namespace Qlmidx

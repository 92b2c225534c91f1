/*
 * Turns the command line into a Run_State and drives one whole run from it. The steps start only
 * when no help was shown and the folder could be used; reading, sorting and writing then follow in
 * that order, each working on the same state. Exceptions from the steps are caught in Run, so the
 * summary, the closing of the files, the return to the platform's disk and the exit status follow
 * a failed step as well.
 */
#include "index_generator/qlmidx.h"

#include <string>

#include "common/arguments.h"
#include "common/console.h"
#include "common/constants.h"
#include "common/messages.h"
#include "common/output_file.h"
#include "common/source_position.h"
#include "common/work_folder.h"
#include "index_generator/qlmidx_pages.h"
#include "index_generator/qlmidx_read.h"
#include "index_generator/qlmidx_sort.h"

namespace Qlmidx {

namespace {

enum class Option_Kind { Help, Merge, Collate, Utf8, Work, Invalid };

struct Option_Entry {
  char Key[2];
  Option_Kind Kind;
};

// Single-letter options are padded with a blank, so "-m" matches and "-mx" does not.
constexpr Option_Entry Option_Table[] = {
    {{'h', ' '}, Option_Kind::Help},    {{'H', ' '}, Option_Kind::Help},
    {{'m', ' '}, Option_Kind::Merge},   {{'M', ' '}, Option_Kind::Merge},
    {{'c', ' '}, Option_Kind::Collate}, {{'C', ' '}, Option_Kind::Collate},
    {{'u', '8'}, Option_Kind::Utf8},    {{'U', '8'}, Option_Kind::Utf8},
    {{'w', 'd'}, Option_Kind::Work},    {{'W', 'D'}, Option_Kind::Work},
};

Option_Kind Find_Option(const char (&key)[2]) {
  for (const Option_Entry& entry : Option_Table) {
    if (entry.Key[0] == key[0] && entry.Key[1] == key[1]) return entry.Kind;
  }
  return Option_Kind::Invalid;
}

// The options as the help text names them: "-h, -m, -c, -u8, -wdDIR".
std::string Option_Names() {
  std::string names;
  for (const Option_Entry& entry : Option_Table) {
    Arguments::Append_Option_Name(names, entry.Key, entry.Kind == Option_Kind::Work ? "DIR" : "");
  }
  return names;
}

void Show_Help() {
  Console::Put_Line("Syntax: qlmidx");
  Console::Put_Line("Options:");
  Console::Put_Line("  m or M    Merge the pages of each entry into one line");
  Console::Put_Line("  c or C    Sort by letters, ignoring case and accents");
  Console::Put_Line("  u8 or U8  Count UTF-8 characters as columns");
  Console::Put_Line("  wdDIR     Read qlm.idx and write qlmidx.qlm in DIR");
  Console::Put_Line("  h or H    This message");
  std::string last = "QLMIDX reads the file ";
  last.append(Input_File_Name).append(" and creates the file ").append(Output_File_Name);
  Console::Put_Line(last);
}

// qlm.idx could not be read, for the reason given (none when it is missing).
// The report line is the one of a missing file; the detail line adds the
// reason where there is one (": not a regular file").
void Report_Not_Found(std::string_view reason) {
  std::string input = Work_Folder::Path(Input_File_Name);
  std::string detail = " -- ";
  detail.append(input).append(" not found");
  Messages::Error(Constants::Message::M_4_2_Y, detail, Messages::Subject{{input, reason}});
}

}  // namespace

void Process_Option(Run_State& state, std::string_view argument) {
  if (argument.empty() || argument[0] != '-') return;
  // Only the two characters after the "-" make the key, so "-help" is "he".
  char key[2] = {' ', ' '};
  if (argument.size() >= 2) key[0] = argument[1];
  if (argument.size() >= 3) key[1] = argument[2];
  // Characters after the key are not looked at: "-u8x" still selects Utf8. A lone "-" leaves two
  // blanks, which match nothing.
  Option_Kind kind = Find_Option(key);
  if (kind == Option_Kind::Merge) {
    state.Merge_Pages = true;
    return;
  }
  if (kind == Option_Kind::Collate) {
    state.Collate = true;
    return;
  }
  if (kind == Option_Kind::Utf8) {
    state.Utf8 = true;
    return;
  }
  if (kind == Option_Kind::Work) {
    // The whole argument is passed on, since the folder name follows the key.
    if (!Work_Folder::Use_Option(argument)) state.Unusable = true;
    return;
  }
  // Help and unknown options both come here, and Help_Given stops the steps: "-x -m" reads no
  // index and deletes nothing.
  Show_Help();
  state.Help_Given = true;
  if (kind == Option_Kind::Invalid) {
    Messages::Error(Constants::Message::M_4_1_I, Messages::Subject{{argument, Option_Names()}});
  }
}

int Run(Output_File::Disk& disk) {
  Output_File::Use_Disk(disk);
  Work_Folder::Set({});
  // Kept outside the try block, because the exit status is taken from it after a failure too.
  Run_State state;
  try {
    Messages::Initialize("");
    Messages::Set_Program_Name("qlmidx");
    Source_Position::Set_File_Name(Program_Name);
    Source_Position::Set_Line_Number(0);
    Console::Put_Line(Banner);
    Arguments::Initialize(Program_Name);
    for (int i = 1; i < Arguments::Count(); ++i) Process_Option(state, Arguments::Argument(i));
    if (!state.Help_Given && !state.Unusable) {
      Read_Index_File(state);
      Sort_Entries(state);
      Write_Output(state);
      // Reached only once Write_Output has returned; an exception from a step skips this line and
      // keeps the input.
      Output_File::Delete(Work_Folder::Path(Input_File_Name));
      std::string done = "  ";
      done.append(Work_Folder::Path(Output_File_Name)).append(" has been generated");
      Console::Put_Line(done);
    }
    Messages::Summary();
  } catch (const file_not_written&) {
    // Named where it failed; the old files stay as they were.
    Messages::Summary();
  } catch (const input_not_regular_file&) {
    // This handler has to stand before the next one, whose type is the base class and would catch
    // the fault without its reason.
    Report_Not_Found(": not a regular file");
    Messages::Summary();
  } catch (const cannot_open_input_file&) {
    Report_Not_Found("");
    Messages::Summary();
  } catch (...) {
    // Faults without a handler of their own, such as temp_file_error or entry_too_wide, end here
    // under one common message.
    Messages::Error(Constants::Message::M_4_2_Y);
    Messages::Summary();
  }
  Output_File::Close_All();
  Output_File::Use_Disk(Output_File::Platform_Disk());
  Console::Flush();
  // An unusable folder outweighs reported errors, so 2 is tested before 1.
  if (state.Unusable) return 2;
  return Messages::Error_Count() > 0 || Output_File::Any_Failure() ? 1 : 0;
}

}  // namespace Qlmidx

#include "formatter/driver.h"

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command.h"
#include "common/arguments.h"
#include "common/console.h"
#include "common/decimal.h"
#include "common/file_list.h"
#include "common/messages.h"
#include "common/output_file.h"
#include "common/source_file.h"
#include "common/source_position.h"
#include "common/work_folder.h"
#include "contents_index/contents.h"
#include "contents_index/index.h"
#include "contents_index/page_map.h"
#include "formatter/word_processor.h"
#include "macros/macro.h"

namespace Driver {

using Constants::Message;

namespace {

constexpr std::string_view Banner = "QLM, Version 1.2";
constexpr std::string_view Error_Log_Name = "qlm.err";
constexpr std::string_view Program_Name = "QLM";
constexpr size_t Answer_Length = 10;

constexpr std::string_view Help_Text[] = {
    "Syntax: qlm [-option]* infile1 [infileN]* outfile",
    "Options:",
    "  da      Disable all backspacing features",
    "  db      Disable boldface feature",
    "  du      Disable underline feature",
    "  el      Log errors to qlm.err",
    "  fc      Print contents tables from the previous run at .pc",
    "  ow      Overwrite an existing output file without asking",
    "  pm      Write the page map qlm.map for qlmrender",
    "  u8      Count UTF-8 characters as columns",
    "  poN     Offset pages by N columns",
    "  wdDIR   Keep qlm.idx, the contents and error files in DIR",
    "  h or H  This message",
};

enum class Option_Code {
  Bold_Option,
  Underline_Option,
  All_Option,
  Help_Option,
  Log_Option,
  Overwrite_Option,
  Offset_Option,
  Utf8_Option,
  Map_Option,
  Folder_Option,    // -wdDIR: the folder of the fixed-name files
  Contents_Option,  // -fc: the contents tables of the previous run at .pc
  Invalid_Option
};

struct Option_Entry {
  char key[2];
  Option_Code code;
};

// Keys are compared exactly: only the all-lower and all-upper forms count.
constexpr Option_Entry Option_Table[] = {
    {{'d', 'b'}, Option_Code::Bold_Option},      {{'D', 'B'}, Option_Code::Bold_Option},
    {{'d', 'u'}, Option_Code::Underline_Option}, {{'D', 'U'}, Option_Code::Underline_Option},
    {{'d', 'a'}, Option_Code::All_Option},       {{'D', 'A'}, Option_Code::All_Option},
    {{'h', ' '}, Option_Code::Help_Option},      {{'H', ' '}, Option_Code::Help_Option},
    {{'e', 'l'}, Option_Code::Log_Option},       {{'E', 'L'}, Option_Code::Log_Option},
    {{'o', 'w'}, Option_Code::Overwrite_Option}, {{'O', 'W'}, Option_Code::Overwrite_Option},
    {{'P', 'O'}, Option_Code::Offset_Option},    {{'p', 'o'}, Option_Code::Offset_Option},
    {{'u', '8'}, Option_Code::Utf8_Option},      {{'U', '8'}, Option_Code::Utf8_Option},
    {{'p', 'm'}, Option_Code::Map_Option},       {{'P', 'M'}, Option_Code::Map_Option},
    {{'w', 'd'}, Option_Code::Folder_Option},    {{'W', 'D'}, Option_Code::Folder_Option},
    {{'f', 'c'}, Option_Code::Contents_Option},  {{'F', 'C'}, Option_Code::Contents_Option},
};

struct Run_Settings {
  int Column_Offset = 0;
  bool No_Bold = false;
  bool No_Underline = false;
  bool Log_Errors = false;
  bool Overwrite = false;
  bool Utf8 = false;
  bool Page_Map = false;
  // -fc: .pc prints the tables the previous run collected.
  bool Previous_Contents = false;
  bool Proceed = true;
  // The command line cannot be used (the run's exit status is then 2).
  bool Unusable = false;
};

void Help() {
  for (std::string_view line : Help_Text) Console::Put_Line(line);
}

bool Is_File_Name(std::string_view entry) { return entry.empty() || entry[0] != '-'; }

// The key is the second and third characters ("-h" gives "h ", "-" alone
// two blanks); what follows it is ignored but for the offset's number.
Option_Code Option_Of(std::string_view entry) {
  char key[2] = {' ', ' '};
  if (entry.size() >= 3) {
    key[0] = entry[1];
    key[1] = entry[2];
  } else if (entry.size() == 2) {
    key[0] = entry[1];
  }
  for (const Option_Entry& option : Option_Table) {
    if (option.key[0] == key[0] && option.key[1] == key[1]) return option.code;
  }
  return Option_Code::Invalid_Option;
}

// The options as the help text names them: "-da, -db, ..., -poN, -wdDIR".
std::string Option_Names() {
  std::string names;
  for (const Option_Entry& option : Option_Table) {
    std::string_view value = option.code == Option_Code::Offset_Option   ? "N"
                             : option.code == Option_Code::Folder_Option ? "DIR"
                                                                         : "";
    Arguments::Append_Option_Name(names, option.key, value);
  }
  return names;
}

void Process_Option(std::string_view entry, Run_Settings& settings) {
  switch (Option_Of(entry)) {
    case Option_Code::Bold_Option:
      settings.No_Bold = true;
      break;
    case Option_Code::Underline_Option:
      settings.No_Underline = true;
      break;
    case Option_Code::All_Option:
      settings.No_Bold = true;
      settings.No_Underline = true;
      break;
    case Option_Code::Help_Option:
      Help();
      break;
    case Option_Code::Log_Option:
      settings.Log_Errors = true;
      break;
    case Option_Code::Overwrite_Option:
      settings.Overwrite = true;
      break;
    case Option_Code::Utf8_Option:
      settings.Utf8 = true;
      break;
    case Option_Code::Map_Option:
      settings.Page_Map = true;
      break;
    case Option_Code::Contents_Option:
      settings.Previous_Contents = true;
      break;
    case Option_Code::Folder_Option:
      if (!Work_Folder::Use_Option(entry)) {
        settings.Proceed = false;
        settings.Unusable = true;
      }
      break;
    case Option_Code::Offset_Option: {
      const std::optional<int> offset =
          entry.size() > 3 ? Decimal::Parse(entry.substr(3)) : std::nullopt;
      if (!offset) {
        Messages::Usage_Error(Constants::Offset_Needs_Number,
                              Messages::Subject{{entry.substr(0, 3)}});
        settings.Proceed = false;
        settings.Unusable = true;
        settings.Column_Offset = 0;
      } else {
        settings.Column_Offset = *offset;
      }
      break;
    }
    case Option_Code::Invalid_Option:
      settings.Proceed = false;
      Messages::Error(Message::M_4_1_I, Messages::Subject{{entry, Option_Names()}});
      break;
  }
}

// A command line too short to name an input and an output is still a good
// one when it asks for the help text.
bool Help_Asked() {
  for (int i = 1; i < Arguments::Count(); ++i) {
    std::string argument = Arguments::Argument(i);
    if (!Is_File_Name(argument) && Option_Of(argument) == Option_Code::Help_Option) return true;
  }
  return false;
}

bool Same_File(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when the name leads to the file open on the descriptor.
bool Names_Descriptor(const std::string& name, int descriptor) {
  struct stat named {};
  struct stat opened {};
  return !name.empty() && stat(name.c_str(), &named) == 0 && fstat(descriptor, &opened) == 0 &&
         Same_File(named, opened);
}

// True when two names lead to one file: the same file where both exist (other
// names, hard links and symbolic links included), and where neither exists
// yet, the same last component in the same folder.
bool Same_Place(const std::string& a, const std::string& b) {
  struct stat status_a {};
  struct stat status_b {};
  bool a_exists = stat(a.c_str(), &status_a) == 0;
  bool b_exists = stat(b.c_str(), &status_b) == 0;
  if (a_exists || b_exists) return a_exists && b_exists && Same_File(status_a, status_b);
  std::filesystem::path path_a(a), path_b(b);
  if (path_a.filename().empty() || path_a.filename() != path_b.filename()) return false;
  std::filesystem::path folder_a = path_a.parent_path(), folder_b = path_b.parent_path();
  return Same_Place(folder_a.empty() ? "." : folder_a.string(),
                    folder_b.empty() ? "." : folder_b.string());
}

// The files the run itself writes besides the output document.
std::vector<std::string> Work_File_Names(const Run_Settings& settings) {
  std::vector<std::string> names{Work_Folder::Path(Index::File_Name)};
  for (int table = 0; table < Contents::Table_Count; ++table) {
    names.push_back(Contents::Table_File_Name(table));
    if (settings.Previous_Contents) names.push_back(Contents::Previous_File_Name(table));
  }
  if (settings.Log_Errors) names.push_back(Work_Folder::Path(Error_Log_Name));
  if (settings.Page_Map) names.push_back(Work_Folder::Path(Page_Map::File_Name));
  return names;
}

bool Is_Character_Device(const std::string& name) {
  struct stat status {};
  return stat(name.c_str(), &status) == 0 && S_ISCHR(status.st_mode);
}

// Writing the output would destroy an input or be mixed with a work file. A
// terminal or the null device may be both source and output.
bool Output_Is_Run_File(const std::vector<std::string>& entries, const Run_Settings& settings) {
  std::string output = File_List::Output_Name();
  for (const std::string& name : Work_File_Names(settings)) {
    if (Same_Place(output, name)) return true;
  }
  if (Is_Character_Device(output)) return false;
  for (const std::string& entry : entries) {
    if (Is_File_Name(entry) && Same_Place(output, entry)) return true;
  }
  return false;
}

bool Names_Standard_Input(const std::vector<std::string>& entries) {
  for (const std::string& entry : entries) {
    if (Is_File_Name(entry) && Names_Descriptor(entry, 0)) return true;
  }
  return false;
}

enum class Output_Kind { File, In_Place, Refused };

// A device, a FIFO or a socket is written as it stands, and so is the file
// open as standard output: such an entry is never deleted. A block device is
// no place for a document.
Output_Kind Output_Kind_Of(const std::string& name) {
  struct stat status {};
  if (name.empty() || stat(name.c_str(), &status) != 0) return Output_Kind::File;
  if (S_ISBLK(status.st_mode)) return Output_Kind::Refused;
  if (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode) ||
      Names_Descriptor(name, 1)) {
    return Output_Kind::In_Place;
  }
  return Output_Kind::File;
}

// The question is not asked while standard input is a source: the answer
// would be taken from the document.
bool User_Agrees() {
  if (Console::Input_Is_Source()) return false;
  Console::Put("  Erase it and proceed (Y/N)? ");
  char answer[Answer_Length];
  size_t length = Console::Get_Line(answer, sizeof answer);
  return length > 0 && (answer[0] == 'y' || answer[0] == 'Y');
}

// An existing output file is replaced when the user agrees or -ow said so.
// It stays whole until the new document is complete and takes its name.
bool Replace_Existing_Output(const std::string& name, const Run_Settings& settings) {
  if (!settings.Overwrite) {
    Console::Put_Line("  Output File " + name + " Exists");
    if (!User_Agrees()) {
      Messages::Error(Message::M_4_1_W, Messages::Subject{{name}});
      return false;
    }
  }
  return true;
}

// What the name holds is judged before the question and must still be there
// when the file is created: a name changed while the question waited (a link
// to a device put in place of the file) is refused.
bool Prepare_Output_File(const Run_Settings& settings) {
  std::string name = File_List::Output_Name();
  Output_File::Remember_Entry(name);
  Output_Kind kind = Output_Kind_Of(name);
  if (kind == Output_Kind::File && Output_File::Exists(name) &&
      !Replace_Existing_Output(name, settings)) {
    return false;
  }
  bool opened = kind != Output_Kind::Refused &&
                Word_Processor::Open_Output_File(name, settings.Column_Offset, settings.No_Bold,
                                                 settings.No_Underline, settings.Utf8);
  if (opened) return true;
  // Where the platform refused the file (a folder without write permission),
  // the detail line says why; a name refused as it stands is named alone.
  if (kind != Output_Kind::Refused && Output_File::Last_Create_Error() != 0) {
    const std::string reason = ": " + Output_File::Create_Failure_Reason();
    Messages::Error(Message::M_4_1_A, Messages::Subject{{name, reason}});
  } else {
    Messages::Error(Message::M_4_1_A, Messages::Subject{{name}});
  }
  return false;
}

void Process_Argument(std::string_view entry) {
  if (!Is_File_Name(entry)) return;             // options were applied before the output step
  if (Word_Processor::Output_Failed()) return;  // the run ends with the document
  if (!Word_Processor::Process_File(entry)) {
    Messages::Error(Message::M_4_1_R, Messages::Subject{{entry, Source_File::Open_Failure()}});
  }
}

// The map is made with the document; a map that cannot be made leaves the
// document to be formatted without one.
void Start_Page_Map() {
  try {
    Page_Map::Create(Work_Folder::Path(Page_Map::File_Name));
    Word_Processor::Report_Sheets_To(&Page_Map::Sheets());
  } catch (const Output_File::cannot_create_output_file&) {
    Messages::Error(Message::M_4_4_A, Work_Folder::Path(Page_Map::File_Name));
  }
}

// The output is checked before the error log is opened: an output named
// like the log must leave it uncreated, so that message goes to the console.
void Run_Document(const std::vector<std::string>& entries, const Run_Settings& settings) {
  if (Output_Is_Run_File(entries, settings)) {
    Messages::Error(Message::M_4_1_K_Output_Is_Run_File,
                    Messages::Subject{{File_List::Output_Name()}});
    return;
  }
  if (Names_Standard_Input(entries)) Console::Leave_Input_To_Sources();
  if (settings.Log_Errors) Messages::Initialize(Work_Folder::Path(Error_Log_Name));
  Contents::Use_Previous_Tables(settings.Previous_Contents);
  if (!Prepare_Output_File(settings)) return;
  Console::Put_Line("  Output file: " + File_List::Output_Name());
  if (settings.Page_Map) Start_Page_Map();
  for (const std::string& entry : entries) Process_Argument(entry);
  if (Word_Processor::Output_Failed()) Output_File::Keep_Existing_Files(true);
  Word_Processor::Close_Output_File();
}

// When the output document is standard output, the console moves to
// standard error before the banner, so that the document stream holds the
// document alone. The output name is the last argument.
void Choose_Console() {
  int last = Arguments::Count() - 1;
  if (last >= 2 && Names_Descriptor(Arguments::Argument(last), 1)) Console::Use_Error_Stream();
}

void Main_Run(Run_Settings& settings) {
  Messages::Initialize("");
  Messages::Set_Program_Name("qlm");
  Source_Position::Set_File_Name(Program_Name);
  Source_Position::Set_Line_Number(0);
  Choose_Console();
  Console::Put_Line(Banner);
  try {
    File_List::Initialize(true, Program_Name);
  } catch (const File_List::unexpected_error& problem) {
    Messages::Error(Message::M_4_1_D, Messages::Subject{{problem.Detail}});
    return;
  }
  if (File_List::Count() < 2) {
    Help();
    settings.Unusable = !Help_Asked();
    if (settings.Unusable) Messages::Usage_Error(Constants::Files_Needed);
  } else {
    std::vector<std::string> entries;
    while (!File_List::At_End()) entries.push_back(File_List::Next());
    for (const std::string& entry : entries) {
      if (!Is_File_Name(entry)) Process_Option(entry, settings);
    }
    if (settings.Proceed) Run_Document(entries, settings);
  }
}

// Every file the run wrote is closed and installed before the summary, which
// comes last and once; a file that cannot be written out is reported first.
// After a run that ended early, an old file of a name stays as it was, and
// each one kept is named; where there was none, the file keeps what was
// written: nothing is lost.
void Close_Files() {
  Word_Processor::Report_Sheets_To(nullptr);
  Page_Map::Close();
  Index::Close();
  Contents::Close_All();
  Output_File::Close_All();
  for (const std::string& name : Output_File::Kept_Files()) {
    Console::Put_Line("  Old file kept: " + name);
  }
}

}  // namespace

// The one place where the packages start, in this order: the disk first,
// since any package may create a file; the reports next, so that every later
// step can report; then the packages along the road of a source line, from
// the macros to the word processor, whose new source processing holds the
// run's state.
void Start_Up(long long line_limit, Output_File::Disk& disk) {
  Output_File::Use_Disk(disk);
  Work_Folder::Set({});
  Output_File::Keep_Existing_Files(false);
  Messages::Reset();
  Macro::Initialize();
  Contents::Initialize();
  Index::Initialize();
  Page_Map::Initialize();
  Word_Processor::Reset(line_limit);
}

int Run(int argc, const char* const* argv, long long line_limit, Output_File::Disk& disk) {
  Start_Up(line_limit, disk);
  Arguments::Set_Command_Line(argc, argv);
  Run_Settings settings;
  try {
    Main_Run(settings);
  } catch (...) {
    Output_File::Keep_Existing_Files(true);
    try {
      Messages::Error(Message::M_4_1_D);
    } catch (...) {
      // Nothing is left to report with.
    }
  }
  Close_Files();
  try {
    Messages::Summary();
  } catch (...) {
    // Nothing is left to report with.
  }
  // What this run judged and kept concerns no later one.
  Output_File::Keep_Existing_Files(false);
  Output_File::Forget_Entry();
  Output_File::Use_Disk(Output_File::Platform_Disk());
  Console::Flush();
  if (settings.Unusable) return 2;
  return Messages::Error_Count() > 0 || Output_File::Any_Failure() ? 1 : 0;
}

}  // namespace Driver

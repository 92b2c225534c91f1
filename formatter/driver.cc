#include "formatter/driver.h"

#include <string>
#include <string_view>
#include <vector>

#include "commands/command.h"
#include "common/arguments.h"
#include "common/console.h"
#include "common/messages.h"
#include "common/output_file.h"
#include "common/source_position.h"
#include "contents_index/contents.h"
#include "contents_index/index.h"
#include "formatter/word_processor.h"
#include "macros/macro.h"
#include "settings/save_stack.h"
#include "variables/variable.h"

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
    "  poN     Offset pages by N columns",
    "  h or H  This message",
};

enum class Option_Code {
  Bold_Option,
  Underline_Option,
  All_Option,
  Help_Option,
  Log_Option,
  Offset_Option,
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
    {{'P', 'O'}, Option_Code::Offset_Option},    {{'p', 'o'}, Option_Code::Offset_Option},
};

struct Run_Settings {
  int Column_Offset = 0;
  bool No_Bold = false;
  bool No_Underline = false;
  bool Log_Errors = false;
  bool Proceed = true;
};

void Help() {
  for (std::string_view line : Help_Text) Console::Put_Line(line);
}

bool Is_File_Name(std::string_view entry) { return entry.empty() || entry[0] != '-'; }

// A decimal number with optional blanks around it and an optional sign;
// -1 when the text is none or lies outside 0..32767.
int Offset_Value(std::string_view text) {
  size_t i = 0;
  auto blank = [&](size_t k) { return static_cast<unsigned char>(text[k]) <= ' '; };
  while (i < text.size() && blank(i)) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  size_t digits = i;
  long value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    if (value <= 32768) value = value * 10 + (text[i] - '0');
    ++i;
  }
  if (i == digits) return -1;
  while (i < text.size() && blank(i)) ++i;
  if (i != text.size()) return -1;
  if (negative) value = -value;
  return value < 0 || value > 32767 ? -1 : static_cast<int>(value);
}

void Process_Option(std::string_view entry, Run_Settings& settings) {
  char key[2] = {' ', ' '};
  if (entry.size() >= 3) {
    key[0] = entry[1];
    key[1] = entry[2];
  } else if (entry.size() == 2) {
    key[0] = entry[1];
  }
  Option_Code code = Option_Code::Invalid_Option;
  for (const Option_Entry& option : Option_Table) {
    if (option.key[0] == key[0] && option.key[1] == key[1]) {
      code = option.code;
      break;
    }
  }
  switch (code) {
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
    case Option_Code::Offset_Option: {
      int offset = entry.size() > 3 ? Offset_Value(entry.substr(3)) : -1;
      if (offset < 0) {
        settings.Proceed = false;
        settings.Column_Offset = 0;
      } else {
        settings.Column_Offset = offset;
      }
      break;
    }
    case Option_Code::Invalid_Option:
      settings.Proceed = false;
      Messages::Error(Message::M_4_1_I);
      break;
  }
}

// An existing output file is replaced only when the user agrees.
bool Prepare_Output_File(const Run_Settings& settings) {
  std::string name = File_List::Output_Name();
  bool failed = false;
  if (Output_File::Exists(name)) {
    Console::Put_Line("  Output File " + name + " Exists");
    Console::Put("  Erase it and proceed (Y/N)? ");
    char answer[Answer_Length];
    size_t length = Console::Get_Line(answer, sizeof answer);
    if (length > 0 && (answer[0] == 'y' || answer[0] == 'Y')) {
      if (!Output_File::Delete(name)) {
        Messages::Error(Message::M_4_1_B);
        failed = true;
      }
    } else {
      Messages::Error(Message::M_4_1_W);
      failed = true;
    }
  }
  if (failed) return false;
  if (!Word_Processor::Open_Output_File(name, settings.Column_Offset, settings.No_Bold,
                                        settings.No_Underline)) {
    Messages::Error(Message::M_4_1_A);
    return false;
  }
  return true;
}

void Process_Argument(std::string_view entry) {
  if (!Is_File_Name(entry)) return;  // options were applied before the output step
  if (!Word_Processor::Process_File(entry)) Messages::Error(Message::M_4_1_R);
}

void Main_Run() {
  Run_Settings settings;
  Messages::Initialize("");
  Variable::Set_File_Name(Program_Name);
  Variable::Set_Line_Number(0);
  Console::Put_Line(Banner);
  File_List::Initialize(true, Program_Name);
  if (File_List::Count() < 2) {
    Help();
  } else {
    std::vector<std::string> entries;
    while (!File_List::At_End()) entries.push_back(File_List::Next());
    for (const std::string& entry : entries) {
      if (!Is_File_Name(entry)) Process_Option(entry, settings);
    }
    if (settings.Proceed) {
      if (settings.Log_Errors) Messages::Initialize(Error_Log_Name);
      if (Prepare_Output_File(settings)) {
        Console::Put_Line("  Output file: " + File_List::Output_Name());
        for (const std::string& entry : entries) Process_Argument(entry);
        Word_Processor::Close_Output_File();
      }
    }
  }
  Messages::Summary();
  Index::Close();
  // Tables never printed are closed like the index entry file, so that a
  // failure to write them out is reported.
  Contents::Close_All();
}

}  // namespace

void Start_Up() {
  Constants::Fill_Command_Table();
  Messages::Reset();
  Variable::Initialize();
  Macro::Initialize();
  Save_Stack::Initialize();
  Contents::Initialize();
  Index::Initialize();
  Command::Initialize();
  Word_Processor::Reset();
}

int Run(int argc, const char* const* argv) {
  Start_Up();
  Arguments::Set_Command_Line(argc, argv);
  try {
    Main_Run();
  } catch (...) {
    try {
      Messages::Error(Message::M_4_1_D);
      Messages::Summary();
    } catch (...) {
      // Nothing is left to report with.
    }
  }
  // Nothing written is lost, whichever way the run ended. After a fatal
  // error nothing more can be reported.
  try {
    Contents::Close_All();
  } catch (const Output_File::write_error&) {
    // The files keep what reached them.
  }
  Output_File::Flush_All();
  Console::Flush();
  return Messages::Error_Count() > 0 ? 1 : 0;
}

}  // namespace Driver

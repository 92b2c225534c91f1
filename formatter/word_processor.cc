#include "formatter/word_processor.h"

#include <cstdint>
#include <cstring>

#include "commands/command.h"
#include "common/byte_scan.h"
#include "common/messages.h"
#include "common/source_file.h"
#include "engine/fof.h"
#include "macros/macro.h"
#include "variables/variable.h"

namespace Word_Processor {

using Constants::Message;

namespace {

FOF::Formatted_File output = nullptr;
bool output_open = false;
bool previous_line_blank = true;
int active_files = 0;          // activations of Process_File now running
int macro_calls_in_a_row = 0;  // since the last source line was read
long long line_limit = -1;     // lines a run may read (test seam); negative: any
long long lines_read = 0;      // source and macro lines read in this run

struct line_limit_reached {};

bool Is_Blank_Like(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool Is_Blank_Line(const char* line, size_t last) {
  for (size_t i = 0; i < last; ++i) {
    if (!Is_Blank_Like(line[i])) return false;
  }
  return true;
}

bool Is_Letter_Or_Digit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

struct expansion_overflow {};

// Builds the expanded line in a buffer of the line's own size.
class Expansion {
 public:
  void Append(char c) {
    if (length_ == Line_Length) throw expansion_overflow();
    result_[length_++] = c;
  }
  void Append(std::string_view text) {
    if (length_ + text.size() > Line_Length) throw expansion_overflow();
    std::memcpy(result_ + length_, text.data(), text.size());
    length_ += text.size();
  }
  // A tab moves to the next of the columns 1, 9, 17, ... of the text after
  // it: one blank at least, then blanks until the length is 8k + 1.
  void Tab() {
    Append(' ');
    while (length_ % 8 != 1) Append(' ');
  }
  void Start_Name() { name_length_ = 0; }
  void Add_To_Name(char c) {
    if (name_length_ == Line_Length) throw expansion_overflow();
    name_[name_length_++] = c;
  }
  // "@nx" is number register x; any other name is a user variable.
  void Substitute() {
    std::string_view name(name_, name_length_);
    Bounded_Text<8> image;
    std::string_view value;
    if (name.size() == 2 && name[0] == 'n' && name[1] >= 'a' && name[1] <= 'z') {
      image = Variable::Register_Image(name[1]);
      value = image.View();
    } else {
      value = Variable::Get_Var(name);
    }
    if (value.empty()) {
      Messages::Error(Message::M_4_1_Z);
      return;
    }
    // A value of blanks only (an unused macro parameter) inserts nothing.
    while (!value.empty() && Is_Blank_Like(value.front())) value.remove_prefix(1);
    while (!value.empty() && Is_Blank_Like(value.back())) value.remove_suffix(1);
    Append(value);
  }
  const char* Result() const { return result_; }
  size_t Length() const { return length_; }

 private:
  char result_[Line_Length];
  size_t length_ = 0;
  char name_[Line_Length];
  size_t name_length_ = 0;
};

}  // namespace

void Expand_Line(char* line, size_t& last) {
  const char variable_character = Variable::Variable_Character();
  const char escape_character = Variable::Escape_Character();
  auto next_special = [&](size_t from) {
    return from + Byte_Scan::Find_Any_Of(line + from, last - from, '\t', variable_character,
                                         escape_character);
  };
  // Most lines hold nothing to expand: only the trailing blanks go.
  const size_t first_special = next_special(0);
  if (first_special == last) {
    while (last > 0 && Is_Blank_Like(line[last - 1])) --last;
    return;
  }

  enum class State { Normal, Escaped, In_Braces, After_Variable_Character };
  try {
    Expansion expansion;
    State state = State::Normal;
    auto normal = [&](char c) {
      if (c == '\t') {
        expansion.Tab();
      } else if (c == variable_character) {
        expansion.Start_Name();
        state = State::After_Variable_Character;
      } else if (c == escape_character) {
        state = State::Escaped;
      } else {
        expansion.Append(c);
      }
    };
    // Plain text between the special characters is taken as one piece.
    expansion.Append(std::string_view(line, first_special));
    for (size_t i = first_special; i < last; ++i) {
      char c = line[i];
      switch (state) {
        case State::Normal: {
          const size_t special = next_special(i);
          if (special > i) {
            expansion.Append(std::string_view(line + i, special - i));
            i = special - 1;
          } else {
            normal(c);
          }
          break;
        }
        case State::Escaped:
          expansion.Append(c);
          state = State::Normal;
          break;
        case State::In_Braces:
          if (c == '}') {
            expansion.Substitute();
            state = State::Normal;
          } else {
            expansion.Add_To_Name(c);
          }
          break;
        case State::After_Variable_Character:
          if (c == '{') {
            state = State::In_Braces;
          } else if (Is_Letter_Or_Digit(c)) {
            expansion.Add_To_Name(c);
          } else {
            expansion.Substitute();
            state = State::Normal;
            normal(c);
          }
          break;
      }
    }
    if (state == State::In_Braces || state == State::After_Variable_Character) {
      expansion.Substitute();
    }
    size_t length = expansion.Length();
    std::memcpy(line, expansion.Result(), length);
    while (length > 0 && Is_Blank_Like(line[length - 1])) --length;
    last = length;
  } catch (...) {
    Messages::Error(Message::M_4_1_C);
  }
}

namespace {

// Bold, centre and underline end after their count of lines, stepped in
// this order.
void Step_Counter(int (*get)(), void (*set)(int), FOF::Flag_Kind flag) {
  int count = get();
  if (count > 0) {
    set(count - 1);
    if (count == 1) FOF::Set_Flag(output, flag, false);
  }
}

void Step_Counters() {
  Step_Counter(Variable::Bold_Count, Variable::Set_Bold_Count, FOF::Bold);
  Step_Counter(Variable::Center_Count, Variable::Set_Center_Count, FOF::Center);
  Step_Counter(Variable::Underline_Count, Variable::Set_Underline_Count, FOF::Underline);
}

void Process_Lines(Source_File::Handle& source, std::string_view name) {
  char line[Line_Length];
  size_t last = 0;
  bool reading_source = true;
  Macro::Macro_Handle current_macro = nullptr;

  auto read_source_line = [&] {
    last = source.Get_Line(line, Line_Length);
    Variable::Increment_Line_Number();
    macro_calls_in_a_row = 0;
  };

  while (!reading_source || !source.End_Of_File()) {
    if (line_limit >= 0 && ++lines_read > line_limit) throw line_limit_reached();
    if (reading_source) {
      read_source_line();
    } else if (Macro::At_End(current_macro)) {
      Macro::Close(current_macro);
      reading_source = true;
      if (source.End_Of_File()) break;
      read_source_line();
    } else {
      std::string_view macro_line = Macro::Get_Line(current_macro);
      last = macro_line.size() < Line_Length ? macro_line.size() : Line_Length;
      std::memcpy(line, macro_line.data(), last);
    }

    if (Is_Blank_Line(line, last)) {
      if (!FOF::Get_Flag(output, FOF::Fill)) FOF::Put_Line(output, "");
      previous_line_blank = true;
      Step_Counters();
      continue;
    }

    Expand_Line(line, last);

    // An expansion that left nothing still has its old first character here.
    if (line[0] == Variable::Command_Character()) {
      std::string_view word, arguments;
      Command::Split_Word(std::string_view(line + 1, last > 0 ? last - 1 : 0), word, arguments);
      if (Macro::Is_Macro(word)) {
        if (++macro_calls_in_a_row >= Max_Macro_Calls_In_A_Row) {
          Messages::Error(Message::M_4_2_Z);
          if (!reading_source) Macro::Close(current_macro);
          reading_source = true;
        } else {
          bool found = false;
          current_macro = Macro::Open(word, found);
          if (found) reading_source = false;
          Macro::Define_Parameters(word, arguments);
        }
      } else {
        Command::Command_Code code = Command::Identify(word);
        if (code == Command::Command_Code::Unknown) {
          Messages::Error(Message::M_4_1_V);
        } else {
          int line_number = Variable::Line_Number();
          Command::Process(source, output, arguments, code);
          if (code == Command::Command_Code::Include) {
            Variable::Set_File_Name(name);
            Variable::Set_Line_Number(line_number);
          }
        }
      }
    } else {
      if (Variable::Auto_Paragraph() && (Is_Blank_Like(line[0]) || previous_line_blank)) {
        FOF::Skip(output, 1);
        Command::Process(source, output, "+5", Command::Command_Code::Temporary_Indent);
      }
      FOF::Put_Line(output, std::string_view(line, last));
      Step_Counters();
    }
    previous_line_blank = false;
  }
}

}  // namespace

bool Open_Output_File(std::string_view name, int column_offset, bool no_bold, bool no_underline) {
  if (output_open) return false;
  try {
    bool failed = false;
    FOF::Create(output, name, failed);
    if (failed) return false;
    output_open = true;
    FOF::Set_Value(output, FOF::Page_Offset, To_Int16(column_offset));
    if (no_bold) Command::Disable_Bold();
    if (no_underline) Command::Disable_Underline();
    Command::Set_Include_Handler(&Process_File);
    return true;
  } catch (...) {
    Messages::Error(Message::M_4_2_L);
    return false;
  }
}

bool Process_File(std::string_view name) {
  Source_File::Handle source;
  bool ok = active_files <= Max_Include_Depth;  // a file that includes itself ends here
  if (ok) {
    try {
      source.Open(name);
    } catch (const Source_File::cannot_open_input_file&) {
      ok = false;
    }
  }
  Variable::Set_File_Name(name);
  if (!ok) return false;

  ++active_files;
  bool processed = true;
  try {
    Process_Lines(source, name);
  } catch (...) {
    processed = false;
  }
  --active_files;
  source.Close();
  return processed;
}

void Close_Output_File() {
  output_open = false;
  FOF::Close(output);
}

void Reset() {
  delete output;  // closes its file, if still open
  output = nullptr;
  output_open = false;
  previous_line_blank = true;
  active_files = 0;
  macro_calls_in_a_row = 0;
  lines_read = 0;
}

void Set_Line_Limit(long long lines) { line_limit = lines; }

}  // namespace Word_Processor

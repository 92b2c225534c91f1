#include "formatter/word_processor.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "commands/command.h"
#include "common/byte_scan.h"
#include "common/characters.h"
#include "common/messages.h"
#include "common/source_file.h"
#include "common/source_position.h"
#include "common/utf8_text.h"
#include "engine/fof.h"
#include "macros/macro.h"
#include "variables/variable.h"

namespace Word_Processor {

using Constants::Message;

namespace {

struct line_limit_reached {};

// Why a file was not read, for its report.
constexpr std::string_view Include_Refused = "includes nest too deep, or a file includes itself";
constexpr std::string_view Not_Read_To_End = "it could not be read to its end";

using Characters::Is_Blank_Like;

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

// The characters that start something to expand, read once per line.
struct Special_Characters {
  char variable;
  char escape;
};

// The position of the first tab, variable or escape character from From on,
// or Last.
size_t Next_Special(const char* line, size_t from, size_t last, Special_Characters special) {
  return from +
         Byte_Scan::Find_Any_Of(line + from, last - from, '\t', special.variable, special.escape);
}

size_t Without_Trailing_Blanks(const char* line, size_t length) {
  while (length > 0 && Is_Blank_Like(line[length - 1])) --length;
  return length;
}

// Builds the expanded line in a buffer of the line's own size, one input
// character (or one piece of plain text) at a time.
class Expansion {
 public:
  // In UTF-8 a tab counts the columns of the text before it, not its bytes.
  Expansion(const Variable::State& variables, Special_Characters special, bool utf8)
      : variables_(variables), special_(special), utf8_(utf8) {}

  void Append(char c) {
    if (length_ == Line_Length) throw expansion_overflow();
    result_[length_++] = c;
  }
  void Append(std::string_view text) {
    if (length_ + text.size() > Line_Length) throw expansion_overflow();
    std::memcpy(result_ + length_, text.data(), text.size());
    length_ += text.size();
  }

  // Takes the character at I of the line; returns where to go on.
  size_t Step(const char* line, size_t i, size_t last) {
    char c = line[i];
    switch (state_) {
      case State::Normal: {
        // Plain text between the special characters is taken as one piece.
        const size_t special = Next_Special(line, i, last, special_);
        if (special == i) {
          Normal(c);
          return i + 1;
        }
        Append(std::string_view(line + i, special - i));
        return special;
      }
      case State::Escaped:
        Append(c);
        state_ = State::Normal;
        break;
      case State::In_Braces: {
        // The name is all up to the closing brace, taken as one piece.
        const char* close = static_cast<const char*>(std::memchr(line + i, '}', last - i));
        const size_t end = close != nullptr ? static_cast<size_t>(close - line) : last;
        Add_To_Name(std::string_view(line + i, end - i));
        if (end == last) return last;
        Substitute();
        state_ = State::Normal;
        return end + 1;
      }
      case State::After_Variable_Character:
        if (c == '{') {
          state_ = State::In_Braces;
        } else if (Is_Letter_Or_Digit(c)) {
          // The letters and digits of the name, taken as one piece.
          size_t end = i + 1;
          while (end < last && Is_Letter_Or_Digit(line[end])) ++end;
          Add_To_Name(std::string_view(line + i, end - i));
          return end;
        } else {
          Substitute();
          state_ = State::Normal;
          Normal(c);
        }
        break;
    }
    return i + 1;
  }

  // A name still open at the end of the line ends there.
  void Finish() {
    if (state_ == State::In_Braces || state_ == State::After_Variable_Character) Substitute();
  }

  const char* Result() const { return result_; }
  size_t Length() const { return length_; }

 private:
  enum class State { Normal, Escaped, In_Braces, After_Variable_Character };

  void Normal(char c) {
    if (c == '\t') {
      Tab();
    } else if (c == special_.variable) {
      name_length_ = 0;
      state_ = State::After_Variable_Character;
    } else if (c == special_.escape) {
      state_ = State::Escaped;
    } else {
      Append(c);
    }
  }
  // A tab moves to the next of the columns 1, 9, 17, ... of the text after
  // it: one blank at least, then blanks until the length is 8k + 1.
  void Tab() {
    if (utf8_) {
      Utf8_Tab();
      return;
    }
    Append(' ');
    while (length_ % 8 != 1) Append(' ');
  }
  // The columns of the text are counted up to the tab, from the last tab on.
  void Utf8_Tab() {
    columns_ += Utf8_Text::Width(std::string_view(result_ + counted_, length_ - counted_));
    do {
      Append(' ');
      ++columns_;
    } while (columns_ % 8 != 1);
    counted_ = length_;
  }
  void Add_To_Name(std::string_view text) {
    if (name_length_ + text.size() > Line_Length) throw expansion_overflow();
    std::memcpy(name_ + name_length_, text.data(), text.size());
    name_length_ += text.size();
  }
  // "@nx" is number register x; any other name is a user variable.
  void Substitute() {
    std::string_view name(name_, name_length_);
    Bounded_Text<8> image;
    std::string_view value;
    if (name.size() == 2 && name[0] == 'n' && name[1] >= 'a' && name[1] <= 'z') {
      image = variables_.Register_Image(name[1]);
      value = image.View();
    } else {
      value = variables_.Get_Var(name);
    }
    if (value.empty()) {
      Messages::Error(Message::M_4_1_Z,
                      Messages::Subject{{name, std::string_view(&special_.variable, 1),
                                         std::string_view(&special_.escape, 1)}});
      return;
    }
    // A value of blanks only (an unused macro parameter) inserts nothing.
    while (!value.empty() && Is_Blank_Like(value.front())) value.remove_prefix(1);
    while (!value.empty() && Is_Blank_Like(value.back())) value.remove_suffix(1);
    Append(value);
  }

  const Variable::State& variables_;
  const Special_Characters special_;
  const bool utf8_;
  size_t counted_ = 0;  // bytes of the result whose columns are in columns_
  long columns_ = 0;
  State state_ = State::Normal;
  char result_[Line_Length];
  size_t length_ = 0;
  char name_[Line_Length];
  size_t name_length_ = 0;
};

}  // namespace

namespace {

// Expands the line from First_Special on (the first tab, variable or escape
// character; the text before it is plain).
void Expand_From(const Variable::State& variables, Special_Characters special, char* line,
                 size_t& last, size_t first_special, bool utf8) {
  try {
    Expansion expansion(variables, special, utf8);
    expansion.Append(std::string_view(line, first_special));
    for (size_t i = first_special; i < last;) i = expansion.Step(line, i, last);
    expansion.Finish();
    std::memcpy(line, expansion.Result(), expansion.Length());
    last = Without_Trailing_Blanks(line, expansion.Length());
  } catch (...) {
    Messages::Error(Message::M_4_1_C, Messages::Subject{{std::to_string(Line_Length)}});
  }
}

Special_Characters Special_Characters_Of(const Variable::State& variables) {
  return {variables.Variable_Character(), variables.Escape_Character()};
}

}  // namespace

void Expand_Line(const Variable::State& variables, char* line, size_t& last, bool utf8) {
  const Special_Characters special = Special_Characters_Of(variables);
  // Most lines hold nothing to expand: only the trailing blanks go.
  const size_t first_special = Next_Special(line, 0, last, special);
  if (first_special == last) {
    last = Without_Trailing_Blanks(line, last);
    return;
  }
  Expand_From(variables, special, line, last, first_special, utf8);
}

// The name shown in messages keeps its first 100 bytes; in UTF-8 without a
// character cut in two.
void Source_Loop::Show_File_Name(std::string_view name) const {
  if (utf8_text_) {
    name = name.substr(0, Utf8_Text::Whole_Prefix(name, Source_Position::Max_File_Name_Length));
  }
  Source_Position::Set_File_Name(name);
}

namespace {

// A count of lines that ends its mode: stepped down, and the flag cleared
// when it reaches 0.
template <typename Get, typename Set>
void Step_Counter(FOF::Formatted_File output, Get get, Set set, FOF::Flag_Kind flag) {
  int count = get();
  if (count > 0) {
    set(count - 1);
    if (count == 1) FOF::Set_Flag(output, flag, false);
  }
}

}  // namespace

// Bold, centre and underline end after their count of lines, stepped in
// this order. Mostly none is counting.
void Source_Loop::Step_Counters() {
  const Variable::State& v = run_.Variables;
  if ((v.Bold_Count() | v.Center_Count() | v.Underline_Count()) != 0) Step_Running_Counters();
}

void Source_Loop::Step_Running_Counters() {
  Variable::State& v = run_.Variables;
  Step_Counter(
      output_, [&v] { return v.Bold_Count(); }, [&v](int n) { v.Set_Bold_Count(n); }, FOF::Bold);
  Step_Counter(
      output_, [&v] { return v.Center_Count(); }, [&v](int n) { v.Set_Center_Count(n); },
      FOF::Center);
  Step_Counter(
      output_, [&v] { return v.Underline_Count(); }, [&v](int n) { v.Set_Underline_Count(n); },
      FOF::Underline);
}

// A run without -u8 that reads UTF-8 text is told once that -u8 exists.
void Source_Loop::Note_Utf8_Text(std::string_view line) {
  if (utf8_text_ || utf8_noted_ || !Utf8_Text::Holds_Multibyte_Character(line)) return;
  utf8_noted_ = true;
  Messages::Note(Constants::Utf8_Note);
}

// Where the lines come from: the source file, or the macro that a line
// called, until that macro ends.
class Source_Loop::Line_Source {
 public:
  Line_Source(Source_Loop& loop, Source_File::Handle& source) : loop_(loop), source_(source) {}

  // The next line, in place where it lies (the source's read buffer, the
  // macro's body) or stored in Line (a buffer of Line_Length characters),
  // with the position of its first tab, variable or escape character; False
  // at the end of the source file, and once the output document could not be
  // written (reported once; the run ends). The view lives until the next
  // line is read.
  bool Next(char* line, std::string_view& text, size_t& first_special) {
    if (FOF::Output_Failed(loop_.output_)) return false;
    if (reading_source_ && source_.End_Of_File()) return false;
    if (loop_.line_limit_ >= 0 && ++loop_.lines_read_ > loop_.line_limit_) {
      throw line_limit_reached();
    }
    if (!reading_source_ && Macro::At_End(macro_)) {
      Macro::Close(macro_);
      reading_source_ = true;
      if (source_.End_Of_File()) return false;
    }
    const Variable::State& variables = loop_.run_.Variables;
    if (reading_source_) {
      const char a = variables.Variable_Character();
      const char b = variables.Escape_Character();
      if (a != marks_.A || b != marks_.B) marks_ = Source_File::Line_Marks(a, b);
      Source_File::Line_Facts facts;
      text = source_.Read_Line(line, Line_Length, Source_File::Line_Cut::At_Blank, marks_, facts);
      first_special = facts.First_Marked;
      Source_Position::Increment_Line_Number();
      if (!facts.Ascii) loop_.Note_Utf8_Text(text);
      loop_.macro_calls_in_a_row_ = 0;
    } else {
      text = Macro::Get_Line(macro_);
      if (text.size() > Line_Length) text = text.substr(0, Line_Length);
      first_special = Next_Special(text.data(), 0, text.size(), Special_Characters_Of(variables));
    }
    return true;
  }

  // The called macro's lines come next, in place of those of a macro that
  // is running. A call after too many in a row ends every macro instead.
  // Macro is the known macro that Word names.
  void Call_Macro(Macro::Macro_Handle macro, std::string_view word, std::string_view arguments) {
    if (++loop_.macro_calls_in_a_row_ >= Max_Macro_Calls_In_A_Row) {
      Messages::Error(Message::M_4_2_Z,
                      Messages::Subject{{word, std::to_string(Max_Macro_Calls_In_A_Row)}});
      if (!reading_source_) Macro::Close(macro_);
      reading_source_ = true;
      return;
    }
    macro_ = Macro::Open(macro);
    reading_source_ = false;
    Macro::Define_Parameters(loop_.run_.Variables, word, arguments);
  }

 private:
  Source_Loop& loop_;
  Source_File::Handle& source_;
  Macro::Macro_Handle macro_ = nullptr;
  bool reading_source_ = true;
  // The marks of the last source line read (a command may change them).
  Source_File::Line_Marks marks_{0, 0};
};

// A blank line only writes an empty line in no-fill mode.
void Source_Loop::Blank_Line() {
  if (!FOF::Get_Flag(output_, FOF::Fill)) FOF::Put_Line(output_, "");
  previous_line_blank_ = true;
  Step_Counters();
}

// The text after the command character: its first word names a macro or a
// command. Spare is a buffer of Line_Length characters that the text does
// not lie in, or null when it does.
void Source_Loop::Command_Line(Line_Source& lines, Source_File::Handle& source,
                               std::string_view command, char* spare) {
  std::string_view word, arguments;
  Command::Split_Word(command, word, arguments);
  if (const Macro::Macro_Handle macro = Macro::Find(word)) {
    lines.Call_Macro(macro, word, arguments);
    return;
  }
  Command::Command_Code code = run_.Names.Identify(word);
  if (code == Command::Command_Code::Unknown) {
    const char command_character = run_.Variables.Command_Character();
    Messages::Error(Message::M_4_1_V,
                    Messages::Subject{{word, std::string_view(&command_character, 1)}});
    return;
  }
  // A command that reads further lines of the source (a macro definition)
  // would read over its own line where that is a view into the read
  // buffer: its arguments are moved into Spare first.
  if (code == Command::Command_Code::Define_Macro && spare != nullptr) {
    std::memcpy(spare, arguments.data(), arguments.size());
    arguments = std::string_view(spare, arguments.size());
  }
  Command::Context context{source, output_, run_, this};
  Command::Process(context, arguments, code);
}

// With automatic paragraphs, a line after a blank one or starting with a
// blank begins a paragraph: one line skipped and the paragraph indent.
void Source_Loop::Text_Line(std::string_view text) {
  if (run_.Variables.Auto_Paragraph() && (Is_Blank_Like(text[0]) || previous_line_blank_)) {
    FOF::Skip(output_, 1);
    Command::Indent_Paragraph(output_);
  }
  FOF::Put_Line(output_, text);
  Step_Counters();
}

// A line without anything to expand goes to the engine or to its command
// from where it was read; a line to expand is worked on in the line buffer.
void Source_Loop::Process_Lines(Source_File::Handle& source) {
  char line[Line_Length];
  std::string_view text;
  size_t first_special = 0;
  Line_Source lines(*this, source);
  while (lines.Next(line, text, first_special)) {
    if (Is_Blank_Line(text.data(), text.size())) {
      Blank_Line();
      continue;
    }
    const char command_character = run_.Variables.Command_Character();
    size_t last = text.size();
    // A line to expand is a command line when its first character is the
    // command character, or its expansion left nothing and the old first
    // character still stands there.
    bool command = false;
    if (first_special < last) {
      if (text.data() != line) std::memcpy(line, text.data(), last);
      Expand_From(run_.Variables, Special_Characters_Of(run_.Variables), line, last, first_special,
                  utf8_text_);
      text = std::string_view(line, last);
      command = line[0] == command_character;
    } else {
      text = std::string_view(text.data(), Without_Trailing_Blanks(text.data(), last));
      command = text[0] == command_character;
    }
    if (command) {
      Command_Line(lines, source, text.empty() ? text : text.substr(1),
                   text.data() == line ? nullptr : line);
    } else {
      Text_Line(text);
    }
    previous_line_blank_ = false;
  }
}

Source_Loop::~Source_Loop() { FOF::Release(output_); }

bool Source_Loop::Open_Output_File(std::string_view name, int column_offset, bool no_bold,
                                   bool no_underline, bool utf8) {
  if (output_open_) return false;
  try {
    bool failed = false;
    FOF::Create(output_, name, failed);
    if (failed) return false;
    output_open_ = true;
    FOF::Set_Value(output_, FOF::Page_Offset, To_Int16(column_offset));
    FOF::Set_Utf8(output_, utf8);
    utf8_text_ = utf8;
    if (no_bold) run_.Bold_Enabled = false;
    if (no_underline) run_.Underline_Enabled = false;
    return true;
  } catch (...) {
    Messages::Error(Message::M_4_2_L);
    return false;
  }
}

bool Source_Loop::Process_File(std::string_view name) {
  Source_File::Handle source;
  // A file that includes itself ends here: by the depth, or by the number of
  // includes when it includes itself more than once.
  bool ok = active_files_ <= Max_Include_Depth &&
            (active_files_ == 0 || ++include_activations_ <= Max_Include_Activations);
  if (!ok) Source_File::Set_Open_Failure(Include_Refused);
  if (ok) {
    try {
      source.Open(name);
    } catch (const Source_File::cannot_open_input_file&) {
      ok = false;
    }
  }
  Show_File_Name(name);
  if (!ok) return false;
  source.Set_Whole_Characters(utf8_text_);

  const std::string_view outer_name = file_name_;
  file_name_ = name;
  ++active_files_;
  bool processed = true;
  try {
    Process_Lines(source);
  } catch (...) {
    processed = false;
    Source_File::Set_Open_Failure(Not_Read_To_End);
  }
  --active_files_;
  file_name_ = outer_name;
  source.Close();
  return processed;
}

// The failure is reported with the position the included file left (its
// detail line names the include command), and the including file's name and
// line come back after it.
void Source_Loop::Include(std::string_view name) {
  const int line_number = Source_Position::Line_Number();
  const std::string including_file(Source_Position::File_Name());
  if (!Process_File(name)) {
    Messages::Error(
        Message::M_4_1_F, name,
        Messages::Subject{{name, Source_File::Open_Failure()}, including_file, line_number});
  }
  Show_File_Name(file_name_);
  Source_Position::Set_Line_Number(line_number);
}

void Source_Loop::Report_Sheets_To(FOF::Sheet_Listener* listener) {
  if (output_open_) FOF::Set_Sheet_Listener(output_, listener);
}

void Source_Loop::Close_Output_File() {
  output_open_ = false;
  FOF::Close(output_);
}

namespace {

// Made by the first use or by Reset, and left to the end of the process like
// the program's other state: nothing is closed behind the driver's back.
Source_Loop* the_run = nullptr;

Source_Loop& The_Run() {
  if (the_run == nullptr) the_run = new Source_Loop();
  return *the_run;
}

}  // namespace

bool Open_Output_File(std::string_view name, int column_offset, bool no_bold, bool no_underline,
                      bool utf8) {
  return The_Run().Open_Output_File(name, column_offset, no_bold, no_underline, utf8);
}

bool Process_File(std::string_view name) { return The_Run().Process_File(name); }

void Close_Output_File() { The_Run().Close_Output_File(); }

bool Output_Failed() { return The_Run().Output_Failed(); }

void Report_Sheets_To(FOF::Sheet_Listener* listener) { The_Run().Report_Sheets_To(listener); }

void Reset(long long line_limit) {
  delete the_run;  // the engine with it, closing its file
  the_run = new Source_Loop(line_limit);
}

}  // namespace Word_Processor

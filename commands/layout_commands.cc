// The commands that shape the text and the page.
#include <string_view>

#include "commands/actions.h"
#include "common/messages.h"
#include "variables/variable.h"

namespace Command {

using Constants::Message;
using FOF::Flag_Kind;
using FOF::Value_Kind;

namespace {

constexpr size_t Write_Buffer_Length = 20;

bool Is_Blank(char c) { return static_cast<unsigned char>(c) <= ' '; }

int Value(FOF::Formatted_File file, Value_Kind kind) { return FOF::Get_Value(file, kind); }
void Set(FOF::Formatted_File file, Value_Kind kind, long value) {
  FOF::Set_Value(file, kind, To_Int16(value));
}

// "bd", "ce", "ul": an empty argument means the next line, "on"/"o..." switch
// the mode, a number N the next N lines. Only "ce" is ended by 0.
void Count_Or_Switch(FOF::Formatted_File file, std::string_view arguments, Flag_Kind flag,
                     void (*set_count)(int), bool zero_ends_mode) {
  if (arguments.empty()) {
    set_count(1);
    FOF::Set_Flag(file, flag, true);
  } else if (arguments[0] == 'o') {
    FOF::Set_Flag(file, flag, arguments.size() > 1 && arguments[1] == 'n');
  } else {
    int n = Numeric_Value(arguments);
    if (n > 0) {
      set_count(n);
      FOF::Set_Flag(file, flag, true);
    } else if (zero_ends_mode) {
      FOF::Set_Flag(file, flag, false);
    }
  }
}

bool Margins_Valid(FOF::Formatted_File file) {
  return Value(file, FOF::Left_Margin) + Value(file, FOF::Left_Indent) <
         Value(file, FOF::Right_Margin) - Value(file, FOF::Right_Indent);
}

// "in", "ri", "rm", "lm": a relative value, put back when it would leave no
// room between the left starting column and the right end.
void Set_Margin(FOF::Formatted_File file, std::string_view arguments, Value_Kind kind) {
  FOF::Break_Line(file);
  int old = Value(file, kind);
  int value = Relative_Value(arguments, old);
  if (kind == FOF::Left_Margin && value == 0) value = 1;
  Set(file, kind, value);
  if (!Margins_Valid(file)) {
    Messages::Error(Message::M_4_1_N);
    Set(file, kind, old);
  }
}

void Set_Title_Count(FOF::Formatted_File file, std::string_view arguments, bool header) {
  Value_Kind kind = header ? FOF::Header_Lines : FOF::Footer_Lines;
  if (arguments.empty()) {
    Set(file, kind, FOF::Default_Values[kind]);
    return;
  }
  int n = Numeric_Value(arguments);
  if (n > FOF::Max_Title_Lines) {
    Messages::Error(Message::M_4_1_E);
    return;
  }
  Set(file, kind, n);
  // A new count clears the texts of the lines in use.
  for (int line = 1; line <= n; ++line) {
    if (header) {
      FOF::Set_Header_Line(file, FOF::Page_Variant::Both, line, "", "", "");
    } else {
      FOF::Set_Footer_Line(file, FOF::Page_Variant::Both, line, "", "", "");
    }
  }
}

std::string_view Trim_Right(std::string_view part) {
  while (!part.empty() && Is_Blank(part.back())) part.remove_suffix(1);
  return part;
}

// An optional line digit, then a delimiter and up to three parts separated
// by it: left, centre, right.
void Set_Title(FOF::Formatted_File file, std::string_view arguments, bool header,
               FOF::Page_Variant variant) {
  int line = header ? 1 : 2;
  std::string_view parts[3];
  size_t i = 0;
  if (!arguments.empty() && arguments[0] >= '0' && arguments[0] <= '9') {
    int digit = arguments[0] - '0';
    int count = Value(file, header ? FOF::Header_Lines : FOF::Footer_Lines);
    if (digit > 0 && digit <= count) {
      line = digit;
    } else {
      Messages::Error(Message::M_4_1_E);
    }
    i = 1;
  }
  while (i < arguments.size() && Is_Blank(arguments[i])) ++i;
  if (i < arguments.size()) {
    char delimiter = arguments[i++];
    for (std::string_view& part : parts) {
      if (i > arguments.size()) break;
      size_t end = arguments.find(delimiter, i);
      if (end == std::string_view::npos) end = arguments.size();
      part = arguments.substr(i, end - i);
      i = end + 1;
    }
  }
  for (std::string_view& part : parts) {
    part = Trim_Right(part);
    if (part.size() > Var_Strings::Max_Length) throw range_error();
  }
  if (header) {
    FOF::Set_Header_Line(file, variant, line, parts[0], parts[1], parts[2]);
  } else {
    FOF::Set_Footer_Line(file, variant, line, parts[0], parts[1], parts[2]);
  }
}

void Set_Page_Number_Style(FOF::Formatted_File file, std::string_view arguments) {
  if (arguments.empty()) {
    FOF::Set_Page_Number_Format(file, FOF::Number_Format::Arabic, "");
    return;
  }
  std::string_view word, rest;
  Split_Argument(arguments, word, rest);
  FOF::Number_Format format;
  switch (word.empty() ? '\0' : word[0]) {
    case 'a':
      format = FOF::Number_Format::Arabic;
      break;
    case 'l':
      format = FOF::Number_Format::Lower_Roman;
      break;
    case 'u':
      format = FOF::Number_Format::Upper_Roman;
      break;
    default:
      Messages::Error(Message::M_4_1_Q);
      return;
  }
  FOF::Set_Page_Number_Format(file, format, rest);
}

void Space_To(FOF::Formatted_File file, std::string_view arguments) {
  FOF::Break_Line(file);
  if (arguments.empty()) return;
  int target;
  if (arguments[0] == '+') {
    target =
        Relative_Value(arguments, Value(file, FOF::Top_Lines) + 1 + Value(file, FOF::Header_Lines));
  } else if (arguments[0] == '-') {
    target =
        Relative_Value(arguments, Value(file, FOF::Page_Length) - Value(file, FOF::Bottom_Lines) -
                                      Value(file, FOF::Footer_Lines));
  } else {
    target = Numeric_Value(arguments);
  }
  int current = FOF::Get_Line_Count(file);
  if (target < current) {
    Messages::Error(Message::M_4_1_S);
    return;
  }
  int distance = target - current;
  if (distance == 0) return;
  Check_Range<0, FOF::Max_Line_Count>(distance);
  // The blank lines are moved over without the line spacing.
  int spacing = Value(file, FOF::Spacing);
  Set(file, FOF::Spacing, 0);
  FOF::Skip(file, distance);
  Set(file, FOF::Spacing, spacing);
}

// "\b" backspace, "\d" 127, "\e" escape, "\n", "\r", "\t"; "^X" the code of X
// minus 64.
void Write_Control(FOF::Formatted_File file, std::string_view arguments) {
  if (arguments.empty()) return;
  char buffer[Write_Buffer_Length];
  size_t length = 0;
  enum class State { Normal, Backslash, Caret } state = State::Normal;
  for (char c : arguments) {
    char out;
    if (state == State::Normal) {
      if (c == '\\') {
        state = State::Backslash;
        continue;
      }
      if (c == '^') {
        state = State::Caret;
        continue;
      }
      out = c;
    } else if (state == State::Backslash) {
      switch (c) {
        case 'b':
          out = 8;
          break;
        case 'd':
          out = 127;
          break;
        case 'e':
          out = 27;
          break;
        case 'n':
          out = 10;
          break;
        case 'r':
          out = 13;
          break;
        case 't':
          out = 9;
          break;
        default:
          out = c;
          break;
      }
      state = State::Normal;
    } else {
      int code = static_cast<unsigned char>(c) - 64;
      out = static_cast<char>(Check_Range<0, 127>(code));
      state = State::Normal;
    }
    if (length == Write_Buffer_Length) {
      Messages::Error(Message::M_4_1_X);
      break;
    }
    buffer[length++] = out;
  }
  FOF::Put_Invisible_Word(file, std::string_view(buffer, length));
}

}  // namespace

bool Layout_Action(Source_File::Handle&, FOF::Formatted_File& output, std::string_view arguments,
                   Command_Code code) {
  FOF::Formatted_File file = output;
  switch (code) {
    case 1:
      Variable::Set_Auto_Paragraph(true);
      break;
    case 32:
      Variable::Set_Auto_Paragraph(false);
      break;
    case 2:
      if (State.Bold_Enabled) {
        Count_Or_Switch(file, arguments, FOF::Bold, Variable::Set_Bold_Count, false);
      }
      break;
    case 54:
      if (State.Underline_Enabled) {
        Count_Or_Switch(file, arguments, FOF::Underline, Variable::Set_Underline_Count, false);
      }
      break;
    case 4:
      FOF::Break_Line(file);
      Count_Or_Switch(file, arguments, FOF::Center, Variable::Set_Center_Count, true);
      break;
    case 8:
      State.Bold_Enabled = false;
      break;
    case 9:
      State.Bold_Enabled = true;
      break;
    case 56:
      State.Underline_Enabled = false;
      break;
    case 57:
      State.Underline_Enabled = true;
      break;
    case 55:
      FOF::Set_Flag(file, FOF::Underline_All, !arguments.empty() && arguments[0] == 'a');
      break;
    case 3:
      FOF::Break_Line(file);
      break;
    case 5:
      break;
    case 13:
    case 33:
      FOF::Break_Line(file);
      FOF::Set_Flag(file, FOF::Fill, code == 13);
      break;
    case 23:
    case 34:
      FOF::Break_Line(file);
      FOF::Set_Flag(file, FOF::Justify, code == 23);
      break;
    case 41:
    case 35:
      FOF::Break_Line(file);
      FOF::Set_Flag(file, FOF::Paging, code == 41);
      break;
    case 24:
      Set_Margin(file, arguments, FOF::Left_Indent);
      break;
    case 43:
      Set_Margin(file, arguments, FOF::Right_Indent);
      break;
    case 44:
      Set_Margin(file, arguments, FOF::Right_Margin);
      break;
    case 25:
      Set_Margin(file, arguments, FOF::Left_Margin);
      break;
    case 52:
      FOF::Break_Line(file);
      if (!arguments.empty()) {
        int column = Relative_Value(arguments,
                                    Value(file, FOF::Left_Margin) + Value(file, FOF::Left_Indent));
        if (column > 0) {
          Set(file, FOF::Temp_Indent, column);
        } else {
          Messages::Error(Message::M_4_1_G);
        }
      }
      break;
    case 27:
      Set(file, FOF::Spacing,
          arguments.empty() ? FOF::Default_Values[FOF::Spacing]
                            : Relative_Value(arguments, Value(file, FOF::Spacing)));
      break;
    case 37:
      FOF::Break_Line(file);
      Set(file, FOF::Page_Offset,
          arguments.empty() ? 0 : Relative_Value(arguments, Value(file, FOF::Page_Offset)));
      break;
    case 40:
      Set(file, FOF::Page_Length,
          arguments.empty() ? FOF::Default_Values[FOF::Page_Length]
                            : Relative_Value(arguments, Value(file, FOF::Page_Length)));
      break;
    case 31:
    case 28: {
      Value_Kind kind = code == 31 ? FOF::Top_Lines : FOF::Bottom_Lines;
      Set(file, kind, arguments.empty() ? FOF::Default_Values[kind] : Numeric_Value(arguments));
      break;
    }
    case 30:
      Set_Title_Count(file, arguments, true);
      break;
    case 29:
      Set_Title_Count(file, arguments, false);
      break;
    case 17:
      Set_Title(file, arguments, true, FOF::Page_Variant::Both);
      break;
    case 18:
      Set_Title(file, arguments, true, FOF::Page_Variant::Even);
      break;
    case 19:
      Set_Title(file, arguments, true, FOF::Page_Variant::Odd);
      break;
    case 14:
      Set_Title(file, arguments, false, FOF::Page_Variant::Both);
      break;
    case 15:
      Set_Title(file, arguments, false, FOF::Page_Variant::Even);
      break;
    case 16:
      Set_Title(file, arguments, false, FOF::Page_Variant::Odd);
      break;
    case 38:
      if (arguments.empty()) {
        FOF::Break_Page(file);
      } else {
        int number = Numeric_Value(arguments);
        if (number == 0) number = 1;
        FOF::Break_Page(file, Check_Range<0, FOF::Max_Page_Number>(number));
      }
      break;
    case 39:
      Set_Page_Number_Style(file, arguments);
      break;
    case 48: {
      FOF::Break_Line(file);
      int lines = arguments.empty() ? 1 : Numeric_Value(arguments);
      FOF::Skip(file, Check_Range<0, FOF::Max_Line_Count>(lines));
      break;
    }
    case 49:
      Space_To(file, arguments);
      break;
    case 53:
      if (!arguments.empty()) {
        int lines = Check_Range<0, FOF::Max_Line_Count>(Numeric_Value(arguments));
        if (lines > 0 && !FOF::Room_For(file, lines)) FOF::Break_Page(file);
      }
      break;
    case 60:
      Write_Control(file, arguments);
      break;
    default:
      return false;
  }
  return true;
}

}  // namespace Command

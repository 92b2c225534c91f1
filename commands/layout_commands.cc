// The commands that shape the text and the page.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "commands/actions.h"
#include "common/characters.h"
#include "common/messages.h"
#include "common/utf8_text.h"
#include "variables/variable.h"

namespace Command {

using Constants::Message;
using FOF::Flag_Kind;
using FOF::Value_Kind;

namespace {

constexpr size_t Write_Buffer_Length = 20;

// The full write buffer without a UTF-8 character that runs past its end:
// the byte that did not fit and the argument bytes after it tell whether the
// last bytes begin such a character.
size_t Whole_Characters(const char (&buffer)[Write_Buffer_Length], char next,
                        std::string_view rest) {
  char bytes[Write_Buffer_Length + 3];
  std::memcpy(bytes, buffer, Write_Buffer_Length);
  bytes[Write_Buffer_Length] = next;
  const size_t more = std::min<size_t>(rest.size(), 2);
  std::memcpy(bytes + Write_Buffer_Length + 1, rest.data(), more);
  return Utf8_Text::Whole_Prefix(std::string_view(bytes, Write_Buffer_Length + 1 + more),
                                 Write_Buffer_Length);
}

using Characters::Is_Blank_Like;

int Value(FOF::Formatted_File file, Value_Kind kind) { return FOF::Get_Value(file, kind); }
void Set(FOF::Formatted_File file, Value_Kind kind, long value) {
  FOF::Set_Value(file, kind, To_Int16(value));
}

// "bd", "ce", "ul": an empty argument means the next line, "on"/"o..." switch
// the mode, a number N the next N lines. Only "ce" is ended by 0.
void Count_Or_Switch(FOF::Formatted_File file, Variable::State& variables,
                     std::string_view arguments, Flag_Kind flag,
                     void (Variable::State::*set_count)(int), bool zero_ends_mode) {
  if (arguments.empty()) {
    (variables.*set_count)(1);
    FOF::Set_Flag(file, flag, true);
  } else if (arguments[0] == 'o') {
    FOF::Set_Flag(file, flag, arguments.size() > 1 && arguments[1] == 'n');
  } else {
    int n = Numeric_Value(arguments);
    if (n > 0) {
      (variables.*set_count)(n);
      FOF::Set_Flag(file, flag, true);
    } else if (zero_ends_mode) {
      FOF::Set_Flag(file, flag, false);
    }
  }
}

bool Margins_Valid(FOF::Formatted_File file) {
  return FOF::Left_Start(file) < FOF::Right_Limit(file);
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
    Messages::Error(Message::M_4_1_N, Messages::Subject{{std::to_string(value)}});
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
    Messages::Error(Message::M_4_1_E, Messages::Subject{{std::to_string(n), "0",
                                                         std::to_string(FOF::Max_Title_Lines)}});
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
  while (!part.empty() && Is_Blank_Like(part.back())) part.remove_suffix(1);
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
      Messages::Error(Message::M_4_1_E,
                      Messages::Subject{{std::to_string(digit), "1", std::to_string(count)}});
    }
    i = 1;
  }
  while (i < arguments.size() && Is_Blank_Like(arguments[i])) ++i;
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
    if (part.size() > Var_Strings::Max_Length) {
      throw range_error(static_cast<long>(part.size()), 0, Var_Strings::Max_Length);
    }
  }
  if (header) {
    FOF::Set_Header_Line(file, variant, line, parts[0], parts[1], parts[2]);
  } else {
    FOF::Set_Footer_Line(file, variant, line, parts[0], parts[1], parts[2]);
  }
}

// The byte that "\X" stands for: "\b" backspace, "\d" 127, "\e" escape,
// "\n", "\r", "\t"; any other X stands for itself.
char Backslash_Byte(char c) {
  switch (c) {
    case 'b':
      return 8;
    case 'd':
      return 127;
    case 'e':
      return 27;
    case 'n':
      return 10;
    case 'r':
      return 13;
    case 't':
      return 9;
    default:
      return c;
  }
}

// "^X" stands for the code of X minus 64.
char Caret_Byte(char c) {
  int code = static_cast<unsigned char>(c) - 64;
  return static_cast<char>(Check_Range<0, 127>(code));
}

// The commands that break the line and then switch one mode.
void Break_And_Set(FOF::Formatted_File file, Flag_Kind flag, bool on) {
  FOF::Break_Line(file);
  FOF::Set_Flag(file, flag, on);
}

// The next line starts at Column; "4.1.G" for a column before the first.
void Set_Temporary_Indent(FOF::Formatted_File file, int column) {
  if (column > 0) {
    Set(file, FOF::Temp_Indent, column);
  } else {
    Messages::Error(Message::M_4_1_G, Messages::Subject{{std::to_string(column)}});
  }
}

// How far right of the indent column an automatic paragraph starts.
constexpr int Paragraph_Indent = 5;

}  // namespace

// As a temporary indent of "+5": the line ends, and the next one starts
// Paragraph_Indent columns right of the indent column.
void Indent_Paragraph(FOF::Formatted_File file) {
  As_Command([&] {
    FOF::Break_Line(file);
    const long column = static_cast<long>(FOF::Indent_Column(file)) + Paragraph_Indent;
    Set_Temporary_Indent(file, static_cast<int>(Check_Range<0, Max_Natural_15>(column)));
  });
}

namespace Handlers {

void Auto_Paragraph(Context& context, std::string_view) {
  context.Run.Variables.Set_Auto_Paragraph(true);
}

void No_Auto_Paragraph(Context& context, std::string_view) {
  context.Run.Variables.Set_Auto_Paragraph(false);
}

void Bold(Context& context, std::string_view arguments) {
  if (context.Run.Bold_Enabled) {
    Count_Or_Switch(context.File, context.Run.Variables, arguments, FOF::Bold,
                    &Variable::State::Set_Bold_Count, false);
  }
}

void Underline(Context& context, std::string_view arguments) {
  if (context.Run.Underline_Enabled) {
    Count_Or_Switch(context.File, context.Run.Variables, arguments, FOF::Underline,
                    &Variable::State::Set_Underline_Count, false);
  }
}

void Center(Context& context, std::string_view arguments) {
  FOF::Break_Line(context.File);
  Count_Or_Switch(context.File, context.Run.Variables, arguments, FOF::Center,
                  &Variable::State::Set_Center_Count, true);
}

void Disable_Bold(Context& context, std::string_view) { context.Run.Bold_Enabled = false; }

void Enable_Bold(Context& context, std::string_view) { context.Run.Bold_Enabled = true; }

void Disable_Underline(Context& context, std::string_view) {
  context.Run.Underline_Enabled = false;
}

void Enable_Underline(Context& context, std::string_view) { context.Run.Underline_Enabled = true; }

// "ulmode a..." underlines the blanks between words too; anything else not.
void Underline_Mode(Context& context, std::string_view arguments) {
  FOF::Set_Flag(context.File, FOF::Underline_All, !arguments.empty() && arguments[0] == 'a');
}

void Break(Context& context, std::string_view) { FOF::Break_Line(context.File); }

void Comment(Context&, std::string_view) {}

void Fill(Context& context, std::string_view) { Break_And_Set(context.File, FOF::Fill, true); }

void No_Fill(Context& context, std::string_view) { Break_And_Set(context.File, FOF::Fill, false); }

void Justify(Context& context, std::string_view) {
  Break_And_Set(context.File, FOF::Justify, true);
}

void No_Justify(Context& context, std::string_view) {
  Break_And_Set(context.File, FOF::Justify, false);
}

void Paging(Context& context, std::string_view) { Break_And_Set(context.File, FOF::Paging, true); }

void No_Paging(Context& context, std::string_view) {
  Break_And_Set(context.File, FOF::Paging, false);
}

void Left_Indent(Context& context, std::string_view arguments) {
  Set_Margin(context.File, arguments, FOF::Left_Indent);
}

void Right_Indent(Context& context, std::string_view arguments) {
  Set_Margin(context.File, arguments, FOF::Right_Indent);
}

void Right_Margin(Context& context, std::string_view arguments) {
  Set_Margin(context.File, arguments, FOF::Right_Margin);
}

void Left_Margin(Context& context, std::string_view arguments) {
  Set_Margin(context.File, arguments, FOF::Left_Margin);
}

// The argument is relative to the left starting column; an empty one leaves
// the next line as it is.
void Temporary_Indent(Context& context, std::string_view arguments) {
  FOF::Break_Line(context.File);
  if (arguments.empty()) return;
  Set_Temporary_Indent(context.File, Relative_Value(arguments, FOF::Indent_Column(context.File)));
}

void Line_Spacing(Context& context, std::string_view arguments) {
  Set(context.File, FOF::Spacing,
      arguments.empty() ? FOF::Default_Values[FOF::Spacing]
                        : Relative_Value(arguments, Value(context.File, FOF::Spacing)));
}

// Without an argument the offset is 0, whatever the command line set.
void Page_Offset(Context& context, std::string_view arguments) {
  FOF::Break_Line(context.File);
  Set(context.File, FOF::Page_Offset,
      arguments.empty() ? 0 : Relative_Value(arguments, Value(context.File, FOF::Page_Offset)));
}

void Page_Length(Context& context, std::string_view arguments) {
  Set(context.File, FOF::Page_Length,
      arguments.empty() ? FOF::Default_Values[FOF::Page_Length]
                        : Relative_Value(arguments, Value(context.File, FOF::Page_Length)));
}

void Top_Lines(Context& context, std::string_view arguments) {
  Set(context.File, FOF::Top_Lines,
      arguments.empty() ? FOF::Default_Values[FOF::Top_Lines] : Numeric_Value(arguments));
}

void Bottom_Lines(Context& context, std::string_view arguments) {
  Set(context.File, FOF::Bottom_Lines,
      arguments.empty() ? FOF::Default_Values[FOF::Bottom_Lines] : Numeric_Value(arguments));
}

void Header_Lines(Context& context, std::string_view arguments) {
  Set_Title_Count(context.File, arguments, true);
}

void Footer_Lines(Context& context, std::string_view arguments) {
  Set_Title_Count(context.File, arguments, false);
}

void Header(Context& context, std::string_view arguments) {
  Set_Title(context.File, arguments, true, FOF::Page_Variant::Both);
}

void Even_Header(Context& context, std::string_view arguments) {
  Set_Title(context.File, arguments, true, FOF::Page_Variant::Even);
}

void Odd_Header(Context& context, std::string_view arguments) {
  Set_Title(context.File, arguments, true, FOF::Page_Variant::Odd);
}

void Footer(Context& context, std::string_view arguments) {
  Set_Title(context.File, arguments, false, FOF::Page_Variant::Both);
}

void Even_Footer(Context& context, std::string_view arguments) {
  Set_Title(context.File, arguments, false, FOF::Page_Variant::Even);
}

void Odd_Footer(Context& context, std::string_view arguments) {
  Set_Title(context.File, arguments, false, FOF::Page_Variant::Odd);
}

// A page number N starts the next page as page N (0 counts as 1).
void Break_Page(Context& context, std::string_view arguments) {
  if (arguments.empty()) {
    FOF::Break_Page(context.File);
    return;
  }
  int number = Numeric_Value(arguments);
  if (number == 0) number = 1;
  FOF::Break_Page(context.File, Check_Range<0, FOF::Max_Page_Number>(number));
}

// "a", "l" or "u" first (arabic, lower or upper roman), then the text that
// stands before the number.
void Page_Number_Style(Context& context, std::string_view arguments) {
  if (arguments.empty()) {
    FOF::Set_Page_Number_Format(context.File, FOF::Number_Format::Arabic, "");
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
      Messages::Error(Message::M_4_1_Q, Messages::Subject{{word}});
      return;
  }
  FOF::Set_Page_Number_Format(context.File, format, rest);
}

void Skip(Context& context, std::string_view arguments) {
  FOF::Break_Line(context.File);
  int lines = arguments.empty() ? 1 : Numeric_Value(arguments);
  FOF::Skip(context.File, Check_Range<0, FOF::Max_Line_Count>(lines));
}

// "+N" counts from the first body line, "-N" back from the last, N is the
// line number on the page.
void Space_To(Context& context, std::string_view arguments) {
  FOF::Break_Line(context.File);
  if (arguments.empty()) return;
  int target;
  if (arguments[0] == '+') {
    target = Relative_Value(arguments, FOF::First_Body_Line(context.File));
  } else if (arguments[0] == '-') {
    target = Relative_Value(arguments, FOF::Last_Body_Line(context.File));
  } else {
    target = Numeric_Value(arguments);
  }
  int current = FOF::Get_Line_Count(context.File);
  if (target < current) {
    Messages::Error(Message::M_4_1_S,
                    Messages::Subject{{std::to_string(target), std::to_string(current)}});
    return;
  }
  int distance = target - current;
  if (distance == 0) return;
  Check_Range<0, FOF::Max_Line_Count>(distance);
  // The blank lines are moved over without the line spacing.
  int spacing = Value(context.File, FOF::Spacing);
  Set(context.File, FOF::Spacing, 0);
  FOF::Skip(context.File, distance);
  Set(context.File, FOF::Spacing, spacing);
}

void Need(Context& context, std::string_view arguments) {
  if (arguments.empty()) return;
  int lines = Check_Range<0, FOF::Max_Line_Count>(Numeric_Value(arguments));
  if (lines > 0 && !FOF::Room_For(context.File, lines)) FOF::Break_Page(context.File);
}

// The bytes go into the line as a word that takes no room.
void Write(Context& context, std::string_view arguments) {
  if (arguments.empty()) return;
  char buffer[Write_Buffer_Length];
  size_t length = 0;
  enum class Pending { Nothing, Backslash, Caret } pending = Pending::Nothing;
  for (size_t at = 0; at < arguments.size(); ++at) {
    const char c = arguments[at];
    char out = c;
    if (pending == Pending::Backslash) {
      out = Backslash_Byte(c);
    } else if (pending == Pending::Caret) {
      out = Caret_Byte(c);
    } else if (c == '\\') {
      pending = Pending::Backslash;
      continue;
    } else if (c == '^') {
      pending = Pending::Caret;
      continue;
    }
    pending = Pending::Nothing;
    if (length == Write_Buffer_Length) {
      Messages::Error(Message::M_4_1_X, Messages::Subject{{std::to_string(Write_Buffer_Length)}});
      if (FOF::Is_Utf8(context.File))
        length = Whole_Characters(buffer, out, arguments.substr(at + 1));
      break;
    }
    buffer[length++] = out;
  }
  FOF::Put_Invisible_Word(context.File, std::string_view(buffer, length));
}

}  // namespace Handlers

}  // namespace Command

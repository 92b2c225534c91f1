// The command table of the formatter: for every command its code, its
// built-in names and the function that carries it out. A new command is a
// code in Command_Code (command.h), one row here and one handler in
// layout_commands.cc or support_commands.cc; the counts and the name table
// (command.cc) follow from the rows.
#include <iterator>

#include "commands/actions.h"

namespace Command {

namespace {

constexpr Command_Row Rows[] = {
    {{"ap"}, Command_Code::Auto_Paragraph, Handlers::Auto_Paragraph},
    {{"bd", "bold"}, Command_Code::Bold, Handlers::Bold},
    {{"br", "break"}, Command_Code::Break, Handlers::Break},
    {{"ce", "center"}, Command_Code::Center, Handlers::Center},
    {{"#", ".", "!", "comment"}, Command_Code::Comment, Handlers::Comment},
    {{"con", "console", "msg"}, Command_Code::Console_Message, Handlers::Console_Message},
    {{"contsel"}, Command_Code::Select_Contents, Handlers::Select_Contents},
    {{"db", "dbo"}, Command_Code::Disable_Bold, Handlers::Disable_Bold},
    {{"eb", "ebo"}, Command_Code::Enable_Bold, Handlers::Enable_Bold},
    {{"cl", "contline"}, Command_Code::Contents_Line, Handlers::Contents_Line},
    {{"restore", "rs"}, Command_Code::Restore, Handlers::Restore},
    {{"save", "sv"}, Command_Code::Save, Handlers::Save},
    {{"f", "fi", "fill"}, Command_Code::Fill, Handlers::Fill},
    {{"fo", "footer"}, Command_Code::Footer, Handlers::Footer},
    {{"ef"}, Command_Code::Even_Footer, Handlers::Even_Footer},
    {{"of"}, Command_Code::Odd_Footer, Handlers::Odd_Footer},
    {{"he", "header"}, Command_Code::Header, Handlers::Header},
    {{"eh"}, Command_Code::Even_Header, Handlers::Even_Header},
    {{"oh"}, Command_Code::Odd_Header, Handlers::Odd_Header},
    {{"include", "so", "source", "require"}, Command_Code::Include, Handlers::Include},
    {{"index", "idx"}, Command_Code::Index_Entry, Handlers::Index_Entry},
    {{"indexlength"}, Command_Code::Index_Length, Handlers::Index_Length},
    {{"j", "ju", "justify"}, Command_Code::Justify, Handlers::Justify},
    {{"in", "indent", "li", "leftindent"}, Command_Code::Left_Indent, Handlers::Left_Indent},
    {{"leftmargin", "lm"}, Command_Code::Left_Margin, Handlers::Left_Margin},
    {{"lex", "lx"}, Command_Code::Rename, Handlers::Rename},
    {{"ls", "spacing", "spc"}, Command_Code::Line_Spacing, Handlers::Line_Spacing},
    {{"nlbottom"}, Command_Code::Bottom_Lines, Handlers::Bottom_Lines},
    {{"nlfooter"}, Command_Code::Footer_Lines, Handlers::Footer_Lines},
    {{"nlheader"}, Command_Code::Header_Lines, Handlers::Header_Lines},
    {{"nltop"}, Command_Code::Top_Lines, Handlers::Top_Lines},
    {{"na", "nap"}, Command_Code::No_Auto_Paragraph, Handlers::No_Auto_Paragraph},
    {{"nf", "nofill"}, Command_Code::No_Fill, Handlers::No_Fill},
    {{"nj", "nojustify"}, Command_Code::No_Justify, Handlers::No_Justify},
    {{"nopaging", "np"}, Command_Code::No_Paging, Handlers::No_Paging},
    {{"nr"}, Command_Code::Number_Register, Handlers::Number_Register},
    {{"offset", "po"}, Command_Code::Page_Offset, Handlers::Page_Offset},
    {{"bp", "page", "pg"}, Command_Code::Break_Page, Handlers::Break_Page},
    {{"pagenumber", "pn"}, Command_Code::Page_Number_Style, Handlers::Page_Number_Style},
    {{"pagesize", "pl", "ps"}, Command_Code::Page_Length, Handlers::Page_Length},
    {{"pa", "paging"}, Command_Code::Paging, Handlers::Paging},
    {{"pc", "printcont"}, Command_Code::Print_Contents, Handlers::Print_Contents},
    {{"ri", "rightindent"}, Command_Code::Right_Indent, Handlers::Right_Indent},
    {{"rightmargin", "rm"}, Command_Code::Right_Margin, Handlers::Right_Margin},
    {{"cc", "cchar"}, Command_Code::Command_Character, Handlers::Command_Character},
    {{"ec", "echar"}, Command_Code::Escape_Character, Handlers::Escape_Character},
    {{"fc", "fchar"}, Command_Code::Variable_Character, Handlers::Variable_Character},
    {{"s", "skip", "sp"}, Command_Code::Skip, Handlers::Skip},
    {{"spaceto", "st"}, Command_Code::Space_To, Handlers::Space_To},
    {{"de", "define"}, Command_Code::Define_Macro, Handlers::Define_Macro},
    {{"en"}, Command_Code::Macro_End, Handlers::Macro_End},
    {{"i", "left", "ti"}, Command_Code::Temporary_Indent, Handlers::Temporary_Indent},
    {{"ne", "need", "testpage", "tp"}, Command_Code::Need, Handlers::Need},
    {{"ul", "underline"}, Command_Code::Underline, Handlers::Underline},
    {{"ulmode"}, Command_Code::Underline_Mode, Handlers::Underline_Mode},
    {{"du"}, Command_Code::Disable_Underline, Handlers::Disable_Underline},
    {{"eu"}, Command_Code::Enable_Underline, Handlers::Enable_Underline},
    {{"get", "vg"}, Command_Code::Get_Variable, Handlers::Get_Variable},
    {{"set", "vs"}, Command_Code::Set_Variable, Handlers::Set_Variable},
    {{"wr", "write"}, Command_Code::Write, Handlers::Write},
};

// The rows must stand in code order, one per code, so that a code finds its
// row by position. (Whether every row has a handler is checked by the unit
// test: comparing a function's address with null is not a constant
// expression under the sanitizers.)
constexpr bool In_Code_Order() {
  for (size_t i = 0; i < std::size(Rows); ++i) {
    if (static_cast<size_t>(Rows[i].Code) != i + 1) return false;
  }
  return std::size(Rows) + 1 == static_cast<size_t>(Command_Code::Count);
}
static_assert(In_Code_Order(), "one row per command code, in code order");

}  // namespace

const std::span<const Command_Row> Command_Rows = Rows;

}  // namespace Command

#include "common/constants.h"

#include <cstring>
#include <iterator>

namespace Constants {

namespace {

constexpr std::array<std::string_view, static_cast<size_t>(Message::Count)> Message_Texts = {
    "4.1.A. Cannot create output file",
    "4.1.B. Cannot delete old output file",
    "4.1.C. Not enough room to expand line",
    "4.1.D. Unexpected fatal error",
    "4.1.E. Range error on number of header or footer lines",
    "4.1.F. Error in include file: ",
    "4.1.G. Indentation would move to before page boundary",
    "4.1.H. Cannot create index file",
    "4.1.I. Invalid option (not -db or -po#) in command line",
    "4.1.J. No arguments given to .lex command",
    "4.1.K Error in macro definition",  // no period after the K
    "4.1.K. Output file is also an input or work file",
    "4.1.L. Isolated macro end (.en) encountered",
    "4.1.M. Unknown command/macro in macro definition",
    "4.1.N. Left starting column greater than right",
    "4.1.O. Numeric conversion problem on ",
    "4.1.P. Error in number register definition ",
    "4.1.Q. Invalid page number format requested",
    "4.1.R. Error in processing source file",
    "4.1.S. Spaceto request is before current line",
    "4.1.T. Restore requested of an empty stack",
    "4.1.U. Save resulted in an overflow of the stack -- save not done",
    "4.1.V. Unknown command",
    "4.1.W. User Abort",
    "4.1.X. Write command buffer overflow",
    "4.1.Y. Error in variable get or set command",
    "4.1.Z. Variable not found",
    "4.2.A. Internal error in Index.Add_Entry",
    "4.2.B. Internal error in Contents.Add_Line",
    "4.2.C. Internal error in FOF.Break_Line",
    "4.2.D. Internal error in FOF.Break_Page (1st routine)",
    "4.2.E. Internal error in FOF.Break_Page (2nd routine)",
    "4.2.F. Internal error in FOF.Output_Bottom_Of_Page",
    "4.2.G. Internal error in FOF.Put_Header_Footer_Line",
    "4.2.H. Internal error in Command.Identify",
    "4.2.I. Internal error in Variable.Increment_Line_Number",
    "4.2.J. Internal error in Macro.Define_Parameters",
    "4.2.K. Internal error in Macro.Write",
    "4.2.L. Internal error in Word_Processor.Open_Output_File",
    "4.2.M. Internal error in FOF.Pnum_As_String",
    "4.2.N. Internal error in Command.Process",
    "4.2.O. Internal error in Contents.Print",
    "4.2.P. Internal error in FOF.Put_Invisible_Word",
    "4.2.Q. Internal error in FOF.Put_Line",
    "4.2.R. Internal error in FOF.Put_Word.Put_What",
    "4.2.S. Internal error in FOF.Put_Word",
    "4.2.T. Internal error in FOF.Set_Footer_Line",
    "4.2.U. Internal error in FOF.Set_Header_Line",
    "4.2.V. Internal error in Variable.Set_Var",
    "4.2.W. Internal error in FOF.Skip",
    "4.2.X. Internal error in FOF.Output_Top_Of_Page",
    "4.2.Y. Internal error in QLMIDX",
    // Refused macro calls: a macro named like a command can call itself from its body.
    "4.2.Z. Internal error in Word_Processor.Process_File -- endless macro expansion",
    "4.3.A. Contents line too long - truncated",
    "4.3.B. Invalid contents number - table 0 selected",
    "4.3.C. Index line too long - truncated",
    "4.3.E. Current contents table is empty",
    "4.4.A. Cannot write file: ",
};

// A text missing at the end of the list would be an empty one.
static_assert(!Message_Texts.back().empty(), "every message has its text");

struct Built_In_Name {
  Command_Code code;
  const char* name;
};

// Storage order matters: a search takes the first matching entry and "lex"
// renames the first matching entry.
constexpr Built_In_Name Built_In_Names[] = {
    {Command_Code::Auto_Paragraph, "ap"},
    {Command_Code::Bold, "bd"},
    {Command_Code::Bold, "bold"},
    {Command_Code::Break, "br"},
    {Command_Code::Break, "break"},
    {Command_Code::Center, "ce"},
    {Command_Code::Center, "center"},
    {Command_Code::Comment, "#"},
    {Command_Code::Comment, "."},
    {Command_Code::Comment, "!"},
    {Command_Code::Comment, "comment"},
    {Command_Code::Console_Message, "con"},
    {Command_Code::Console_Message, "console"},
    {Command_Code::Console_Message, "msg"},
    {Command_Code::Select_Contents, "contsel"},
    {Command_Code::Disable_Bold, "db"},
    {Command_Code::Disable_Bold, "dbo"},
    {Command_Code::Enable_Bold, "eb"},
    {Command_Code::Enable_Bold, "ebo"},
    {Command_Code::Contents_Line, "cl"},
    {Command_Code::Contents_Line, "contline"},
    {Command_Code::Restore, "restore"},
    {Command_Code::Restore, "rs"},
    {Command_Code::Save, "save"},
    {Command_Code::Save, "sv"},
    {Command_Code::Fill, "f"},
    {Command_Code::Fill, "fi"},
    {Command_Code::Fill, "fill"},
    {Command_Code::Footer, "fo"},
    {Command_Code::Footer, "footer"},
    {Command_Code::Even_Footer, "ef"},
    {Command_Code::Odd_Footer, "of"},
    {Command_Code::Header, "he"},
    {Command_Code::Header, "header"},
    {Command_Code::Even_Header, "eh"},
    {Command_Code::Odd_Header, "oh"},
    {Command_Code::Include, "include"},
    {Command_Code::Include, "so"},
    {Command_Code::Include, "source"},
    {Command_Code::Include, "require"},
    {Command_Code::Index_Entry, "index"},
    {Command_Code::Index_Entry, "idx"},
    {Command_Code::Index_Length, "indexlength"},
    {Command_Code::Justify, "j"},
    {Command_Code::Justify, "ju"},
    {Command_Code::Justify, "justify"},
    {Command_Code::Left_Indent, "in"},
    {Command_Code::Left_Indent, "indent"},
    {Command_Code::Left_Indent, "li"},
    {Command_Code::Left_Indent, "leftindent"},
    {Command_Code::Left_Margin, "leftmargin"},
    {Command_Code::Left_Margin, "lm"},
    {Command_Code::Rename, "lex"},
    {Command_Code::Rename, "lx"},
    {Command_Code::Line_Spacing, "ls"},
    {Command_Code::Line_Spacing, "spacing"},
    {Command_Code::Line_Spacing, "spc"},
    {Command_Code::Bottom_Lines, "nlbottom"},
    {Command_Code::Footer_Lines, "nlfooter"},
    {Command_Code::Header_Lines, "nlheader"},
    {Command_Code::Top_Lines, "nltop"},
    {Command_Code::No_Auto_Paragraph, "na"},
    {Command_Code::No_Auto_Paragraph, "nap"},
    {Command_Code::No_Fill, "nf"},
    {Command_Code::No_Fill, "nofill"},
    {Command_Code::No_Justify, "nj"},
    {Command_Code::No_Justify, "nojustify"},
    {Command_Code::No_Paging, "nopaging"},
    {Command_Code::No_Paging, "np"},
    {Command_Code::Number_Register, "nr"},
    {Command_Code::Page_Offset, "offset"},
    {Command_Code::Page_Offset, "po"},
    {Command_Code::Break_Page, "bp"},
    {Command_Code::Break_Page, "page"},
    {Command_Code::Break_Page, "pg"},
    {Command_Code::Page_Number_Style, "pagenumber"},
    {Command_Code::Page_Number_Style, "pn"},
    {Command_Code::Page_Length, "pagesize"},
    {Command_Code::Page_Length, "pl"},
    {Command_Code::Page_Length, "ps"},
    {Command_Code::Paging, "pa"},
    {Command_Code::Paging, "paging"},
    {Command_Code::Print_Contents, "pc"},
    {Command_Code::Print_Contents, "printcont"},
    {Command_Code::Right_Indent, "ri"},
    {Command_Code::Right_Indent, "rightindent"},
    {Command_Code::Right_Margin, "rightmargin"},
    {Command_Code::Right_Margin, "rm"},
    {Command_Code::Command_Character, "cc"},
    {Command_Code::Command_Character, "cchar"},
    {Command_Code::Escape_Character, "ec"},
    {Command_Code::Escape_Character, "echar"},
    {Command_Code::Variable_Character, "fc"},
    {Command_Code::Variable_Character, "fchar"},
    {Command_Code::Skip, "s"},
    {Command_Code::Skip, "skip"},
    {Command_Code::Skip, "sp"},
    {Command_Code::Space_To, "spaceto"},
    {Command_Code::Space_To, "st"},
    {Command_Code::Define_Macro, "de"},
    {Command_Code::Define_Macro, "define"},
    {Command_Code::Macro_End, "en"},
    {Command_Code::Temporary_Indent, "i"},
    {Command_Code::Temporary_Indent, "left"},
    {Command_Code::Temporary_Indent, "ti"},
    {Command_Code::Need, "ne"},
    {Command_Code::Need, "need"},
    {Command_Code::Need, "testpage"},
    {Command_Code::Need, "tp"},
    {Command_Code::Underline, "ul"},
    {Command_Code::Underline, "underline"},
    {Command_Code::Underline_Mode, "ulmode"},
    {Command_Code::Disable_Underline, "du"},
    {Command_Code::Enable_Underline, "eu"},
    {Command_Code::Get_Variable, "get"},
    {Command_Code::Get_Variable, "vg"},
    {Command_Code::Set_Variable, "set"},
    {Command_Code::Set_Variable, "vs"},
    {Command_Code::Write, "wr"},
    {Command_Code::Write, "write"},
};

static_assert(std::size(Built_In_Names) == Command_Table_Size,
              "the command table holds exactly the built-in names");

}  // namespace

std::array<Command_Entry, Command_Table_Size> Command_Table;

std::string_view Text(Message m) { return Message_Texts[static_cast<size_t>(m)]; }

void Fill_Command_Table() {
  for (int i = 0; i < Command_Table_Size; ++i) {
    Command_Table[i].Code = Built_In_Names[i].code;
    std::memset(Command_Table[i].Name, ' ', Command_Name_Length);
    std::memcpy(Command_Table[i].Name, Built_In_Names[i].name, std::strlen(Built_In_Names[i].name));
  }
}

}  // namespace Constants

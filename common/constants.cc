#include "common/constants.h"

#include <cstring>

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
};

struct Built_In_Name {
  Command_Code code;
  const char* name;
};

// Storage order matters: a search takes the first matching entry and "lex"
// renames the first matching entry.
constexpr Built_In_Name Built_In_Names[Command_Table_Size] = {
    {1, "ap"},
    {2, "bd"}, {2, "bold"},
    {3, "br"}, {3, "break"},
    {4, "ce"}, {4, "center"},
    {5, "#"}, {5, "."}, {5, "!"}, {5, "comment"},
    {6, "con"}, {6, "console"}, {6, "msg"},
    {7, "contsel"},
    {8, "db"}, {8, "dbo"},
    {9, "eb"}, {9, "ebo"},
    {10, "cl"}, {10, "contline"},
    {11, "restore"}, {11, "rs"},
    {12, "save"}, {12, "sv"},
    {13, "f"}, {13, "fi"}, {13, "fill"},
    {14, "fo"}, {14, "footer"},
    {15, "ef"},
    {16, "of"},
    {17, "he"}, {17, "header"},
    {18, "eh"},
    {19, "oh"},
    {20, "include"}, {20, "so"}, {20, "source"}, {20, "require"},
    {21, "index"}, {21, "idx"},
    {22, "indexlength"},
    {23, "j"}, {23, "ju"}, {23, "justify"},
    {24, "in"}, {24, "indent"}, {24, "li"}, {24, "leftindent"},
    {25, "leftmargin"}, {25, "lm"},
    {26, "lex"}, {26, "lx"},
    {27, "ls"}, {27, "spacing"}, {27, "spc"},
    {28, "nlbottom"},
    {29, "nlfooter"},
    {30, "nlheader"},
    {31, "nltop"},
    {32, "na"}, {32, "nap"},
    {33, "nf"}, {33, "nofill"},
    {34, "nj"}, {34, "nojustify"},
    {35, "nopaging"}, {35, "np"},
    {36, "nr"},
    {37, "offset"}, {37, "po"},
    {38, "bp"}, {38, "page"}, {38, "pg"},
    {39, "pagenumber"}, {39, "pn"},
    {40, "pagesize"}, {40, "pl"}, {40, "ps"},
    {41, "pa"}, {41, "paging"},
    {42, "pc"}, {42, "printcont"},
    {43, "ri"}, {43, "rightindent"},
    {44, "rightmargin"}, {44, "rm"},
    {45, "cc"}, {45, "cchar"},
    {46, "ec"}, {46, "echar"},
    {47, "fc"}, {47, "fchar"},
    {48, "s"}, {48, "skip"}, {48, "sp"},
    {49, "spaceto"}, {49, "st"},
    {50, "de"}, {50, "define"},
    {51, "en"},
    {52, "i"}, {52, "left"}, {52, "ti"},
    {53, "ne"}, {53, "need"}, {53, "testpage"}, {53, "tp"},
    {54, "ul"}, {54, "underline"},
    {55, "ulmode"},
    {56, "du"},
    {57, "eu"},
    {58, "get"}, {58, "vg"},
    {59, "set"}, {59, "vs"},
    {60, "wr"}, {60, "write"},
};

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

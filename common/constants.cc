#include "common/constants.h"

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

}  // namespace

std::string_view Text(Message m) { return Message_Texts[static_cast<size_t>(m)]; }

}  // namespace Constants

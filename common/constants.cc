/*
 * Turns a Message value into its wording through two constant tables, one with a numbered one-line
 * text per message and one with a longer explanation in three parts. The numeric value of the
 * enumerator is the index into both, so the enumeration, the texts and the detail rows must stay
 * in the same order. Text and Detail are plain lookups, while Number cuts the leading code out of
 * what Text returns. Nothing is built or changed at run time: callers get views and references
 * into constants that last for the whole run, and no call has to come before another.
 */
#include "common/constants.h"

namespace Constants {

namespace {

// The array takes its size from Message::Count, so one text too many does not compile, and one too
// few, wherever it was left out, moves the later ones up and leaves an empty last element for the
// assertion below to catch. Two texts in each other's place pass unnoticed, and their messages
// would then be reported with the wrong wording. A new message therefore needs its enumerator, its
// text and its detail row at the same position: the third text, about a line with no room to
// expand, belongs to the third row, about passing {1} characters. Blanks at the end of a text are
// part of it.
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

// One row per message, in the order of the texts above.
constexpr std::array<Message_Detail, static_cast<size_t>(Message::Count)> Message_Details = {{
    {"cannot create output file \"{1}\"{2}", "", "check that its folder exists and can be written"},
    {"", "the old output file cannot be deleted",
     "check that it can be written, or name another output file"},
    {"the line would pass {1} characters once its tabs, escapes and variables are expanded", "",
     "split the line, or shorten the variable values it uses"},
    {"the run stopped: {1}",
     "the run stopped on an unexpected failure; the files keep what was written", ""},
    {"{1} is outside the range {2}..{3} of header or footer lines", "",
     "a page has at most 8 header and 8 footer lines: .nlheader and .nlfooter set how many"},
    {"cannot include \"{1}\": {2}", "the include command names no file", ""},
    {"the temporary indent would put the line at column {1}, before column 1", "",
     "indents count from the left margin: use a smaller value"},
    {"cannot create the index file \"{1}\"", "", "check that the folder can be written"},
    {"option \"{1}\" is not known", "", "the options are {2}"},
    {"", "the rename command needs the old name and the new name", "as in .lex so include"},
    {"macro \"{1}\" cannot be defined", "the macro definition names no macro",
     "write .de NAME, the lines of the macro, then .en"},
    {"output file \"{1}\" is also an input or a work file of this run", "",
     "name another output file"},
    {"", "a macro end without a macro definition before it", "start the definition with .de NAME"},
    {"\"{1}\" in a macro definition is neither a command nor a macro defined before", "",
     "define the macro it calls before this definition"},
    {"the value {1} leaves the left starting column after the right end", "",
     "margins and indents must leave at least one column: use a smaller value"},
    {"\"{1}\" is not a number from 0 to 32767", "",
     "write digits only, with a sign for a value relative to the current one"},
    {"register name \"{1}\" is not a letter a to z",
     "the number register command needs a letter a to z and a value", "as in .nr a 5"},
    {"\"{1}\" is not a page number format", "",
     "write a (arabic), l (lower-case roman) or u (upper-case roman)"},
    {"cannot read source file \"{1}\": {2}", "", ""},
    {"line {1} is before the current line {2}", "", "spaceto only moves down the page"},
    {"", "there is no saved setup to restore", "each restore needs an earlier save (.sv)"},
    {"", "the settings stack is full; the setup was not saved", "pair every save with a restore"},
    {"unknown command \"{1}\"", "",
     "a line that starts with \"{2}\" is a command: check the name, or define the macro before it"},
    {"output file \"{1}\" exists and was left as it is", "", "-ow replaces it without a question"},
    {"the write command holds at most {1} bytes; the rest was dropped", "",
     "split it into several write commands"},
    {"", "the command needs a variable name", "as in .set name value"},
    {"variable \"{1}\" is not defined", "",
     "\"{2}\" starts a variable name: write \"{3}{2}\" for the character"},
    {"", "the index entry could not be written", ""},
    {"", "the contents line could not be stored", ""},
    {"", "the line could not be ended", ""},
    {"", "the page could not be ended", ""},
    {"", "the page could not be ended", ""},
    {"", "the bottom of the page could not be written", ""},
    {"", "a header or footer line could not be written", ""},
    {"", "the command name could not be looked up", ""},
    {"the source file has more than {1} lines", "",
     "split it into files joined by include commands"},
    {"", "the parameters of the macro could not be set", ""},
    {"", "the macro line could not be stored", ""},
    {"", "the output document could not be opened", ""},
    {"", "the page number could not be written out", ""},
    {"", "the command could not be carried out", ""},
    {"", "the contents table could not be printed", ""},
    {"", "the bytes of the write command could not be placed", ""},
    {"", "the text line could not be placed", ""},
    {"", "the bytes of a word do not fit in the line", ""},
    {"", "the word does not fit in the line", ""},
    {"", "the footer line could not be set", ""},
    {"", "the header line could not be set", ""},
    {"variable \"{1}\" could not be set", "", ""},
    {"", "the lines could not be skipped", ""},
    {"", "the top of the page could not be written", ""},
    {"cannot read the index entry file \"{1}\"{2}", "the index could not be made from the entries",
     "format a document with index entries first"},
    {"macro \"{1}\" was called {2} times in a row without a source line", "",
     "a macro that calls itself needs a way to end"},
    {"", "the contents line is longer than its line and was cut",
     "shorten the text or widen the margins"},
    {"contents table {1} does not exist; table 0 is used", "", "the tables are 0 to {2}"},
    {"", "the index line is longer than the index width and was cut",
     "shorten the entry, or set a longer width with .indexlength"},
    {"contents table {1} has no lines yet", "",
     "contents lines must come before the command that prints them"},
    {"cannot write file \"{1}\": {2}", "", ""},
}};

// A row missing at the end of the list would be an empty one.
static_assert(!Message_Details.back().What.empty(), "every message has its detail");

}  // namespace

// The index is not checked: a value must be a real message, and Message::Count, which only gives
// the size, would read past the end of the table. The view refers to a string literal, so it may
// be kept for as long as the program runs.
std::string_view Text(Message m) { return Message_Texts[static_cast<size_t>(m)]; }

// Derives the code from the text itself, so the two cannot disagree and no third table needs care.
// The result is a view into the start of the full text, with no terminating zero at its end: code
// that passes only its data pointer on would print the whole message. Codes are not unique, as two
// texts begin with 4.1.K, so a code cannot serve as a key for finding its message.
std::string_view Number(Message m) {
  std::string_view text = Text(m);
  // Everything before the first blank is the code: "4.1.A. Cannot create output file" has its
  // first blank at position 6 and leaves "4.1.A.". In a text without a blank, find gives npos, and
  // substr then keeps the whole text.
  text = text.substr(0, text.find(' '));
  // The period that closes the code goes, the ones inside it stay: "4.1.A." becomes "4.1.A". The
  // test is needed because one text has no period there and its "4.1.K" would otherwise lose the
  // letter's place to a blind cut. The check for an empty view comes first, since back() must not
  // be called on one.
  if (!text.empty() && text.back() == '.') text.remove_suffix(1);
  return text;
}

// Gives the row as it is stored: markers such as {1} and {2} are still in the strings, and filling
// them in is left to the caller. A row's first string is the wording that can name particular
// values, the second needs none, and the third is a hint; a part that does not apply is empty, so
// a caller has to expect that in each of them. The last row must have a first string, because the
// assertion on the table tests exactly that one. The index is as unchecked as in Text.
const Message_Detail& Detail(Message m) { return Message_Details[static_cast<size_t>(m)]; }

}  // namespace Constants

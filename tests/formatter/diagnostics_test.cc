// The detail lines on standard error: one small document per message a
// document can cause, and the faults of the command line and of the files.
// Each row holds the console as it always was (the report lines between the
// banner and the summary) and the detail lines written by hand.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "formatter/driver.h"
#include "tests/common/temp_dir.h"

namespace {

// One document and all that a run on it must show. The texts are compared whole, so an extra,
// missing or reordered line fails the row.
struct Diagnostic_Case {
  const char* name;
  std::string document;  // in.qlm
  std::string console;   // the lines after "  Output file: out.txt"
  std::string details;   // standard error
  // The counts serve twice: they build the expected summary line, and a count of errors above zero
  // means exit status 1.
  int errors;
  int warnings;
};

// Builds the last console line. A count brings a leading blank of its own, so one error gives "
// 1 Error(s), No Warnings" with three blanks in front, and one warning gives "  No Errors,  1
// Warning(s)" with two after the comma.
std::string Summary(int errors, int warnings) {
  std::string line = "  ";
  line += errors == 0 ? "No Errors, " : " " + std::to_string(errors) + " Error(s), ";
  line += warnings == 0 ? "No Warnings" : " " + std::to_string(warnings) + " Warning(s)";
  return line + "\n";
}

struct Run_Result {
  int status;
  std::string out;
  std::string err;
};

// Runs the formatter inside the test process and returns its exit status with all it wrote to both
// streams. The arguments exclude the program name, which is added here as argument 0.
Run_Result Run_Formatter(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv{"qlm"};
  // Stores pointers into the caller's strings, which must stay unchanged until Run returns. No
  // null pointer follows the last one, so the count passed to Run marks the end.
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  // Both captures must begin before Run and be collected after it. GoogleTest allows one capture
  // per stream at a time, so a capture left open would stop the next call of this function.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int status = Driver::Run(static_cast<int>(argv.size()), argv.data());
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  return {status, out, err};
}

// Opens the console output of every run tested here, even one that stops at its command line.
const std::string Banner = "QLM, Version 1.2\n";
// Follows the banner once the output file is accepted. Rows that fail earlier leave it out, and
// its name must match the second argument given to Run_Formatter.
const std::string Output_Line = "  Output file: out.txt\n";

// Repeats a line that brings its own newline; it builds the documents that must be thousands of
// lines long to reach a limit.
std::string Lines(const std::string& line, int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += line;
  return lines;
}

// Each row causes exactly one report, an error or a warning, and runs alone with the default
// settings. Several expected numbers come from those defaults: the header line range 1..2 from two
// header lines, the refusal of ".lm 100" from the right margin 90, and the contents width of 79
// from margins 12 and 90 (90 - 12 + 1). A change of a default therefore changes rows here too.
const std::vector<Diagnostic_Case>& Document_Cases() {
  static const std::vector<Diagnostic_Case> cases = {
      {"variable_not_found", "Write to ann@example.org now.\n",
       "Error   : 4.1.Z. Variable not found(in.qlm: 1)\n",
       "in.qlm:1: error: variable \"example\" is not defined (4.1.Z); \"@\" starts a variable "
       "name: write \"_@\" for the character\n",
       1, 0},
      {"variable_not_found_other_characters", ".fc #\n.ec ~\nann#x\n",
       "Error   : 4.1.Z. Variable not found(in.qlm: 3)\n",
       "in.qlm:3: error: variable \"x\" is not defined (4.1.Z); \"#\" starts a variable name: "
       "write \"~#\" for the character\n",
       1, 0},
      {"unknown_command", ".foo bar\n", "Error   : 4.1.V. Unknown command(in.qlm: 1)\n",
       "in.qlm:1: error: unknown command \"foo\" (4.1.V); a line that starts with \".\" is a "
       "command: check the name, or define the macro before it\n",
       1, 0},
      {"unknown_command_renamed", ".lex zz yy\n", "Error   : 4.1.V. Unknown command(in.qlm: 1)\n",
       "in.qlm:1: error: unknown command \"zz\" (4.1.V); a line that starts with \".\" is a "
       "command: check the name, or define the macro before it\n",
       1, 0},
      {"expansion_too_long", ".set a " + std::string(90, 'x') + "\n@a@a@a@a@a\n",
       "Error   : 4.1.C. Not enough room to expand line(in.qlm: 2)\n",
       "in.qlm:2: error: the line would pass 400 characters once its tabs, escapes and variables "
       "are expanded (4.1.C); split the line, or shorten the variable values it uses\n",
       1, 0},
      {"header_count_too_large", ".nlheader 9\n",
       "Error   : 4.1.E. Range error on number of header or footer lines(in.qlm: 1)\n",
       "in.qlm:1: error: 9 is outside the range 0..8 of header or footer lines (4.1.E); a page "
       "has at most 8 header and 8 footer lines: .nlheader and .nlfooter set how many\n",
       1, 0},
      {"header_line_not_in_use", ".he 3/a/b/c/\n",
       "Error   : 4.1.E. Range error on number of header or footer lines(in.qlm: 1)\n",
       "in.qlm:1: error: 3 is outside the range 1..2 of header or footer lines (4.1.E); a page "
       "has at most 8 header and 8 footer lines: .nlheader and .nlfooter set how many\n",
       1, 0},
      // The console names the missing file at line 0; the detail names the
      // line of the include command.
      {"include_missing", "Hello\n.so nothere.qlm\n",
       "Error   : 4.1.F. Error in include file: nothere.qlm(nothere.qlm: 0)\n",
       "in.qlm:2: error: cannot include \"nothere.qlm\": No such file or directory (4.1.F)\n", 1,
       0},
      {"include_without_name", ".so\n", "Error   : 4.1.F. Error in include file: (in.qlm: 1)\n",
       "in.qlm:1: error: the include command names no file (4.1.F)\n", 1, 0},
      {"include_of_itself", ".so in.qlm\n",
       "Error   : 4.1.F. Error in include file: in.qlm(in.qlm: 0)\n",
       "in.qlm:1: error: cannot include \"in.qlm\": includes nest too deep, or a file includes "
       "itself (4.1.F)\n",
       1, 0},
      {"indent_before_page", ".ti -50\n",
       "Error   : 4.1.G. Indentation would move to before page boundary(in.qlm: 1)\n",
       "in.qlm:1: error: the temporary indent would put the line at column 0, before column 1 "
       "(4.1.G); indents count from the left margin: use a smaller value\n",
       1, 0},
      {"rename_without_names", ".lex\n",
       "Error   : 4.1.J. No arguments given to .lex command(in.qlm: 1)\n",
       "in.qlm:1: error: the rename command needs the old name and the new name (4.1.J); as in "
       ".lex so include\n",
       1, 0},
      {"macro_without_name", ".de\n", "Error   : 4.1.K Error in macro definition(in.qlm: 1)\n",
       "in.qlm:1: error: the macro definition names no macro (4.1.K); write .de NAME, the lines "
       "of the macro, then .en\n",
       1, 0},
      {"isolated_macro_end", ".en\n",
       "Error   : 4.1.L. Isolated macro end (.en) encountered(in.qlm: 1)\n",
       "in.qlm:1: error: a macro end without a macro definition before it (4.1.L); start the "
       "definition with .de NAME\n",
       1, 0},
      {"unknown_in_macro", ".de m\n.zz\n.en\n",
       "Error   : 4.1.M. Unknown command/macro in macro definition(in.qlm: 2)\n",
       "in.qlm:2: error: \"zz\" in a macro definition is neither a command nor a macro defined "
       "before (4.1.M); define the macro it calls before this definition\n",
       1, 0},
      {"left_after_right", ".lm 100\n",
       "Error   : 4.1.N. Left starting column greater than right(in.qlm: 1)\n",
       "in.qlm:1: error: the value 100 leaves the left starting column after the right end "
       "(4.1.N); margins and indents must leave at least one column: use a smaller value\n",
       1, 0},
      {"not_a_number", ".sp x\n",
       "Error   : 4.1.O. Numeric conversion problem on \"x\"(in.qlm: 1)\n",
       "in.qlm:1: error: \"x\" is not a number from 0 to 32767 (4.1.O); write digits only, with a "
       "sign for a value relative to the current one\n",
       1, 0},
      {"register_without_arguments", ".nr\n",
       "Error   : 4.1.P. Error in number register definition (after .nr)(in.qlm: 1)\n",
       "in.qlm:1: error: the number register command needs a letter a to z and a value (4.1.P); "
       "as in .nr a 5\n",
       1, 0},
      {"register_not_a_letter", ".nr 1 5\n",
       "Error   : 4.1.P. Error in number register definition (reg ID)(in.qlm: 1)\n",
       "in.qlm:1: error: register name \"1\" is not a letter a to z (4.1.P); as in .nr a 5\n", 1,
       0},
      {"page_number_format", ".pn x\n",
       "Error   : 4.1.Q. Invalid page number format requested(in.qlm: 1)\n",
       "in.qlm:1: error: \"x\" is not a page number format (4.1.Q); write a (arabic), l "
       "(lower-case roman) or u (upper-case roman)\n",
       1, 0},
      // Four top lines and two header lines: the first body line is line 7,
      // and after it the page stands at line 8.
      {"spaceto_before_current_line", "Hello\n.st 1\n",
       "Error   : 4.1.S. Spaceto request is before current line(in.qlm: 2)\n",
       "in.qlm:2: error: line 1 is before the current line 8 (4.1.S); spaceto only moves down the "
       "page\n",
       1, 0},
      {"restore_without_save", ".rs\n",
       "Error   : 4.1.T. Restore requested of an empty stack(in.qlm: 1)\n",
       "in.qlm:1: error: there is no saved setup to restore (4.1.T); each restore needs an earlier "
       "save (.sv)\n",
       1, 0},
      // A macro of two saves, called 16384 times: the last save is the 32768th.
      {"save_stack_full", ".de s\n.sv\n.sv\n.en\n" + Lines(".s\n", 16384),
       "Error   : 4.1.U. Save resulted in an overflow of the stack -- save not done(in.qlm: "
       "16388)\n",
       "in.qlm:16388: error: the settings stack is full; the setup was not saved: 32768 is outside "
       "the range 0..32767 (4.1.U); pair every save with a restore\n",
       1, 0},
      {"write_buffer_full", ".wr 123456789012345678901\n",
       "Error   : 4.1.X. Write command buffer overflow(in.qlm: 1)\n",
       "in.qlm:1: error: the write command holds at most 20 bytes; the rest was dropped (4.1.X); "
       "split it into several write commands\n",
       1, 0},
      {"set_without_name", ".set\n",
       "Error   : 4.1.Y. Error in variable get or set command(in.qlm: 1)\n",
       "in.qlm:1: error: the command needs a variable name (4.1.Y); as in .set name value\n", 1, 0},
      // Values a user may well write, out of the range of what they count.
      {"skip_past_page", ".sp 250\n",
       "Error   : 4.2.N. Internal error in Command.Process(in.qlm: 1)\n",
       "in.qlm:1: error: the command could not be carried out: 250 is outside the range 0..200 "
       "(4.2.N)\n",
       1, 0},
      {"page_number_too_large", ".bp 32767\n",
       "Error   : 4.2.N. Internal error in Command.Process(in.qlm: 1)\n",
       "in.qlm:1: error: the command could not be carried out: 32767 is outside the range 0..32000 "
       "(4.2.N)\n",
       1, 0},
      {"need_past_page", ".ne 201\n",
       "Error   : 4.2.N. Internal error in Command.Process(in.qlm: 1)\n",
       "in.qlm:1: error: the command could not be carried out: 201 is outside the range 0..200 "
       "(4.2.N)\n",
       1, 0},
      // The word starts in column 1000: its four bytes would end at 1003.
      {"indent_past_line", ".ti 1000\nText\n",
       "Error   : 4.2.R. Internal error in FOF.Put_Word.Put_What(in.qlm: 2)\n",
       "in.qlm:2: error: the bytes of a word do not fit in the line: 1003 is outside the range "
       "0..1000 (4.2.R)\n",
       1, 0},
      {"variable_too_long", ".set a " + std::string(101, 'x') + "\n",
       "Error   : 4.2.V. Internal error in Variable.Set_Var(in.qlm: 1)\n",
       "in.qlm:1: error: variable \"a\" could not be set: 101 is outside the range 0..100 "
       "(4.2.V)\n",
       1, 0},
      {"endless_macro", ".de sp\n.sp\n.en\n.sp\n",
       "Error   : 4.2.Z. Internal error in Word_Processor.Process_File -- endless macro "
       "expansion(in.qlm: 4)\n",
       "in.qlm:4: error: macro \"sp\" was called 1000 times in a row without a source line "
       "(4.2.Z); a macro that calls itself needs a way to end\n",
       1, 0},
      {"too_many_lines", Lines(".#\n", 32768),
       "Error   : 4.2.I. Internal error in Variable.Increment_Line_Number(in.qlm: 32767)\n",
       "in.qlm:32767: error: the source file has more than 32767 lines (4.2.I); split it into "
       "files joined by include commands\n",
       1, 0},
      // The text fills all 79 columns of the line, where the page number
      // needs the last one.
      {"contents_line_too_long", ".cl " + std::string(79, 'c') + "\n.pc\n",
       "Warning : 4.3.A. Contents line too long - truncated(in.qlm: 2)\n",
       "in.qlm:2: warning: the contents line is longer than its line and was cut (4.3.A); shorten "
       "the text or widen the margins\n",
       0, 1},
      {"contents_table_unknown", ".contsel 7\n",
       "Warning : 4.3.B. Invalid contents number - table 0 selected(in.qlm: 1)\n",
       "in.qlm:1: warning: contents table 7 does not exist; table 0 is used (4.3.B); the tables "
       "are 0 to 5\n",
       0, 1},
      {"index_line_too_long", ".indexlength 10\n.idx an index entry\n",
       "Warning : 4.3.C. Index line too long - truncated(in.qlm: 2)\n",
       "in.qlm:2: warning: the index line is longer than the index width and was cut (4.3.C); "
       "shorten the entry, or set a longer width with .indexlength\n",
       0, 1},
      {"contents_table_empty", ".pc\n",
       "Warning : 4.3.E. Current contents table is empty(in.qlm: 1)\n",
       "in.qlm:1: warning: contents table 0 has no lines yet (4.3.E); contents lines must come "
       "before the command that prints them\n",
       0, 1},
  };
  // The table is built at the first call and lives until the program ends, so the reference stays
  // valid for the caller.
  return cases;
}

// Takes every row through a complete run, from files on disk to exit status, and checks console,
// detail lines and status separately, so that a failure shows which of the three differs.
TEST(Diagnostics, EveryDocumentMessageHasItsDetailLine) {
  for (const Diagnostic_Case& c : Document_Cases()) {
    // A new folder for each row, so that no output or work file of one run can influence the next.
    Temp_Dir dir;
    dir.Write("in.qlm", c.document);
    // The messages repeat file names as they were given, so the run must happen inside the folder
    // for "in.qlm" to appear without a path. Being declared after dir, this object is destroyed
    // before it, at the end of each pass.
    Current_Directory here(dir.Root());
    const Run_Result result = Run_Formatter({"in.qlm", "out.txt"});
    // The report lines stand between the output file line and the summary; the name of the row is
    // printed only on a failure.
    EXPECT_EQ(result.out, Banner + Output_Line + c.console + Summary(c.errors, c.warnings))
        << c.name;
    EXPECT_EQ(result.err, c.details) << c.name;
    // Warnings alone leave the status at 0.
    EXPECT_EQ(result.status, c.errors > 0 ? 1 : 0) << c.name;
  }
}

// An include inside an included file: the detail names that file and the
// line of its include command; the console keeps its context.
TEST(Diagnostics, NestedIncludeNamesTheIncludingLine) {
  Temp_Dir dir;
  dir.Write("in.qlm", "Hello\n.so part.qlm\n.foo\n");
  dir.Write("part.qlm", "Part\n\n.so gone.qlm\n");
  Current_Directory here(dir.Root());
  const Run_Result result = Run_Formatter({"in.qlm", "out.txt"});
  EXPECT_EQ(result.out, Banner + Output_Line +
                            "Error   : 4.1.F. Error in include file: gone.qlm(gone.qlm: 0)\n"
                            "Error   : 4.1.V. Unknown command(in.qlm: 3)\n" +
                            Summary(2, 0));
  EXPECT_EQ(result.err,
            "part.qlm:3: error: cannot include \"gone.qlm\": No such file or directory (4.1.F)\n"
            "in.qlm:3: error: unknown command \"foo\" (4.1.V); a line that starts with \".\" is a "
            "command: check the name, or define the macro before it\n");
  // Two errors still give status 1: the status doesn't count them.
  EXPECT_EQ(result.status, 1);
}

// Unlike the document rows, these give the arguments themselves and the complete console text
// after the banner, since a run can stop before the output file line is printed.
struct Command_Line_Case {
  const char* name;
  std::vector<std::string> arguments;
  std::string console;  // after the banner
  std::string details;
  // Stated for each row because the summary doesn't determine it: the two offset rows end with "No
  // Errors" and status 2, the others with one error and status 1.
  int status;
};

// Faults of the command line and of the files it names; with no source line
// read, the program's name stands for the place.
TEST(Diagnostics, CommandLineAndFileFaults) {
  // The rows show how far a run gets. Faults in the options or the output file come before the
  // output file line; an unreadable source comes after it, so the output is opened before the
  // source is read. A number such as 4.1.K doesn't identify a message by itself: here it reports
  // an output file that is also an input, in the document table a macro without a name. The "-POx"
  // row shows that the option is recognised in capitals and repeated in the message as typed.
  const std::vector<Command_Line_Case> cases = {
      {"unknown_option",
       {"-x", "in.qlm", "out.txt"},
       "Error   : 4.1.I. Invalid option (not -db or -po#) in command line(QLM: 0)\n" +
           Summary(1, 0),
       "qlm: error: option \"-x\" is not known (4.1.I); the options are -db, -du, -da, -h, -el, "
       "-ow, -poN, -u8, -pm, -wdDIR, -fc\n",
       1},
      {"missing_source",
       {"gone.qlm", "out.txt"},
       Output_Line + "Error   : 4.1.R. Error in processing source file(gone.qlm: 0)\n" +
           Summary(1, 0),
       "qlm: error: cannot read source file \"gone.qlm\": No such file or directory (4.1.R)\n",
       1},
      {"source_is_a_folder",
       {"folder", "out.txt"},
       Output_Line + "Error   : 4.1.R. Error in processing source file(folder: 0)\n" +
           Summary(1, 0),
       "qlm: error: cannot read source file \"folder\": Is a directory (4.1.R)\n",
       1},
      {"output_is_an_input",
       {"in.qlm", "in.qlm"},
       "Error   : 4.1.K. Output file is also an input or work file(QLM: 0)\n" + Summary(1, 0),
       "qlm: error: output file \"in.qlm\" is also an input or a work file of this run (4.1.K); "
       "name another output file\n",
       1},
      {"output_folder_missing",
       {"in.qlm", "nofolder/out.txt"},
       "Error   : 4.1.A. Cannot create output file(QLM: 0)\n" + Summary(1, 0),
       "qlm: error: cannot create output file \"nofolder/out.txt\": No such file or directory "
       "(4.1.A); check that its folder "
       "exists and can be written\n",
       1},
      {"offset_without_number",
       {"-po", "in.qlm", "out.txt"},
       Summary(0, 0),
       "qlm: -po needs a number of columns, as in -po8\n",
       2},
      {"offset_not_a_number",
       {"-POx", "in.qlm", "out.txt"},
       Summary(0, 0),
       "qlm: -PO needs a number of columns, as in -po8\n",
       2},
  };
  for (const Command_Line_Case& c : cases) {
    Temp_Dir dir;
    // Present for every row, so that a row naming a valid source meets only the fault it is about.
    dir.Write("in.qlm", "Hello\n");
    // Gives the row with a folder as its source something that exists but can't be read as a file.
    // The folder "nofolder" must not be created, since another row needs it missing. If this
    // fails, the whole test ends, as the remaining rows would prove nothing.
    ASSERT_EQ(mkdir(dir.Path("folder").c_str(), 0755), 0);
    // Relative names in the arguments are looked up here, and the messages quote them unchanged.
    Current_Directory here(dir.Root());
    const Run_Result result = Run_Formatter(c.arguments);
    // No summary is added here, because each row's console text already ends with its own.
    EXPECT_EQ(result.out, Banner + c.console) << c.name;
    EXPECT_EQ(result.err, c.details) << c.name;
    EXPECT_EQ(result.status, c.status) << c.name;
  }
}

}  // namespace

#include "formatter/driver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/output_file.h"
#include "tests/common/temp_dir.h"

namespace {

int Run_Formatter(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv{"qlm"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  return Driver::Run(static_cast<int>(argv.size()), argv.data());
}

// Other names of one file are the same file: the output is refused before
// anything is asked, deleted or created.
TEST(Driver, OutputThatIsAnInputUnderAnotherName) {
  Temp_Dir dir;
  dir.Write("b.qlm", "Hello\n");
  ASSERT_EQ(symlink("b.qlm", dir.Path("sym.qlm").c_str()), 0);
  ASSERT_EQ(link(dir.Path("b.qlm").c_str(), dir.Path("hard.qlm").c_str()), 0);
  Current_Directory here(dir.Root());
  const std::vector<std::vector<std::string>> command_lines = {
      {"sym.qlm", "b.qlm"},
      {"b.qlm", "sym.qlm"},
      {"hard.qlm", "b.qlm"},
      {"-ow", "b.qlm", "hard.qlm"},
  };
  for (const auto& arguments : command_lines) {
    EXPECT_EQ(Run_Formatter(arguments), 1) << arguments[0] << " " << arguments[1];
    EXPECT_EQ(dir.Read("b.qlm"), "Hello\n") << arguments[0] << " " << arguments[1];
  }
}

// A full disk with -el: the log fails with the first file that cannot be
// written, and from then on every report reaches the console too, the
// document's and qlm.idx's failures included.
TEST(Driver, ReportsReachTheConsoleOnceTheLogFails) {
  Temp_Dir dir;
  dir.Write("doc.qlm", ".np\n.nf\n.lm 1\n.index alpha\nText\n.zz\n");
  Current_Directory here(dir.Root());
  const char* argv[] = {"qlm", "-el", "doc.qlm", "out.txt"};
  Output_File::Filling_Disk full(0);
  testing::internal::CaptureStdout();
  int status = Driver::Run(4, argv, -1, full);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out,
            "QLM, Version 1.2\n"
            "  Output file: out.txt\n"
            "Error   : 4.4.A. Cannot write file: qlm.err (No space left on device)(doc.qlm: 6)\n"
            "Error   : 4.4.A. Cannot write file: out.txt (No space left on device)(doc.qlm: 6)\n"
            "Error   : 4.4.A. Cannot write file: qlm.idx (No space left on device)(doc.qlm: 6)\n"
            "   4 Error(s), No Warnings\n");
}

// A macro definition reads its body from the source while its own line
// may still lie in the read buffer: with the definition line ending at
// every place around the end of the first read (128 KiB), the document
// gives what it gives without the comment lines that move it there.
TEST(Driver, MacroDefinitionAcrossTheFirstRead) {
  constexpr size_t First_Read = size_t{1} << 17;
  const std::string head = ".pl 12\n.nf\n";
  const std::string definition = ".de greet\nHello @1 and @2!\n[@9]\n.en\n";
  const std::string calls = ".greet Ann Bob\n.greet a b c d e f g h i j k\n";
  Temp_Dir dir;
  dir.Write("plain.qlm", head + definition + calls);
  Current_Directory here(dir.Root());
  ASSERT_EQ(Run_Formatter({"plain.qlm", "plain.txt"}), 0);
  const std::string expected = dir.Read("plain.txt");
  // The body lines of the two calls: a ninth parameter that is not given
  // holds a blank, which a reference inserts without its blanks (nothing);
  // one that is given takes the rest of the words.
  for (const char* line :
       {"Hello Ann and Bob!\r\n", "[]\r\n", "Hello a and b!\r\n", "[i j k]\r\n"}) {
    ASSERT_NE(expected.find(line), std::string::npos) << line;
  }
  const size_t definition_line = std::string(".de greet\n").size();
  for (size_t end = First_Read - 14; end <= First_Read + 14; ++end) {
    // Comment lines of 100 bytes, the last one longer, up to the
    // definition line.
    std::string document = head;
    const size_t room = end - definition_line;
    while (room - document.size() > 200) document.append(".# ").append(96, 'x').append("\n");
    const size_t last_comment = room - document.size();
    document.append(".# ").append(last_comment - 4, 'y').append("\n");
    ASSERT_EQ(document.size() + definition_line, end);
    document.append(definition).append(calls);
    const std::string name = "at" + std::to_string(end);
    dir.Write(name + ".qlm", document);
    EXPECT_EQ(Run_Formatter({name + ".qlm", name + ".txt"}), 0) << end;
    EXPECT_EQ(dir.Read(name + ".txt"), expected) << end;
  }
}

}  // namespace

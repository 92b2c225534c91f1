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

}  // namespace

#include "formatter/driver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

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

}  // namespace

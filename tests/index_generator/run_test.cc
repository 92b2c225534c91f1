// The whole program in a temporary directory, for what no case can arrange:
// a disk that refuses to take the work file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/arguments.h"
#include "common/messages.h"
#include "common/output_file.h"
#include "index_generator/qlmidx.h"
#include "tests/common/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(Run, AFailedWriteIsReportedAndKeepsTheIndexEntryFile) {
  Temp_Dir dir;
  Current_Directory here(dir.Root());
  {
    std::ofstream idx("qlm.idx", std::ios::binary);
    idx << " 30\r\n 3\r\napple    7\r\n";
  }
  const char* argv[] = {"qlmidx"};
  Arguments::Set_Command_Line(1, argv);
  Messages::Reset();
  Output_File::Filling_Disk full(0);

  testing::internal::CaptureStdout();
  int status = Qlmidx::Run(full);
  std::string out = testing::internal::GetCapturedStdout();

  EXPECT_EQ(status, 1);
  EXPECT_EQ(out,
            "QLMIDX, Version 1.2\n"
            "Error   : 4.4.A. Cannot write file: qlmidx.tmp (No space left on device)(QLMIDX: 0)\n"
            "   1 Error(s), No Warnings\n");
  EXPECT_TRUE(fs::exists("qlm.idx"));
  EXPECT_FALSE(fs::exists("qlmidx.qlm"));
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()),
            1);  // no work file
}

}  // namespace

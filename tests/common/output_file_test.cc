#include "common/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/common/temp_dir.h"

namespace {

TEST(Output_File, PageEnds) {
  Temp_Dir dir;
  {
    Output_File::Handle file;
    file.Create(dir.Path("fresh"));
    file.New_Page();
    file.New_Page();
    file.Close();
  }
  EXPECT_EQ(dir.Read("fresh"), "\r\n\f\r\n\f");
  {
    Output_File::Handle file;
    file.Create(dir.Path("put"));
    file.Put("abc");
    file.New_Page();
    file.Put_Line("abc");
    file.New_Page();
    file.New_Line();
    file.New_Page();
    file.Put('\b');
    file.Close();
  }
  // After an empty line the page end is the form feed alone: the page holds a line.
  EXPECT_EQ(dir.Read("put"), "abc\r\n\fabc\r\n\f\r\n\f\b");
}

TEST(Output_File, LargeWritesArriveWhole) {
  Temp_Dir dir;
  std::string big(200000, 'q');
  Output_File::Handle file;
  file.Create(dir.Path("big"));
  file.Put(big);
  file.Put_Line("end");
  file.Close();
  EXPECT_EQ(dir.Read("big"), big + "end\r\n");
  EXPECT_THROW(file.Put('x'), Output_File::write_error);  // closed handle
}

TEST(Output_File, CreateFailure) {
  Temp_Dir dir;
  Output_File::Handle file;
  EXPECT_THROW(file.Create(dir.Path("no/such/dir")), Output_File::cannot_create_output_file);
  EXPECT_THROW(file.Put_Line("x"), Output_File::write_error);
}

TEST(Output_File, InjectedWriteFailureKeepsEarlierBytes) {
  Temp_Dir dir;
  Output_File::Handle file;
  file.Create(dir.Path("fault"));
  file.Put_Line("kept");
  file.Flush_Buffer();
  Output_File::Fail_Writes_After(3);
  file.Put("abcdef");
  EXPECT_THROW(file.Close(), Output_File::write_error);
  Output_File::Fail_Writes_After(-1);
  EXPECT_EQ(dir.Read("fault"), "kept\r\nabc");
}

TEST(Output_File, ExistsAndDelete) {
  Temp_Dir dir;
  dir.Write("there", "x");
  EXPECT_TRUE(Output_File::Exists(dir.Path("there")));
  EXPECT_FALSE(Output_File::Exists(dir.Path("missing")));
  EXPECT_FALSE(Output_File::Exists(dir.Path("")));  // a directory is no file
  EXPECT_TRUE(Output_File::Delete(dir.Path("missing")));
  EXPECT_TRUE(Output_File::Delete(dir.Path("there")));
  EXPECT_FALSE(Output_File::Exists(dir.Path("there")));
  EXPECT_FALSE(Output_File::Delete(dir.Path("")));
}

TEST(Output_File, UnreadableFileDoesNotExist) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  Temp_Dir dir;
  dir.Write("secret", "x");
  chmod(dir.Path("secret").c_str(), 0);
  EXPECT_FALSE(Output_File::Exists(dir.Path("secret")));
}

}  // namespace

/*
 * Checks how a fixed file name joins the work folder and which folders are accepted. The folder
 * set in one test outlasts it, so both tests end with a Set of an empty value.
 */
#include "common/work_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/messages.h"
#include "tests/common/temp_dir.h"

namespace {

TEST(Work_Folder, PathOfAFixedName) {
  struct Case {
    const char* folder;
    const char* expected;
  };
  // A slash goes in only where the folder lacks one: "w" and "w/" both give "w/qlm.idx", and an
  // empty folder leaves the bare name.
  for (const Case& c : {Case{"", "qlm.idx"}, Case{"w", "w/qlm.idx"}, Case{"w/", "w/qlm.idx"},
                        Case{"/tmp/a b", "/tmp/a b/qlm.idx"}}) {
    Work_Folder::Set(c.folder);
    EXPECT_EQ(Work_Folder::Path("qlm.idx"), c.expected) << "folder \"" << c.folder << "\"";
  }
  Work_Folder::Set({});
}

TEST(Work_Folder, OnlyAnExistingFolderServes) {
  Temp_Dir folder;
  // Gives Problem a path that exists but is no directory; "none" is never created.
  folder.Write("file", "");
  const std::string file = folder.Path("file");
  const std::string none = folder.Path("none");
  EXPECT_EQ(Work_Folder::Problem(folder.Root()), "");
  EXPECT_EQ(Work_Folder::Problem(file), "Not a directory");
  EXPECT_EQ(Work_Folder::Problem(none), "No such file or directory");
  EXPECT_EQ(Work_Folder::Problem(""), "no folder named");
  // The folder follows the option letters directly, without a blank.
  EXPECT_TRUE(Work_Folder::Use_Option("-wd" + folder.Root()));
  EXPECT_EQ(Work_Folder::Path("qlm.idx"), folder.Path("qlm.idx"));
  // A folder that cannot serve leaves the one before (its usage line is
  // checked by the cases).
  Messages::Set_Detail_Stream(nullptr);
  EXPECT_FALSE(Work_Folder::Use_Option("-WD" + file));
  Messages::Set_Detail_Stream(stderr);
  EXPECT_EQ(Work_Folder::Path("qlm.idx"), folder.Path("qlm.idx"));
  Work_Folder::Set({});
}

}  // namespace

#include "common/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "common/messages.h"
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

// Lines built straight in the buffer and lines given whole mix in order,
// also where the buffer's end falls inside a line (the builder then takes
// Put_Line); a page end after either needs no further line end.
TEST(Output_File, LinesBuiltInPlace) {
  Temp_Dir dir;
  std::string expected;
  Output_File::Handle file;
  file.Create(dir.Path("lines"));
  for (int i = 0; i < 3000; ++i) {
    const std::string line(static_cast<size_t>(i % 97), static_cast<char>('a' + i % 26));
    char* place = i % 3 == 0 ? nullptr : file.Line_Place(line.size());
    if (place != nullptr) {
      // The slack behind the line may be overwritten: the line end comes after.
      std::memset(place, '#', line.size() + Output_File::Handle::Line_Slack);
      line.copy(place, line.size());
      file.Line_Placed(line.size());
    } else {
      file.Put_Line(line);
    }
    expected += line + "\r\n";
    if (i % 500 == 0) {
      file.New_Page();
      expected += "\f";
    }
  }
  EXPECT_EQ(file.Lines_On_Page(), 2999u % 500u);
  file.Close();
  EXPECT_EQ(dir.Read("lines"), expected);
  EXPECT_THROW(file.Line_Place(1), Output_File::write_error);  // closed handle
}

TEST(Output_File, CreateFailure) {
  Temp_Dir dir;
  Output_File::Handle file;
  EXPECT_THROW(file.Create(dir.Path("no/such/dir")), Output_File::cannot_create_output_file);
  EXPECT_THROW(file.Put_Line("x"), Output_File::write_error);
}

std::vector<std::string> reported_failures;
void Note_Failure(const Output_File::Handle& file, int error) {
  reported_failures.push_back(file.Name() + " " + std::to_string(error));
}

// The failure is told once; the bytes before it are installed, later ones
// dropped. The disk is full for every file written to it, and only for them.
TEST(Output_File, InjectedWriteFailureKeepsEarlierBytes) {
  Temp_Dir dir;
  reported_failures.clear();
  Output_File::Set_Failure_Report(&Note_Failure);
  Output_File::Filling_Disk disk(6 + 3);
  Output_File::Use_Disk(disk);
  Output_File::Handle file;
  file.Create(dir.Path("fault"));
  Output_File::Handle other;
  other.Create(dir.Path("other"));
  Output_File::Use_Disk(Output_File::Platform_Disk());
  Output_File::Handle elsewhere;
  elsewhere.Create(dir.Path("elsewhere"));
  file.Put_Line("kept");
  file.Flush_Buffer();
  file.Put("abcdef");
  file.Flush_Buffer();
  EXPECT_TRUE(file.Failed());
  file.Put("more");
  file.Close();
  other.Put("x");
  other.Close();
  elsewhere.Put("taken");
  elsewhere.Close();
  Output_File::Set_Failure_Report(nullptr);
  EXPECT_EQ(dir.Read("fault"), "kept\r\nabc");
  EXPECT_EQ(dir.Read("other"), "");
  EXPECT_EQ(dir.Read("elsewhere"), "taken");
  EXPECT_EQ(reported_failures, (std::vector<std::string>{dir.Path("fault") + " 28",
                                                         dir.Path("other") + " 28"}));  // ENOSPC
}

// Nothing appears under the final name before Close, and an old file there
// stays whole until then; Discard leaves it as it was.
TEST(Output_File, ReplacedOnlyWhenComplete) {
  Temp_Dir dir;
  dir.Write("doc", "old");
  Output_File::Handle file;
  file.Create(dir.Path("doc"));
  file.Put(std::string(100000, 'n'));
  EXPECT_EQ(dir.Read("doc"), "old");
  file.Discard();
  EXPECT_EQ(dir.Read("doc"), "old");
  file.Create(dir.Path("doc"));
  file.Put("new");
  file.Close();
  EXPECT_EQ(dir.Read("doc"), "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Root()),
                          std::filesystem::directory_iterator()),
            1);
}

// A planted link is replaced, never followed; its target stays as it was.
// A dangling link counts as an existing file.
TEST(Output_File, LinksAreReplacedNotFollowed) {
  Temp_Dir dir;
  dir.Write("target", "precious");
  std::filesystem::create_symlink(dir.Path("target"), dir.Path("link"));
  std::filesystem::create_symlink(dir.Path("nowhere"), dir.Path("dangling"));
  EXPECT_TRUE(Output_File::Exists(dir.Path("dangling")));
  for (const char* name : {"link", "dangling"}) {
    Output_File::Handle file;
    file.Create(dir.Path(name));
    file.Put("mine");
    file.Close();
    EXPECT_FALSE(std::filesystem::is_symlink(dir.Path(name)));
    EXPECT_EQ(dir.Read(name), "mine");
  }
  EXPECT_EQ(dir.Read("target"), "precious");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("nowhere")));
}

// A FIFO (or a device) at a name that is no document is neither replaced nor
// opened: the run would wait on it, or, as root, remove a device.
TEST(Output_File, NonRegularEntryAtAFixedNameIsRefused) {
  Temp_Dir dir;
  ASSERT_EQ(mkfifo(dir.Path("cnt0.cnt").c_str(), 0600), 0);
  Output_File::Handle file;
  EXPECT_THROW(file.Create(dir.Path("cnt0.cnt")), Output_File::cannot_create_output_file);
  struct stat status {};
  ASSERT_EQ(lstat(dir.Path("cnt0.cnt").c_str(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Root()),
                          std::filesystem::directory_iterator()),
            1);
}

// A new file gets the mode the file-creation mask leaves, as with any tool.
TEST(Output_File, ModeOfANewFile) {
  Temp_Dir dir;
  mode_t before = umask(027);
  {
    Output_File::Handle file;
    file.Create(dir.Path("masked"));
    file.Close();
  }
  umask(before);
  struct stat status {};
  ASSERT_EQ(stat(dir.Path("masked").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
}

size_t Entries_In(const std::string& folder) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                           std::filesystem::directory_iterator()));
}

mode_t Mode_Of(const std::string& name) {
  struct stat status {};
  EXPECT_EQ(stat(name.c_str(), &status), 0) << name;
  return status.st_mode & 07777;
}

// A replaced file keeps the old one's permission bits, whatever the mask
// says, but never set-user-ID or set-group-ID (the new file has another
// owner); its group too, where the user may give it (root may give any).
TEST(Output_File, ReplacedFileKeepsItsMode) {
  Temp_Dir dir;
  const std::vector<std::pair<mode_t, mode_t>> modes = {{0600, 0600}, {0640, 0640},  {0664, 0664},
                                                        {0604, 0604}, {04755, 0755}, {02770, 0770}};
  mode_t before = umask(022);
  for (const auto& [old_mode, new_mode] : modes) {
    dir.Write("doc", "old");
    ASSERT_EQ(chmod(dir.Path("doc").c_str(), old_mode), 0);
    for (Output_File::Kind kind : {Output_File::Kind::Replaced, Output_File::Kind::Document}) {
      Output_File::Handle file;
      file.Create(dir.Path("doc"), kind);
      file.Put("new");
      file.Close();
      EXPECT_EQ(dir.Read("doc"), "new");
      EXPECT_EQ(Mode_Of(dir.Path("doc")), new_mode) << std::oct << old_mode;
    }
  }
  umask(before);
  if (geteuid() != 0) return;  // only root may give the file any group
  const gid_t group = 4242;
  ASSERT_EQ(chown(dir.Path("doc").c_str(), static_cast<uid_t>(-1), group), 0);
  Output_File::Handle file;
  file.Create(dir.Path("doc"));
  file.Close();
  struct stat status {};
  ASSERT_EQ(stat(dir.Path("doc").c_str(), &status), 0);
  EXPECT_EQ(status.st_gid, group);
}

// A file that could not be written whole replaces no old file: the old one
// stays and is named as kept; where there was none, the bytes that reached
// the disk are installed.
TEST(Output_File, FailedFileReplacesNoOldOne) {
  Temp_Dir dir;
  dir.Write("old", "whole old file");
  reported_failures.clear();
  Output_File::Set_Failure_Report(&Note_Failure);
  Output_File::Keep_Existing_Files(false);
  for (const char* name : {"old", "fresh"}) {
    Output_File::Filling_Disk disk(4);
    Output_File::Use_Disk(disk);
    Output_File::Handle file;
    file.Create(dir.Path(name));
    file.Put("cut short");
    file.Close();
    EXPECT_TRUE(file.Failed());
  }
  Output_File::Use_Disk(Output_File::Platform_Disk());
  Output_File::Set_Failure_Report(nullptr);
  EXPECT_EQ(dir.Read("old"), "whole old file");
  EXPECT_EQ(dir.Read("fresh"), "cut ");
  EXPECT_EQ(Output_File::Kept_Files(), std::vector<std::string>{dir.Path("old")});
  EXPECT_EQ(reported_failures.size(), 2U);
  EXPECT_EQ(Entries_In(dir.Root()), 2U);  // no private file left
  Output_File::Keep_Existing_Files(false);
  EXPECT_TRUE(Output_File::Kept_Files().empty());
}

// Once the run has ended early no old file is replaced, though the new one
// was written whole; a new name is installed, and so is the error log.
TEST(Output_File, RunEndedEarlyKeepsOldFiles) {
  Temp_Dir dir;
  dir.Write("qlm.idx", "old entries");
  dir.Write("qlm.err", "old log");
  std::filesystem::create_symlink("nowhere", dir.Path("cnt1.cnt"));
  Output_File::Handle index;
  Output_File::Handle table;
  Output_File::Handle fresh;
  Output_File::Handle log;
  index.Create(dir.Path("qlm.idx"));
  table.Create(dir.Path("cnt1.cnt"));
  fresh.Create(dir.Path("cnt0.cnt"));
  log.Create(dir.Path("qlm.err"), Output_File::Kind::Log);
  for (Output_File::Handle* file : {&index, &table, &fresh, &log}) file->Put("new");
  Output_File::Keep_Existing_Files(true);
  for (Output_File::Handle* file : {&index, &table, &fresh, &log}) file->Close();
  EXPECT_EQ(Output_File::Kept_Files(),
            (std::vector<std::string>{dir.Path("qlm.idx"), dir.Path("cnt1.cnt")}));
  Output_File::Keep_Existing_Files(false);
  EXPECT_EQ(dir.Read("qlm.idx"), "old entries");
  EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("cnt1.cnt")));
  EXPECT_EQ(dir.Read("cnt0.cnt"), "new");
  EXPECT_EQ(dir.Read("qlm.err"), "new");
  EXPECT_EQ(Entries_In(dir.Root()), 4U);
}

// A name judged before a question must hold the same thing when the file is
// created: another file, a link or a FIFO put there meanwhile is refused, and
// so is a file where there was none.
TEST(Output_File, NameChangedSinceItWasJudgedIsRefused) {
  Temp_Dir dir;
  const std::string doc = dir.Path("doc");
  dir.Write("other", "other");
  ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0600), 0);
  using Change = void (*)(const Temp_Dir&, const std::string&);
  const std::vector<std::pair<const char*, Change>> changes = {
      {"another file",
       [](const Temp_Dir& d, const std::string& name) {
         // Kept under another name: a removed file's inode could come back.
         std::filesystem::rename(name, d.Path("judged"));
         d.Write("doc", "planted");
       }},
      {"a link to a FIFO",
       [](const Temp_Dir& d, const std::string& name) {
         std::filesystem::remove(name);
         std::filesystem::create_symlink(d.Path("fifo"), name);
       }},
      {"a link to a file",
       [](const Temp_Dir& d, const std::string& name) {
         std::filesystem::remove(name);
         std::filesystem::create_symlink(d.Path("other"), name);
       }},
  };
  for (const auto& [what, change] : changes) {
    dir.Write("doc", "judged");
    Output_File::Remember_Entry(doc);
    change(dir, doc);
    Output_File::Handle file;
    EXPECT_THROW(file.Create(doc, Output_File::Kind::Document),
                 Output_File::cannot_create_output_file)
        << what;
    std::filesystem::remove(doc);
  }
  Output_File::Remember_Entry(doc);
  dir.Write("doc", "appeared");
  Output_File::Handle file;
  EXPECT_THROW(file.Create(doc, Output_File::Kind::Document),
               Output_File::cannot_create_output_file);
  EXPECT_EQ(dir.Read("other"), "other");
  // Unchanged, the name is taken; the look is used once.
  Output_File::Remember_Entry(doc);
  file.Create(doc, Output_File::Kind::Document);
  file.Put("new");
  file.Close();
  EXPECT_EQ(dir.Read("doc"), "new");
  file.Create(doc, Output_File::Kind::Document);
  file.Discard();
  EXPECT_EQ(Entries_In(dir.Root()), 4U);
}

// A FIFO or a folder put at the final name during the run is not replaced:
// the file fails and is removed, the entry stays.
TEST(Output_File, EntryPutAtTheNameDuringTheRunIsNotReplaced) {
  Temp_Dir dir;
  reported_failures.clear();
  Output_File::Set_Failure_Report(&Note_Failure);
  for (const char* name : {"cnt0.cnt", "qlm.idx"}) {
    Output_File::Handle file;
    file.Create(dir.Path(name));
    file.Put("entries");
    if (std::string(name) == "cnt0.cnt") {
      ASSERT_EQ(mkfifo(dir.Path(name).c_str(), 0600), 0);
    } else {
      std::filesystem::create_directory(dir.Path(name));
    }
    file.Close();
    EXPECT_TRUE(file.Failed());
  }
  Output_File::Set_Failure_Report(nullptr);
  EXPECT_EQ(reported_failures,
            (std::vector<std::string>{dir.Path("cnt0.cnt") + " 17", dir.Path("qlm.idx") + " 21"}));
  EXPECT_EQ(Entries_In(dir.Root()), 2U);
}

// A work file is read back by its private name and never installed.
TEST(Output_File, WorkFileStaysPrivate) {
  Temp_Dir dir;
  std::string written;
  {
    Output_File::Handle work;
    work.Create(dir.Path("work"), Output_File::Kind::Work);
    work.Put_Line("w");
    work.Finish();
    written = work.Written_Name();
    EXPECT_EQ(std::filesystem::file_size(written), 3u);
  }
  EXPECT_FALSE(std::filesystem::exists(written));
  EXPECT_FALSE(std::filesystem::exists(dir.Path("work")));
}

TEST(Output_File, ExistsAndDelete) {
  Temp_Dir dir;
  dir.Write("there", "x");
  EXPECT_TRUE(Output_File::Exists(dir.Path("there")));
  EXPECT_FALSE(Output_File::Exists(dir.Path("missing")));
  EXPECT_FALSE(Output_File::Exists(dir.Path("")));  // a directory is no file
  // A FIFO nobody writes is there, and looking at it does not wait.
  ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0600), 0);
  EXPECT_TRUE(Output_File::Exists(dir.Path("fifo")));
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

// A document written in place to a FIFO whose reader has gone: the broken
// pipe fails the file, quietly (the reader closed it on purpose), and the
// run still knows it failed.
TEST(Output_File, BrokenPipeOnTheDocumentIsQuiet) {
  Temp_Dir dir;
  ASSERT_EQ(mkfifo(dir.Path("pipe").c_str(), 0600), 0);
  int reader = open(dir.Path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  void (*before)(int) = signal(SIGPIPE, SIG_IGN);
  Messages::Reset();
  Messages::Initialize("");
  {
    Output_File::Handle file;
    file.Create(dir.Path("pipe"), Output_File::Kind::Document);
    close(reader);
    file.Put_Line("gone");
    file.Close();
    EXPECT_TRUE(file.Failed());
  }
  signal(SIGPIPE, before);
  EXPECT_TRUE(Output_File::Any_Failure());
  EXPECT_EQ(Messages::Error_Count(), 0);
  Messages::Reset();
}

}  // namespace

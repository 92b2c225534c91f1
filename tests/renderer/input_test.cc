// The renderer's input: the temporary copy of an input that cannot be read
// twice is bounded, and a run past the bound stops with nothing written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "renderer/renderer.h"

namespace {

// Runs the program with ARGS on a pipe that holds BYTES bytes of text as
// its standard input; answers the exit status, the messages into ERR.
int Run_On_Pipe(std::vector<std::string> args, std::size_t bytes, std::uint64_t limit,
                std::string& err) {
  int ends[2];
  if (pipe(ends) != 0) ADD_FAILURE() << "pipe";
  fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
  std::string text;
  while (text.size() < bytes) text += "a line of text\r\n";
  text.resize(bytes);
  EXPECT_EQ(write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(ends[1]);
  int saved = dup(STDIN_FILENO);
  dup2(ends[0], STDIN_FILENO);
  close(ends[0]);
  std::vector<char*> argv;
  std::string name = "qlmrender";
  argv.push_back(name.data());
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  testing::internal::CaptureStderr();
  int status = Renderer::Main(static_cast<int>(argv.size() - 1), argv.data(), limit);
  err = testing::internal::GetCapturedStderr();
  dup2(saved, STDIN_FILENO);
  close(saved);
  return status;
}

TEST(Input, SpoolOfAPipeIsBounded) {
  char folder_template[] = "/tmp/qlmrender-input-XXXXXX";
  ASSERT_NE(mkdtemp(folder_template), nullptr);
  std::filesystem::path folder = folder_template;
  std::string out = (folder / "out.html").string();
  struct Case {
    const char* form;
    std::size_t bytes;
    int status;
  };
  // The HTML form and the automatic encoding read a pipe twice; the text
  // form with a named encoding reads it once and keeps nothing.
  for (Case c : {Case{"html", 4096, 0}, Case{"html", 4097, 1}, Case{"text", 50000, 1},
                 Case{"pdf", 50000, 1}}) {
    std::string err;
    int status = Run_On_Pipe({"-T", c.form, "-o", out}, c.bytes, 4096, err);
    EXPECT_EQ(status, c.status) << c.form << " " << c.bytes << ": " << err;
    if (c.status == 0) {
      EXPECT_TRUE(std::filesystem::exists(out)) << c.form;
      std::filesystem::remove(out);
    } else {
      EXPECT_EQ(err,
                "qlmrender: standard input: longer than 4096 bytes, the most kept of an input "
                "that cannot be read twice\n");
      EXPECT_TRUE(std::filesystem::is_empty(folder)) << c.form << ": something was left";
    }
  }
  std::string err;
  EXPECT_EQ(Run_On_Pipe({"-T", "text", "--encoding", "utf-8", "-o", out}, 50000, 4096, err), 0)
      << err;
  EXPECT_EQ(std::filesystem::file_size(out), 50000U - 50000U / 16);
  std::filesystem::remove_all(folder);
}

}  // namespace

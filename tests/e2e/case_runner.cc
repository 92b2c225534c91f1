// Runs one end-to-end case: copies the case's inputs into a fresh temporary
// directory, runs the program there and compares standard output and every
// expected file byte for byte. See tests/cases/README.md for the layout.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/escaped_bytes.h"

namespace fs = std::filesystem;

namespace {

std::string Read_File(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write_File(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// A case file as bytes: NAME as it stands, or NAME.esc decoded.
bool Case_Bytes(const fs::path& dir, const std::string& name, std::string& bytes) {
  if (fs::exists(dir / name)) {
    bytes = Read_File(dir / name);
    return true;
  }
  if (fs::exists(dir / (name + ".esc"))) {
    bytes = E2E::Decode_Escaped(Read_File(dir / (name + ".esc")));
    return true;
  }
  return false;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void Copy_Inputs(const fs::path& from, const fs::path& to) {
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    fs::path relative = fs::relative(entry.path(), from);
    if (entry.is_directory()) {
      fs::create_directories(to / relative);
      continue;
    }
    std::string name = relative.string();
    if (name.size() > 4 && name.substr(name.size() - 4) == ".esc") {
      Write_File(to / name.substr(0, name.size() - 4),
                 E2E::Decode_Escaped(Read_File(entry.path())));
    } else {
      fs::copy_file(entry.path(), to / relative);
    }
  }
}

// Compares and, on a difference, shows where with some context.
bool Same(const std::string& what, const std::string& expected, const std::string& actual) {
  if (expected == actual) return true;
  size_t i = 0;
  while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
  size_t from = i > 60 ? i - 60 : 0;
  std::cerr << "FAIL " << what << ": first difference at byte offset " << i << " (expected "
            << expected.size() << " bytes, got " << actual.size() << ")\n";
  std::cerr << "--- context before the difference:\n"
            << E2E::Visible(std::string_view(expected).substr(from, i - from)) << "\n";
  std::cerr << "--- expected from there:\n"
            << E2E::Visible(std::string_view(expected).substr(i, 80)) << "\n";
  std::cerr << "--- actual from there:\n"
            << E2E::Visible(std::string_view(actual).substr(i, 80)) << "\n";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: case_runner CASE_DIR QLM QLMIDX\n";
    return 2;
  }
  fs::path case_dir = fs::absolute(argv[1]);
  std::string qlm = fs::absolute(argv[2]).string();
  std::string qlmidx = fs::absolute(argv[3]).string();

  std::vector<std::string> command = Lines(Read_File(case_dir / "cmd"));
  if (command.empty()) {
    std::cerr << "empty cmd file\n";
    return 2;
  }
  std::string program;
  if (command[0] == "qlm") {
    program = qlm;
  } else if (command[0] == "qlmidx") {
    program = qlmidx;
  } else {
    std::cerr << "unknown program " << command[0] << "\n";
    return 2;
  }

  char dir_template[] = "/tmp/qlm-case-XXXXXX";
  if (mkdtemp(dir_template) == nullptr) {
    std::perror("mkdtemp");
    return 2;
  }
  fs::path work = dir_template;
  if (fs::exists(case_dir / "in")) Copy_Inputs(case_dir / "in", work);

  std::string input;
  bool has_input = Case_Bytes(case_dir, "stdin", input);
  fs::path input_path = work.string() + ".stdin";
  Write_File(input_path, input);

  int seconds = 30;
  std::string limit;
  if (Case_Bytes(case_dir, "timeout", limit)) seconds = std::atoi(limit.c_str());

  // A file-size limit (in bytes) makes writes past it fail, as on a full disk.
  std::string size_limit;
  bool limit_size = Case_Bytes(case_dir, "file_size_limit", size_limit);

  int out_pipe[2];
  if (pipe(out_pipe) != 0) {
    std::perror("pipe");
    return 2;
  }
  pid_t child = fork();
  if (child == 0) {
    if (chdir(work.c_str()) != 0) _exit(126);
    int in = has_input ? open(input_path.c_str(), O_RDONLY) : open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out_pipe[1], 1);
    close(in);
    close(out_pipe[0]);
    close(out_pipe[1]);
    if (limit_size) {
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{};
      limit.rlim_cur = limit.rlim_max = std::strtoull(size_limit.c_str(), nullptr, 10);
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> args;
    args.push_back(const_cast<char*>(program.c_str()));
    for (size_t i = 1; i < command.size(); ++i) args.push_back(command[i].data());
    args.push_back(nullptr);
    execv(program.c_str(), args.data());
    _exit(127);
  }
  close(out_pipe[1]);
  fcntl(out_pipe[0], F_SETFL, O_NONBLOCK);

  // Standard output is collected through a pipe, so that a file-size limit
  // of the program does not cut it.
  std::string output;
  int status = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool timed_out = false;
  bool exited = false;
  char chunk[65536];
  for (;;) {
    ssize_t n;
    while ((n = read(out_pipe[0], chunk, sizeof chunk)) > 0) output.append(chunk, n);
    if (n == 0 && exited) break;
    if (!exited && waitpid(child, &status, WNOHANG) == child) exited = true;
    if (exited && n == 0) break;
    if (!exited && std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      timed_out = true;
      break;
    }
    if (exited) {
      // Drain what is left after the program ended.
      while ((n = read(out_pipe[0], chunk, sizeof chunk)) > 0) output.append(chunk, n);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  close(out_pipe[0]);

  bool ok = true;
  if (timed_out) {
    std::cerr << "FAIL: the program ran longer than " << seconds << " seconds\n";
    ok = false;
  } else if (!WIFEXITED(status)) {
    std::cerr << "FAIL: the program ended by signal " << WTERMSIG(status) << "\n";
    ok = false;
  } else {
    std::string expected_status = "0";
    Case_Bytes(case_dir, "status", expected_status);
    int want = std::atoi(expected_status.c_str());
    if (WEXITSTATUS(status) != want) {
      std::cerr << "FAIL: exit status " << WEXITSTATUS(status) << ", expected " << want << "\n";
      ok = false;
    }
  }

  std::string expected;
  if (Case_Bytes(case_dir, "stdout", expected)) {
    ok = Same("standard output", expected, output) && ok;
  }
  if (fs::exists(case_dir / "expected")) {
    for (const auto& entry : fs::recursive_directory_iterator(case_dir / "expected")) {
      if (entry.is_directory()) continue;
      std::string name = fs::relative(entry.path(), case_dir / "expected").string();
      std::string bytes = Read_File(entry.path());
      if (name.size() > 4 && name.substr(name.size() - 4) == ".esc") {
        name = name.substr(0, name.size() - 4);
        bytes = E2E::Decode_Escaped(bytes);
      }
      if (!fs::exists(work / name)) {
        std::cerr << "FAIL: the file " << name << " was not written\n";
        ok = false;
        continue;
      }
      ok = Same("file " + name, bytes, Read_File(work / name)) && ok;
    }
  }
  std::string absent;
  if (Case_Bytes(case_dir, "absent", absent)) {
    for (const std::string& name : Lines(absent)) {
      if (!name.empty() && fs::exists(work / name)) {
        std::cerr << "FAIL: the file " << name << " must not exist afterwards\n";
        ok = false;
      }
    }
  }

  if (ok) {
    fs::remove_all(work);
    fs::remove(input_path);
  } else {
    std::cerr << "work directory kept: " << work << "\n";
  }
  return ok ? 0 : 1;
}

// Runs one end-to-end case: copies the case's inputs into a fresh temporary
// directory, runs the program there and compares standard output and every
// expected file byte for byte. See tests/cases/README.md for the layout.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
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

// A command file: an optional first line "# what the case checks", then the
// program and its arguments, one a line.
std::vector<std::string> Command_Lines(const fs::path& file) {
  std::vector<std::string> lines = Lines(Read_File(file));
  if (!lines.empty() && !lines[0].empty() && lines[0][0] == '#') lines.erase(lines.begin());
  return lines;
}

// The command of a case whose cmd file holds no command lines.
const std::vector<std::string> Default_Command = {"qlm", "in.txt", "out.txt"};

// What one run prints when it goes without a message: the banner, the
// output file (for qlm the last argument) and the summary line.
std::string Clean_Run_Output(const std::vector<std::string>& command) {
  if (command[0] == "qlmidx") {
    return "QLMIDX, Version 1.2\n  qlmidx.qlm has been generated\n  No Errors, No Warnings\n";
  }
  return "QLM, Version 1.2\n  Output file: " + command.back() + "\n  No Errors, No Warnings\n";
}

// The name and bytes of a case file: a name ending in ".esc" loses it, and
// its bytes are decoded.
void Decode_Entry(const fs::path& path, std::string& name, std::string& bytes) {
  bytes = Read_File(path);
  if (name.size() > 4 && name.substr(name.size() - 4) == ".esc") {
    name = name.substr(0, name.size() - 4);
    bytes = E2E::Decode_Escaped(bytes);
  }
}

void Copy_Inputs(const fs::path& from, const fs::path& to) {
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    fs::path relative = fs::relative(entry.path(), from);
    if (entry.is_directory()) {
      fs::create_directories(to / relative);
      continue;
    }
    std::string name = relative.string(), bytes;
    if (name.size() > 4 && name.substr(name.size() - 4) == ".esc") {
      Decode_Entry(entry.path(), name, bytes);
      Write_File(to / name, bytes);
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

struct Run_Result {
  std::string output;
  std::string errors;                   // standard error, when it is collected
  std::vector<std::string> fifo_bytes;  // what was read from each FIFO
  int status = 0;
  bool timed_out = false;
};

// How one program is run. Standard input is the file at input_path (or the
// null device), or a pipe that the runner fills with piped_input.
struct Run_Options {
  const fs::path* input_path = nullptr;
  const std::string* piped_input = nullptr;
  bool collect_errors = false;
  std::vector<fs::path> fifos;                                     // read while the program runs
  std::vector<std::pair<fs::path, const std::string*>> fed_fifos;  // written as it reads
  const std::string* size_limit = nullptr;
  int seconds = 30;
};

void Make_Pipe(int ends[2]) {
  if (pipe2(ends, O_CLOEXEC) != 0) {
    std::perror("pipe");
    std::exit(2);
  }
}

[[noreturn]] void Start_Child(const std::string& program, std::vector<std::string>& arguments,
                              const fs::path& work, const Run_Options& options, int in_pipe,
                              int out_pipe, int err_pipe) {
  if (chdir(work.c_str()) != 0) _exit(126);
  int in = in_pipe;
  if (in < 0) {
    in = options.input_path != nullptr ? open(options.input_path->c_str(), O_RDONLY)
                                       : open("/dev/null", O_RDONLY);
  }
  dup2(in, 0);
  dup2(out_pipe, 1);
  if (err_pipe >= 0) dup2(err_pipe, 2);
  signal(SIGPIPE, SIG_DFL);
  if (options.size_limit != nullptr) {
    // Writes past the limit fail, as on a full disk.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = std::strtoull(options.size_limit->c_str(), nullptr, 10);
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  std::vector<char*> args;
  args.push_back(const_cast<char*>(program.c_str()));
  for (std::string& argument : arguments) args.push_back(argument.data());
  args.push_back(nullptr);
  execv(program.c_str(), args.data());
  _exit(127);
}

void Read_Available(int fd, std::string& into) {
  char chunk[65536];
  ssize_t n;
  while (fd >= 0 && (n = read(fd, chunk, sizeof chunk)) > 0) into.append(chunk, n);
}

// Bytes handed to the program through a pipe or a FIFO as it reads them;
// after the last byte the writing end is closed, which the program reads as
// the end of the file. A FIFO is opened once the program has opened it for
// reading.
struct Feeder {
  int fd = -1;
  fs::path fifo;
  const std::string* bytes = nullptr;
  size_t written = 0;

  void Step() {
    if (bytes == nullptr) return;
    if (fd < 0 && !fifo.empty()) fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    ssize_t n = 0;
    if (written < bytes->size()) n = write(fd, bytes->data() + written, bytes->size() - written);
    if (n > 0) written += static_cast<size_t>(n);
    if (written == bytes->size() || (n < 0 && errno != EAGAIN)) Close();
  }
  void Close() {
    if (fd >= 0) close(fd);
    fd = -1;
    bytes = nullptr;
  }
};

// Collects what the program writes and feeds what it reads until it ends
// (or its time is up).
void Wait_For_Program(pid_t child, int seconds, int out_fd, int err_fd,
                      std::vector<Feeder>& feeders, const std::vector<int>& fifo_fds,
                      Run_Result& result) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool exited = false;
  for (;;) {
    for (Feeder& feeder : feeders) feeder.Step();
    Read_Available(out_fd, result.output);
    Read_Available(err_fd, result.errors);
    for (size_t i = 0; i < fifo_fds.size(); ++i) Read_Available(fifo_fds[i], result.fifo_bytes[i]);
    if (exited) break;  // drained once more after the end
    if (waitpid(child, &result.status, WNOHANG) == child) {
      exited = true;
      continue;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &result.status, 0);
      result.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (Feeder& feeder : feeders) feeder.Close();
}

// Runs one program in the work directory; standard output (and standard
// error when asked) is collected through a pipe, so that a file-size limit of
// the program does not cut it. A FIFO the program writes is held open for
// reading before the program starts, so that its open for writing does not
// wait.
Run_Result Run_Program(const std::string& program, std::vector<std::string> arguments,
                       const fs::path& work, const Run_Options& options) {
  Run_Result result;
  int out_pipe[2], err_pipe[2] = {-1, -1}, in_pipe[2] = {-1, -1};
  Make_Pipe(out_pipe);
  if (options.collect_errors) Make_Pipe(err_pipe);
  if (options.piped_input != nullptr) Make_Pipe(in_pipe);
  std::vector<int> fifo_fds;
  for (const fs::path& fifo : options.fifos) {
    fifo_fds.push_back(open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  }
  result.fifo_bytes.resize(fifo_fds.size());
  pid_t child = fork();
  if (child == 0) {
    Start_Child(program, arguments, work, options, in_pipe[0], out_pipe[1], err_pipe[1]);
  }
  for (int fd : {out_pipe[1], err_pipe[1], in_pipe[0]}) {
    if (fd >= 0) close(fd);
  }
  for (int fd : {out_pipe[0], err_pipe[0], in_pipe[1]}) {
    if (fd >= 0) fcntl(fd, F_SETFL, O_NONBLOCK);
  }
  std::vector<Feeder> feeders;
  if (in_pipe[1] >= 0) feeders.push_back(Feeder{in_pipe[1], {}, options.piped_input, 0});
  for (const auto& [fifo, bytes] : options.fed_fifos) feeders.push_back(Feeder{-1, fifo, bytes, 0});
  Wait_For_Program(child, options.seconds, out_pipe[0], err_pipe[0], feeders, fifo_fds, result);
  for (int fd : {out_pipe[0], err_pipe[0]}) {
    if (fd >= 0) close(fd);
  }
  for (int fd : fifo_fds) {
    if (fd >= 0) close(fd);
  }
  return result;
}

bool Is_Fifo(const fs::path& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
}

// A case as its folder describes it.
struct Case {
  fs::path dir;
  // The command lines: "cmd", then "cmd.2", "cmd.3", ... run one after the
  // other in the same directory (a document, its index, the index formatted).
  std::vector<std::vector<std::string>> commands;
  bool has_input = false;
  bool pipe_input = false;
  std::string input;
  // FIFOs made in the work directory: those the runner reads what the
  // program writes into, and those it fills as the program reads them
  // (fifo_in/NAME, or NAME.esc, holds the bytes).
  std::vector<std::string> fifo_names;
  std::vector<std::pair<std::string, std::string>> fed_fifos;
  bool check_errors = false;
  std::string expected_errors;
  int seconds = 30;
  bool limit_size = false;
  std::string size_limit;
  int status = 0;
};

// Reads the case folder; False (with the reason shown) when it is not a case.
bool Load_Case(const fs::path& dir, Case& c) {
  c.dir = dir;
  c.commands.push_back(Command_Lines(dir / "cmd"));
  if (c.commands[0].empty()) c.commands[0] = Default_Command;
  for (int n = 2; fs::exists(dir / ("cmd." + std::to_string(n))); ++n) {
    c.commands.push_back(Command_Lines(dir / ("cmd." + std::to_string(n))));
  }
  for (const auto& command : c.commands) {
    if (command.empty() || (command[0] != "qlm" && command[0] != "qlmidx")) {
      std::cerr << "a cmd file must name qlm or qlmidx first\n";
      return false;
    }
  }
  c.has_input = Case_Bytes(dir, "stdin", c.input);
  c.pipe_input = fs::exists(dir / "stdin_pipe");
  std::string fifo_list;
  if (Case_Bytes(dir, "fifos", fifo_list)) {
    for (const std::string& name : Lines(fifo_list)) {
      if (!name.empty()) c.fifo_names.push_back(name);
    }
  }
  if (fs::exists(dir / "fifo_in")) {
    for (const auto& entry : fs::directory_iterator(dir / "fifo_in")) {
      std::string name = entry.path().filename().string(), bytes;
      Decode_Entry(entry.path(), name, bytes);
      c.fed_fifos.emplace_back(name, bytes);
    }
  }
  c.check_errors = Case_Bytes(dir, "stderr", c.expected_errors);
  std::string limit;
  if (Case_Bytes(dir, "timeout", limit)) c.seconds = std::atoi(limit.c_str());
  c.limit_size = Case_Bytes(dir, "file_size_limit", c.size_limit);
  std::string expected_status = "0";
  Case_Bytes(dir, "status", expected_status);
  c.status = std::atoi(expected_status.c_str());
  return true;
}

// The fresh work directory with the case's inputs and FIFOs, and standard
// input in a file beside it; False (with the reason shown) when it cannot be
// made.
bool Prepare_Work(const Case& c, fs::path& work, fs::path& input_path) {
  char dir_template[] = "/tmp/qlm-case-XXXXXX";
  if (mkdtemp(dir_template) == nullptr) {
    std::perror("mkdtemp");
    return false;
  }
  work = dir_template;
  if (fs::exists(c.dir / "in")) Copy_Inputs(c.dir / "in", work);
  input_path = work.string() + ".stdin";
  Write_File(input_path, c.input);
  std::vector<std::string> fifos = c.fifo_names;
  for (const auto& fed : c.fed_fifos) fifos.push_back(fed.first);
  for (const std::string& name : fifos) {
    if (mkfifo((work / name).c_str(), 0600) != 0) {
      std::perror("mkfifo");
      return false;
    }
  }
  return true;
}

// What the runs of a case printed and wrote into the FIFOs, all runs
// together.
struct Case_Output {
  std::string output, errors;
  std::vector<std::string> fifo_bytes;
};

// Runs the command lines one after the other while each ends in time, by
// itself and with the expected status; False when one does not.
bool Run_Commands(const Case& c, const fs::path& work, const fs::path& input_path,
                  const std::string& qlm, const std::string& qlmidx, Case_Output& out) {
  signal(SIGPIPE, SIG_IGN);  // a program that does not read its input pipe
  out.fifo_bytes.resize(c.fifo_names.size());
  for (size_t i = 0; i < c.commands.size(); ++i) {
    const auto& command = c.commands[i];
    const std::string& program = command[0] == "qlm" ? qlm : qlmidx;
    std::vector<std::string> arguments(command.begin() + 1, command.end());
    Run_Options options;
    if (c.has_input && i == 0) {
      if (c.pipe_input) {
        options.piped_input = &c.input;
      } else {
        options.input_path = &input_path;
      }
    }
    options.collect_errors = c.check_errors;
    for (const std::string& name : c.fifo_names) options.fifos.push_back(work / name);
    for (const auto& [name, bytes] : c.fed_fifos)
      options.fed_fifos.emplace_back(work / name, &bytes);
    options.size_limit = c.limit_size ? &c.size_limit : nullptr;
    options.seconds = c.seconds;
    Run_Result run = Run_Program(program, arguments, work, options);
    out.output += run.output;
    out.errors += run.errors;
    for (size_t f = 0; f < c.fifo_names.size(); ++f) out.fifo_bytes[f] += run.fifo_bytes[f];
    if (run.timed_out) {
      std::cerr << "FAIL: the program ran longer than " << c.seconds << " seconds\n";
      return false;
    }
    if (!WIFEXITED(run.status)) {
      std::cerr << "FAIL: the program ended by signal " << WTERMSIG(run.status) << "\n";
      return false;
    }
    if (WEXITSTATUS(run.status) != c.status) {
      std::cerr << "FAIL: exit status " << WEXITSTATUS(run.status) << ", expected " << c.status
                << "\n";
      return false;
    }
  }
  return true;
}

// Standard output (without a stdout file every run is expected to go without
// a message), standard error, the FIFOs, the expected files and those that
// must be absent; every difference is shown.
bool Compare_Results(const Case& c, const fs::path& work, const Case_Output& out) {
  std::string expected;
  if (!Case_Bytes(c.dir, "stdout", expected)) {
    for (const auto& command : c.commands) expected += Clean_Run_Output(command);
  }
  bool ok = Same("standard output", expected, out.output);
  if (c.check_errors) ok = Same("standard error", c.expected_errors, out.errors) && ok;
  for (const std::string& name : c.fifo_names) {
    if (!Is_Fifo(work / name)) {
      std::cerr << "FAIL: the FIFO " << name << " is gone\n";
      ok = false;
    }
  }
  if (fs::exists(c.dir / "expected")) {
    for (const auto& entry : fs::recursive_directory_iterator(c.dir / "expected")) {
      if (entry.is_directory()) continue;
      std::string name = fs::relative(entry.path(), c.dir / "expected").string(), bytes;
      Decode_Entry(entry.path(), name, bytes);
      auto fifo = std::find(c.fifo_names.begin(), c.fifo_names.end(), name);
      if (fifo != c.fifo_names.end()) {
        ok = Same("FIFO " + name, bytes,
                  out.fifo_bytes[static_cast<size_t>(fifo - c.fifo_names.begin())]) &&
             ok;
        continue;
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
  if (Case_Bytes(c.dir, "absent", absent)) {
    for (const std::string& name : Lines(absent)) {
      if (!name.empty() && fs::exists(work / name)) {
        std::cerr << "FAIL: the file " << name << " must not exist afterwards\n";
        ok = false;
      }
    }
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: case_runner CASE_DIR QLM QLMIDX\n";
    return 2;
  }
  Case c;
  if (!Load_Case(fs::absolute(argv[1]), c)) return 2;
  fs::path work, input_path;
  if (!Prepare_Work(c, work, input_path)) return 2;
  Case_Output out;
  bool ok = Run_Commands(c, work, input_path, fs::absolute(argv[2]).string(),
                         fs::absolute(argv[3]).string(), out);
  ok = Compare_Results(c, work, out) && ok;
  if (ok) {
    fs::remove_all(work);
    fs::remove(input_path);
  } else {
    std::cerr << "work directory kept: " << work << "\n";
  }
  return ok ? 0 : 1;
}

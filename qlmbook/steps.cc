#include "qlmbook/steps.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "common/interruption.h"

extern char** environ;  // NOLINT(readability-redundant-declaration): POSIX leaves it undeclared

namespace Qlmbook::Steps {

namespace {

constexpr int Stopping_Signals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t stop_signal = 0;
volatile std::sig_atomic_t running_step = 0;  // the process id of the running step

extern "C" void On_Stop(int signal_number) {
  if (stop_signal == 0) stop_signal = signal_number;
  const pid_t step = running_step;
  if (step > 0) kill(step, signal_number);
}

sigset_t Stopping_Set() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : Stopping_Signals) sigaddset(&set, signal_number);
  return set;
}

// Spawn attributes: no signal held back (qlmbook holds the stopping ones
// while it starts a step), and the two that qlmbook ignores for itself
// handled as by default. The signals qlmbook catches are reset by the start
// of the program anyway, and those ignored from the start stay so.
struct Spawn_Setup {
  posix_spawn_file_actions_t actions{};
  posix_spawnattr_t attributes{};
  Spawn_Setup(int console) {
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, console, 1);
    posix_spawn_file_actions_adddup2(&actions, console, 2);
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  Spawn_Setup(const Spawn_Setup&) = delete;
  Spawn_Setup& operator=(const Spawn_Setup&) = delete;
  Spawn_Setup(Spawn_Setup&&) = delete;
  Spawn_Setup& operator=(Spawn_Setup&&) = delete;
  ~Spawn_Setup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
};

void Write_Error(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stderr) != text.size()) {
    // Standard error is gone; nothing else can tell it.
  }
}

}  // namespace

void Guard() { Interruption::Catch_Ending_Signals(&On_Stop); }

int Stop_Signal() { return stop_signal; }

int Run(const std::string& program, const std::vector<std::string>& arguments, Result& result) {
  int console[2];
  if (pipe2(console, O_CLOEXEC) != 0) return errno;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  // The signals wait while the step starts, so that one coming meanwhile
  // reaches it too.
  sigset_t stopping = Stopping_Set();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &stopping, &before);
  pid_t step = 0;
  int error = 0;
  {
    Spawn_Setup setup(console[1]);
    error = posix_spawn(&step, program.c_str(), &setup.actions, &setup.attributes, argv.data(),
                        environ);
  }
  if (error == 0) running_step = step;
  sigprocmask(SIG_SETMASK, &before, nullptr);
  ::close(console[1]);
  if (error != 0) {
    ::close(console[0]);
    return error;
  }

  result.Console.clear();
  char buffer[4096];
  for (;;) {
    ssize_t count = ::read(console[0], buffer, sizeof buffer);
    if (count > 0) {
      result.Console.append(buffer, static_cast<size_t>(count));
    } else if (count == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(console[0]);
  int status = 0;
  while (waitpid(step, &status, 0) < 0 && errno == EINTR) {
  }
  running_step = 0;
  result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return 0;
}

void Show(std::string_view prefix, std::string_view console) {
  size_t start = 0;
  while (start < console.size()) {
    size_t end = console.find('\n', start);
    std::string_view line =
        console.substr(start, end == std::string_view::npos ? end : end - start);
    std::string shown;
    if (line.substr(0, prefix.size()) != prefix) shown.append(prefix);
    shown.append(line).push_back('\n');
    Write_Error(shown);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

}  // namespace Qlmbook::Steps

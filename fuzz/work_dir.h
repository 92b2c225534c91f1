// The private temporary directory of a fuzz target that runs a whole
// program: made at start-up, removed at exit; standard input and standard
// output go to /dev/null.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace Fuzz {

inline std::filesystem::path& Work_Dir() {
  static std::filesystem::path dir;
  return dir;
}

// The fuzzer's own paths are relative to the directory it started in.
inline std::filesystem::path& Start_Dir() {
  static std::filesystem::path dir;
  return dir;
}

inline void Remove_Work_Dir() {
  std::error_code ec;
  std::filesystem::current_path(Start_Dir(), ec);
  std::filesystem::remove_all(Work_Dir(), ec);
}

inline void Make_Work_Dir(const char* program) {
  std::string name = std::string("/tmp/") + program + "-XXXXXX";
  Start_Dir() = std::filesystem::current_path();
  if (mkdtemp(name.data()) == nullptr) {
    std::perror(program);
    std::abort();
  }
  Work_Dir() = name;
  std::atexit(Remove_Work_Dir);
  int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(null, 1);
  close(null);
}

}  // namespace Fuzz

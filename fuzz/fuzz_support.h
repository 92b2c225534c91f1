// What the fuzz targets share: standard streams on /dev/null, the private
// temporary directory of a target that runs a whole program (made at
// start-up, removed at exit), and an engine whose document goes nowhere.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/messages.h"
#include "engine/fof.h"

namespace Fuzz {

// Standard input and output on /dev/null: "get" reads empty lines, console
// texts go nowhere; the detail lines of the reports too, so that standard
// error holds the fuzzer's own log.
inline void Silence_Standard_Streams() {
  Messages::Set_Detail_Stream(nullptr);
  int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(null, 1);
  close(null);
}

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
  Silence_Standard_Streams();
}

// Every file a run writes is installed under its final name or removed when
// the run ends: a private file left in the work directory is a fault.
inline void Require_No_Private_Files() {
  for (const auto& entry : std::filesystem::directory_iterator(Work_Dir())) {
    if (entry.path().filename().string().rfind(".qlm-", 0) == 0) {
      std::fprintf(stderr, "private file left behind: %s\n", entry.path().c_str());
      std::abort();
    }
  }
}

// An engine writing to /dev/null; null when it cannot be made.
inline FOF::Formatted_File Engine_On_Null_Device() {
  FOF::Formatted_File output = nullptr;
  bool failed = false;
  FOF::Create(output, "/dev/null", failed);
  if (failed) FOF::Release(output);
  return output;
}

inline void Close_Engine(FOF::Formatted_File& output) {
  try {
    FOF::Close(output);
  } catch (...) {
    // Nothing reaches /dev/null that could fail; keep going regardless.
  }
  FOF::Release(output);
}

}  // namespace Fuzz

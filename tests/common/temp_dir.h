// A fresh temporary directory for one test, removed afterwards.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class Temp_Dir {
 public:
  Temp_Dir() {
    char name[] = "/tmp/qlm-test-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~Temp_Dir() { std::filesystem::remove_all(path_); }
  const std::string& Root() const { return path_; }
  std::string Path(const std::string& file) const { return path_ + "/" + file; }
  void Write(const std::string& file, const std::string& bytes) const {
    std::ofstream(Path(file), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& file) const {
    std::ifstream in(Path(file), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  std::string path_;
};

// Makes a directory the current one while the object lives: the programs
// under test use fixed relative file names.
class Current_Directory {
 public:
  explicit Current_Directory(const std::string& path) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~Current_Directory() { std::filesystem::current_path(previous_); }
  Current_Directory(const Current_Directory&) = delete;
  Current_Directory& operator=(const Current_Directory&) = delete;

 private:
  std::filesystem::path previous_;
};

// The index generator on arbitrary "qlm.idx" bytes, in a private temporary
// directory; standard output is /dev/null.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/arguments.h"
#include "common/messages.h"
#include "index_generator/qlmidx.h"

namespace {

namespace fs = std::filesystem;

fs::path work_dir;
fs::path start_dir;  // the fuzzer's own paths are relative to it

void Remove_Work_Dir() {
  std::error_code ec;
  fs::current_path(start_dir, ec);
  fs::remove_all(work_dir, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char name[] = "/tmp/qlmidx-fuzz-XXXXXX";
  start_dir = fs::current_path();
  if (mkdtemp(name) == nullptr) {
    std::perror("qlmidx_fuzzer: work directory");
    std::abort();
  }
  work_dir = name;
  std::atexit(Remove_Work_Dir);
  int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(null, 1);
  close(null);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fs::current_path(work_dir);
  {
    std::ofstream index(std::string(Qlmidx::Input_File_Name), std::ios::binary);
    index.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const char* argv[] = {"qlmidx", nullptr};
  Arguments::Set_Command_Line(1, argv);
  Messages::Reset();
  Qlmidx::Run();
  for (const auto& entry : fs::directory_iterator(work_dir)) fs::remove_all(entry.path());
  fs::current_path(start_dir);
  return 0;
}

// The index generator on arbitrary "qlm.idx" bytes, in a private temporary
// directory; standard output is /dev/null.
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "common/arguments.h"
#include "common/messages.h"
#include "fuzz/fuzz_support.h"
#include "index_generator/qlmidx.h"

namespace {

namespace fs = std::filesystem;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::Make_Work_Dir("qlmidx-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fs::current_path(Fuzz::Work_Dir());
  {
    std::ofstream index(std::string(Qlmidx::Input_File_Name), std::ios::binary);
    index.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const char* argv[] = {"qlmidx", nullptr};
  Arguments::Set_Command_Line(1, argv);
  Messages::Reset();
  Qlmidx::Run();
  for (const auto& entry : fs::directory_iterator(Fuzz::Work_Dir())) fs::remove_all(entry.path());
  fs::current_path(Fuzz::Start_Dir());
  return 0;
}

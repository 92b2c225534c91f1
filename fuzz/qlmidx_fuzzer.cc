// The index generator on arbitrary "qlm.idx" bytes, without and with its
// pages merged (-m), counting UTF-8 characters as columns (-u8), and sorted
// by letters (-c), also with sub-entries ("main!sub") and cross-references
// ("|see ") merged, in a private temporary directory; standard output is
// /dev/null. The seeds from the end-to-end cases hold such texts.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <vector>

#include "common/arguments.h"
#include "common/messages.h"
#include "fuzz/fuzz_support.h"
#include "index_generator/qlmidx.h"

namespace {

namespace fs = std::filesystem;

// One run of the generator on the bytes, with the given arguments after the
// program name; the work directory is emptied afterwards.
void Run_On(const uint8_t* data, size_t size, std::initializer_list<const char*> options) {
  {
    std::ofstream index(std::string(Qlmidx::Input_File_Name), std::ios::binary);
    index.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::vector<const char*> argv{"qlmidx"};
  argv.insert(argv.end(), options);
  argv.push_back(nullptr);
  Arguments::Set_Command_Line(static_cast<int>(argv.size() - 1), argv.data());
  Messages::Reset();
  Qlmidx::Run();
  Fuzz::Require_No_Private_Files();
  for (const auto& entry : fs::directory_iterator(Fuzz::Work_Dir())) fs::remove_all(entry.path());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::Make_Work_Dir("qlmidx-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fs::current_path(Fuzz::Work_Dir());
  Run_On(data, size, {});
  // The same entries with their pages merged.
  Run_On(data, size, {"-m"});
  // The same entries as UTF-8, measured in display columns.
  Run_On(data, size, {"-u8"});
  // Sorted by letters, plain and merged, in bytes and in columns.
  Run_On(data, size, {"-c"});
  Run_On(data, size, {"-m", "-c"});
  Run_On(data, size, {"-m", "-c", "-u8"});
  fs::current_path(Fuzz::Start_Dir());
  return 0;
}

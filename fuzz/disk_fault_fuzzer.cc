// The whole formatter on arbitrary source bytes, as the formatter target,
// with a disk that refuses every write once a number of bytes has reached it
// (the first two input bytes give it, in steps of 16 bytes): the run must
// end, name the files it could not write, and leave no private file behind.
// The document, the error log (asked for by the third byte), the contents
// tables and the index entry file all meet the fault somewhere.
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "common/output_file.h"
#include "contents_index/index.h"
#include "formatter/driver.h"
#include "formatter/word_processor.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

// Names no seed holds, as in the formatter target.
constexpr char Source_Name[] = "fz-src-7c20.qlm";
constexpr char Output_Name[] = "fz-out-7c20.txt";

// Runs bounded as in the formatter target.
constexpr long long Run_Line_Limit = 100000;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::Make_Work_Dir("qlm-disk-fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const size_t bytes_before_fault = static_cast<size_t>((data[0] << 8) | data[1]) * 16;
  const bool log_errors = (data[2] & 1) != 0;
  fs::current_path(Fuzz::Work_Dir());
  {
    std::ofstream source(Source_Name, std::ios::binary);
    source.write(reinterpret_cast<const char*>(data + 3), static_cast<std::streamsize>(size - 3));
  }
  const char* logged[] = {"qlm", "-el", Source_Name, Output_Name, nullptr};
  const char* plain[] = {"qlm", Source_Name, Output_Name, nullptr};
  Output_File::Filling_Disk disk(bytes_before_fault);
  if (log_errors) {
    Driver::Run(4, logged, Run_Line_Limit, disk);
  } else {
    Driver::Run(3, plain, Run_Line_Limit, disk);
  }
  Word_Processor::Reset();
  Index::Initialize();
  Fuzz::Require_No_Private_Files();
  for (const auto& entry : fs::directory_iterator(Fuzz::Work_Dir())) fs::remove_all(entry.path());
  fs::current_path(Fuzz::Start_Dir());
  return 0;
}

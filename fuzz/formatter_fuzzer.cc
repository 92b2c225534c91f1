// The whole formatter on arbitrary source bytes: the input becomes the one
// source file of a run "qlm SOURCE OUTPUT" in a private temporary directory,
// so includes, contents tables and the index entry file all work as in a real
// run. Standard input and standard output are /dev/null: "get" reads empty
// lines and the console texts go nowhere. Every input runs twice, counting
// bytes and with -u8 counting UTF-8 characters as columns.
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "contents_index/index.h"
#include "formatter/driver.h"
#include "formatter/word_processor.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

// A source that includes itself doubles its activations with every level of
// the include depth; the run's budget of 100,000 include activations ends it,
// but 100,000 passes over the whole source are still far too slow for
// fuzzing. The fuzzer learns file names only from the seeds (an open is no
// comparison it can watch), and no seed names these two files, so it does
// not build such a source.
constexpr char Source_Name[] = "fz-src-9e41.qlm";
constexpr char Output_Name[] = "fz-out-9e41.txt";

// A short source may rightly ask for millions of lines: a macro that calls
// itself restarts up to 999 times for every source line, and macros copied
// into macros double with every copy line. Such a run ends, but far too
// slowly for fuzzing; the limit cuts it off (a loop inside one line is still
// caught by the fuzzer's time limit).
constexpr long long Run_Line_Limit = 100000;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::Make_Work_Dir("qlm-fuzz");
  return 0;
}

namespace {

void Run_Once(const uint8_t* data, size_t size, bool utf8) {
  fs::current_path(Fuzz::Work_Dir());
  {
    std::ofstream source(Source_Name, std::ios::binary);
    source.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  if (utf8) {
    const char* argv[] = {"qlm", "-u8", Source_Name, Output_Name, nullptr};
    Driver::Run(4, argv, Run_Line_Limit);
  } else {
    const char* argv[] = {"qlm", Source_Name, Output_Name, nullptr};
    Driver::Run(3, argv, Run_Line_Limit);
  }
  // Close what the run left open before its files go.
  Word_Processor::Reset();
  Index::Initialize();
  Fuzz::Require_No_Private_Files();
  for (const auto& entry : fs::directory_iterator(Fuzz::Work_Dir())) fs::remove_all(entry.path());
  fs::current_path(Fuzz::Start_Dir());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Run_Once(data, size, false);
  Run_Once(data, size, true);
  return 0;
}

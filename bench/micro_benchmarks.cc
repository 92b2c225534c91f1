// Micro benchmarks of the formatter's hot paths: reading source lines,
// processing source files (expansion with and without variables, fill and
// justification, the page frame), the engine's Put_Line on a normal and a
// wide page, and the output layer.
//
// The input files are generated into the folder "micro-data" below the
// current directory and removed at the end; the formatted output goes to
// /dev/null.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/command.h"
#include "common/constants.h"
#include "common/messages.h"
#include "common/output_file.h"
#include "common/source_file.h"
#include "contents_index/contents.h"
#include "contents_index/index.h"
#include "engine/fof.h"
#include "formatter/driver.h"
#include "formatter/word_processor.h"
#include "macros/macro.h"
#include "prose.h"
#include "settings/save_stack.h"
#include "variables/variable.h"

namespace {

namespace fs = std::filesystem;

constexpr char Null_Device[] = "/dev/null";
const fs::path Data_Dir = "micro-data";

// The start-up of the formatter: every package gets its initial values once.
void Start_Up() {
  static bool done = false;
  if (done) return;
  done = true;
  Driver::Start_Up();
  Messages::Initialize("");
}

// Prose lines of at most 72 characters, paragraphs between blank lines.
std::vector<std::string> Prose_Lines(size_t bytes, uint64_t seed) {
  Bench::Random random(seed);
  std::vector<std::string> lines;
  size_t total = 0;
  std::vector<std::string> words;
  while (total < bytes) {
    words.clear();
    size_t sentences = random.Between(3, 8);
    for (size_t s = 0; s < sentences; ++s) Bench::Append_Sentence(random, words);
    for (std::string& line : Bench::Wrap(words, 72)) {
      total += line.size() + 1;
      lines.push_back(std::move(line));
    }
    lines.emplace_back();
    ++total;
  }
  return lines;
}

std::string Write_File(const std::string& name, const std::vector<std::string>& lines) {
  fs::create_directories(Data_Dir);
  std::string path = (Data_Dir / name).string();
  std::ofstream out(path, std::ios::binary);
  for (const std::string& line : lines) out << line << '\n';
  return path;
}

size_t File_Size(const std::string& path) { return static_cast<size_t>(fs::file_size(path)); }

// ---------------------------------------------------------------- reading

const std::string& Large_Source() {
  static const std::string path = Write_File("large.txt", Prose_Lines(20'000'000, 1));
  return path;
}

void BM_Source_Get_Line(benchmark::State& state) {
  const std::string& path = Large_Source();
  char line[400];
  size_t lines = 0;
  for (auto _ : state) {
    Source_File::Handle file;
    file.Open(path);
    while (!file.End_Of_File()) {
      benchmark::DoNotOptimize(file.Get_Line(line, sizeof line));
      ++lines;
    }
    file.Close();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * File_Size(path)));
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Source_Get_Line)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------- source processing

// One output document for every processing benchmark (it can be opened once
// while it is open); every source file starts its own page numbering so that
// repeated runs never reach the page limit.
bool Document_Open = false;

void Open_Document() {
  if (Document_Open) return;
  Start_Up();
  Document_Open = Word_Processor::Open_Output_File(Null_Device, 0, false, false);
  if (!Document_Open) std::abort();
}

std::vector<std::string> Processing_Source(bool with_variables) {
  std::vector<std::string> lines = {
      "Start.", ".bp 1", ".nr p 0", ".set product Quillmark", ".set org the Northfield press",
      ".ap"};
  Bench::Random random(7);
  // Below 32767 lines: a source file counts its lines that far only.
  for (std::string& line : Prose_Lines(1'000'000, 3)) {
    if (line.empty()) {
      lines.push_back(".nr p +1");
    } else if (with_variables) {
      // A reference in every text line: a short one, one in braces with
      // blanks in its value, or a number register.
      switch (random.Below(3)) {
        case 0:
          line += " @product";
          break;
        case 1:
          line.insert(line.find(' ') + 1, "@{org} ");
          break;
        default:
          line += " (@np)";
          break;
      }
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

void Process_File_Benchmark(benchmark::State& state, const std::string& path) {
  Open_Document();
  int errors = Messages::Error_Count();
  for (auto _ : state) {
    if (!Word_Processor::Process_File(path)) state.SkipWithError("processing failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * File_Size(path)));
  if (Messages::Error_Count() != errors) state.SkipWithError("the run reported errors");
}

void BM_Process_File_Plain(benchmark::State& state) {
  static const std::string path = Write_File("plain.qlm", Processing_Source(false));
  Process_File_Benchmark(state, path);
}
BENCHMARK(BM_Process_File_Plain)->Unit(benchmark::kMillisecond);

void BM_Process_File_Variables(benchmark::State& state) {
  static const std::string path = Write_File("variables.qlm", Processing_Source(true));
  Process_File_Benchmark(state, path);
}
BENCHMARK(BM_Process_File_Variables)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------------ engine

// Put_Line in fill and justify mode; the argument is the right margin (90
// is the default page, 250 a wide one).
void BM_FOF_Put_Line_Justified(benchmark::State& state) {
  Start_Up();
  static const std::vector<std::string> source = [] {
    std::vector<std::string> lines;
    for (std::string& line : Prose_Lines(1'000'000, 5)) {
      if (!line.empty()) lines.push_back(std::move(line));
    }
    return lines;
  }();
  int errors = Messages::Error_Count();
  FOF::Formatted_File file = nullptr;
  bool failed = false;
  FOF::Create(file, Null_Device, failed);
  if (failed) {
    state.SkipWithError("cannot create the output");
    return;
  }
  FOF::Set_Value(file, FOF::Right_Margin, static_cast<int16_t>(state.range(0)));
  size_t next = 0, bytes = 0, since_restart = 0;
  for (auto _ : state) {
    const std::string& line = source[next];
    FOF::Put_Line(file, line);
    bytes += line.size();
    if (++next == source.size()) next = 0;
    // Restart the page numbers long before the page limit.
    if (++since_restart == 100'000) {
      state.PauseTiming();
      FOF::Break_Page(file, 1);
      since_restart = 0;
      state.ResumeTiming();
    }
  }
  FOF::Close(file);
  FOF::Release(file);
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  if (Messages::Error_Count() != errors) state.SkipWithError("the run reported errors");
}
BENCHMARK(BM_FOF_Put_Line_Justified)->Arg(90)->Arg(250);

// ------------------------------------------------------------ output layer

const std::string Output_Line(90, 'x');

void BM_Output_Put_Line(benchmark::State& state) {
  Output_File::Handle out;
  out.Create(Null_Device, Output_File::Kind::Document);
  for (auto _ : state) out.Put_Line(Output_Line);
  out.Close();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (Output_Line.size() + 2)));
}
BENCHMARK(BM_Output_Put_Line);

void BM_Output_Put_Text(benchmark::State& state) {
  Output_File::Handle out;
  out.Create(Null_Device, Output_File::Kind::Document);
  std::string_view word(Output_Line.data(), 7);
  for (auto _ : state) out.Put(word);
  out.Close();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * word.size()));
}
BENCHMARK(BM_Output_Put_Text);

void BM_Output_Put_Char(benchmark::State& state) {
  Output_File::Handle out;
  out.Create(Null_Device, Output_File::Kind::Document);
  for (auto _ : state) {
    for (char c : Output_Line) out.Put(c);
    out.New_Line();
  }
  out.Close();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (Output_Line.size() + 2)));
}
BENCHMARK(BM_Output_Put_Char);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (Document_Open) Word_Processor::Close_Output_File();
  std::error_code ignored;
  fs::remove_all(Data_Dir, ignored);
  return 0;
}

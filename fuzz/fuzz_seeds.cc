// Seed corpora from the end-to-end cases: every input file of a case
// (tests/cases/**/in/*, escaped files decoded) is a seed, or the parts of
// them that a small target takes.
//   fuzz_seeds sources CASES OUT   every input file
//   fuzz_seeds index CASES OUT     the "qlm.idx" files
//   fuzz_seeds lines CASES OUT     every line of every input file
//   fuzz_seeds title CASES OUT     the arguments of header and footer lines,
//                                  behind three layout bytes
//   fuzz_seeds write CASES OUT     the arguments of "wr" lines, behind a
//                                  mode byte
//   fuzz_seeds formatted CASES OUT the expected files of the cases (formatted
//                                  output), behind a mode byte
//   fuzz_seeds map CASES OUT       the expected page maps "qlm.map"
// Each seed is written as OUT/seed-N; a few built-in seeds come first.
// Further arguments name case folders (relative to CASES) to leave out.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/characters.h"
#include "tests/e2e/escaped_bytes.h"

namespace {

namespace fs = std::filesystem;

std::string Read_File(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Input_File {
  std::string name;  // without ".esc"
  std::string bytes;
};

// True when the relative path lies in one of the folders.
bool Left_Out(const fs::path& relative, const std::vector<fs::path>& folders) {
  for (const fs::path& folder : folders) {
    auto [end, unused] =
        std::mismatch(folder.begin(), folder.end(), relative.begin(), relative.end());
    if (end == folder.end()) return true;
  }
  return false;
}

std::vector<Input_File> Case_Inputs(const fs::path& cases, const std::vector<fs::path>& skip,
                                    const std::string& folder = "in") {
  std::vector<Input_File> inputs;
  for (const auto& entry : fs::recursive_directory_iterator(cases)) {
    if (!entry.is_regular_file()) continue;
    fs::path relative = entry.path().lexically_relative(cases);
    if (Left_Out(relative, skip)) continue;
    bool in_inputs = false;
    for (const auto& part : relative) {
      if (part == folder) in_inputs = true;
    }
    if (!in_inputs) continue;
    Input_File input{entry.path().filename().string(), Read_File(entry.path())};
    if (input.name.size() > 4 && input.name.ends_with(".esc")) {
      input.name.resize(input.name.size() - 4);
      input.bytes = E2E::Decode_Escaped(input.bytes);
    }
    inputs.push_back(std::move(input));
  }
  return inputs;
}

std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : bytes) {
    if (c == '\n' || c == '\f') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

using Characters::Is_Blank_Like;

// The argument of a command line ".NAME ARGUMENT" whose name is one of NAMES.
bool Argument_Of(const std::string& line, const std::set<std::string>& names,
                 std::string& argument) {
  if (line.size() < 2 || line[0] != '.') return false;
  size_t end = 1;
  while (end < line.size() && !Is_Blank_Like(line[end])) ++end;
  if (!names.contains(line.substr(1, end - 1))) return false;
  while (end < line.size() && Is_Blank_Like(line[end])) ++end;
  argument = line.substr(end);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr
        << "usage: fuzz_seeds sources|index|lines|title|write|formatted|map CASES OUT [SKIP...]\n";
    return 2;
  }
  std::string mode = argv[1];
  std::vector<fs::path> skip(argv + 4, argv + argc);
  std::vector<Input_File> inputs =
      Case_Inputs(argv[2], skip, mode == "formatted" || mode == "map" ? "expected" : "in");
  std::set<std::string> seeds;
  if (mode == "formatted") {
    seeds.insert(std::string("\x01") + "a\b_\b_b\bb\r\n\f\tx\x1b\xc3\xa9\xe6\x97\xa5\b\b__\xff\f");
    for (const Input_File& input : inputs) seeds.insert(std::string("\x00", 1) + input.bytes);
  } else if (mode == "map") {
    seeds.insert("QLM page map 1\r\nentry 1 0 0 1 A\r\nsheet 1 i\r\nline 1 3 1\r\nfile 9 1\r\n");
    for (const Input_File& input : inputs) {
      if (input.name == "qlm.map") seeds.insert(input.bytes);
    }
  } else if (mode == "sources") {
    for (const Input_File& input : inputs) seeds.insert(input.bytes);
  } else if (mode == "index") {
    for (const Input_File& input : inputs) {
      if (input.name == "qlm.idx") seeds.insert(input.bytes);
    }
  } else if (mode == "lines") {
    seeds.insert(std::string("\x01") + "a\t@x _@ @{my var} @na @@1 __ @{unclosed");
    for (const Input_File& input : inputs) {
      for (const std::string& line : Lines(input.bytes)) seeds.insert("\x01" + line);
    }
  } else if (mode == "title") {
    const std::set<std::string> names = {"he", "header", "eh", "oh", "fo", "footer", "ef", "of"};
    const std::string layout = "\x03\x0b\x14";  // 3 header lines, margins 12 and 92
    seeds.insert(layout + "/left/centre/right/");
    seeds.insert(layout + "2 'Page #'-#-'");
    for (const Input_File& input : inputs) {
      std::string argument;
      for (const std::string& line : Lines(input.bytes)) {
        if (Argument_Of(line, names, argument)) seeds.insert(layout + argument);
      }
    }
  } else if (mode == "write") {
    const std::set<std::string> names = {"wr", "write"};
    seeds.insert(std::string("\x00", 1) + "^[E\\e\\eX\\b\\d\\n\\r\\t^@");
    seeds.insert(std::string(1, 3) + "abcdefghijklmnopqrstuvwxyz");
    for (const Input_File& input : inputs) {
      std::string argument;
      for (const std::string& line : Lines(input.bytes)) {
        if (Argument_Of(line, names, argument)) seeds.insert(std::string("\x00", 1) + argument);
      }
    }
  } else {
    std::cerr << "unknown mode " << mode << "\n";
    return 2;
  }
  fs::create_directories(argv[3]);
  int n = 0;
  for (const std::string& seed : seeds) {
    std::ofstream out(fs::path(argv[3]) / ("seed-" + std::to_string(++n)), std::ios::binary);
    out << seed;
  }
  std::cout << mode << ": " << n << " seeds\n";
  return 0;
}

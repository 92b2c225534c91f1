// Each test runs an engine on a file in a fresh temporary directory, with
// reports going to a log file there, and reads back the exact bytes written.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/constants.h"
#include "common/messages.h"
#include "engine/fof.h"
#include "tests/common/temp_dir.h"

namespace engine_test {

inline std::string Line(std::string_view text) { return std::string(text) + "\r\n"; }

inline std::string Repeat(std::string_view unit, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += unit;
  return result;
}

inline std::string Blank_Lines(int count) { return Repeat("\r\n", count); }

// The small page most tests use: 10 lines, one top line, one header line,
// the body on lines 3 to 8, one footer line and a form feed; text from column
// 3 to column 12.
struct Layout {
  int page_length = 10;
  int top_lines = 1;
  int bottom_lines = 1;
  int header_lines = 1;
  int footer_lines = 1;
  int left_margin = 3;
  int right_margin = 12;
};

// Top and bottom of a small page with the default (blank) titles: each title
// line is one blank.
inline std::string Small_Top() { return Blank_Lines(1) + Line(" "); }
inline std::string Small_Bottom(int filler) { return Blank_Lines(filler) + Line(" ") + "\f"; }

class Engine_Test : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.Root();
    Messages::Reset();
    Messages::Initialize(dir_ + "/log");
  }

  void TearDown() override {
    Messages::Reset();
    // The program keeps its engine for the whole run; each test frees its own.
    FOF::Release(file_);
  }

  void Open(const Layout& layout = Layout()) {
    bool failed = true;
    FOF::Create(file_, dir_ + "/out", failed);
    ASSERT_FALSE(failed);
    const std::pair<FOF::Value_Kind, int> values[] = {
        {FOF::Page_Length, layout.page_length},   {FOF::Top_Lines, layout.top_lines},
        {FOF::Bottom_Lines, layout.bottom_lines}, {FOF::Header_Lines, layout.header_lines},
        {FOF::Footer_Lines, layout.footer_lines}, {FOF::Left_Margin, layout.left_margin},
        {FOF::Right_Margin, layout.right_margin},
    };
    for (auto [kind, value] : values) FOF::Set_Value(file_, kind, static_cast<int16_t>(value));
  }

  void Set(FOF::Value_Kind kind, int value) {
    FOF::Set_Value(file_, kind, static_cast<int16_t>(value));
  }

  void Lines(std::initializer_list<std::string_view> texts) {
    for (auto text : texts) FOF::Put_Line(file_, text);
  }

  // Closes the engine (when still open) and returns every byte of the file.
  std::string Output() {
    if (FOF::Is_Open(file_)) FOF::Close(file_);
    std::ifstream in(dir_ + "/out", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  // The texts of the reports so far, in order, without prefix and context.
  std::vector<std::string> Reports() {
    Messages::Reset();
    std::ifstream in(dir_ + "/log", std::ios::binary);
    std::vector<std::string> texts;
    std::string line;
    const std::string prefix = "Error   : ";
    while (std::getline(in, line)) {
      if (line.rfind(prefix, 0) != 0) {
        texts.push_back(line);
        continue;
      }
      size_t context = line.rfind('(');
      texts.push_back(line.substr(prefix.size(), context - prefix.size()));
    }
    return texts;
  }

  static std::vector<std::string> Texts(std::initializer_list<Constants::Message> messages) {
    std::vector<std::string> texts;
    for (auto m : messages) texts.emplace_back(Constants::Text(m));
    return texts;
  }

  Temp_Dir temp_;
  std::string dir_;  // the directory's path
  FOF::Formatted_File file_ = nullptr;
};

}  // namespace engine_test

// The command lists of the documentation against the formatter's own name
// table: the COMMANDS section of docs/qlm.1 and the command summary chapter
// of the user manual must name every command name exactly once, each under
// the command it selects.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commands/command.h"

namespace {

// The number of built-in names and of commands, from the command table.
size_t Name_Count() {
  size_t count = 0;
  for (const Command::Command_Row& row : Command::Command_Rows) {
    for (std::string_view name : row.Names) count += name.empty() ? 0 : 1;
  }
  return count;
}
const size_t Command_Count = Command::Command_Rows.size();

std::vector<std::string> Read_Lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << path;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The code of a name as a number; 0 when the name is not a command.
int Code_Of(const std::string& name) {
  static const Command::Name_Table names;
  return static_cast<int>(names.Identify(name));
}

// In qlm.1 every command is one entry: ".TP", then ".B" or ".BR" with its
// names, each written \&.name.
TEST(CommandListTest, ManPageListsEveryNameUnderItsCommand) {
  std::vector<std::string> lines = Read_Lines(QLM_DOCS_DIR "/qlm.1");
  bool in_section = false;
  std::set<std::string> names;
  std::set<int> codes;
  size_t entries = 0;
  const std::regex name_pattern(R"(\\&\.([^ "]+))");
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.rfind(".SH", 0) == 0) {
      in_section = line == ".SH COMMANDS";
      continue;
    }
    if (!in_section || line != ".TP" || i + 1 == lines.size()) continue;
    const std::string& form = lines[i + 1];
    ASSERT_TRUE(form.rfind(".B ", 0) == 0 || form.rfind(".BR ", 0) == 0) << form;
    ++entries;
    int entry_code = -1;
    for (std::sregex_iterator it(form.begin(), form.end(), name_pattern), end; it != end; ++it) {
      std::string name = (*it)[1];
      EXPECT_TRUE(names.insert(name).second) << "listed twice: ." << name;
      int code = Code_Of(name);
      EXPECT_NE(code, 0) << "not a command: ." << name;
      if (entry_code == -1) {
        entry_code = code;
        EXPECT_TRUE(codes.insert(code).second) << "a second entry for the command of ." << name;
      } else {
        EXPECT_EQ(code, entry_code) << "." << name << " does not select the command of " << form;
      }
    }
  }
  EXPECT_EQ(entries, Command_Count);
  EXPECT_EQ(names.size(), Name_Count());
}

// The manual's summary chapter: one line per name, "(as .other)" for a name
// of a command described under another name.
TEST(CommandListTest, ManualSummaryListsEveryNameUnderItsCommand) {
  std::vector<std::string> lines = Read_Lines(QLM_DOCS_DIR "/chapters/cmdlist.qlm");
  const std::regex row(R"(^\.(\S+) +(.*?) +[0-9]+\.[0-9]+$)");
  const std::regex alias(R"( \(as \.(\S+)\)$)");
  std::set<std::string> names;
  std::map<int, std::string> described;
  bool in_list = false;
  for (const std::string& line : lines) {
    if (line == ".ex") {
      in_list = true;
      continue;
    }
    if (line == "|ee") break;
    if (!in_list) continue;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, row)) << line;
    std::string name = m[1], meaning = m[2];
    EXPECT_TRUE(names.insert(name).second) << "listed twice: ." << name;
    int code = Code_Of(name);
    EXPECT_NE(code, 0) << "not a command: ." << name;
    std::smatch a;
    if (std::regex_search(meaning, a, alias)) {
      EXPECT_EQ(code, Code_Of(a[1])) << "." << name << " is not the same command as ." << a[1];
    } else {
      EXPECT_TRUE(described.emplace(code, name).second)
          << "." << name << " and ." << described[code] << " are both described";
    }
  }
  EXPECT_EQ(names.size(), Name_Count());
  EXPECT_EQ(described.size(), Command_Count);
}

}  // namespace

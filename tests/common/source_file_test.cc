#include "common/source_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/output_file.h"
#include "tests/common/temp_dir.h"

namespace {

// The lines of a file as Get_Line delivers them into a buffer of Capacity.
// Read_Line must deliver the same lines: it is read alongside, from a second
// handle, and its facts are checked against the plain byte loops.
std::vector<std::string> Lines_Of(const std::string& bytes, size_t capacity,
                                  Source_File::Line_Cut cut = Source_File::Line_Cut::At_Capacity,
                                  bool whole_characters = false) {
  Temp_Dir dir;
  dir.Write("src", bytes);
  Source_File::Handle file;
  Source_File::Handle in_place;
  file.Open(dir.Path("src"));
  in_place.Open(dir.Path("src"));
  file.Set_Whole_Characters(whole_characters);
  in_place.Set_Whole_Characters(whole_characters);
  const Source_File::Line_Marks marks{'@', '\\'};
  std::vector<std::string> lines;
  std::string buffer(capacity, '\0');
  std::string item(capacity, '\0');
  while (!file.End_Of_File()) {
    size_t last = file.Get_Line(buffer.data(), capacity, cut);
    lines.push_back(buffer.substr(0, last));
    EXPECT_FALSE(in_place.End_Of_File());
    Source_File::Line_Facts facts;
    const std::string_view line = in_place.Read_Line(item.data(), capacity, cut, marks, facts);
    EXPECT_EQ(line, lines.back()) << "line " << lines.size();
    EXPECT_EQ(facts.First_Marked, std::min(line.size(), line.find_first_of("\t@\\")));
    EXPECT_EQ(facts.Ascii, std::all_of(line.begin(), line.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 128; }));
  }
  EXPECT_TRUE(in_place.End_Of_File());
  return lines;
}

struct Line_Case {
  const char* name;
  std::string bytes;
  size_t capacity;
  std::vector<std::string> lines;
};

TEST(Source_File, LineRules) {
  const std::string l400(400, 'x');
  const std::string l401(401, 'y');
  const Line_Case cases[] = {
      {"no final line end", "a\nb", 400, {"a", "b"}},
      {"CR LF and an empty line", "a\r\n\r\n", 400, {"a", ""}},
      {"CR inside a line is dropped", "x\ry\n", 400, {"xy"}},
      {"26 is dropped",
       "a\x1a"
       "b\n\x1a",
       400,
       {"ab"}},
      {"form feed ends a line", "a\fb\n", 400, {"a", "b"}},
      {"form feed after a line end", "a\n\fb", 400, {"a", "", "b"}},
      {"form feed at the end", "a\f", 400, {"a"}},
      {"empty file", "", 400, {}},
      {"only a line end", "\n", 400, {""}},
      {"full buffer leaves an empty line", l400 + "\n", 400, {l400, ""}},
      {"longer line is cut", l401 + "\n", 400, {std::string(400, 'y'), "y"}},
      {"full buffer then CR LF", l400 + "\r\nz", 400, {l400, "", "z"}},
  };
  for (const Line_Case& c : cases) {
    EXPECT_EQ(Lines_Of(c.bytes, c.capacity), c.lines) << c.name;
  }
}

// Cut at the last blank of a full buffer (ten characters here); the rules do
// not depend on the size of the buffer.
TEST(Source_File, CutAtBlank) {
  const Line_Case cases[] = {
      {"cut before the last word", "aaaa bbbbbb cc\n", 10, {"aaaa", "bbbbbb cc"}},
      {"several cuts", "aaa bbb ccc ddd eee\n", 10, {"aaa bbb", "ccc ddd", "eee"}},
      {"no blank: cut where full", "abcdefghijkl\n", 10, {"abcdefghij", "kl"}},
      {"blanks only before the cut", "   abcdefghij\n", 10, {"   abcdefg", "hij"}},
      {"blanks at the cut run on", "abcdefghi   jk\n", 10, {"abcdefghi", "jk"}},
      {"blanks run to the line end", "abcdefghi    \nz", 10, {"abcdefghi", "", "z"}},
      {"a tab is a blank", "ab\tcdefghijk\n", 10, {"ab", "cdefghijk"}},
      {"line that fills the buffer", "abcd efghi\n", 10, {"abcd efghi", ""}},
      {"fills the buffer, then CR LF", "abcd efghi\r\nz", 10, {"abcd efghi", "", "z"}},
      {"fills the buffer at the end", "abcd efghi", 10, {"abcd efghi"}},
      {"CR dropped before the cut", "ab\rcd efghij\n", 10, {"abcd", "efghij"}},
  };
  for (const Line_Case& c : cases) {
    EXPECT_EQ(Lines_Of(c.bytes, c.capacity, Source_File::Line_Cut::At_Blank), c.lines) << c.name;
  }
}

// With whole characters, a piece cut because the buffer is full ends before
// a UTF-8 character that would run past it; bytes that are no such character
// are cut as always. Pieces of 4 bytes here.
TEST(Source_File, WholeCharacterPieces) {
  const std::string e_acute = "\xC3\xA9";
  const std::string ideograph = "\xE4\xB8\xAD";
  const std::string emoji = "\xF0\x9F\x98\x80";
  const Line_Case cases[] = {
      {"two-byte character at the cut", "abc" + e_acute + "d", 4, {"abc", e_acute + "d"}},
      {"three bytes, two of them in", "ab" + ideograph + "x", 4, {"ab", ideograph + "x"}},
      {"four bytes, one in", "abc" + emoji, 4, {"abc", emoji}},
      {"character ending at the cut", "ab" + e_acute + "\ncd", 4, {"ab" + e_acute, "", "cd"}},
      {"invalid lead byte at the cut", "abc\xC3x", 4, {"abc\xC3", "x"}},
      {"lead byte before the line end", "abc\xC3\nx", 4, {"abc\xC3", "", "x"}},
      {"continuation bytes only", "\x80\x80\x80\x80\x80", 4, {"\x80\x80\x80\x80", "\x80"}},
      {"character cut short by the file end", "abc\xE4\xB8", 4, {"abc\xE4", "\xB8"}},
      {"line end right after a carried character", "abc" + e_acute + "\n", 4, {"abc", e_acute}},
  };
  for (const Line_Case& c : cases) {
    EXPECT_EQ(Lines_Of(c.bytes, c.capacity, Source_File::Line_Cut::At_Capacity, true), c.lines)
        << c.name;
  }
  // Without the setting the bytes are cut where the buffer ends.
  EXPECT_EQ(Lines_Of("abc" + e_acute + "d", 4), (std::vector<std::string>{"abc\xC3",
                                                                          "\xA9"
                                                                          "d"}));
}

// A cut at a blank comes first; only a line cut where the buffer is full
// keeps its characters whole.
TEST(Source_File, WholeCharactersWithCutsAtBlanks) {
  const auto lines = [](const std::string& bytes) {
    return Lines_Of(bytes, 10, Source_File::Line_Cut::At_Blank, true);
  };
  EXPECT_EQ(lines("abcdefghi\xC3\xA9x\n"), (std::vector<std::string>{"abcdefghi", "\xC3\xA9x"}));
  EXPECT_EQ(lines("ab cdefgh\xC3\xA9x\n"), (std::vector<std::string>{"ab", "cdefgh\xC3\xA9x"}));
}

// Lines of every kind across several read buffers, so that lines run past
// the buffered bytes at every sort of place: Read_Line as Get_Line (checked by
// Lines_Of), whatever the cut.
TEST(Source_File, ReadLineAcrossBuffers) {
  const char alphabet[] = {'a',  'b',  ' ',  ' ',    '.',  '@',    '\\',   '\t',  '\n',
                           '\n', '\r', '\f', '\x1a', '\0', '\x80', '\xC3', '\xA9'};
  std::mt19937 random(31);
  std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 1);
  std::uniform_int_distribution<size_t> line_length(0, 420);
  std::string bytes;
  while (bytes.size() < 300000) {
    // Mostly plain lines, some with any byte, some CR LF.
    const size_t length = line_length(random);
    const bool mixed = length % 5 == 0;
    for (size_t i = 0; i < length; ++i)
      bytes += mixed ? alphabet[pick(random)] : static_cast<char>('a' + i % 7);
    bytes += length % 3 == 0 ? "\r\n" : "\n";
  }
  for (auto cut : {Source_File::Line_Cut::At_Capacity, Source_File::Line_Cut::At_Blank}) {
    for (bool whole : {false, true}) {
      EXPECT_FALSE(Lines_Of(bytes, 400, cut, whole).empty());
      EXPECT_FALSE(Lines_Of(bytes.substr(0, bytes.size() - 1), 400, cut, whole).empty());
    }
  }
}

// A plain line that lies whole in the read buffer is seen where it lies.
TEST(Source_File, PlainLineReadInPlace) {
  Temp_Dir dir;
  dir.Write("src", "plain line\r\n");
  Source_File::Handle file;
  file.Open(dir.Path("src"));
  char item[400];
  Source_File::Line_Facts facts;
  const std::string_view line =
      file.Read_Line(item, sizeof item, Source_File::Line_Cut::At_Blank, {'@', '\\'}, facts);
  EXPECT_EQ(line, "plain line");
  EXPECT_NE(line.data(), item);
  EXPECT_TRUE(file.End_Of_File());
}

// Raw bytes go on where the lines read so far stopped, past the read buffer
// when they must, and come short only at the end of the file.
TEST(Source_File, BytesAfterLines) {
  Temp_Dir dir;
  std::string bytes = "head\r\n";
  for (int i = 0; bytes.size() < 200000; ++i) bytes += "line " + std::to_string(i) + "\r\n\f\x1a";
  dir.Write("src", bytes);
  Source_File::Handle file;
  file.Open(dir.Path("src"));
  char head[10];
  ASSERT_EQ(file.Get_Line(head, sizeof head), 4u);
  std::string rest(bytes.size(), '\0');
  EXPECT_EQ(file.Get_Bytes(rest.data(), rest.size()), bytes.size() - 6);
  rest.resize(bytes.size() - 6);
  EXPECT_EQ(rest, bytes.substr(6));
  EXPECT_TRUE(file.End_Of_File());
}

TEST(Source_File, OpenFailures) {
  Temp_Dir dir;
  Source_File::Handle file;
  EXPECT_THROW(file.Open(dir.Path("missing")), Source_File::cannot_open_input_file);
  EXPECT_THROW(file.Open(dir.Path("")), Source_File::cannot_open_input_file);  // a directory
  EXPECT_THROW(file.Open(""), Source_File::cannot_open_input_file);
  char buffer[4];
  EXPECT_THROW(file.Get_Line(buffer, sizeof buffer), Source_File::read_error);
}

// A file the program is writing, under any of its names, is no source: it
// would grow while it is read. Once closed it reads as usual.
// Refused by the name it is written under (or another link to it) and by
// its final name, which still holds the old file it replaces.
TEST(Source_File, FileBeingWrittenIsNoSource) {
  Temp_Dir dir;
  dir.Write("doc", "old\n");
  Output_File::Handle out;
  out.Create(dir.Path("doc"));
  out.Put_Line("text");
  out.Flush_Buffer();
  std::filesystem::create_hard_link(out.Written_Name(), dir.Path("other"));
  Source_File::Handle file;
  EXPECT_THROW(file.Open(dir.Path("doc")), Source_File::cannot_open_input_file);
  EXPECT_THROW(file.Open(dir.Path("other")), Source_File::cannot_open_input_file);
  out.Close();
  file.Open(dir.Path("other"));
  char buffer[8];
  EXPECT_EQ(file.Get_Line(buffer, sizeof buffer), 4u);
  file.Open(dir.Path("doc"));
  EXPECT_EQ(file.Get_Line(buffer, sizeof buffer), 4u);
}

// Regular files, FIFOs and terminals are sources; a device that is not a
// terminal never ends and is none, nor is a directory or a socket.
TEST(Source_File, SourceKinds) {
  struct Case {
    mode_t mode;
    bool terminal;
    bool source;
  };
  const Case cases[] = {
      {S_IFREG, false, true},   {S_IFIFO, false, true},  {S_IFCHR, true, true},
      {S_IFCHR, false, false},  {S_IFBLK, false, false}, {S_IFDIR, false, false},
      {S_IFSOCK, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(Source_File::Is_Source_Kind(c.mode, c.terminal), c.source);
  }
}

}  // namespace

// The decoder: byte sequences (in the escaped notation of the end-to-end
// cases) and the pages, lines and runs they give.
#include "renderer/decoder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/utf8_text.h"
#include "renderer/forms.h"
#include "renderer/layout.h"
#include "renderer/output.h"
#include "tests/e2e/escaped_bytes.h"

namespace {

using Renderer::Cell_Kind;

// A page as text: lines separated by "|", a line closed by a line end shown
// by "$", a page closed by a form feed by a final "#", pages separated by
// " / ". Bold runs as [b:...], underlined ones as [u:...], both as [bu:...];
// a tab's first column ">" and its further ones "-"; a control as {XX}; an
// invalid UTF-8 byte as {!XX}.
std::string Describe(const Renderer::Line& line) {
  std::string out;
  std::vector<Renderer::Run> runs;
  char hex[16];
  {
    Renderer::Runs_Of(line, runs);
    std::size_t control = 0;
    auto controls_up_to = [&](std::size_t column) {
      while (control < line.Controls.size() && line.Controls[control].Column <= column) {
        std::snprintf(hex, sizeof hex, "{%02X}",
                      static_cast<unsigned>(line.Controls[control++].Code));
        out += hex;
      }
    };
    for (const Renderer::Run& run : runs) {
      if (run.Attributes == Renderer::Bold) out += "[b:";
      if (run.Attributes == Renderer::Underline) out += "[u:";
      if (run.Attributes == (Renderer::Bold | Renderer::Underline)) out += "[bu:";
      for (std::size_t c = run.First; c < run.End; ++c) {
        controls_up_to(c);
        const Renderer::Cell& cell = line.Cells[c];
        if (cell.Kind == Cell_Kind::Tab_Start)
          out += ">";
        else if (cell.Kind == Cell_Kind::Tab_Fill)
          out += "-";
        else if (cell.Kind == Cell_Kind::Character && cell.Code >= Renderer::Raw_Byte) {
          std::snprintf(hex, sizeof hex, "{!%02X}",
                        static_cast<unsigned>(cell.Code - Renderer::Raw_Byte));
          out += hex;
        } else
          Renderer::Append_Cell_Utf8(out, line, cell);
      }
      if (run.Attributes != 0) out += "]";
    }
    controls_up_to(static_cast<std::size_t>(-1));
    if (line.Ended) out += "$";
  }
  return out;
}

// Decodes BYTES fed in pieces of PIECE bytes (0: all at once).
std::string Decode(const std::string& bytes, bool utf8, std::size_t piece = 0) {
  std::string out, page_text;
  Renderer::Decoder decoder(
      utf8,
      [&](const Renderer::Line& line, std::size_t) {
        if (!page_text.empty()) page_text += "|";
        page_text += Describe(line);
      },
      [&](const Renderer::Page& page) {
        if (page.Number > 1) out += " / ";
        out += page_text;
        if (page.Form_Feed) out += "#";
        page_text.clear();
      });
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (piece == 0) {
    decoder.Feed(data, bytes.size());
  } else {
    for (std::size_t i = 0; i < bytes.size(); i += piece)
      decoder.Feed(data + i, std::min(piece, bytes.size() - i));
  }
  decoder.Finish();
  return out;
}

struct Decoder_Case {
  const char* name;
  const char* escaped;  // input bytes in the escaped notation
  const char* expected;
  bool utf8;
};

const Decoder_Case Cases[] = {
    // The engine's forms: the whole word, backspaces, then the word again or the marks.
    {"plain line", "abc\\N", "abc$", false},
    {"bold word", "\\s\\sword\\b\\b\\b\\bword\\N", "  [b:word]$", false},
    {"underlined word", "word\\b\\b\\b\\b____\\N", "[u:word]$", false},
    {"underline leaves punctuation out", "end.\\b\\b\\b\\b___.\\N", "[u:end].$", false},
    {"underline of all marks", "end.\\b\\b\\b\\b____\\N", "[u:end.]$", false},
    {"bold and underline, fill order", "end.\\b\\b\\b\\b___.\\b\\b\\b\\bend.\\N", "[bu:end][b:.]$",
     false},
    {"bold and underline, nofill order", "a\\sb,\\b\\b\\b\\ba\\sb,\\b\\b\\b\\b_\\s_,\\N",
     "[bu:a] [bu:b][b:,]$", false},
    {"two words, second bold", "one two\\b\\b\\btwo\\N", "one [b:two]$", false},
    {"a bold word of punctuation only", "?!\\b\\b?!", "[b:?!]", false},
    // Single-character forms of other programs.
    {"c BS c", "b\\bb", "[b:b]", false},
    {"_ BS c", "_\\bc", "[u:c]", false},
    {"c BS _", "c\\b_", "[u:c]", false},
    {"_ BS c BS c", "_\\bc\\bc", "[bu:c]", false},
    {"one character at a time", "a\\b_b\\b_", "[u:ab]", false},
    // Backspaces at the edge and in excess.
    {"backspace at column 1", "\\b\\bab", "ab", false},
    {"more backspaces than characters", "ab\\b\\b\\b\\b\\bab", "[b:ab]", false},
    {"an underline with no text", "\\b__", "__", false},
    {"underline marks past the word", "ab\\b\\b____", "[u:ab]__", false},
    {"underline cut short", "word\\b\\b\\b\\b__\\N", "[u:wo]rd$", false},
    {"a blank overstrikes nothing", "ab\\b\\b\\s\\s", "ab", false},
    {"anything replaces a blank", "a\\sc\\b\\bb", "abc", false},
    {"a different character replaces", "a\\bx", "x", false},
    // Carriage return, line feed, form feed.
    {"CR overprint underlines", "abc\\r___\\N", "[u:abc]$", false},
    {"CR overprint bolds", "abc\\rab", "[b:ab]c", false},
    {"CR then a shorter text", "abcd\\rxy\\N", "xycd$", false},
    {"CR CR LF", "ab\\r\\r\\n", "ab$", false},
    {"LF without CR", "a\\nb\\n", "a$|b$", false},
    {"empty lines", "\\N\\N", "$|$", false},
    {"form feed inside a line", "abc\\fdef\\N", "abc# / def$", false},
    {"last form feed makes no page", "a\\N\\f", "a$#", false},
    {"text after the last form feed", "a\\N\\fb", "a$# / b", false},
    {"line end after the last form feed", "a\\N\\f\\N", "a$# / $", false},
    {"an empty page of the formatter", "\\N\\f\\N\\f", "$# / $#", false},
    {"two form feeds", "\\f\\f", "# / #", false},
    {"CR alone after a form feed makes no page", "a\\f\\r", "a#", false},
    {"empty input", "", "", false},
    // Tabs and bytes that take no column.
    {"tab", "a\\tb\\N", "a>------b$", false},
    {"tab at a stop", "12345678\\tY", "12345678>-------Y", false},
    {"tab inside a line", "abcdefghij\\r\\tX", "abcdefghXj", false},
    {"escape sequence", "\\eEone\\N", "{1B}Eone$", false},
    {"binary bytes, Latin-1", "\\x00\\x01a\\x7f\\x85\\xe9\\xff", "{00}{01}a{7F}{85}éÿ", false},
    {"Latin-1 underline", "caf\\xe9\\b\\b\\b\\b____", "[u:café]", false},
    // UTF-8, one backspace and one underscore per column.
    {"UTF-8 underline", "caf\\xc3\\xa9\\b\\b\\b\\b____", "[u:café]", true},
    {"UTF-8 bold", "na\\xc3\\xafve\\b\\b\\b\\b\\bna\\xc3\\xafve", "[b:naïve]", true},
    {"wide character underlined", "\\xe6\\x97\\xa5\\b\\b__", "[u:日]", true},
    {"wide character bold",
     "\\xe6\\x97\\xa5\\xe6\\x9c\\xac\\b\\b\\b\\b\\xe6\\x97\\xa5\\xe6\\x9c\\xac", "[b:日本]", true},
    {"combining mark bold", "e\\xcc\\x81\\be\\xcc\\x81", "[b:e\xcc\x81]", true},
    {"combining mark underlined", "xe\\xcc\\x81\\b\\b__", "[u:xe\xcc\x81]", true},
    {"invalid UTF-8 bytes", "a\\xff\\xc3(\\xe6\\x97", "a{!FF}{!C3}({!E6}{!97}", true},
    {"overlong and surrogate forms", "\\xc0\\x80\\xed\\xa0\\x80", "{!C0}{!80}{!ED}{!A0}{!80}",
     true},
    {"C1 control in UTF-8", "a\\xc2\\x85b", "a{85}b", true},
    {"a mark with no character", "\\xcc\\x81a", "a", true},
    // A run of printable ASCII inside a line meets each byte that ends it,
    // and goes on after it: characters then taken as cells at once or one
    // by one (onto the line, into a group, over a CR) give the same cells.
    {"run, then backspaces, run past the group", "ab\\b\\bcdef", "cdef", false},
    {"run inside a group, then the line's end", "abcd\\b\\b\\b_\\sdx", "a[u:b]cdx", false},
    {"run after a CR, longer than the line", "abc\\rxyzw", "xyzw", false},
    {"run, tab, run", "abc\\tdef", "abc>----def", false},
    {"run, control, run", "ab\\x01cd\\x7fe", "ab{01}cd{7F}e", false},
    {"run, form feed, run", "ab\\fcd", "ab# / cd", false},
    {"run, mark on its last character", "abc\\xcc\\x81d",
     "abc\xcc\x81"
     "d",
     true},
    {"run, invalid byte, run", "ab\\xffcd", "ab{!FF}cd", true},
    {"run, Latin-1 byte, run", "ab\\xe9cd",
     "ab\xc3\xa9"
     "cd",
     false},
    {"run, NUL, run", "ab\\x00cd", "ab{00}cd", false},
    {"backspaces at line start, then a run", "\\b\\b\\bab\\b\\b__", "[u:ab]", false},
};

TEST(Decoder, Table) {
  for (const Decoder_Case& c : Cases) {
    std::string bytes = E2E::Decode_Escaped(c.escaped);
    EXPECT_EQ(Decode(bytes, c.utf8), c.expected) << c.name;
  }
}

// Pieces of any size give the same pages: no state is lost between Feed calls.
TEST(Decoder, PiecesGiveTheSamePages) {
  for (const Decoder_Case& c : Cases) {
    std::string bytes = E2E::Decode_Escaped(c.escaped);
    for (std::size_t piece : {1, 2, 3, 5})
      EXPECT_EQ(Decode(bytes, c.utf8, piece), c.expected) << c.name << ", pieces of " << piece;
  }
}

TEST(Decoder, CombiningMarksOnOneCellAreBounded) {
  std::string bytes = "a";
  for (int i = 0; i < 1000; ++i) bytes += "\xcc\x81";
  std::size_t marks = 0;
  Renderer::Decoder decoder(
      true, [&](const Renderer::Line& line, std::size_t) { marks = line.Cells.at(0).Mark_Count; },
      [](const Renderer::Page&) {});
  decoder.Feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  decoder.Finish();
  EXPECT_EQ(marks, Renderer::Decoder::Max_Marks);
}

// One line's storage serves every line: lines of one size do not grow it,
// however many pages they make.
TEST(Decoder, LinesReuseTheirStorage) {
  std::string page = "line one\r\nline two\r\n\f";
  std::size_t first_capacity = 0, last_capacity = 0, pages = 0, lines = 0;
  const Renderer::Line* first_line = nullptr;
  bool same_line = true;
  Renderer::Decoder decoder(
      false,
      [&](const Renderer::Line& line, std::size_t) {
        if (lines++ == 0) {
          first_capacity = line.Cells.capacity();
          first_line = &line;
        }
        same_line = same_line && &line == first_line;
        last_capacity = line.Cells.capacity();
      },
      [&](const Renderer::Page& p) {
        ++pages;
        EXPECT_EQ(p.Line_Count, 2u);
      });
  for (int i = 0; i < 1000; ++i)
    decoder.Feed(reinterpret_cast<const unsigned char*>(page.data()), page.size());
  decoder.Finish();
  EXPECT_EQ(pages, 1000u);
  EXPECT_EQ(lines, 2000u);
  EXPECT_TRUE(same_line);
  EXPECT_EQ(first_capacity, last_capacity);
}

struct Check_Case {
  const char* escaped;
  bool valid;
};

TEST(Utf8Check, Table) {
  const Check_Case cases[] = {
      {"", true},
      {"plain ASCII\\N\\f", true},
      {"caf\\xc3\\xa9 \\xe6\\x97\\xa5 \\xf0\\x9f\\x98\\x80", true},
      {"caf\\xe9", false},
      {"\\xc0\\x80", false},            // overlong
      {"\\xed\\xa0\\x80", false},       // surrogate
      {"\\xf4\\x90\\x80\\x80", false},  // past U+10FFFF
      {"\\xe6\\x97", false},            // cut at the end
      {"\\x80", false},
  };
  for (const Check_Case& c : cases) {
    std::string bytes = E2E::Decode_Escaped(c.escaped);
    Renderer::Utf8_Check check;
    for (char byte : bytes) {
      auto b = static_cast<unsigned char>(byte);
      check.Feed(&b, 1);
    }
    EXPECT_EQ(check.Finish(), c.valid) << c.escaped;
  }
}

// A long line handed over in pieces: the pieces, one after the other, are
// the line, its marks and controls included, also where a piece's end cuts
// a wide character in two.
TEST(Decoder, LongLinesInPieces) {
  constexpr std::size_t piece = 64;
  const std::size_t long_enough = piece * 3 + Renderer::Decoder::Kept_Columns + 7;
  std::string cut_wide = std::string(piece - 1, 'x') + "\xe4\xb8\xad";
  const std::string texts[] = {
      std::string(long_enough, 'a'),
      [&] {
        std::string t;
        while (t.size() < 2 * long_enough) t += "ab\te\xcc\x81\x01\xe4\xb8\xad";
        return t;
      }(),
      [&] {
        std::string t;
        while (t.size() < 2 * long_enough) t += cut_wide;
        return t;
      }(),
  };
  for (const std::string& text : texts) {
    std::string bytes = text + "\r\n";
    auto texts_of = [&](std::size_t columns) {
      std::string shown;
      std::size_t lines = 0;
      Renderer::Decoder decoder(
          true,
          [&](const Renderer::Line& line, std::size_t) {
            std::size_t control = 0;
            for (const Renderer::Cell& cell : line.Cells) {
              while (control < line.Controls.size() &&
                     line.Controls[control].Column <=
                         static_cast<std::size_t>(&cell - line.Cells.data()))
                shown += "^" + std::to_string(line.Controls[control++].Code);
              Renderer::Append_Cell_Utf8(shown, line, cell);
            }
            ++lines;
          },
          [](const Renderer::Page&) {});
      decoder.Hand_Over_Long_Lines(columns);
      decoder.Feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
      decoder.Finish();
      return std::make_pair(shown, lines);
    };
    auto whole = texts_of(0);
    auto pieces = texts_of(piece);
    EXPECT_EQ(whole.second, 1u);
    EXPECT_GT(pieces.second, 2u);
    EXPECT_TRUE(pieces.first == whole.first) << "the pieces differ from the line";
  }
}

// A line is cut after Max_Columns columns: what would go past them is left
// out, whole or in pieces, and the line says so; its controls and marks are
// bounded too.
TEST(Decoder, LinesAreCutAtTheMostColumns) {
  constexpr std::size_t most = Renderer::Decoder::Max_Columns;
  std::string marks_flood;
  for (std::size_t i = 0; i < Renderer::Decoder::Max_Line_Marks; ++i)
    marks_flood += "a\xcc\x81\rb\xcc\x81\r";
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t cells;
    bool cut;
  };
  const Case cases[] = {
      {"letters past the end", std::string(most + 1000, 'x'), most, true},
      {"letters up to the end", std::string(most, 'x'), most, false},
      {"a wide character on the last column", std::string(most - 1, 'x') + "\xe4\xb8\xad", most - 1,
       true},
      {"tabs past the end", std::string(5000, '\t'), most, true},
      {"an overstrike past the end", std::string(most, 'x') + "y\b_", most, true},
      {"an overstrike on the last column", std::string(most, 'x') + "\b_", most, false},
      {"controls without end", std::string(most + 10, '\x01'), 0, true},
      {"marks without end", marks_flood, 1, true},
  };
  for (const Case& c : cases) {
    for (std::size_t piece : {std::size_t{0}, std::size_t{64}}) {
      std::size_t cells = 0, controls = 0, marks = 0, lines = 0;
      bool cut = false, underlined_last = false;
      Renderer::Decoder decoder(
          true,
          [&](const Renderer::Line& line, std::size_t) {
            cells += line.Cells.size();
            controls += line.Controls.size();
            marks += line.Marks.size();
            if (!line.Cells.empty())
              underlined_last = (line.Cells.back().Attributes & Renderer::Underline) != 0;
            cut = line.Cut;
            ++lines;
          },
          [](const Renderer::Page&) {});
      decoder.Hand_Over_Long_Lines(piece);
      std::string bytes = c.bytes + "\r\n";
      decoder.Feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
      decoder.Finish();
      std::string name = std::string(c.name) + (piece > 0 ? ", in pieces" : "");
      EXPECT_EQ(cells, c.cells) << name;
      EXPECT_EQ(cut, c.cut) << name;
      EXPECT_LE(controls, most) << name;
      EXPECT_LE(marks, Renderer::Decoder::Max_Line_Marks) << name;
      if (piece == 0) {
        EXPECT_EQ(lines, 1U) << name;
      }
      if (c.name == std::string("an overstrike on the last column")) {
        EXPECT_TRUE(underlined_last) << name;
      }
    }
  }
}

// The renderer counts a character's columns as the formatter's -u8 runs do:
// the columns of its cells are those of the formatter's lines.
TEST(Decoder, WidthsAreTheFormattersOwn) {
  const char* const texts[] = {
      "a",
      "\xc3\xa9",
      "\xc2\xa0",
      "\xc2\xad",
      "\xcc\x81",
      "\xe2\x80\x8b",
      "\xe4\xb8\xad",
      "\xef\xbc\xa1",
      "\xef\xbd\xa1",
      "\xf0\x9f\x98\x80",
      "\xf0\x93\x80\x80",
      "\xe1\x84\x80",
  };
  for (const char* escaped : texts) {
    std::string bytes = E2E::Decode_Escaped(escaped);
    std::u32string codes;
    Renderer::Decoder decoder(
        true,
        [&](const Renderer::Line& line, std::size_t) {
          for (const Renderer::Cell& cell : line.Cells)
            if (cell.Kind == Renderer::Cell_Kind::Character) codes.push_back(cell.Code);
        },
        [](const Renderer::Page&) {});
    decoder.Feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    decoder.Finish();
    long columns = Utf8_Text::Width(bytes);
    if (columns == 0) {
      EXPECT_TRUE(codes.empty()) << escaped;  // a mark without a letter is dropped
      continue;
    }
    ASSERT_EQ(codes.size(), 1u) << escaped;
    EXPECT_EQ(Renderer::Width_Of(codes[0]), columns) << escaped;
  }
}

// A title as the PDF and HTML forms give it.
TEST(PrintableText, Table) {
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "plain"},
      {"caf\\xc3\\xa9", "caf\xc3\xa9"},
      {"caf\\xe9", "caf\xef\xbf\xbd"},
      {"a\\eb\\x7fc\\xc2\\x85d", "abcd"},
      {"x\\xef\\xbf\\xbfy\\xef\\xb7\\x90z", "xyz"},
      {"\\xe4\\xb8", "\xef\xbf\xbd\xef\xbf\xbd"},
  };
  for (const auto& [escaped, expected] : cases)
    EXPECT_EQ(Renderer::Printable_Text(E2E::Decode_Escaped(escaped)), expected) << escaped;
}

// The text form: the characters as they were, without overstrikes.
// What a form writes for BYTES fed in pieces of PIECE bytes, with plain
// lines written from their bytes (PLAIN) or from their cells.
std::string Written(Renderer::Form form, const std::string& bytes, bool utf8, std::size_t piece,
                    bool plain) {
  char name[] = "/tmp/qlmrender-form-XXXXXX";
  int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  {
    Renderer::Output out(fd);
    Renderer::Form_Options options;
    options.Title = "t";
    options.Utf8 = utf8;
    std::unique_ptr<Renderer::Form_Writer> writer;
    if (form == Renderer::Form::Text)
      writer = std::make_unique<Renderer::Text_Writer>(utf8, out);
    else if (form == Renderer::Form::Ansi)
      writer = std::make_unique<Renderer::Ansi_Writer>(out);
    else
      writer = std::make_unique<Renderer::Html_Writer>(options, out);
    Renderer::Decoder decoder(
        utf8, [&](const Renderer::Line& line, std::size_t n) { writer->Put_Line(line, n); },
        [&](const Renderer::Page& page) { writer->End_Page(page); });
    if (plain)
      decoder.Take_Plain_Lines(
          [&](std::string_view text, std::size_t n) { writer->Put_Plain_Line(text, n); });
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t i = 0; i < bytes.size(); i += piece)
      decoder.Feed(data + i, std::min(piece, bytes.size() - i));
    decoder.Finish();
    writer->Close();
  }
  std::string written;
  lseek(fd, 0, SEEK_SET);
  char buffer[4096];
  ssize_t count;
  while ((count = read(fd, buffer, sizeof buffer)) > 0)
    written.append(buffer, static_cast<std::size_t>(count));
  close(fd);
  unlink(name);
  return written;
}

// A plain line written from its bytes gives what its cells give, in every
// form, whatever the pieces the input comes in (a line end cut by a piece,
// a carriage return without its line feed, a form feed inside a line, a
// line of the most columns and one past them, escapes of the HTML).
TEST(Forms, PlainLinesWriteAsTheirCells) {
  const std::string most(Renderer::Decoder::Max_Columns, 'x');
  std::vector<std::string> inputs = {
      "plain\r\nlines\r\n\r\n  with blanks  \r\n\f",
      "a <&> \"b\"\r\nbold\b\b\b\bbold\r\nafter\r\n\f",
      "cr\ronly\r\nbare lf\nform\ffeed\r\n\rend\r",
      "\fnext page\r\n\f\f\r\n",
      "tab\there\r\ncontrol\x1b[0m\r\ncaf\xc3\xa9\r\nlatin \xe9\r\nend",
      most + "\r\n" + most + "y\r\n" + most + "\n",
  };
  for (const Decoder_Case& c : Cases) inputs.push_back(E2E::Decode_Escaped(c.escaped));
  for (const std::string& bytes : inputs) {
    for (Renderer::Form form : {Renderer::Form::Text, Renderer::Form::Ansi, Renderer::Form::Html}) {
      for (bool utf8 : {false, true}) {
        std::string cells = Written(form, bytes, utf8, bytes.size() + 1, false);
        for (std::size_t piece :
             {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, bytes.size() + 1}) {
          ASSERT_EQ(Written(form, bytes, utf8, piece, true), cells)
              << static_cast<int>(form) << " " << utf8 << " " << piece << ": "
              << bytes.substr(0, 60);
        }
      }
    }
  }
}

TEST(TextForm, Table) {
  struct Text_Case {
    const char* escaped;
    const char* expected;
    bool utf8;
  };
  const Text_Case cases[] = {
      {"\\s\\sbold\\b\\b\\b\\bbold und\\b\\b\\b___.\\N\\f", "  bold und.\n\f", false},
      {"a\\tb\\N12345678\\tY\\N", "a\tb\n12345678\tY\n", false},
      {"abcdefghij\\r\\tX\\N", "abcdefghXj\n", false},
      {"\\eEone\\x7f\\N",
       "\x1b"
       "Eone\x7f\n",
       false},
      {"caf\\xe9\\b\\b\\b\\b____\\N", "caf\xe9\n", false},
      {"caf\\xc3\\xa9\\b\\b\\b\\bcaf\\xc3\\xa9\\xff\\N", "caf\xc3\xa9\xff\n", true},
      {"a\\xc2\\x85\\N", "a\xc2\x85\n", true},
      {"no line end", "no line end", false},
  };
  for (const Text_Case& c : cases) {
    std::string bytes = E2E::Decode_Escaped(c.escaped);
    EXPECT_EQ(Written(Renderer::Form::Text, bytes, c.utf8, bytes.size(), false), c.expected)
        << c.escaped;
  }
}

// The page geometry: six lines per inch where the page allows it, else the
// pitch that fits; the character size fits the widest line.
TEST(Layout, PitchAndSize) {
  Renderer::Document_Measure measure;
  measure.Longest_Page = 60;
  measure.Widest_Line = 40;
  Renderer::Layout a4 = Renderer::Compute_Layout(Renderer::Paper::A4, 0.6, measure);
  EXPECT_DOUBLE_EQ(a4.Pitch, 12.0);  // 60 lines of 12 points fit in 841.89 - 2 x 42.52
  EXPECT_DOUBLE_EQ(a4.Character_Size, 12.0);

  measure.Longest_Page = 66;  // the formatter's default page
  measure.Widest_Line = 80;
  a4 = Renderer::Compute_Layout(Renderer::Paper::A4, 0.6, measure);
  double usable_height = 841.8897637795 - 2 * 42.5196850394;
  double usable_width = 595.2755905512 - 2 * 42.5196850394;
  EXPECT_NEAR(a4.Pitch, usable_height / 66, 1e-6);
  EXPECT_NEAR(a4.Character_Size, usable_width / (80 * 0.6), 1e-6);
  EXPECT_NEAR(a4.Left, 42.5196850394, 1e-6);  // the widest line fills the width
  EXPECT_EQ(a4.Rows_Per_Page, 66u);

  Renderer::Layout letter = Renderer::Compute_Layout(Renderer::Paper::Letter, 0.6, measure);
  EXPECT_NEAR(letter.Pitch, (792 - 2 * 42.5196850394) / 66, 1e-6);
  EXPECT_DOUBLE_EQ(letter.Page_Width, 612);
}

}  // namespace

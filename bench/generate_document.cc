// Writes the inputs of the benchmark suite, the same for every seed on every
// machine:
//
//   generate_document doc MEGABYTES SEED BASE [CHAPTERS]
//     BASE.qlm   a formatter source of about MEGABYTES million bytes in all:
//                this main file sets the document up, includes the chapter
//                files BASE-0001.qlm, BASE-0002.qlm, ... (a source file
//                counts its lines up to 32767 only) and prints the contents
//                table. A chapter holds ten sections, or with CHAPTERS
//                (a book) as many as make CHAPTERS chapters of about the
//                same size. The chapters hold sections of prose paragraphs
//                (automatic paragraphs by blank lines or leading blanks, or
//                a paragraph macro), filled and justified, with headers and
//                footers carrying the page number, bold, underlined and
//                centred lines, nofill blocks, variables and registers in
//                the text, macro calls, a contents line per 50 paragraphs
//                and an index entry per 5 paragraphs;
//     BASE.txt   the same words as plain text, paragraphs between blank lines
//                (for fmt -w 79 and cat);
//     BASE.roff  the same paragraphs for groff: line length 79, page length
//                66, fill and adjust, no hyphenation, ".sp" between them.
//
//   generate_document index ENTRIES SEED DIR
//     DIR/qlm.idx      an index entry file as the formatter writes it: the
//                      header lines " 79" and " 54", then ENTRIES lines of 35
//                      characters (text from the left, page number flush
//                      right), CR LF line ends;
//     DIR/entries.txt  the same entry lines alone, LF line ends (for sort).
//
// Every source line stays below 400 characters and every macro line below
// 100.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "prose.h"

namespace {

using Bench::Random;

constexpr size_t Source_Width = 72;
constexpr size_t Paragraphs_Per_Section = 50;
constexpr size_t Sections_Per_Chapter = 10;
constexpr size_t Paragraphs_Per_Index_Entry = 5;
constexpr size_t Index_Entry_Width = 35;

constexpr std::string_view Product = "Quillmark";
constexpr std::string_view Organisation = "the Northfield press";

// A word as the formatter source writes it and as the plain text shows it
// (a variable reference and its value).
struct Token {
  std::string source;
  std::string plain;
};

enum class Emphasis { None, Bold, Underline };

struct Paragraph {
  std::vector<Token> tokens;
  Emphasis emphasis = Emphasis::None;
  size_t emphasis_first = 0;  // token range [first, last) on a line of its own
  size_t emphasis_last = 0;
};

enum class Style { Blank_Lines, Leading_Blanks, Macro_Calls };

class Writer {
 public:
  // Chapters 0: ten sections to a chapter; otherwise that many chapters.
  Writer(uint64_t seed, const std::string& base, size_t chapters)
      : random_(seed),
        chapters_(chapters),
        seed_(seed),
        base_(base),
        main_(base + ".qlm", std::ios::binary),
        txt_(base + ".txt", std::ios::binary),
        roff_(base + ".roff", std::ios::binary) {
    if (!main_ || !txt_ || !roff_) Cannot_Create(base + ".*");
    out_ = &main_;
  }

  void Write(size_t target_bytes) {
    Preamble();
    size_t paragraph = 0;
    while (Qlm_Bytes() < target_bytes) {
      if (paragraph % Paragraphs_Per_Section == 0) {
        size_t section = paragraph / Paragraphs_Per_Section;
        if (Chapter_Starts(section, target_bytes)) {
          Chapter_Start();
        } else {
          Section_Start();
        }
      }
      Write_Paragraph(paragraph);
      ++paragraph;
    }
    chapter_file_.close();
    out_ = &main_;
    Ending();
    main_.flush();
    txt_.flush();
    roff_.flush();
    std::cerr << "generate_document: " << paragraph << " paragraphs, " << chapter_ << " chapters, "
              << Qlm_Bytes() << " source bytes\n";
  }

 private:
  [[noreturn]] static void Cannot_Create(const std::string& name) {
    std::cerr << "generate_document: cannot create " << name << "\n";
    std::exit(2);
  }

  size_t Qlm_Bytes() const { return qlm_bytes_; }

  // Whether the section begins a chapter: every tenth, or in a book of a
  // given number of chapters the first one after each equal share of the
  // bytes.
  bool Chapter_Starts(size_t section, size_t target_bytes) const {
    if (chapters_ == 0) return section % Sections_Per_Chapter == 0;
    return chapter_ == 0 ||
           (chapter_ < chapters_ && Qlm_Bytes() >= chapter_ * target_bytes / chapters_);
  }

  void Q(std::string_view line) {
    *out_ << line << '\n';
    qlm_bytes_ += line.size() + 1;
  }

  // One paragraph of the plain text and of the roff document.
  void Plain_Paragraph(const std::vector<std::string>& words) {
    if (plain_paragraphs_ > 0) {
      txt_ << '\n';
      roff_ << ".sp\n";
    }
    for (const std::string& line : Bench::Wrap(words, Source_Width)) {
      txt_ << line << '\n';
      roff_ << line << '\n';
    }
    ++plain_paragraphs_;
  }

  void Preamble() {
    Q(".# Benchmark document, seed " + std::to_string(seed_) + ".");
    Q(".set product " + std::string(Product));
    Q(".set org " + std::string(Organisation));
    Q(".nr c 0");
    Q(".nr p 0");
    Q(".fo //- # -//");
    // The paragraph macro: a blank line, the indent, the paragraph count.
    Q(".de pp");
    Q(".sp");
    Q(".ti +5");
    Q(".nr p +1");
    Q(".en");
    // The section heading: four words, centred and bold, and its contents line.
    Q(".de sect");
    Q(".ne 8");
    Q(".sp 2");
    Q(".ce");
    Q(".bd 1");
    Q("@1 @2 @3 @4");
    Q(".cl 2 @1 @2 @3 @4");
    Q(".sp");
    Q(".en");
    roff_ << ".\\\" Benchmark document, seed " << seed_ << ": the prose of the plain text.\n"
          << ".ll 79n\n.pl 66v\n.po 11n\n.nh\n.fi\n.ad b\n";
  }

  std::vector<std::string> Title_Words(size_t count) {
    std::vector<std::string> words;
    for (size_t i = 0; i < count; ++i) {
      std::string_view w = Bench::Pick_Word(random_);
      while (w.size() < 3) w = Bench::Pick_Word(random_);
      words.push_back(Bench::Capitalised(w));
    }
    return words;
  }

  static std::string Joined(const std::vector<std::string>& words) {
    std::string s;
    for (const std::string& w : words) {
      if (!s.empty()) s += ' ';
      s += w;
    }
    return s;
  }

  // Every chapter is a file of its own, included by the main file.
  void Chapter_Start() {
    ++chapter_;
    paragraph_in_chapter_ = 0;
    char number[16];
    std::snprintf(number, sizeof number, "-%04zu.qlm", chapter_);
    std::string name = base_ + number;
    if (chapter_file_.is_open()) chapter_file_.close();
    out_ = &main_;
    Q(".so " + name);
    chapter_file_.open(name, std::ios::binary);
    if (!chapter_file_) Cannot_Create(name);
    out_ = &chapter_file_;
    std::string title = Joined(Title_Words(random_.Between(2, 5)));
    Q(".nr c +1");
    Q(".nr p 0");
    Q(".he /@{product} manual//Chapter @nc, page #/");
    // Pages are numbered within the chapter.
    if (chapter_ > 1) Q(".bp 1");
    Q(".ce 2");
    Q(".bd 2");
    Q("Chapter @nc");
    Q(title);
    Q(".cl 1 Chapter @nc: " + title);
    Q(".sp 2");
    Plain_Paragraph({"Chapter", std::to_string(chapter_)});
    Plain_Paragraph({title});
    Choose_Style();
  }

  void Section_Start() {
    std::vector<std::string> words = Title_Words(4);
    Q(".sect " + Joined(words));
    Plain_Paragraph(words);
    Choose_Style();
  }

  void Choose_Style() {
    style_ = static_cast<Style>(random_.Below(3));
    // Automatic paragraphs for the first two styles, the macro for the third.
    Q(style_ == Style::Macro_Calls ? ".na" : ".ap");
  }

  Paragraph Make_Paragraph() {
    Paragraph p;
    std::vector<std::string> words;
    size_t sentences = random_.Between(3, 8);
    for (size_t s = 0; s < sentences; ++s) {
      words.clear();
      Bench::Append_Sentence(random_, words);
      for (size_t i = 0; i < words.size(); ++i) {
        // Now and then a variable in place of an inner word.
        if (i > 0 && i + 1 < words.size() && random_.One_In(70)) {
          if (random_.One_In(2)) {
            p.tokens.push_back({"@product", std::string(Product)});
          } else {
            p.tokens.push_back({"@{org}", std::string(Organisation)});
          }
          continue;
        }
        p.tokens.push_back({words[i], words[i]});
      }
    }
    // Now and then the registers in a sentence of their own.
    if (random_.One_In(6)) {
      for (const char* w : {"This", "is", "paragraph"}) p.tokens.push_back({w, w});
      p.tokens.push_back({"@np", std::to_string(paragraph_in_chapter_)});
      for (const char* w : {"of", "chapter"}) p.tokens.push_back({w, w});
      p.tokens.push_back({"@nc.", std::to_string(chapter_) + "."});
    }
    // A few words bold or underlined on a line of their own.
    if (p.tokens.size() > 12 && random_.One_In(5)) {
      p.emphasis = random_.One_In(2) ? Emphasis::Bold : Emphasis::Underline;
      p.emphasis_first = random_.Between(4, p.tokens.size() - 8);
      p.emphasis_last = p.emphasis_first + random_.Between(2, 4);
    }
    return p;
  }

  // The paragraph's source lines: wrapped text, with the emphasised words
  // on a line of their own after ".bd 1" or ".ul 1".
  std::vector<std::string> Source_Lines(const Paragraph& p) {
    std::vector<std::string> lines;
    auto wrap = [&](size_t first, size_t last) {
      std::vector<std::string> words;
      for (size_t i = first; i < last; ++i) words.push_back(p.tokens[i].source);
      for (std::string& line : Bench::Wrap(words, Source_Width)) lines.push_back(line);
    };
    if (p.emphasis == Emphasis::None) {
      wrap(0, p.tokens.size());
      return lines;
    }
    wrap(0, p.emphasis_first);
    lines.push_back(p.emphasis == Emphasis::Bold ? ".bd 1" : ".ul 1");
    wrap(p.emphasis_first, p.emphasis_last);
    wrap(p.emphasis_last, p.tokens.size());
    return lines;
  }

  std::string Index_Text() {
    std::string text = Bench::Capitalised(Bench::Pick_Word(random_));
    if (random_.One_In(2)) text.append(", ").append(Bench::Pick_Word(random_));
    if (random_.One_In(4)) text.append(" ").append(Bench::Pick_Word(random_));
    return text.substr(0, 28);
  }

  void Write_Paragraph(size_t paragraph) {
    ++paragraph_in_chapter_;
    Paragraph p = Make_Paragraph();
    std::vector<std::string> lines = Source_Lines(p);
    // The paragraph count steps before the paragraph starts: as the last
    // line before the blank line, or before a first line that begins with
    // blanks, or inside the macro.
    switch (style_) {
      case Style::Blank_Lines:
        Q(".nr p +1");
        Q("");
        break;
      case Style::Leading_Blanks:
        Q(".nr p +1");
        lines[0] = "   " + lines[0];
        break;
      case Style::Macro_Calls:
        Q(".pp");
        break;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      Q(lines[i]);
      if (i == 0 && paragraph % Paragraphs_Per_Index_Entry == 0) Q(".index " + Index_Text());
    }
    std::vector<std::string> plain;
    for (const Token& t : p.tokens) plain.push_back(t.plain);
    Plain_Paragraph(plain);
    // Now and then a nofill block after the paragraph.
    if (random_.One_In(20)) Nofill_Block();
  }

  void Nofill_Block() {
    Q(".nf");
    Q(".in +4");
    std::vector<std::string> block;
    size_t count = random_.Between(3, 7);
    for (size_t i = 0; i < count; ++i) {
      std::string line = "Step " + std::to_string(i + 1) + ":";
      size_t words = random_.Between(3, 8);
      for (size_t w = 0; w < words; ++w) line.append(" ").append(Bench::Pick_Word(random_));
      Q(line);
      block.push_back(line);
    }
    Q(".in -4");
    Q(".fi");
    Plain_Paragraph(block);
  }

  void Ending() {
    Q(".bp");
    Q(".ce");
    Q("Contents");
    Q(".sp 2");
    Q(".pc");
  }

  Random random_;
  size_t chapters_;
  uint64_t seed_;
  std::string base_;
  // The main file, and the file being written (the main file itself in the
  // preamble and the ending).
  std::ofstream main_, chapter_file_;
  std::ofstream* out_ = nullptr;
  std::ofstream txt_, roff_;
  size_t qlm_bytes_ = 0;
  size_t chapter_ = 0;
  size_t paragraph_in_chapter_ = 0;
  size_t plain_paragraphs_ = 0;
  Style style_ = Style::Blank_Lines;
};

void Write_Index(size_t entries, uint64_t seed, const std::string& dir) {
  Random random(seed);
  std::ofstream idx(dir + "/qlm.idx", std::ios::binary);
  std::ofstream plain(dir + "/entries.txt", std::ios::binary);
  if (!idx || !plain) {
    std::cerr << "generate_document: cannot create the index files in " << dir << "\n";
    std::exit(2);
  }
  idx << " 79\r\n 54\r\n";
  std::string line;
  for (size_t n = 0; n < entries; ++n) {
    std::string text = std::string(Bench::Pick_Word(random));
    if (random.One_In(2)) text = Bench::Capitalised(text);
    if (random.One_In(2)) text.append(", ").append(Bench::Pick_Word(random));
    if (random.One_In(3)) text.append(" ").append(Bench::Pick_Word(random));
    std::string page = std::to_string(random.Between(1, 30000));
    line.assign(Index_Entry_Width, ' ');
    size_t room = std::min(text.size(), Index_Entry_Width - page.size() - 1);
    line.replace(0, room, text, 0, room);
    line.replace(Index_Entry_Width - page.size(), page.size(), page);
    idx << line << "\r\n";
    plain << line << '\n';
  }
}

[[noreturn]] void Usage() {
  std::cerr << "usage: generate_document doc MEGABYTES SEED BASE [CHAPTERS]\n"
               "       generate_document index ENTRIES SEED DIR\n";
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) Usage();
  std::string mode = argv[1];
  char* end = nullptr;
  double amount = std::strtod(argv[2], &end);
  if (*end != '\0' || amount <= 0) Usage();
  uint64_t seed = std::strtoull(argv[3], &end, 10);
  if (*end != '\0') Usage();
  size_t chapters = 0;
  if (argc == 6) {
    chapters = std::strtoull(argv[5], &end, 10);
    if (*end != '\0' || chapters == 0 || mode != "doc") Usage();
  }
  if (mode == "doc") {
    Writer writer(seed, argv[4], chapters);
    writer.Write(static_cast<size_t>(amount * 1e6));
  } else if (mode == "index") {
    Write_Index(static_cast<size_t>(amount), seed, argv[4]);
  } else {
    Usage();
  }
  return 0;
}

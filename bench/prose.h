// Deterministic English-like prose for the benchmarks: a seeded generator
// (splitmix64, the same numbers on every machine and compiler) picks words
// from a fixed vocabulary, common words more often than rare ones, and
// builds sentences and paragraphs from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Bench {

class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // A number in 0 .. bound - 1.
  size_t Below(size_t bound) { return static_cast<size_t>(Next() % bound); }
  // A number in low .. high.
  size_t Between(size_t low, size_t high) { return low + Below(high - low + 1); }
  // True once in N draws on average.
  bool One_In(size_t n) { return Below(n) == 0; }
  // An index in 0 .. bound - 1, small ones more likely (the smaller of two
  // uniform draws: a falling triangular distribution).
  size_t Skewed(size_t bound) {
    size_t a = Below(bound), b = Below(bound);
    return a < b ? a : b;
  }

 private:
  uint64_t state_;
};

// Ordered roughly from the most to the least frequent, as the skewed pick
// expects. No word holds a period, an underscore, an at sign or a backslash.
inline constexpr std::string_view Vocabulary[] = {
    "the",
    "of",
    "and",
    "to",
    "a",
    "in",
    "is",
    "that",
    "for",
    "it",
    "as",
    "with",
    "was",
    "on",
    "be",
    "by",
    "this",
    "are",
    "or",
    "from",
    "at",
    "which",
    "an",
    "not",
    "have",
    "but",
    "all",
    "they",
    "their",
    "one",
    "been",
    "has",
    "more",
    "when",
    "there",
    "can",
    "its",
    "will",
    "each",
    "into",
    "other",
    "than",
    "some",
    "these",
    "may",
    "then",
    "page",
    "line",
    "text",
    "only",
    "time",
    "first",
    "two",
    "such",
    "any",
    "most",
    "over",
    "also",
    "after",
    "where",
    "through",
    "new",
    "would",
    "what",
    "printer",
    "column",
    "between",
    "under",
    "should",
    "every",
    "before",
    "much",
    "long",
    "while",
    "margin",
    "word",
    "could",
    "both",
    "those",
    "file",
    "same",
    "because",
    "without",
    "number",
    "paper",
    "great",
    "little",
    "never",
    "always",
    "several",
    "whole",
    "right",
    "left",
    "last",
    "small",
    "large",
    "second",
    "place",
    "order",
    "point",
    "part",
    "form",
    "hand",
    "letter",
    "report",
    "record",
    "table",
    "index",
    "section",
    "chapter",
    "heading",
    "footer",
    "header",
    "paragraph",
    "sheet",
    "ribbon",
    "carriage",
    "platen",
    "type",
    "character",
    "space",
    "blank",
    "width",
    "length",
    "height",
    "border",
    "frame",
    "document",
    "reader",
    "writer",
    "author",
    "editor",
    "office",
    "clerk",
    "manager",
    "machine",
    "program",
    "command",
    "value",
    "register",
    "variable",
    "macro",
    "source",
    "output",
    "input",
    "result",
    "change",
    "setting",
    "mode",
    "style",
    "rule",
    "method",
    "system",
    "process",
    "question",
    "answer",
    "problem",
    "reason",
    "example",
    "detail",
    "moment",
    "morning",
    "evening",
    "week",
    "month",
    "year",
    "season",
    "river",
    "valley",
    "mountain",
    "harbour",
    "village",
    "market",
    "garden",
    "window",
    "door",
    "shelf",
    "chair",
    "lamp",
    "desk",
    "drawer",
    "cabinet",
    "ledger",
    "invoice",
    "contract",
    "account",
    "balance",
    "payment",
    "delivery",
    "shipment",
    "customer",
    "supplier",
    "quarter",
    "budget",
    "estimate",
    "summary",
    "careful",
    "clear",
    "simple",
    "plain",
    "narrow",
    "wide",
    "even",
    "odd",
    "early",
    "late",
    "quiet",
    "steady",
    "patient",
    "useful",
    "proper",
    "common",
    "formal",
    "modern",
    "ancient",
    "brief",
    "complete",
    "printed",
    "written",
    "placed",
    "filled",
    "justified",
    "centred",
    "underlined",
    "marked",
    "counted",
    "measured",
    "sorted",
    "grouped",
    "gathered",
    "collected",
    "follows",
    "begins",
    "ends",
    "holds",
    "keeps",
    "shows",
    "gives",
    "takes",
    "makes",
    "finds",
    "reads",
    "writes",
    "moves",
    "turns",
    "leaves",
    "brings",
    "sends",
    "meets",
    "carefully",
    "quickly",
    "slowly",
    "nearly",
    "rarely",
    "usually",
    "often",
    "again",
    "together",
    "already",
    "perhaps",
    "indeed",
    "however",
    "therefore",
    "meanwhile",
    "otherwise",
    "altogether",
    "everywhere",
    "somewhere",
    "understanding",
    "arrangement",
    "typewriter",
    "correspondence",
    "administration",
    "consideration",
    "responsibility",
    "measurement",
    "instruction",
    "description",
    "information",
    "organisation",
    "particular",
    "individual",
    "remarkable",
    "comfortable",
    "considerable",
    "independent",
    "significant",
    "continuous",
    "experimental",
    "intermediate",
};
inline constexpr size_t Vocabulary_Size = sizeof Vocabulary / sizeof Vocabulary[0];

inline std::string Capitalised(std::string_view word) {
  std::string s(word);
  if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

inline std::string_view Pick_Word(Random& random) {
  return Vocabulary[random.Skewed(Vocabulary_Size)];
}

// One sentence as words; the first is capitalised, some words carry a
// comma, the last one its full stop (now and then a question mark).
inline void Append_Sentence(Random& random, std::vector<std::string>& words) {
  size_t count = random.Between(5, 18);
  for (size_t i = 0; i < count; ++i) {
    std::string word(Pick_Word(random));
    if (i == 0) word = Capitalised(word);
    if (i + 1 == count) {
      word += random.One_In(25) ? "?" : ".";
    } else if (i > 1 && random.One_In(10)) {
      word += ",";
    }
    words.push_back(std::move(word));
  }
}

// Lines of at most Width characters from the words, blank-separated.
inline std::vector<std::string> Wrap(const std::vector<std::string>& words, size_t width) {
  std::vector<std::string> lines;
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(std::move(line));
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace Bench

// Option -c: entry texts ordered as a reader looks them up, by letters
// rather than by character codes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "index_generator/qlmidx.h"

namespace Qlmidx {

// The sort key of a text folds case and removes accents (compatibility
// decomposition, marks stripped, case folded); in bytes every byte of 128 and
// more is taken as a Latin-1 character and folded alike, so that both
// measures give one key for the same characters. Keys compare class by
// class (blanks, then punctuation and symbols, then digits, then letters:
// the ASCII ones, then the rest by code point), a run of digits as a number.
// Texts of equal keys are told apart by their accents (unaccented first),
// then by case (small letters first), then byte for byte.
class Collation {
 public:
  explicit Collation(Measure measure);
  // Appends the key of the text to Key; keys compare as bytes.
  void Append_Key(std::string_view text, std::string& key) const;
  // Below, equal to or above 0 as Left comes before, is, or comes after
  // Right, for two texts of equal keys.
  int Compare_Ties(std::string_view left, std::string_view right) const;
  // The heading of a key that begins with a letter: the upper case of that
  // letter, encoded in the measure into Letter (its length, at most 4); 0 for
  // a key that begins with something else, or a letter whose upper case the
  // measure cannot write.
  size_t Heading(std::string_view key, char (&letter)[4]) const;

 private:
  // What a character adds to a key and to the tie-breaks.
  struct Folding {
    std::string Key;  // with the digits of the character, unencoded
    bool Accented = false;
    bool Capital = false;
  };
  static Folding Fold(int32_t code_point);
  // The character at the start of Text: its folding and its length in bytes.
  const Folding& Next(std::string_view text, size_t& length, Folding& scratch) const;
  // The accent and case marks of the text, one byte per character.
  void Append_Marks(std::string_view text, std::string& accents, std::string& cases) const;

  Measure measure_;
  std::array<Folding, 256> bytes_;  // ASCII, and in bytes Latin-1
};

}  // namespace Qlmidx

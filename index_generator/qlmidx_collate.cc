/*
 * Builds byte-string sort keys for index texts from utf8proc's character tables, and takes heading
 * letters back out of those keys. Fold turns one character into its key part and two marks; the
 * constructor does this in advance for single-byte characters, and Next hands out a ready folding
 * or makes a fresh one. Append_Key and Append_Marks both walk a text through Next, the first for
 * the main order, the second for Compare_Ties, which has meaning only between texts of equal keys.
 */
#include "index_generator/qlmidx_collate.h"

#include <utf8proc.h>

#include <algorithm>

namespace Qlmidx {

namespace {

constexpr utf8proc_option_t Folded_Form = static_cast<utf8proc_option_t>(
    UTF8PROC_COMPAT | UTF8PROC_DECOMPOSE | UTF8PROC_CASEFOLD | UTF8PROC_STRIPMARK);
constexpr utf8proc_option_t Marked_Form =
    static_cast<utf8proc_option_t>(UTF8PROC_COMPAT | UTF8PROC_DECOMPOSE | UTF8PROC_CASEFOLD);

// The leading bytes of the classes of a key; an ASCII letter stands for
// itself, every other letter follows Other_Letter.
constexpr char Blank = 0x01;
constexpr char Symbol = 0x02;
constexpr char Digits = 0x03;
// Just above 'z' (0x7A), so the other letters follow the ASCII ones, while 0x01 to 0x03 stay below
// the digits and 'a'.
constexpr char Other_Letter = 0x7B;

bool Is_Digit(int32_t c) { return c >= '0' && c <= '9'; }

bool Is_Blank(int32_t c) {
  if (c <= ' ') return true;
  const utf8proc_category_t category = utf8proc_category(c);
  return category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL ||
         category == UTF8PROC_CATEGORY_ZP;
}

// Numbers other than the ASCII digits count as letters, so only 0 to 9 take part in number runs.
bool Is_Letter(int32_t c) {
  switch (utf8proc_category(c)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
      return true;
    default:
      return false;
  }
}

// The highest byte goes first, so comparing bytes compares code points. The fixed length of four
// lets Append_Key step over the group.
void Append_Code_Point(std::string& key, char lead, int32_t c) {
  key.push_back(lead);
  key.push_back(static_cast<char>((c >> 16) & 0xFF));
  key.push_back(static_cast<char>((c >> 8) & 0xFF));
  key.push_back(static_cast<char>(c & 0xFF));
}

// The code points of a character in the form.
std::basic_string<int32_t> Decompose(int32_t code_point, utf8proc_option_t form) {
  utf8proc_int32_t out[32];
  int boundary = 0;
  const utf8proc_ssize_t n = utf8proc_decompose_char(code_point, out, 32, form, &boundary);
  // An error or a result longer than the buffer leaves the character undecomposed.
  if (n < 0 || n > 32) return {code_point};
  return {out, out + n};
}

size_t Encode_Utf8(int32_t c, char (&out)[4]) {
  utf8proc_uint8_t bytes[4];
  const utf8proc_ssize_t n = utf8proc_encode_char(c, bytes);
  std::copy(bytes, bytes + n, out);
  return static_cast<size_t>(n);
}

}  // namespace

// For U+00C9 the folded form is "e" and the marked form "e" with U+0301: the key is "e" and both
// marks are set. A lone combining mark folds to nothing and adds no key bytes.
Collation::Folding Collation::Fold(int32_t code_point) {
  Folding folding;
  const std::basic_string<int32_t> folded = Decompose(code_point, Folded_Form);
  for (const int32_t c : folded) {
    // A digit and a small ASCII letter stand for themselves.
    if (Is_Digit(c) || (c >= 'a' && c <= 'z')) {
      folding.Key.push_back(static_cast<char>(c));
    } else if (Is_Blank(c)) {
      folding.Key.push_back(Blank);
    } else if (Is_Letter(c)) {
      Append_Code_Point(folding.Key, Other_Letter, c);
    } else {
      Append_Code_Point(folding.Key, Symbol, c);
    }
  }
  folding.Accented = Decompose(code_point, Marked_Form) != folded;
  folding.Capital = utf8proc_tolower(code_point) != code_point;
  return folding;
}

Collation::Collation(Measure measure) : measure_(measure) {
  // In columns the places from 128 on stay empty, as Next does not look there.
  const int32_t last = measure == Measure::Bytes ? 255 : 127;
  for (int32_t b = 0; b <= last; ++b) bytes_[static_cast<size_t>(b)] = Fold(b);
}

// Text must not be empty. The answer refers to the table or to scratch, so it holds only until
// scratch is used again; length is at least 1, which keeps the callers' loops moving.
const Collation::Folding& Collation::Next(std::string_view text, size_t& length,
                                          Folding& scratch) const {
  const auto byte = static_cast<unsigned char>(text[0]);
  length = 1;
  if (byte < 128 || measure_ == Measure::Bytes) return bytes_[byte];
  utf8proc_int32_t code_point = 0;
  const utf8proc_ssize_t read =
      utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data()),
                       static_cast<utf8proc_ssize_t>(text.size()), &code_point);
  if (read <= 0) {
    // A byte that is no part of a character sorts as a symbol of its own,
    // after every character.
    scratch = Folding();
    Append_Code_Point(scratch.Key, Symbol, 0x110000 + byte);
    return scratch;
  }
  length = static_cast<size_t>(read);
  scratch = Fold(code_point);
  return scratch;
}

// A run of digits is written as the count of its digits without leading
// zeros, in two bytes, and those digits: a longer number is a greater one.
void Collation::Append_Key(std::string_view text, std::string& key) const {
  std::string digits;
  Folding scratch;
  const auto end_digits = [&key, &digits] {
    if (digits.empty()) return;
    // "007" becomes 0x03, 0, 1, "7" and "10" becomes 0x03, 0, 2, "10", so 7 sorts first. Zeros
    // alone have count 0, which gives "0" and "00" equal keys.
    const size_t first = std::min(digits.find_first_not_of('0'), digits.size());
    const size_t count = digits.size() - first;
    key.push_back(Digits);
    key.push_back(static_cast<char>((count >> 8) & 0xFF));
    key.push_back(static_cast<char>(count & 0xFF));
    key.append(digits, first);
    digits.clear();
  };
  for (size_t i = 0; i < text.size();) {
    size_t length = 1;
    const Folding& folding = Next(text.substr(i), length, scratch);
    i += length;
    for (size_t k = 0; k < folding.Key.size(); ++k) {
      const char c = folding.Key[k];
      if (Is_Digit(static_cast<unsigned char>(c))) {
        // Held back, since the next character may continue the number.
        digits.push_back(c);
        continue;
      }
      end_digits();
      if (c == Symbol || c == Other_Letter) {
        key.append(folding.Key, k, 4);
        // Skips the three code point bytes, or one could pass for a digit: U+0431 ends in 0x31,
        // which is '1'.
        k += 3;
      } else {
        key.push_back(c);
      }
    }
  }
  end_digits();
}

void Collation::Append_Marks(std::string_view text, std::string& accents,
                             std::string& cases) const {
  Folding scratch;
  for (size_t i = 0; i < text.size();) {
    size_t length = 1;
    const Folding& folding = Next(text.substr(i), length, scratch);
    i += length;
    accents.push_back(folding.Accented ? '1' : '0');
    cases.push_back(folding.Capital ? '1' : '0');
  }
}

int Collation::Compare_Ties(std::string_view left, std::string_view right) const {
  if (left == right) return 0;
  std::string left_accents, left_cases, right_accents, right_cases;
  Append_Marks(left, left_accents, left_cases);
  Append_Marks(right, right_accents, right_cases);
  // Accents of the whole text are weighed before any case: "Cote" has 0000 against 0100 for "côte"
  // and comes first despite its capital.
  if (const int order = left_accents.compare(right_accents)) return order;
  if (const int order = left_cases.compare(right_cases)) return order;
  return left.compare(right);
}

size_t Collation::Heading(std::string_view key, char (&letter)[4]) const {
  if (key.empty()) return 0;
  const auto first = static_cast<unsigned char>(key[0]);
  if (first >= 'a' && first <= 'z') {
    letter[0] = static_cast<char>(first - 'a' + 'A');
    return 1;
  }
  if (first != static_cast<unsigned char>(Other_Letter) || key.size() < 4) return 0;
  const int32_t c = (static_cast<unsigned char>(key[1]) << 16) |
                    (static_cast<unsigned char>(key[2]) << 8) | static_cast<unsigned char>(key[3]);
  const int32_t upper = utf8proc_toupper(c);
  if (measure_ == Measure::Columns) return Encode_Utf8(upper, letter);
  // U+00B5 folds to U+03BC, whose capital U+039C does not fit in one byte, so it gets no heading.
  if (upper > 255) return 0;
  letter[0] = static_cast<char>(upper);
  return 1;
}

}  // namespace Qlmidx

// The decimal numbers of the command arguments, the command-line options
// and the files the programs read back.
#pragma once

#include <optional>
#include <string_view>

#include "common/characters.h"
#include "common/checked.h"

namespace Decimal {

// Optional blank-like characters, an optional sign, decimal digits, optional
// blank-like characters and nothing else, with a value in 0..32767 ("-0" is
// 0): the value; anything else: nothing. Each caller reports a failure in
// its own way.
constexpr std::optional<int> Parse(std::string_view text) {
  // Mostly the text is one to four digits and nothing else.
  if (!text.empty() && text.size() <= 4) {
    int value = 0;
    size_t digits = 0;
    for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
      value = value * 10 + (text[digits] - '0');
    }
    if (digits == text.size()) return value;
  }
  size_t i = 0;
  while (i < text.size() && Characters::Is_Blank_Like(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t first_digit = i;
  int value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > Max_Natural_15) return std::nullopt;
  }
  if (i == first_digit) return std::nullopt;
  while (i < text.size() && Characters::Is_Blank_Like(text[i])) ++i;
  if (i != text.size() || (negative && value != 0)) return std::nullopt;
  return value;
}

}  // namespace Decimal

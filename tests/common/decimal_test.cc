/*
 * Runs Decimal::Parse over a table of texts and compares each result with the expected number, or
 * with nullopt where the text must be refused.
 */
#include "common/decimal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(Decimal, ParsesTheNumbersAndNothingElse) {
  struct Case {
    // Holds its own length, so the case starting with a zero byte keeps both its bytes.
    std::string text;
    std::optional<int> value;
  };
  // The bound is on the value, not the digits: 32767 passes even behind leading zeros, 32768 does
  // not. A minus sign passes only before zero.
  const Case cases[] = {
      {"0", 0},
      {"7", 7},
      {"  12  ", 12},
      {"\t+12\x01", 12},
      {"-0", 0},
      {"-000", 0},
      {"9999", 9999},
      {"0012", 12},
      {"12345", 12345},
      {"32767", 32767},
      {"000000000032767", 32767},
      {std::string("\0"
                   "5",
                   2),
       5},
      {"32768", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"-1", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"+", std::nullopt},
      {"+ 5", std::nullopt},
      {"5 5", std::nullopt},
      {"5x", std::nullopt},
      {"12x", std::nullopt},
      {"x", std::nullopt},
      {"1 2", std::nullopt},
      {"12 ", 12},
      {"+7", 7},
      {"0x10", std::nullopt},
      {"1e3", std::nullopt},
      {"--5", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Decimal::Parse(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace

#include <gtest/gtest.h>

#include <string>

#include "index_generator/qlmidx.h"

namespace {

struct Good_Number {
  std::string text;
  int value;
};

TEST(To_Number, ReadsDecimalNumbersWithBlanksAndSign) {
  const Good_Number cases[] = {
      {"7", 7},     {" 007", 7}, {"  007", 7}, {" 79", 79},      {"\t12\t ", 12},
      {"+7", 7},    {"-0", 0},   {"0", 0},     {"32767", 32767}, {std::string("\x01\x02") + "5", 5},
      {"5\x1f", 5},
  };
  for (const Good_Number& c : cases) {
    EXPECT_EQ(Qlmidx::To_Number(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(To_Number, RejectsEverythingElse) {
  const std::string cases[] = {
      "",    "   ", "7x",   "x7",       "-1",  "32768", "99999999999999999999",
      "+",   "-",   "- 7",  "7 7",      "++7", "0x10",  "1_000",
      "1e3", "7.0", "\x7f", "\xc2\xbd",
  };
  for (const std::string& text : cases) {
    EXPECT_THROW(Qlmidx::To_Number(text), Qlmidx::invalid_number) << '"' << text << '"';
  }
}

TEST(To_Upper, MapsOnlyTheLowerCaseLetters) {
  EXPECT_EQ(Qlmidx::To_Upper('a'), 'A');
  EXPECT_EQ(Qlmidx::To_Upper('z'), 'Z');
  EXPECT_EQ(Qlmidx::To_Upper('Q'), 'Q');
  EXPECT_EQ(Qlmidx::To_Upper('`'), '`');
  EXPECT_EQ(Qlmidx::To_Upper('{'), '{');
  EXPECT_EQ(Qlmidx::To_Upper('7'), '7');
  EXPECT_EQ(Qlmidx::To_Upper('\xe4'), '\xe4');
}

}  // namespace

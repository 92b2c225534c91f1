// Numbers, letters and widths of the texts that every step reads.
#include <optional>

#include "common/decimal.h"
#include "common/utf8_text.h"
#include "index_generator/qlmidx.h"

namespace Qlmidx {

int To_Number(std::string_view text) {
  if (const std::optional<int> value = Decimal::Parse(text)) return *value;
  throw invalid_number();
}

char To_Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

size_t Text_Width(std::string_view text, Measure measure) {
  return measure == Measure::Bytes ? text.size() : static_cast<size_t>(Utf8_Text::Width(text));
}

std::string_view Upper_First(std::string_view record, Measure measure, char (&letter)[4]) {
  if (measure == Measure::Bytes) {
    letter[0] = To_Upper(record[0]);
    return {letter, 1};
  }
  return {letter, Utf8_Text::Upper_First(record, letter)};
}

}  // namespace Qlmidx

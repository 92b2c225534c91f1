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

size_t Column_Width(std::string_view text) { return static_cast<size_t>(Utf8_Text::Width(text)); }

std::string_view Upper_First_Character(std::string_view text, char (&letter)[4]) {
  return {letter, Utf8_Text::Upper_First(text, letter)};
}

}  // namespace Qlmidx

// Expand_Line on one line of arbitrary bytes (at most the 400 characters of
// the line buffer). The first byte picks the special characters: the usual
// "@" and "_", or the next two bytes; its lowest bit counts tab columns in
// UTF-8. A few variables and a register are set, so that substitutions
// succeed as well as fail.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/characters.h"
#include "common/messages.h"
#include "formatter/word_processor.h"
#include "fuzz/fuzz_support.h"
#include "variables/variable.h"

namespace {

using Characters::Is_Blank_Like;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Fuzz::Silence_Standard_Streams();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Variable::State variables;
  Messages::Reset();
  variables.Set_Var("x", "ex");
  variables.Set_Var("my var", "  padded value  ");
  variables.Set_Var("long", std::string(100, 'L'));
  variables.Set_Var("1", "first");
  variables.Set_Register('a', -32768);
  // The lowest bit of the first byte counts tab columns in UTF-8.
  const bool utf8 = size >= 1 && (data[0] & 1) != 0;
  if (size >= 3 && data[0] >= 128) {
    variables.Set_Variable_Character(static_cast<char>(data[1]));
    variables.Set_Escape_Character(static_cast<char>(data[2]));
    data += 3;
    size -= 3;
  } else if (size >= 1) {
    ++data;
    --size;
  }
  char line[Word_Processor::Line_Length];
  size_t last = size < sizeof line ? size : sizeof line;
  std::memcpy(line, data, last);
  char original[sizeof line];
  const size_t original_last = last;
  std::memcpy(original, line, last);
  Word_Processor::Expand_Line(variables, line, last, utf8);
  // The result fits the buffer and ends in a character above blank, unless
  // the expansion overflowed and left the line exactly as it was.
  if (last > sizeof line) std::abort();
  bool unchanged = last == original_last && std::memcmp(line, original, last) == 0;
  if (!unchanged && last > 0 && Is_Blank_Like(line[last - 1])) std::abort();
  return 0;
}

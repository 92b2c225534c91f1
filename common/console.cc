#include "common/console.h"

#include <cstdio>

namespace Console {

void Put(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void Put_Line(std::string_view text) {
  Put(text);
  New_Line();
}

void New_Line() { std::fputc('\n', stdout); }

size_t Get_Line(char* buffer, size_t capacity) {
  Flush();  // the prompt must be on the screen before the answer is read
  size_t length = 0;
  while (length < capacity) {
    int c = std::getchar();
    if (c == EOF || c == '\n') break;
    if (c == '\r') continue;
    buffer[length++] = static_cast<char>(c);
  }
  return length;
}

void Flush() { std::fflush(stdout); }

}  // namespace Console

#include "common/console.h"

#include <cstdio>

namespace Console {

namespace {
std::FILE* screen = stdout;
bool input_is_source = false;
}  // namespace

void Put(std::string_view text) { std::fwrite(text.data(), 1, text.size(), screen); }

void Put_Line(std::string_view text) {
  Put(text);
  New_Line();
}

void New_Line() { std::fputc('\n', screen); }

size_t Get_Line(char* buffer, size_t capacity) {
  Flush();  // the prompt must be on the screen before the answer is read
  size_t length = 0;
  if (input_is_source) return length;
  while (length < capacity) {
    int c = std::getchar();
    if (c == EOF || c == '\n') break;
    if (c == '\r') continue;
    buffer[length++] = static_cast<char>(c);
  }
  return length;
}

void Flush() { std::fflush(screen); }

void Use_Error_Stream() {
  Flush();
  screen = stderr;
}

void Leave_Input_To_Sources() { input_is_source = true; }

bool Input_Is_Source() { return input_is_source; }

int Descriptor() { return fileno(stdout); }

}  // namespace Console

#include "common/console.h"

#include <cstdio>
#include <cstring>

#include "common/utf8_text.h"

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

namespace {

// Bytes taken from standard input and not yet delivered: the start of a
// UTF-8 character that did not fit the last answer, and the bytes read to
// see it.
char carried[8];
size_t carried_length = 0;
size_t carried_next = 0;

int Next_Byte() {
  if (carried_next < carried_length) return static_cast<unsigned char>(carried[carried_next++]);
  carried_next = carried_length = 0;
  return std::getchar();
}

// The length of a full answer without a UTF-8 character that runs past its
// end; such a character is kept to begin the next answer.
size_t Whole_Answer(const char* buffer, size_t capacity) {
  for (size_t back = 1; back <= 3 && back < capacity; ++back) {
    const unsigned char byte = static_cast<unsigned char>(buffer[capacity - back]);
    if (byte < 0x80) break;
    if (byte < 0xC0) continue;
    char bytes[sizeof carried];
    std::memcpy(bytes, buffer + capacity - back, back);
    size_t read = 0;
    while (read < 3) {
      const int c = Next_Byte();
      if (c == EOF) break;
      bytes[back + read++] = static_cast<char>(c);
      if (c == '\n') break;
    }
    const size_t kept =
        Utf8_Text::Whole_Prefix(std::string_view(bytes, back + read), back) == 0 ? 0 : back;
    // What was read beyond the answer goes back in front of the input.
    const size_t rest = carried_length - carried_next;
    char next[2 * sizeof carried];
    std::memcpy(next, bytes + kept, back + read - kept);
    std::memcpy(next + back + read - kept, carried + carried_next, rest);
    carried_length = back + read - kept + rest;
    carried_next = 0;
    std::memcpy(carried, next, carried_length);
    return capacity - (back - kept);
  }
  return capacity;
}

}  // namespace

size_t Get_Line(char* buffer, size_t capacity, bool whole_characters) {
  Flush();  // the prompt must be on the screen before the answer is read
  size_t length = 0;
  if (input_is_source) return length;
  while (length < capacity) {
    int c = Next_Byte();
    if (c == EOF || c == '\n') return length;
    if (c == '\r') continue;
    buffer[length++] = static_cast<char>(c);
  }
  return whole_characters ? Whole_Answer(buffer, capacity) : length;
}

void Flush() { std::fflush(screen); }

void Use_Error_Stream() {
  Flush();
  screen = stderr;
}

void Leave_Input_To_Sources() { input_is_source = true; }

bool Input_Is_Source() { return input_is_source; }

int Descriptor() { return fileno(screen); }

}  // namespace Console

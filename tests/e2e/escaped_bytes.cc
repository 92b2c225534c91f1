/*
 * Turns escaped case text into raw bytes and raw bytes into readable text; decoding walks the text
 * with one index, which a recursive helper moves past each unit it consumes.
 */
#include "tests/e2e/escaped_bytes.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>

namespace E2E {

namespace {

// Decodes one unit at text[i]; advances i.
std::string Decode_Unit(std::string_view text, size_t& i) {
  char c = text[i++];
  if (c != '\\') return std::string(1, c);
  if (i >= text.size()) throw std::runtime_error("escape at the end of the file");
  char e = text[i++];
  switch (e) {
    case 'N':
      return "\r\n";
    case 'n':
      return "\n";
    case 'r':
      return "\r";
    case 'f':
      return "\f";
    case 'b':
      return "\b";
    case 't':
      return "\t";
    case 'e':
      return "\x1b";
    case 's':
      return " ";
    case '\\':
      return "\\";
    case 'x': {
      if (i + 2 > text.size()) throw std::runtime_error("short \\x escape");
      std::string hex(text.substr(i, 2));
      i += 2;
      return std::string(1, static_cast<char>(std::stoi(hex, nullptr, 16)));
    }
    case '{': {
      size_t close = text.find('}', i);
      if (close == std::string_view::npos) throw std::runtime_error("unclosed \\{");
      int count = std::stoi(std::string(text.substr(i, close - i)));
      i = close + 1;
      while (i < text.size() && (text[i] == '\n' || text[i] == '\r')) ++i;
      if (i >= text.size()) throw std::runtime_error("\\{N} without a unit");
      // The unit may itself carry a count: \{2}\{3}a decodes the inner part to aaa and yields six
      // letters.
      std::string unit = Decode_Unit(text, i);
      std::string out;
      for (int k = 0; k < count; ++k) out += unit;
      return out;
    }
    default:
      throw std::runtime_error(std::string("unknown escape \\") + e);
  }
}

}  // namespace

std::string Decode_Escaped(std::string_view text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    // Drops only breaks present in the text; those produced by \n or \N come back from Decode_Unit
    // and stay.
    if (text[i] == '\n' || text[i] == '\r') {
      ++i;
      continue;
    }
    out += Decode_Unit(text, i);
  }
  return out;
}

std::string Visible(std::string_view bytes) {
  std::string out;
  // Unsigned, so that bytes from 128 up cannot turn negative and match the control range below 32.
  for (unsigned char c : bytes) {
    if (c == '\n') {
      out += "^J\n";
    } else if (c < 32) {
      out += '^';
      // Byte 13 gives 77, the letter M.
      out += static_cast<char>(c + 64);
    } else if (c == 127 || c > 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace E2E

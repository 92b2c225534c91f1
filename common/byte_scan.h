// Searches over text sixteen bytes at a time, for the loops that look at
// every byte of a document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Byte_Scan {

using Bytes = unsigned char __attribute__((vector_size(16)));
using Halves = uint64_t __attribute__((vector_size(16)));

inline Bytes Load(const char* at) {
  Bytes bytes;
  std::memcpy(&bytes, at, sizeof bytes);
  return bytes;
}

// The index of the first byte of the group marked (all ones) in Marks, or
// 16 when none is.
inline size_t First_Marked(Bytes marks) {
  const Halves halves = reinterpret_cast<Halves>(marks);
  if (halves[0] != 0) return static_cast<size_t>(__builtin_ctzll(halves[0]) >> 3);
  if (halves[1] != 0) return 8 + static_cast<size_t>(__builtin_ctzll(halves[1]) >> 3);
  return 16;
}

// The first position in [text, text + size) that holds A, B or C, or Size
// when none does. Reads nothing outside the text: a text of sixteen bytes or
// more ends with its last sixteen bytes, read again.
inline size_t Find_Any_Of(const char* text, size_t size, char a, char b, char c) {
  const unsigned char ua = static_cast<unsigned char>(a);
  const unsigned char ub = static_cast<unsigned char>(b);
  const unsigned char uc = static_cast<unsigned char>(c);
  if (size < 16) {
    for (size_t i = 0; i < size; ++i) {
      const unsigned char x = static_cast<unsigned char>(text[i]);
      if (x == ua || x == ub || x == uc) return i;
    }
    return size;
  }
  auto marks = [&](const char* at) {
    const Bytes x = Load(at);
    return reinterpret_cast<Bytes>((x == ua) | (x == ub) | (x == uc));
  };
  for (size_t i = 0; i + 16 <= size; i += 16) {
    const size_t found = First_Marked(marks(text + i));
    if (found != 16) return i + found;
  }
  const size_t found = First_Marked(marks(text + size - 16));
  return found != 16 ? size - 16 + found : size;
}

}  // namespace Byte_Scan

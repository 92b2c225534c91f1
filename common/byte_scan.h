// Searches over text a word (eight bytes) or a group (sixteen bytes) at a
// time, for the loops that look at every byte of a document. Every search
// here gives the same answer as the plain byte loop its comment describes;
// the tests hold each one against that loop. Some read a few bytes behind
// the range they search: their comments say how many, and the caller keeps
// those bytes readable.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Byte_Scan {

// ---- Words of eight bytes, first byte lowest ----

constexpr size_t Word_Size = sizeof(uint64_t);
constexpr uint64_t Ones = 0x0101010101010101ULL;  // 1 in every byte
constexpr uint64_t High_Bits = Ones * 0x80;       // the high bit of every byte
constexpr uint64_t Low_Bits = Ones * 0x7F;        // the other bits of every byte

// Reverses the byte order of a word.
constexpr uint64_t Byte_Swap(uint64_t word) {
#if defined(__GNUC__)
  return __builtin_bswap64(word);
#else
  uint64_t swapped = 0;
  for (size_t i = 0; i < Word_Size; ++i) {
    swapped = (swapped << 8) | (word & 0xFF);
    word >>= 8;
  }
  return swapped;
#endif
}

// A word as it stands in memory, turned so that its first byte is lowest.
constexpr uint64_t In_Memory_Order(uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) word = Byte_Swap(word);
  return word;
}

// The eight bytes from At as one number, the first byte lowest, whatever the
// machine's byte order: the order the marks below are counted in.
inline uint64_t Load_Low_First(const char* at) {
  uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return In_Memory_Order(word);
}

// The eight bytes from At as one number, the first byte highest: comparing
// such numbers compares the bytes as unsigned characters, in order.
inline uint64_t Load_High_First(const char* at) {
  uint64_t word;
  std::memcpy(&word, at, sizeof word);
  if constexpr (std::endian::native == std::endian::little) word = Byte_Swap(word);
  return word;
}

// The index (0..7) of the lowest byte marked by its high bit; Marks is not 0
// (which spares the compiler the test for 0 that std::countr_zero makes).
inline size_t Lowest_Marked(uint64_t marks) {
#if defined(__GNUC__)
  return static_cast<size_t>(__builtin_ctzll(marks) >> 3);
#else
  return static_cast<size_t>(std::countr_zero(marks) >> 3);
#endif
}

// Marks the bytes that are exactly a blank (32), each one exactly:
// y & 7f..7f + 7f..7f sets the high bit of every byte of y but zero, and no
// carry crosses a byte.
inline uint64_t Blank_Marks(uint64_t word) {
  const uint64_t y = word ^ (Ones * ' ');
  return ~(((y & Low_Bits) + Low_Bits) | y | Low_Bits);
}

// Marks bytes above 32 (code 33 and up): the lowest mark is exact, since a
// carry comes only out of a byte that is itself marked; higher ones are not.
inline uint64_t Above_Blank_Marks(uint64_t word) {
  return ((word + Ones * (127 - 32)) | word) & High_Bits;
}

// The first position in [From, Size) that holds a byte above 32, or Size
// when none does. Reads up to seven bytes behind Size.
inline size_t First_Above_Blank(const char* text, size_t from, size_t size) {
  for (size_t i = from; i < size; i += Word_Size) {
    const uint64_t above = Above_Blank_Marks(Load_Low_First(text + i));
    if (above != 0) return std::min(size, i + Lowest_Marked(above));
  }
  return size;
}

// The gaps (runs of blanks, code 32 only) that begin in (First, Used): the
// blanks whose byte before is no blank. The byte at First is no blank.
// Stores the index of each from the left in Starts and returns the count.
// Reads up to seven bytes behind Used.
inline int Gap_Starts(const char* line, int first, int used, int* starts) {
  int gaps = 0;
  uint64_t blank_before = 0;  // the byte before the word, as a mark in byte 0
  for (int i = first + 1; i < used; i += static_cast<int>(Word_Size)) {
    uint64_t blanks = Blank_Marks(Load_Low_First(line + i));
    const int left = used - i;
    if (left < static_cast<int>(Word_Size)) blanks &= (uint64_t{1} << (8 * left)) - 1;
    uint64_t run_starts = blanks & ~((blanks << 8) | blank_before);
    blank_before = blanks >> 56;
    for (; run_starts != 0; run_starts &= run_starts - 1) {
      starts[gaps++] = i + static_cast<int>(Lowest_Marked(run_starts));
    }
  }
  return gaps;
}

// ---- Groups of sixteen bytes ----

using Bytes = unsigned char __attribute__((vector_size(16)));
using Halves = uint64_t __attribute__((vector_size(16)));
constexpr size_t Group_Size = sizeof(Bytes);

inline Bytes Load(const char* at) {
  Bytes bytes;
  std::memcpy(&bytes, at, sizeof bytes);
  return bytes;
}

// Marks the bytes of the group below Limit.
inline Bytes Below(Bytes group, unsigned char limit) {
  return reinterpret_cast<Bytes>(group < limit);
}

// Group_Bits without the machine's own instruction: the high bit of byte K
// of a half, times the constant, lands on bit 56 + K, and no other product
// reaches that byte.
inline uint32_t Portable_Group_Bits(Bytes marks) {
  const Halves halves = reinterpret_cast<Halves>(marks);
  const auto bits = [](uint64_t half) {
    return static_cast<uint32_t>(((In_Memory_Order(half) & High_Bits) * 0x0002040810204081ULL) >>
                                 56);
  };
  return bits(halves[0]) | (bits(halves[1]) << 8);
}

// The marks of a group (each byte all ones or zero) as bits: bit I is set
// when byte I is marked.
inline uint32_t Group_Bits(Bytes marks) {
#if defined(__SSE2__)
  return static_cast<uint32_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(marks)));
#else
  return Portable_Group_Bits(marks);
#endif
}

// The bytes at most 32 among the 64 from At, as bits: bit I is set when
// At[I] is at most 32. Reads the 64 bytes.
inline uint64_t Blank_Like_Bits_64(const char* at) {
  constexpr unsigned char Blank = ' ';
  uint64_t bits = 0;
  for (size_t i = 0; i < 4; ++i) {
    const uint64_t group = Group_Bits(reinterpret_cast<Bytes>(Load(at + i * Group_Size) <= Blank));
    bits |= group << (i * Group_Size);
  }
  return bits;
}

// The index of the first byte of the group marked (all ones) in Marks, or
// 16 when none is: without a branch, as the place of the mark in a group
// ends at random.
inline size_t First_Marked(Bytes marks) {
  return static_cast<size_t>(std::countr_zero(Group_Bits(marks) | (uint32_t{1} << Group_Size)));
}

// The first position from I on that holds a byte at most 32. The text must
// hold one there, and up to fifteen bytes behind it must be readable (a text
// followed by sixteen blanks has both). Words are mostly shorter than a
// group: their end is found without a second round.
inline size_t Padded_Word_End(const char* text, size_t i) {
  constexpr unsigned char Blank = ' ';
  for (;; i += Group_Size) {
    const uint32_t found = Group_Bits(reinterpret_cast<Bytes>(Load(text + i) <= Blank));
    if (found != 0) return i + static_cast<size_t>(std::countr_zero(found));
  }
}

// The first position in [text, text + size) that holds A, B or C, or Size
// when none does. Reads nothing outside the text: a text of sixteen bytes or
// more ends with its last sixteen bytes, read again.
inline size_t Find_Any_Of(const char* text, size_t size, char a, char b, char c) {
  const unsigned char ua = static_cast<unsigned char>(a);
  const unsigned char ub = static_cast<unsigned char>(b);
  const unsigned char uc = static_cast<unsigned char>(c);
  if (size < Group_Size) {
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
  for (size_t i = 0; i + Group_Size <= size; i += Group_Size) {
    const size_t found = First_Marked(marks(text + i));
    if (found != Group_Size) return i + found;
  }
  const size_t found = First_Marked(marks(text + size - Group_Size));
  return found != Group_Size ? size - Group_Size + found : size;
}

// The first position in [text, text + size) that holds a byte below Low or
// above High, or Size when none does. Reads nothing outside the text, as
// Find_Any_Of.
inline size_t First_Outside(const char* text, size_t size, unsigned char low, unsigned char high) {
  if (size < Group_Size) {
    for (size_t i = 0; i < size; ++i) {
      const unsigned char x = static_cast<unsigned char>(text[i]);
      if (x < low || x > high) return i;
    }
    return size;
  }
  auto marks = [&](const char* at) {
    const Bytes x = Load(at);
    return reinterpret_cast<Bytes>((x < low) | (x > high));
  };
  for (size_t i = 0; i + Group_Size <= size; i += Group_Size) {
    const size_t found = First_Marked(marks(text + i));
    if (found != Group_Size) return i + found;
  }
  const size_t found = First_Marked(marks(text + size - Group_Size));
  return found != Group_Size ? size - Group_Size + found : size;
}

// What Scan_Line found in a line's bytes.
struct Line_Scan {
  size_t Stop;          // the first line end, form feed, CR or 26; or Size
  size_t First_Marked;  // the first tab, A or B before Stop; or Stop
  bool Ascii;           // no byte before Stop is above 127
};

// The two marks of Scan_Line, each in every byte of a group: made once for
// as long as the marks stay, not for every line.
struct Line_Mark_Groups {
  Line_Mark_Groups(char a, char b)
      : A(Bytes{} + static_cast<unsigned char>(a)), B(Bytes{} + static_cast<unsigned char>(b)) {}
  Bytes A;
  Bytes B;
};

// One pass over a text for the source loop, sixteen bytes at a time: where
// the line stops (the first byte that is LF, form feed, CR or 26, as the
// plain loop "for i: if c in {10, 12, 13, 26} stop"), where the first tab,
// A or B before that stands, and whether any byte before it is above 127.
// A group is first tested for anything special at all: read as signed
// bytes, one operation finds those below 32 and those above 127 together,
// two compares find A and B. Most groups hold none of them and cost that one
// test; where the first special byte is the line end, the scan ends there.
// Only another group is sorted into stops, marks and high bytes, a group at
// a time. Reads up to fifteen bytes behind Size.
inline Line_Scan Scan_Line(const char* text, size_t size, const Line_Mark_Groups& marks) {
  const Bytes ga = marks.A;
  const Bytes gb = marks.B;
#if defined(__SSE2__)
  // A signed byte minus 32, saturated, is negative (its high bit set) just
  // when the byte is below 32 or above 127.
  const __m128i blank = _mm_set1_epi8(32);
  const __m128i sa = reinterpret_cast<__m128i>(ga);
  const __m128i sb = reinterpret_cast<__m128i>(gb);
  const auto special = [&](Bytes x) {
    const __m128i s = reinterpret_cast<__m128i>(x);
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(
        _mm_subs_epi8(s, blank), _mm_or_si128(_mm_cmpeq_epi8(s, sa), _mm_cmpeq_epi8(s, sb)))));
  };
#else
  using Signed = signed char __attribute__((vector_size(16)));
  const auto special = [ga, gb](Bytes x) {
    const Signed s = reinterpret_cast<Signed>(x);
    return Group_Bits(reinterpret_cast<Bytes>((s < 32) | (x == ga) | (x == gb)));
  };
#endif
  size_t i = 0;
  Bytes x;
  uint32_t events;
  for (;; i += Group_Size) {
    if (i >= size) return {size, size, true};
    x = Load(text + i);
    events = special(x);
    if (events != 0) break;
  }
  // Mostly the first special byte is the line end, all before it plain.
  {
    const size_t at = i + static_cast<size_t>(std::countr_zero(events));
    if (at >= size) return {size, size, true};
    if (text[at] == '\n') return {at, at, true};
  }
  size_t first_marked = size;
  bool ascii = true;
  for (;;) {
    const size_t left = size - i;
    const uint32_t in_line = left < Group_Size ? (uint32_t{1} << left) - 1 : 0xFFFF;
    const uint32_t stops =
        Group_Bits(reinterpret_cast<Bytes>((x == '\n') | (x == '\f') | (x == '\r') | (x == 26))) &
        in_line;
    const uint32_t before = stops != 0 ? (stops & (0 - stops)) - 1 : in_line;  // the bytes before
    const uint32_t marked =
        Group_Bits(reinterpret_cast<Bytes>((x == '\t') | (x == ga) | (x == gb))) & before;
    if (marked != 0 && first_marked == size) {
      first_marked = i + static_cast<size_t>(std::countr_zero(marked));
    }
    if ((Group_Bits(x) & before) != 0) ascii = false;
    if (stops != 0) {
      const size_t stop = i + static_cast<size_t>(std::countr_zero(stops));
      return {stop, first_marked < stop ? first_marked : stop, ascii};
    }
    for (;;) {
      i += Group_Size;
      if (i >= size) return {size, first_marked, ascii};
      x = Load(text + i);
      if (special(x) != 0) break;
    }
  }
}

inline Line_Scan Scan_Line(const char* text, size_t size, char a, char b) {
  return Scan_Line(text, size, Line_Mark_Groups(a, b));
}

}  // namespace Byte_Scan

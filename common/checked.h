// Bounded integers: the counts, positions and settings of the formatter have
// fixed ranges (0..200 lines on a page, 0..32000 page numbers, 16-bit
// settings, 0..32767 argument values). A value that would leave its range
// raises range_error, so that the failure reaches the operation whose message
// names it instead of wrapping silently.
#pragma once

#include <concepts>
#include <cstdint>
#include <exception>
#include <utility>

struct range_error : std::exception {
  const char* what() const noexcept override { return "range_error"; }
};

// Checks that V lies in Lo..Hi and returns it, in its own type: a value
// checked to fit a smaller type is converted by the caller that knows it.
template <long Lo, long Hi, std::integral Integer>
constexpr Integer Check_Range(Integer v) {
  if (std::cmp_less(v, Lo) || std::cmp_greater(v, Hi)) throw range_error();
  return v;
}

template <long Lo, long Hi>
class Bounded {
 public:
  constexpr Bounded() : value_(Lo) {}
  constexpr Bounded(long v) : value_(static_cast<int>(Check_Range<Lo, Hi>(v))) {}  // NOLINT

  constexpr operator int() const { return value_; }  // NOLINT
  constexpr int Get() const { return value_; }

  constexpr Bounded& operator=(long v) {
    value_ = static_cast<int>(Check_Range<Lo, Hi>(v));
    return *this;
  }
  constexpr Bounded& operator+=(long d) { return *this = static_cast<long>(value_) + d; }
  constexpr Bounded& operator-=(long d) { return *this = static_cast<long>(value_) - d; }
  constexpr Bounded& operator++() { return *this += 1; }
  constexpr Bounded& operator--() { return *this -= 1; }

 private:
  int value_;
};

// The 16-bit signed settings of the engine and the registers.
constexpr int16_t To_Int16(long v) {
  return static_cast<int16_t>(Check_Range<INT16_MIN, INT16_MAX>(v));
}

// The 15-bit bound: the largest argument value, line number, count of the
// diagnostics, contents level, settings stack depth.
constexpr int Max_Natural_15 = 32767;

// Values read from command arguments, counts of the diagnostics.
using Natural_15 = Bounded<0, Max_Natural_15>;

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

// Raised where a value leaves its range. A checked value carries itself and
// its bounds, so that the report can say which value left which range;
// Low > High means no single value was checked (a text that would not fit).
struct range_error : std::exception {
  range_error() = default;
  range_error(long value, long low, long high) : Value(value), Low(low), High(high) {}
  const char* what() const noexcept override { return "range_error"; }
  bool Has_Range() const { return Low <= High; }

  long Value = 0;
  long Low = 0;
  long High = -1;
};

// Checks that V lies in Lo..Hi and returns it, in its own type: a value
// checked to fit a smaller type is converted by the caller that knows it.
template <long Lo, long Hi, std::integral Integer>
constexpr Integer Check_Range(Integer v) {
  if (std::cmp_less(v, Lo) || std::cmp_greater(v, Hi)) {
    throw range_error(static_cast<long>(v), Lo, Hi);
  }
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

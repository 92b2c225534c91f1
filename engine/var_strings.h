// Bounded text held in a fixed-size value: the header and footer parts, the
// page-number template, variable values and macro lines are at most 100
// characters. Storing a longer text raises range_error and stores nothing.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "common/checked.h"

template <size_t Capacity>
class Bounded_Text {
 public:
  constexpr Bounded_Text() = default;

  void Clear() { length_ = 0; }
  // An empty text may have no storage at all (a null data pointer), which
  // memcpy must not be given.
  void Assign(std::string_view text) {
    if (text.size() > Capacity) throw range_error();
    if (!text.empty()) std::memcpy(data_, text.data(), text.size());
    length_ = text.size();
  }
  void Append(std::string_view text) {
    if (length_ + text.size() > Capacity) throw range_error();
    if (!text.empty()) std::memcpy(data_ + length_, text.data(), text.size());
    length_ += text.size();
  }
  void Append(char c) {
    if (length_ == Capacity) throw range_error();
    data_[length_++] = c;
  }

  std::string_view View() const { return std::string_view(data_, length_); }
  size_t Length() const { return length_; }
  bool Empty() const { return length_ == 0; }

  static constexpr size_t Max_Length = Capacity;

 private:
  size_t length_ = 0;
  char data_[Capacity] = {};
};

namespace Var_Strings {

constexpr size_t Max_Length = 100;
using Var_String = Bounded_Text<Max_Length>;

inline void Clear(Var_String& v) { v.Clear(); }
inline Var_String To_Var(char c) {
  Var_String v;
  v.Append(c);
  return v;
}
inline Var_String To_Var(std::string_view text) {
  Var_String v;
  v.Assign(text);
  return v;
}
inline std::string To_String(const Var_String& v) { return std::string(v.View()); }
inline size_t Length(const Var_String& v) { return v.Length(); }

}  // namespace Var_Strings

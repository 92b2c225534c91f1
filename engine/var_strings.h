// The variable strings: the header and footer parts, the page-number
// template, variable values and macro lines are at most 100 characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/bounded_text.h"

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

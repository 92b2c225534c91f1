// Names are compared as fixed-width keys: padded with blanks on the right,
// cut when longer; case and blanks count.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

template <size_t Width>
using Name_Key = std::array<char, Width>;

template <size_t Width>
Name_Key<Width> Make_Name_Key(std::string_view name) {
  Name_Key<Width> key;
  key.fill(' ');
  if (name.size() > Width) name = name.substr(0, Width);
  name.copy(key.data(), name.size());
  return key;
}

struct Name_Key_Hash {
  template <size_t Width>
  size_t operator()(const Name_Key<Width>& key) const noexcept {
    return std::hash<std::string_view>()(std::string_view(key.data(), Width));
  }
};

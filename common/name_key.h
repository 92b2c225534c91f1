// Names are compared as fixed-width keys: padded with blanks on the right,
// cut when longer; case and blanks count.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// A cheap hash for the short keys looked up on every command line: the key
// is read eight bytes at a time and mixed by multiplication.
struct Name_Key_Hash {
  template <size_t Width>
  size_t operator()(const Name_Key<Width>& key) const noexcept {
    uint64_t hash = 0x9E3779B97F4A7C15ULL;
    size_t i = 0;
    for (; i + 8 <= Width; i += 8) {
      uint64_t chunk;
      std::memcpy(&chunk, key.data() + i, 8);
      hash = (hash ^ chunk) * 0xFF51AFD7ED558CCDULL;
    }
    uint64_t tail = 0;
    std::memcpy(&tail, key.data() + i, Width - i);
    hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53ULL;
    return static_cast<size_t>(hash ^ (hash >> 32));
  }
};

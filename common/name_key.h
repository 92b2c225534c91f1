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

// The first two bytes of a name's key (blanks past the name's end) as one
// number below Key_Starts: the place of a name in tables indexed by how its
// key begins.
constexpr size_t Key_Starts = size_t{1} << 16;
inline size_t Key_Start(std::string_view name) {
  const auto byte = [name](size_t i) {
    return static_cast<size_t>(static_cast<unsigned char>(i < name.size() ? name[i] : ' '));
  };
  return byte(0) | byte(1) << 8;
}
template <size_t Width>
size_t Key_Start(const Name_Key<Width>& key) {
  static_assert(Width >= 2);
  return Key_Start(std::string_view(key.data(), 2));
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

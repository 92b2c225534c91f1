// Bounded text held in a fixed-size value, for texts of a fixed greatest
// length that live in tables and settings: no allocation, and storing a
// longer text raises range_error and stores nothing.
#pragma once

#include <cstddef>
#include <cstring>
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
    if (text.size() > Capacity) throw range_error(static_cast<long>(text.size()), 0, Capacity);
    if (!text.empty()) std::memcpy(data_, text.data(), text.size());
    length_ = text.size();
  }
  void Append(std::string_view text) {
    if (length_ + text.size() > Capacity) {
      throw range_error(static_cast<long>(length_ + text.size()), 0, Capacity);
    }
    if (!text.empty()) std::memcpy(data_ + length_, text.data(), text.size());
    length_ += text.size();
  }
  void Append(char c) {
    if (length_ == Capacity) throw range_error(static_cast<long>(Capacity) + 1, 0, Capacity);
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

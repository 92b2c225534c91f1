/*
 * Stores and finds the registers and user variables of one run. Get_Var tries direct pointers to
 * stored values, by single character or by recently found name, before it builds a padded key and
 * searches the map; Set_Var uses only the one-character table. The pointers lead to the map's own
 * values, so an update in place shows through all of them. A bad register letter throws to the
 * caller, while a failure in Set_Var is logged instead.
 */
#include "variables/variable.h"

#include <algorithm>
#include <charconv>

#include "common/constants.h"
#include "common/messages.h"

namespace Variable {

namespace {

int Register_Index(char letter) {
  if (letter < 'a' || letter > 'z') throw range_error();
  return letter - 'a';
}

}  // namespace

Var_Strings::Var_String** State::One_Character_Slot(std::string_view name) {
  // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
  return name.size() == 1 ? &one_character_values_[static_cast<unsigned char>(name[0])] : nullptr;
}

void State::Set_Register(char letter, int16_t value) { registers_[Register_Index(letter)] = value; }

int16_t State::Register(char letter) const { return registers_[Register_Index(letter)]; }

Bounded_Text<8> State::Register_Image(char letter) const {
  char digits[8];
  auto result = std::to_chars(digits, digits + sizeof digits, Register(letter));
  Bounded_Text<8> image;
  image.Assign(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
  return image;
}

uint64_t State::New_Version() {
  static uint64_t last_version = 0;
  return ++last_version;
}

void State::Set_Var(std::string_view name, std::string_view value) {
  version_ = New_Version();
  try {
    Var_Strings::Var_String** slot = One_Character_Slot(name);
    Var_Strings::Var_String* known = slot != nullptr ? *slot : nullptr;
    if (known == nullptr) {
      Key key = Make_Name_Key<Variable_Name_Length>(name);
      auto found = variables_.find(key);
      if (found == variables_.end()) {
        // Converted before the insertion, so a value that is too long throws while map and slot
        // are still untouched.
        Var_Strings::Var_String stored = Var_Strings::To_Var(value);
        found = variables_.emplace(key, stored).first;
        if (slot != nullptr) *slot = &found->second;
        return;
      }
      known = &found->second;
      if (slot != nullptr) *slot = known;
    }
    // Clearing first is what leaves the variable empty when Assign throws.
    known->Clear();
    known->Assign(value);
  } catch (...) {
    Messages::Error(Constants::Message::M_4_2_V, Messages::Subject{{name}});
  }
}

std::string_view State::Get_Var(std::string_view name) const {
  if (name.size() == 1) {
    const Var_Strings::Var_String* known =
        one_character_values_[static_cast<unsigned char>(name[0])];
    if (known != nullptr) return known->View();
  }
  // Longer names would not fit the entry's text, and size 0 must stay free to mark an unused
  // entry.
  const bool keep = name.size() >= 2 && name.size() <= Variable_Name_Length;
  Recent_Name* recent = nullptr;
  if (keep) {
    recent = &recent_names_[(static_cast<unsigned char>(name[0]) + name.size()) % Recent_Names];
    // Sizes are compared first because text may still hold the tail of a longer name kept there
    // earlier.
    if (recent->size == name.size() && std::equal(name.begin(), name.end(), recent->text.begin())) {
      return recent->value->View();
    }
  }
  auto found = variables_.find(Make_Name_Key<Variable_Name_Length>(name));
  if (found == variables_.end()) return {};
  if (keep) {
    name.copy(recent->text.data(), name.size());
    recent->size = name.size();
    recent->value = &found->second;
  }
  return found->second.View();
}

}  // namespace Variable

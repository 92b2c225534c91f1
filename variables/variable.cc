#include "variables/variable.h"

#include <array>
#include <charconv>
#include <functional>
#include <unordered_map>

#include "common/characters.h"
#include "common/checked.h"
#include "common/constants.h"
#include "common/messages.h"
#include "common/name_key.h"
#include "engine/var_strings.h"

namespace Variable {

namespace {

using Key = Name_Key<Variable_Name_Length>;

Key Make_Key(std::string_view name) { return Make_Name_Key<Variable_Name_Length>(name); }

constexpr int Register_Count = 26;

bool auto_paragraph = false;
Natural_15 bold_count = 0;
Natural_15 center_count = 0;
Natural_15 underline_count = 0;
char command_character = Characters::Default_Command_Character;
char escape_character = Characters::Default_Escape_Character;
char variable_character = Characters::Default_Variable_Character;
std::array<int16_t, Register_Count> registers{};

// Keys are unique (a second Set_Var updates the pair in place), so a lookup
// by key finds what a newest-first search would. Nodes never move, so the
// views handed out by Get_Var stay valid.
std::unordered_map<Key, Var_Strings::Var_String, Name_Key_Hash> variables;
// The stored values of the one-character names (the macro parameters are set
// on every macro call), once they exist; null before.
std::array<Var_Strings::Var_String*, 256> one_character_values{};

Var_Strings::Var_String** One_Character_Slot(std::string_view name) {
  return name.size() == 1 ? &one_character_values[static_cast<unsigned char>(name[0])] : nullptr;
}

int Register_Index(char letter) {
  if (letter < 'a' || letter > 'z') throw range_error();
  return letter - 'a';
}

}  // namespace

void Initialize() {
  auto_paragraph = false;
  bold_count = 0;
  center_count = 0;
  underline_count = 0;
  command_character = Characters::Default_Command_Character;
  escape_character = Characters::Default_Escape_Character;
  variable_character = Characters::Default_Variable_Character;
  registers.fill(0);
  variables.clear();
  one_character_values.fill(nullptr);
}

bool Auto_Paragraph() { return auto_paragraph; }
void Set_Auto_Paragraph(bool value) { auto_paragraph = value; }
int Bold_Count() { return bold_count; }
void Set_Bold_Count(int value) { bold_count = value; }
int Center_Count() { return center_count; }
void Set_Center_Count(int value) { center_count = value; }
int Underline_Count() { return underline_count; }
void Set_Underline_Count(int value) { underline_count = value; }
char Command_Character() { return command_character; }
void Set_Command_Character(char value) { command_character = value; }
char Escape_Character() { return escape_character; }
void Set_Escape_Character(char value) { escape_character = value; }
char Variable_Character() { return variable_character; }
void Set_Variable_Character(char value) { variable_character = value; }

void Set_Register(char letter, int16_t value) { registers[Register_Index(letter)] = value; }

int16_t Register(char letter) { return registers[Register_Index(letter)]; }

Bounded_Text<8> Register_Image(char letter) {
  char digits[8];
  auto result = std::to_chars(digits, digits + sizeof digits, Register(letter));
  Bounded_Text<8> image;
  image.Assign(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
  return image;
}

void Set_Var(std::string_view name, std::string_view value) {
  try {
    Var_Strings::Var_String** slot = One_Character_Slot(name);
    Var_Strings::Var_String* known = slot != nullptr ? *slot : nullptr;
    if (known == nullptr) {
      Key key = Make_Key(name);
      auto found = variables.find(key);
      if (found == variables.end()) {
        Var_Strings::Var_String stored = Var_Strings::To_Var(value);
        found = variables.emplace(key, stored).first;
        if (slot != nullptr) *slot = &found->second;
        return;
      }
      known = &found->second;
      if (slot != nullptr) *slot = known;
    }
    known->Clear();
    known->Assign(value);
  } catch (...) {
    Messages::Error(Constants::Message::M_4_2_V, Messages::Subject{{name}});
  }
}

std::string_view Get_Var(std::string_view name) {
  Var_Strings::Var_String** slot = One_Character_Slot(name);
  if (slot != nullptr && *slot != nullptr) return (*slot)->View();
  auto found = variables.find(Make_Key(name));
  if (found == variables.end()) return {};
  return found->second.View();
}

}  // namespace Variable

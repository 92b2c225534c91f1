// The state of the formatter that is not the engine's own: the per-line
// settings that source processing consults, the 26 number registers and the
// user variables, one object per run. The source position is a package of
// its own in common/.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "common/bounded_text.h"
#include "common/characters.h"
#include "common/checked.h"
#include "common/name_key.h"
#include "engine/var_strings.h"

namespace Variable {

constexpr int Register_Count = 26;
constexpr int Variable_Name_Length = 20;

// A new object holds the start-up values. It hands out views of its values,
// so it is neither copied nor moved.
class State {
 public:
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // The three counts hold 0..32767; a value outside raises range_error.
  bool Auto_Paragraph() const { return auto_paragraph_; }
  void Set_Auto_Paragraph(bool value) { auto_paragraph_ = value; }
  int Bold_Count() const { return bold_count_; }
  void Set_Bold_Count(int value) { bold_count_ = value; }
  int Center_Count() const { return center_count_; }
  void Set_Center_Count(int value) { center_count_ = value; }
  int Underline_Count() const { return underline_count_; }
  void Set_Underline_Count(int value) { underline_count_ = value; }
  char Command_Character() const { return command_character_; }
  void Set_Command_Character(char value) { command_character_ = value; }
  char Escape_Character() const { return escape_character_; }
  void Set_Escape_Character(char value) { escape_character_ = value; }
  char Variable_Character() const { return variable_character_; }
  void Set_Variable_Character(char value) { variable_character_ = value; }

  // Registers "a".."z"; the caller checks the letter (another raises
  // range_error).
  void Set_Register(char letter, int16_t value);
  int16_t Register(char letter) const;
  // Decimal digits without blanks or leading zeros ("0" for zero).
  Bounded_Text<8> Register_Image(char letter) const;

  // User variables: names are 20-character keys (padded with blanks, cut
  // when longer; case and blanks count). A value over 100 characters is
  // reported as "4.2.V" (an existing variable is left empty, a new one is
  // not created).
  void Set_Var(std::string_view name, std::string_view value);
  // The value, or an empty text for an unknown name. The view stays valid
  // until the same variable is set again.
  std::string_view Get_Var(std::string_view name) const;
  // A number that no other state and no other moment of this one has: it
  // changes with every Set_Var, so an unchanged number means no variable
  // was set in between.
  uint64_t Version() const { return version_; }

 private:
  using Key = Name_Key<Variable_Name_Length>;

  // The next of the numbers that Version hands out, over all states.
  static uint64_t New_Version();

  Var_Strings::Var_String** One_Character_Slot(std::string_view name);

  bool auto_paragraph_ = false;
  Natural_15 bold_count_ = 0;
  Natural_15 center_count_ = 0;
  Natural_15 underline_count_ = 0;
  char command_character_ = Characters::Default_Command_Character;
  char escape_character_ = Characters::Default_Escape_Character;
  char variable_character_ = Characters::Default_Variable_Character;
  std::array<int16_t, Register_Count> registers_{};
  uint64_t version_ = New_Version();
  // Keys are unique (a second Set_Var updates the pair in place), so a lookup
  // by key finds what a newest-first search would. Nodes never move, so the
  // views handed out by Get_Var stay valid.
  std::unordered_map<Key, Var_Strings::Var_String, Name_Key_Hash> variables_;
  // The stored values of the one-character names (the macro parameters are
  // set on every macro call), once they exist; null before.
  std::array<Var_Strings::Var_String*, 256> one_character_values_{};
  // Longer names found lately, by the name as written (a text names the same
  // few variables over and over): a name seen here needs no key and no hash.
  // Only found names are kept, and a found value never moves, so an entry
  // stays right whatever is set or added later.
  struct Recent_Name {
    std::array<char, Variable_Name_Length> text{};
    size_t size = 0;  // 0: no name kept here
    const Var_Strings::Var_String* value = nullptr;
  };
  static constexpr size_t Recent_Names = 4;
  mutable std::array<Recent_Name, Recent_Names> recent_names_{};
};

}  // namespace Variable

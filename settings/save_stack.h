// Saving and restoring the whole formatting setup ("save"/"restore"): the
// engine's values and flags, the special characters, automatic paragraphs,
// the enable switches for bold and underline, and the three line counts.
#pragma once

#include <array>
#include <cstdint>
#include <deque>

#include "common/characters.h"
#include "common/checked.h"
#include "engine/fof.h"
#include "variables/variable.h"

namespace Save_Stack {

constexpr int Max_Depth = Max_Natural_15;

// The stack of one run; a new one is empty.
class Stack {
 public:
  // Pushes a snapshot; "4.1.U" when it cannot.
  void Save(FOF::Formatted_File file, const Variable::State& variables, bool bold_enabled,
            bool underline_enabled);
  // Pops the newest snapshot and puts it back, the two switches included;
  // "4.1.T" when nothing is saved.
  void Restore(FOF::Formatted_File file, Variable::State& variables, bool& bold_enabled,
               bool& underline_enabled);
  int Depth() const { return depth_; }

 private:
  struct Settings_Snapshot {
    std::array<int16_t, FOF::Value_Kind_Count> Values{};
    std::array<bool, FOF::Flag_Kind_Count> Flags{};
    char Command_Character = Characters::Default_Command_Character;
    char Escape_Character = Characters::Default_Escape_Character;
    char Variable_Character = Characters::Default_Variable_Character;
    bool Auto_Paragraph = false;
    bool Bold_Enabled = true;
    bool Underline_Enabled = true;
    int16_t Bold_Count = 0;
    int16_t Center_Count = 0;
    int16_t Underline_Count = 0;
    Settings_Snapshot* Newer = nullptr;
    Settings_Snapshot* Older = nullptr;
  };

  // Slots are never released: a restore only moves Top down, and the next
  // save at that depth writes into the slot already above it. Every slot of
  // every chain is kept here, so that none becomes unreachable when a save
  // on an empty stack starts a new chain.
  std::deque<Settings_Snapshot> slots_;
  Natural_15 depth_ = 0;
  Settings_Snapshot* top_ = nullptr;
};

}  // namespace Save_Stack

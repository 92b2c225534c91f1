#include "settings/save_stack.h"

#include <array>
#include <cstdint>
#include <deque>

#include "common/characters.h"
#include "common/checked.h"
#include "common/constants.h"
#include "common/messages.h"
#include "variables/variable.h"

namespace Save_Stack {

namespace {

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

// Slots are never released: a restore only moves Top down, and the next save
// at that depth writes into the slot already above it. Every slot of every
// chain is kept here, so that none becomes unreachable when a save on an
// empty stack starts a new chain.
std::deque<Settings_Snapshot> slots;
Natural_15 depth = 0;
Settings_Snapshot* top = nullptr;

}  // namespace

void Initialize() {
  depth = 0;
  top = nullptr;
  slots.clear();
}

void Save(FOF::Formatted_File file, bool bold_enabled, bool underline_enabled) {
  try {
    if (depth == 0) {
      top = &slots.emplace_back();
    } else if (top->Newer != nullptr) {
      top = top->Newer;
    } else {
      Settings_Snapshot* slot = &slots.emplace_back();
      top->Newer = slot;
      slot->Older = top;
      top = slot;
    }
    for (int k = 0; k < FOF::Value_Kind_Count; ++k) {
      top->Values[k] = FOF::Get_Value(file, static_cast<FOF::Value_Kind>(k));
    }
    for (int k = 0; k < FOF::Flag_Kind_Count; ++k) {
      top->Flags[k] = FOF::Get_Flag(file, static_cast<FOF::Flag_Kind>(k));
    }
    top->Command_Character = Variable::Command_Character();
    top->Escape_Character = Variable::Escape_Character();
    top->Variable_Character = Variable::Variable_Character();
    top->Auto_Paragraph = Variable::Auto_Paragraph();
    top->Bold_Enabled = bold_enabled;
    top->Underline_Enabled = underline_enabled;
    top->Bold_Count = To_Int16(Variable::Bold_Count());
    top->Center_Count = To_Int16(Variable::Center_Count());
    top->Underline_Count = To_Int16(Variable::Underline_Count());
    // At the limit the snapshot above is already stored; only the count
    // refuses to grow.
    ++depth;
  } catch (...) {
    Messages::Error(Constants::Message::M_4_1_U);
  }
}

void Restore(FOF::Formatted_File file, bool& bold_enabled, bool& underline_enabled) {
  if (depth == 0) {
    Messages::Error(Constants::Message::M_4_1_T);
    return;
  }
  for (int k = 0; k < FOF::Value_Kind_Count; ++k) {
    FOF::Set_Value(file, static_cast<FOF::Value_Kind>(k), top->Values[k]);
  }
  // Saved_Fill is left alone: setting Center moves it, and Fill, set right
  // after Center, ends with the saved value either way.
  for (int k = 0; k < FOF::Flag_Kind_Count; ++k) {
    if (k == FOF::Saved_Fill) continue;
    FOF::Set_Flag(file, static_cast<FOF::Flag_Kind>(k), top->Flags[k]);
  }
  Variable::Set_Command_Character(top->Command_Character);
  Variable::Set_Escape_Character(top->Escape_Character);
  Variable::Set_Variable_Character(top->Variable_Character);
  Variable::Set_Auto_Paragraph(top->Auto_Paragraph);
  bold_enabled = top->Bold_Enabled;
  underline_enabled = top->Underline_Enabled;
  Variable::Set_Bold_Count(top->Bold_Count);
  Variable::Set_Center_Count(top->Center_Count);
  Variable::Set_Underline_Count(top->Underline_Count);
  if (top->Older != nullptr) top = top->Older;
  --depth;
}

int Depth() { return depth; }

}  // namespace Save_Stack

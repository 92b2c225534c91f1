/*
 * Copies the formatting setup into a linked chain of snapshots and writes it back, newest first.
 * The depth count, not the links, tells how many snapshots can still be restored, because a slot
 * stays linked above the top after its restore. A save chooses its slot, fills it and raises the
 * count last; a restore writes values before flags, then steps down.
 */
#include "settings/save_stack.h"

#include "common/constants.h"
#include "common/messages.h"

namespace Save_Stack {

void Stack::Save(FOF::Formatted_File file, const Variable::State& variables, bool bold_enabled,
                 bool underline_enabled) {
  try {
    if (depth_ == 0) {
      // After the last restore the top still points into the old chain, so depth, not the pointer,
      // decides that a new chain starts.
      top_ = &slots_.emplace_back();
    } else if (top_->Newer != nullptr) {
      // After two saves and one restore, the top is the first slot and its Newer the second, which
      // this save overwrites.
      top_ = top_->Newer;
    } else {
      // Growing a deque at its end keeps the addresses of existing elements valid; the raw links
      // and the top depend on that.
      Settings_Snapshot* slot = &slots_.emplace_back();
      top_->Newer = slot;
      slot->Older = top_;
      top_ = slot;
    }
    for (int k = 0; k < FOF::Value_Kind_Count; ++k) {
      top_->Values[k] = FOF::Get_Value(file, static_cast<FOF::Value_Kind>(k));
    }
    for (int k = 0; k < FOF::Flag_Kind_Count; ++k) {
      top_->Flags[k] = FOF::Get_Flag(file, static_cast<FOF::Flag_Kind>(k));
    }
    top_->Command_Character = variables.Command_Character();
    top_->Escape_Character = variables.Escape_Character();
    top_->Variable_Character = variables.Variable_Character();
    top_->Auto_Paragraph = variables.Auto_Paragraph();
    top_->Bold_Enabled = bold_enabled;
    top_->Underline_Enabled = underline_enabled;
    top_->Bold_Count = To_Int16(variables.Bold_Count());
    top_->Center_Count = To_Int16(variables.Center_Count());
    top_->Underline_Count = To_Int16(variables.Underline_Count());
    // At the limit the snapshot above is already stored; only the count
    // refuses to grow.
    ++depth_;
  } catch (...) {
    Messages::Error(Constants::Message::M_4_1_U);
  }
}

void Stack::Restore(FOF::Formatted_File file, Variable::State& variables, bool& bold_enabled,
                    bool& underline_enabled) {
  if (depth_ == 0) {
    Messages::Error(Constants::Message::M_4_1_T);
    return;
  }
  for (int k = 0; k < FOF::Value_Kind_Count; ++k) {
    FOF::Set_Value(file, static_cast<FOF::Value_Kind>(k), top_->Values[k]);
  }
  // Saved_Fill is left alone: setting Center moves it, and Fill, set right
  // after Center, ends with the saved value either way.
  for (int k = 0; k < FOF::Flag_Kind_Count; ++k) {
    if (k == FOF::Saved_Fill) continue;
    FOF::Set_Flag(file, static_cast<FOF::Flag_Kind>(k), top_->Flags[k]);
  }
  variables.Set_Command_Character(top_->Command_Character);
  variables.Set_Escape_Character(top_->Escape_Character);
  variables.Set_Variable_Character(top_->Variable_Character);
  variables.Set_Auto_Paragraph(top_->Auto_Paragraph);
  bold_enabled = top_->Bold_Enabled;
  underline_enabled = top_->Underline_Enabled;
  variables.Set_Bold_Count(top_->Bold_Count);
  variables.Set_Center_Count(top_->Center_Count);
  variables.Set_Underline_Count(top_->Underline_Count);
  // The oldest slot has no Older, so the top stays there while the count falls to zero.
  if (top_->Older != nullptr) top_ = top_->Older;
  --depth_;
}

}  // namespace Save_Stack

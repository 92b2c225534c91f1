// Saving and restoring the whole formatting setup ("save"/"restore"): the
// engine's values and flags, the special characters, automatic paragraphs,
// the enable switches for bold and underline, and the three line counts.
#pragma once

#include "common/checked.h"
#include "engine/fof.h"

namespace Save_Stack {

constexpr int Max_Depth = Max_Natural_15;

// Empties the stack (start-up, and tests).
void Initialize();
// Pushes a snapshot; "4.1.U" when it cannot.
void Save(FOF::Formatted_File file, bool bold_enabled, bool underline_enabled);
// Pops the newest snapshot and puts it back, the two switches included;
// "4.1.T" when nothing is saved.
void Restore(FOF::Formatted_File file, bool& bold_enabled, bool& underline_enabled);
int Depth();

}  // namespace Save_Stack

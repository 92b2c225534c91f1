// The character rules that both programs share.
#pragma once

namespace Characters {

// Blank-like: a blank or a control character, code 32 or less. Words,
// arguments and numbers are separated by these, and trailing ones are
// dropped from lines.
constexpr bool Is_Blank_Like(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The special characters a run starts with; commands can change each.
constexpr char Default_Command_Character = '.';
constexpr char Default_Escape_Character = '_';
constexpr char Default_Variable_Character = '@';

}  // namespace Characters

// The state of the formatter that is not the engine's own: the per-line
// settings that source processing consults, the 26 number registers and the
// user variables. The source position is a package of its own in common/.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/bounded_text.h"

namespace Variable {

// Back to the start-up values (start-up, and tests).
void Initialize();

// The three counts hold 0..32767; a value outside raises range_error.
bool Auto_Paragraph();
void Set_Auto_Paragraph(bool value);
int Bold_Count();
void Set_Bold_Count(int value);
int Center_Count();
void Set_Center_Count(int value);
int Underline_Count();
void Set_Underline_Count(int value);
char Command_Character();
void Set_Command_Character(char value);
char Escape_Character();
void Set_Escape_Character(char value);
char Variable_Character();
void Set_Variable_Character(char value);

// Registers "a".."z"; the caller checks the letter (another raises
// range_error).
void Set_Register(char letter, int16_t value);
int16_t Register(char letter);
// Decimal digits without blanks or leading zeros ("0" for zero).
Bounded_Text<8> Register_Image(char letter);

// User variables: names are 20-character keys (padded with blanks, cut when
// longer; case and blanks count). A value over 100 characters is reported as
// "4.2.V" (an existing variable is left empty, a new one is not created).
constexpr int Variable_Name_Length = 20;
void Set_Var(std::string_view name, std::string_view value);
// The value, or an empty text for an unknown name. The view stays valid until
// the same variable is set again.
std::string_view Get_Var(std::string_view name);

}  // namespace Variable

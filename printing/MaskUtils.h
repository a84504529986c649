#pragma once
// Edit masks of the masked edit, applied to a text as the print and export routines format values
// with them: "mask;save-literals;blank" ("(99) 9999-9999", "000.000.000-00;0;_").
#include <string>

namespace MaskUtils {

// The value laid out by the edit mask, one mask position per character, blanks (spaces) where the
// value has no character for a position or a character that does not fit it:
//   0 digit, 9 optional digit, # digit or sign, L/l letter, A/a letter or digit, C/c any character;
//   > upper case from here, < lower case, <> neither, \ the next character literally, ! ignored,
//   _ a blank, any other character a literal (":" and "/" included).
// When the second field is "0" the value holds no literals and they are put in; otherwise a value
// character equal to the literal at its position is taken as that literal. Value characters past
// the mask's positions are left out, as the masked edit leaves them.
std::string FormatMaskText(const std::string& editMask, const std::string& value);

}  // namespace MaskUtils

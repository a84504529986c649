#pragma once
// Interleaved 2 of 5, the bar code of bank slips: the symbol as narrow and wide elements.
#include <string>
#include <string_view>

namespace rtl {

// The elements of the symbol for an even count of digits, alternately bar and space from a bar:
// '0' narrow, '1' wide, start ("0000") and stop ("100") included. False (and no pattern) for an
// odd count or a character that is not a digit.
bool TryInterleaved2of5(std::string_view digits, std::string& elements);

}  // namespace rtl

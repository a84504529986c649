/*
 * Turns digits into bar and space widths two at a time: the first of a pair sets five bars, the
 * second the five spaces between them.
 */
#include "platform/rtl/Interleaved2of5.h"

namespace rtl {

bool TryInterleaved2of5(std::string_view digits, std::string& elements) {
  static constexpr const char* kDigit[10] = {"00110", "10001", "01001", "11000", "00101",
                                             "10100", "01100", "00011", "10010", "01010"};
  elements.clear();
  if (digits.size() % 2 != 0) return false;
  for (char ch : digits)
    if (ch < '0' || ch > '9') return false;
  elements.reserve(digits.size() * 5 + 7);
  elements = "0000";
  for (std::size_t d = 0; d < digits.size(); d += 2) {
    // "12" takes bars "10001" and spaces "01001", interleaved as "1001000011".
    const char* bars = kDigit[digits[d] - '0'];
    const char* spaces = kDigit[digits[d + 1] - '0'];
    for (int i = 0; i < 5; ++i) {
      elements.push_back(bars[i]);
      elements.push_back(spaces[i]);
    }
  }
  elements += "100";
  return true;
}

}  // namespace rtl

/*
 * Computes modulus 11 remainders and check digits, with one weighted sum behind all the public
 * functions.
 */
#include "platform/rtl/CheckDigit.h"

#include <string>

#include "platform/rtl/SysUtils.h"

namespace rtl {

namespace {

int Remainder(std::string_view chars, int maxWeight, bool letters) {
  long long sum = 0;
  int weight = 2;
  for (auto it = chars.rbegin(); it != chars.rend(); ++it) {
    const bool digit = *it >= '0' && *it <= '9';
    if (!digit && !(letters && *it >= 'A' && *it <= 'Z'))
      throw EConvertError("'" + std::string(1, *it) + "' is not a valid integer value");
    // Subtracting '0' gives digits their value and capitals 17 and up. Empty input leaves the sum,
    // and so the remainder, at 0.
    sum += static_cast<long long>(*it - '0') * weight;
    weight = weight >= maxWeight ? 2 : weight + 1;
  }
  return static_cast<int>(sum % 11);
}

}  // namespace

int Modulo11Remainder(std::string_view digits, int maxWeight) { return Remainder(digits, maxWeight, false); }

int Modulo11RemainderAlnum(std::string_view chars, int maxWeight) { return Remainder(chars, maxWeight, true); }

int Modulo11Digit(std::string_view digits, int maxWeight, int forRemainder0, int forRemainder1) {
  const int r = Modulo11Remainder(digits, maxWeight);
  // For "261" the sum is 1*2 + 6*3 + 2*4 = 28, the remainder 6 and the digit 5.
  return r == 0 ? forRemainder0 : r == 1 ? forRemainder1 : 11 - r;
}

}  // namespace rtl

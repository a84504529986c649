#include "platform/rtl/CheckDigit.h"

#include <string>

#include "platform/rtl/SysUtils.h"

namespace rtl {

int Modulo11Remainder(std::string_view digits, int maxWeight) {
  long long sum = 0;
  int weight = 2;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it < '0' || *it > '9') throw EConvertError("'" + std::string(1, *it) + "' is not a valid integer value");
    sum += static_cast<long long>(*it - '0') * weight;
    weight = weight >= maxWeight ? 2 : weight + 1;
  }
  return static_cast<int>(sum % 11);
}

int Modulo11Digit(std::string_view digits, int maxWeight, int forRemainder0, int forRemainder1) {
  const int r = Modulo11Remainder(digits, maxWeight);
  return r == 0 ? forRemainder0 : r == 1 ? forRemainder1 : 11 - r;
}

}  // namespace rtl

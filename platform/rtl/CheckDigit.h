#pragma once
// Modulus-11 check digits: access keys, CNPJ/CPF, bank slips and their bank-specific variants.
#include <string_view>

namespace rtl {

// The digits weighted 2, 3, ... maxWeight from the right (starting over at 2 after maxWeight),
// summed, modulo 11. Raises EConvertError ("'x' is not a valid integer value") for a non-digit.
int Modulo11Remainder(std::string_view digits, int maxWeight = 9);
// The same over the characters of an alphanumeric CNPJ: digits and capital letters each weigh their
// ASCII code minus 48 ("A" is 17); numeric input gives Modulo11Remainder's result.
int Modulo11RemainderAlnum(std::string_view chars, int maxWeight = 9);
// The check digit 11 - remainder; remainders 0 and 1 (which would give 11 and 10) give
// forRemainder0 and forRemainder1 instead: 0 and 0 for keys and CNPJ/CPF, 1 and 1 for the
// general digit of a slip's bar code, 1 and 0 for some banks' own numbers.
int Modulo11Digit(std::string_view digits, int maxWeight = 9, int forRemainder0 = 0, int forRemainder1 = 0);

}  // namespace rtl

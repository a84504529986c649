// Modulus-11 check digits and their variants.
#include <gtest/gtest.h>

#include "platform/rtl/CheckDigit.h"
#include "platform/rtl/SysUtils.h"

TEST(CheckDigit, Modulo11AndItsVariants) {
  struct Case {
    const char* digits;
    int maxWeight, forRemainder0, forRemainder1, remainder, digit;
  } cases[] = {
      // An NF-e access key without its last digit (weights 2..9).
      {"3524011234567800019055001000001234100001235", 9, 0, 0, 2, 9},
      // CNPJ 11.222.333/0001-81: the first and second digits.
      {"112223330001", 9, 0, 0, 3, 8},
      {"1122233300018", 9, 0, 0, 10, 1},
      // CPF 111.444.777-35: weights 2..11 never start over.
      {"111444777", 11, 0, 0, 8, 3},
      // Remainders 0 and 1 under each rule.
      {"0", 9, 0, 0, 0, 0},
      {"0", 9, 1, 1, 0, 1},
      {"0", 9, 1, 0, 0, 1},
      {"6", 9, 1, 0, 1, 0},
      {"6", 9, 1, 1, 1, 1},
      {"", 9, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digits);
    EXPECT_EQ(rtl::Modulo11Remainder(c.digits, c.maxWeight), c.remainder);
    EXPECT_EQ(rtl::Modulo11Digit(c.digits, c.maxWeight, c.forRemainder0, c.forRemainder1), c.digit);
  }
  EXPECT_THROW(rtl::Modulo11Digit("12a4"), rtl::EConvertError);
}

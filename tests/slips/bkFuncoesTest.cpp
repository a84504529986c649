/*
 * Checks the slip helpers against worked values: due date factor, check digits, fixed-width
 * fields, masks and number extraction. They are free functions that return text, so the cases do
 * not depend on each other or on their order.
 */
#include <gtest/gtest.h>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "slips/bkFuncoes.h"

using namespace bkCobranca;

// 7 October 1997 counts as 0. The day after 9999 goes back to 1000, not 0, so 1 March 2025 is 1000
// + 7 = 1007. The restart happens once: the day after the second 9999 gives five digits. Dates
// before the base are negative, and the time of day is dropped.
TEST(FatorVencimento, CountsFromTheBaseAndRestartsAfter9999) {
  struct Caso {
    int a, m, d;
    double hora;
    const char* fator;
  } casos[] = {
      {1997, 10, 7, 0, "0"},     {2000, 7, 3, 0, "1000"},    {2025, 2, 21, 0, "9999"}, {2025, 2, 21, 0.9999, "9999"},
      {2025, 2, 22, 0, "1000"},  {2025, 2, 22, 0.5, "1000"}, {2025, 2, 23, 0, "1001"}, {2025, 3, 1, 0, "1007"},
      {2049, 10, 13, 0, "9999"}, {2049, 10, 14, 0, "10000"}, {1997, 10, 6, 0, "-1"},
  };
  for (auto& c : casos)
    EXPECT_EQ(FatorVencimento(rtl::EncodeDate(c.a, c.m, c.d) + c.hora), c.fator) << c.a << "-" << c.m << "-" << c.d;
}

TEST(CheckDigits, TableOfRoutinesAndInputs) {
  // Weights 2 and 1 alternate from the right and the digits of each product are added: 1 + 9 + 1 +
  // 9 + 1 = 21, and 30 - 21 = 9.
  EXPECT_EQ(Modulo10Boleto("0019050095"), "9");
  // A sum that is already a multiple of ten gives 0, not 10; empty text counts as sum 0.
  EXPECT_EQ(Modulo10Boleto("0"), "0");
  EXPECT_EQ(Modulo10Boleto(""), "0");
  EXPECT_EQ(Modulo10Boleto("237912345"), "4");
  EXPECT_EQ(Modulo11Boleto("0000000000", 9), "0");
  EXPECT_EQ(Modulo11Boleto("0000000000", 9, true), "0");
  // 5*2 = 10: remainder 10.
  EXPECT_EQ(Modulo11Boleto("5", 9, true), "10");
  // Without the flag the result is 11 minus the remainder: 11 - 10 = 1.
  EXPECT_EQ(Modulo11Boleto("5", 9), "1");
  // Weights restart at 2 after the highest weight: "1" + six zeros weighs 2 with highest weight 7.
  EXPECT_EQ(Modulo11Boleto("1000000", 7, true), "2");
  EXPECT_EQ(Modulo11Boleto("1000000", 9, true), "8");
  // Bank codes.
  EXPECT_EQ(Modulo11Boleto("001", 9), "9");
  EXPECT_EQ(Modulo11Boleto("237", 9), "2");
  EXPECT_EQ(Modulo11Boleto("341", 9), "7");
  // 4*2 + 0*3 + 1*4 = 12 leaves remainder 1; 11 - 1 = 10 is not a single digit and becomes 0.
  EXPECT_EQ(Modulo11Boleto("104", 9), "0");
  // Remainder 0 and 1: Caixa's variant differs from the usual result.
  EXPECT_EQ(Modulo11Caixa("0", 9), "1");
  // Remainder 0 would give 11, which becomes 0 here but 1 in Caixa's routine.
  EXPECT_EQ(Modulo11Boleto("0", 9), "0");
  EXPECT_EQ(Modulo11Caixa("6", 9), "0");  // 12 mod 11 = 1
  EXPECT_EQ(Modulo11Boleto("6", 9), "0");
  EXPECT_EQ(Modulo11Caixa("1", 9), "9");
  EXPECT_EQ(Modulo11Base9("00000000001"), "9");
  EXPECT_EQ(Modulo10Peso1973(std::string(21, '0')), "0");
  EXPECT_EQ(Modulo10Peso1973("900000000000000000000"), "0");  // first digit has weight 0
  // A one in the second and in the third position gives different digits, so weights shifted by
  // one place would show.
  EXPECT_EQ(Modulo10Peso1973("010000000000000000000"), "1");
  EXPECT_EQ(Modulo10Peso1973("001000000000000000000"), "9");
}

TEST(CheckDigits, NonDigitRaisesConversionError) {
  EXPECT_THROW(Modulo10Boleto("12a"), rtl::EConvertError);
  EXPECT_THROW(Modulo11Boleto("1 2", 9), rtl::EConvertError);
  // Characters are converted one by one, so the minus sign fails although -1 is a valid number.
  EXPECT_THROW(Modulo11Caixa("-1", 9), rtl::EConvertError);
  EXPECT_THROW(Modulo10Peso1973("x"), rtl::EConvertError);
}

TEST(FormataCampoBoleto, NormalisesCutsAndFills) {
  // Text is trimmed, upper-cased and freed of accents before fitting. Overlong text keeps its end
  // when aligned right (5678) and its start when aligned left (1234). Characters outside the
  // allowed set turn into blanks that are not trimmed, as in the Å? row. The fill is normalised
  // too: a pads as A, and - pads as a blank.
  struct Caso {
    const char* texto;
    int n;
    bool esquerda;
    char fill;
    const char* esperado;
  } casos[] = {
      {"  ação ", 6, false, '0', "00ACAO"},
      {"12345678", 4, false, '0', "5678"},
      {"12345678", 4, true, '0', "1234"},
      {"7", 3, true, '0', "700"},
      {"7", 3, false, '-', "  7"},
      {"Å?", 4, false, '0', "00  "},
      {"São José-SC", 12, true, ' ', "SAO JOSE-SC "},
      {"ÀÉÎÕÜÇÑ", 7, true, ' ', "AEIOUCN"},
      {"a\tb", 3, true, ' ', "A B"},
      {"x", 3, false, 'a', "AAX"},
      {"", 3, false, '0', "000"},
      {"1", 0, false, '0', ""},
  };
  for (auto& c : casos) EXPECT_EQ(FormataCampoBoleto(c.texto, c.n, c.esquerda, c.fill), c.esperado) << c.texto;
  // Every sign of the allowed set passes unchanged.
  const std::string sinais = "`~'\"!@#$%^&*()_-+=|/\\{}[]:;,.<>";
  // 31 signs at width 31 leave nothing to pad or cut.
  EXPECT_EQ(FormataCampoBoleto(sinais, 31, true, ' '), sinais);
}

TEST(FormataMascaraBoleto, TaxNumbersAndPostalCodes) {
  EXPECT_EQ(FormataMascaraBoleto("!000\\.000\\.000\\-00;0; ", "12345678901"), "123.456.789-01");
  EXPECT_EQ(FormataMascaraBoleto("!00\\.000\\.000\\/0000\\-00;0; ", "12345678000190"), "12.345.678/0001-90");
  EXPECT_EQ(FormataMascaraBoleto("00000-000;0; ", "88010100"), "88010-100");
  // Without the leading ! short text fills the mask from the left and the blanks end up on the
  // right.
  EXPECT_EQ(FormataMascaraBoleto("00000-000;0; ", "880"), "880  -   ");
  // An 11-digit CPF under the 14-position summary mask: leading positions stay blank.
  EXPECT_EQ(FormataMascaraBoleto("!###\\.###\\.###\\.###\\-##;0; ", "12345678901"), "   .123.456.789-01");
}

TEST(ExtraiNumeroBoleto, DropsLeadingZerosAndText) {
  EXPECT_EQ(ExtraiNumeroBoleto("000123"), "123");
  // Stripping stops at the first character that is neither a letter nor a zero, here the minus, so
  // the zero after it stays.
  EXPECT_EQ(ExtraiNumeroBoleto("AB-07"), "-07");
  EXPECT_EQ(ExtraiNumeroBoleto("0000"), "");
  EXPECT_EQ(ExtraiNumeroBoleto("0012345"), "12345");
}

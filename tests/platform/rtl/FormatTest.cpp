/*
 * Runs tables of inputs through the number formatting, parsing and rounding routines and compares
 * exact text or values. Most expectations rely on default settings with a comma for decimals, a
 * point for thousands and R$ for currency; calls given TFormatSettings::Invariant() swap the two
 * separators. The formatters round a tie away from zero, judged on the decimal value as typed,
 * while Round, RoundTo and RoundHalfEvenScaled take ties to even, so a change to one family must
 * not leak into the other. The tests share no state, and none of them sets the defaults first.
 */
#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/rtl/SysUtils.h"

using namespace rtl;

namespace {

// A mask holds up to three sections parted by semicolons: positive, negative and zero. The section
// follows the rounded value, so 0.001 under two decimals becomes 0.00 and takes the zero section.
struct MaskCase {
  const char* mask;
  double value;
  const char* expected;
};

TEST(FormatFloat, BrazilianMasks) {
  const MaskCase cases[] = {
      {"#,##0.00", 1234567.891, "1.234.567,89"},
      {"#,##0.00", 0, "0,00"},
      {"#,##0.00", -1234.5, "-1.234,50"},
      {"#,##0.00", 999.995, "1.000,00"},
      {"#,##0.00", 2.675, "2,68"},   // the amount as typed, not the binary value below it
      {"#,##0.00", 0.125, "0,13"},   // exact tie goes away from zero
      {"#,##0.00", -0.001, "0,00"},  // shows as zero: no minus sign
      {"0.00", 12.5, "12,50"},
      {"0.00", 1e6, "1000000,00"},
      {"000", 7, "007"},
      {"000", 1234, "1234"},  // more digits than places are all kept
      {"00", 3, "03"},
      {",0.000", 1234.5, "1.234,500"},
      {"#,##0.00;-#,##0.00", -5.5, "-5,50"},
      {"#,##0.00;(#,##0.00)", -5.5, "(5,50)"},
      {"#,##0.00;(#,##0.00);zero", 0, "zero"},
      {"#,##0.00;(#,##0.00);\"-\"", 0.001, "-"},
      {"0.##", 5, "5"},
      {"0.##", 5.1, "5,1"},
      {"#.##", 0.5, ",5"},
      {"00000000000000", 12345678901, "00012345678901"},
      {"R$ #,##0.00", 10, "R$ 10,00"},
      {"0\"%\"", 15, "15%"},
      {"0.00E+00", 12345, "1,23E+04"},
      {"0.0E-0", 0.00012, "1,2E-4"},
      {"#", 0, ""},
      {"0", 2.5, "3"},
      {"0", -2.5, "-3"},
  };
  // The mask and value streamed after the check name the failing row, and the loop goes on to the
  // remaining rows.
  for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.mask, c.value), c.expected) << c.mask << " " << c.value;
}

TEST(FormatFloat, FollowsGivenSettings) {
  TFormatSettings fs = TFormatSettings::Invariant();
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, fs), "1,234.50");
  // Currency holds an integer scaled by 10000, so 123456789 is 12345.6789 and rounds to 12.345,68.
  // No settings are passed here, so the comma form applies although fs exists.
  EXPECT_EQ(FormatCurr("#,##0.00", Currency{123456789}), "12.345,68");
}

// Text carries at most 15 significant digits: 0.1 + 0.2 is stored slightly above 0.3 but still
// prints 0,3, and 2/3 ends in a rounded 7. Exponent form starts at 1E15 on the large side and
// below 0.00001 on the small side, so 123456789012345 still prints in full.
TEST(FloatToStr, ShortestTextWithDecimalComma) {
  const std::pair<double, const char*> cases[] = {{12.5, "12,5"},
                                                  {0.1, "0,1"},
                                                  {0.1 + 0.2, "0,3"},
                                                  {-3, "-3"},
                                                  {0, "0"},
                                                  {1e20, "1E20"},
                                                  {1e15, "1E15"},
                                                  {123456789012345.0, "123456789012345"},
                                                  {0.00001, "0,00001"},
                                                  {0.000001, "1E-6"},
                                                  {1.5e-7, "1,5E-7"},
                                                  {2.0 / 3, "0,666666666666667"}};
  for (auto [v, s] : cases) EXPECT_EQ(FloatToStr(v), s) << v;
  EXPECT_EQ(FloatToStr(std::nan("")), "NAN");
}

TEST(FloatToStrF, Layouts) {
  EXPECT_EQ(FloatToStrF(1234.567, TFloatFormat::ffFixed, 15, 2), "1234,57");
  EXPECT_EQ(FloatToStrF(1234.567, TFloatFormat::ffNumber, 15, 2), "1.234,57");
  EXPECT_EQ(FloatToStrF(1234.567, TFloatFormat::ffCurrency, 15, 2), "R$ 1.234,57");
  EXPECT_EQ(FloatToStrF(-1234.567, TFloatFormat::ffCurrency, 15, 2), "-R$ 1.234,57");
  // Here 4 counts significant digits and 2 the digits of the exponent: 1.2345 is a tie at the
  // fourth digit and goes up to 1,235.
  EXPECT_EQ(FloatToStrF(1234.5, TFloatFormat::ffExponent, 4, 2), "1,235E+03");
  // The raw integer -12345 means -1.2345. Trailing zeros are dropped, which is why 50000 gives a
  // bare 5.
  EXPECT_EQ(CurrToStr(Currency{-12345}), "-1,2345");
  EXPECT_EQ(CurrToStr(Currency{50000}), "5");
}

// The args member only refers to an array that lives as long as the table the row was written in,
// so a row must not be kept beyond that table's scope.
struct FormatCase {
  const char* fmt;
  std::initializer_list<FormatArg> args;
  const char* expected;
};

// Width pads with blanks, while precision pads integers with zeros, sets the decimals of floats
// and cuts strings short. A star takes the width from the argument list, so {4, 7} prints 7 in
// four places. After %1:s and %0:s the next plain %s reads argument 1 again, giving "b a b". A
// negative int in hex shows its 32-bit pattern, and a Null variant prints as nothing.
TEST(Format, TypedArguments) {
  const FormatCase cases[] = {
      {"%s-%s", {"a", std::string("b")}, "a-b"},
      {"%d", {42}, "42"},
      {"%5d|%-5d|", {42, 42}, "   42|42   |"},
      {"%.3d", {-5}, "-005"},
      {"%2.2d/%2.2d", {5, 12}, "05/12"},
      {"%x", {255}, "FF"},
      {"%.4x", {255}, "00FF"},
      {"%x", {-1}, "FFFFFFFF"},
      {"%u", {7u}, "7"},
      {"%d", {UINT64_MAX}, "18446744073709551615"},
      {"%f", {1234.5}, "1234,50"},
      {"%.2f", {2.675}, "2,68"},
      {"%.0f", {2.5}, "3"},
      {"%n", {1234567.891}, "1.234.567,89"},
      {"%.1n", {1234.56}, "1.234,6"},
      {"%m", {1234.5}, "R$ 1.234,50"},
      {"%e", {1234.5}, "1,23450000000000E+003"},
      {"%g", {0.5}, "0,5"},
      {"%.3s|%5s|%-5s|", {"abcdef", "ab", "ab"}, "abc|   ab|ab   |"},
      {"%4s", {"ção"}, " ção"},               // width counts characters, not bytes
      {"%1:s %0:s %s", {"a", "b"}, "b a b"},  // after an index the next argument follows it
      {"%*d", {4, 7}, "   7"},
      {"100%% %s", {"ok"}, "100% ok"},
      {"%s", {'x'}, "x"},
      {"%f", {Currency{25000}}, "2,50"},
      {"%d %s", {Variant(3), Variant::Null()}, "3 "},
      {"%f", {Variant(1.5)}, "1,50"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(c.fmt, c.args), c.expected) << c.fmt;
}

// Arguments are not converted between kinds: an integer is refused by %f, a double by %d and %x,
// and a bool by both %d and %s. Running out of arguments, an unknown letter and a lone percent
// sign raise the same exception. The expected field stays empty in these rows because the call has
// no result to compare.
TEST(Format, MismatchOrMissingArgumentRaises) {
  const FormatCase bad[] = {
      {"%d", {1.5}, ""},          {"%d", {"1"}, ""}, {"%f", {1}, ""},    {"%s", {7}, ""}, {"%s", {true}, ""},
      {"%d", {true}, ""},         {"%q", {1}, ""},   {"%d %d", {1}, ""}, {"%", {}, ""},   {"%x", {2.0}, ""},
      {"%f", {Variant("x")}, ""},
  };
  for (const auto& c : bad) EXPECT_THROW(Format(c.fmt, c.args), EConvertError) << c.fmt;
  try {
    Format("%d", {"x"});
    // Reached only when Format returned normally; without it a missing exception would let the
    // test pass unnoticed.
    FAIL();
  } catch (const EConvertError& e) {
    // The message quotes the specifier that failed, and the whole text is compared, accents
    // included.
    EXPECT_STREQ(e.what(), "Formato '%d' inválido ou incompatível com o argumento");
  }
}

TEST(StrToFloat, HonoursDecimalSeparator) {
  const std::pair<const char*, double> good[] = {{"12,5", 12.5}, {" -0,25 ", -0.25}, {"1", 1}, {",5", 0.5},
                                                 {"3,", 3},      {"1,5E3", 1500},    {"+2", 2}};
  for (auto [s, v] : good) EXPECT_DOUBLE_EQ(StrToFloat(s), v) << s;
  // Thousands points are refused even in a well-formed number such as "1.234,5", and so is a point
  // used as the decimal mark. Both entry points are tried on each text, since one reports failure
  // by its result and the other by an exception.
  for (const char* s : {"", " ", "abc", "12.5", "1.234,5", "1,2,3", "1e", "--1", "1 2"}) {
    double d;
    EXPECT_FALSE(TryStrToFloat(s, d)) << s;
    EXPECT_THROW(StrToFloat(s), EConvertError) << s;
  }
  EXPECT_DOUBLE_EQ(StrToFloatDef("x", 9), 9);
  EXPECT_DOUBLE_EQ(StrToFloat("12.5", TFormatSettings::Invariant()), 12.5);
  // A fifth decimal does not fit the four that Currency keeps: 1234.56789 scales to 12345678.9 and
  // rounds to 12345679.
  EXPECT_EQ(StrToCurr("1234,56789").scaled, 12345679);
}

// Leading blanks are skipped but a trailing one is an error. Hex text is read as a 32-bit pattern,
// so $FFFFFFFF is -1, whereas decimal 2147483648 is one past the maximum and fails.
TEST(StrToInt, DecimalHexAndRange) {
  const std::pair<const char*, int> good[] = {
      {"42", 42}, {"-7", -7}, {"  5", 5}, {"$FF", 255}, {"0x10", 16}, {"2147483647", 2147483647}, {"$FFFFFFFF", -1}};
  for (auto [s, v] : good) EXPECT_EQ(StrToInt(s), v) << s;
  for (const char* s : {"", "5 ", "1.0", "2147483648", "abc", "$", "-"}) {
    int n;
    EXPECT_FALSE(TryStrToInt(s, n)) << s;
  }
  EXPECT_THROW(StrToInt("x1"), EConvertError);
  EXPECT_EQ(StrToIntDef("x", -1), -1);
  EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  // The second argument is a minimum width: five digits are kept in full although two were asked
  // for.
  EXPECT_EQ(IntToHex(0x1ABCD, 2), "1ABCD");
}

// A tie goes to the even neighbour, so 1.5 and 2.5 both give 2; values just off the tie, such as
// 2.4999 and 2.5001, round to the nearest integer.
TEST(Rounding, DelphiRoundIsBankers) {
  const std::pair<double, std::int64_t> cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},    {3.5, 4},
                                                   {-2.5, -2}, {-3.5, -4}, {2.4999, 2}, {2.5001, 3}};
  for (auto [v, r] : cases) EXPECT_EQ(Round(v), r) << v;
  EXPECT_EQ(Trunc(-2.7), -2);
  // Frac keeps the sign of its argument, matching Trunc, which cuts towards zero.
  EXPECT_DOUBLE_EQ(Frac(-2.75), -0.75);
}

// One input with the result expected from each rounding family. Negative decimals round to the
// left of the point: -3 takes 1234567 to whole thousands, 1235000.
struct RoundCase {
  double value;
  int decimals;
  double halfUp, halfEvenScaled, roundTo;
};

// The rows are picked where the families disagree. 2.675 times 100 falls just under 267.5 in
// binary, so the scaled routine gives 2.67 while the decimal ones see a tie and give 2.68. With
// 1.245 the product lands just above the tie, so scaling gives 1.25 where RoundTo goes to the even
// 1.24.
TEST(Rounding, DecimalRoutines) {
  const RoundCase cases[] = {
      // value    dec  half-up  scaled  RoundTo (decimal ties to even)
      {2.675, 2, 2.68, 2.67, 2.68},
      {1.005, 2, 1.01, 1.0, 1.0},
      {0.125, 2, 0.13, 0.12, 0.12},
      {0.375, 2, 0.38, 0.38, 0.38},
      {1.235, 2, 1.24, 1.24, 1.24},
      {1.245, 2, 1.25, 1.25, 1.24},
      {-2.675, 2, -2.68, -2.67, -2.68},
      {12.5, 0, 13, 12, 12},
      {13.5, 0, 14, 14, 14},
      {1234.56789, 4, 1234.5679, 1234.5679, 1234.5679},
      {0.1 + 0.2, 2, 0.3, 0.3, 0.3},
      {120.006, 2, 120.01, 120.01, 120.01},
      {1234567, -3, 1235000, 1235000, 1235000},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(RoundHalfUp(c.value, c.decimals), c.halfUp) << c.value;
    // SimpleRoundTo and RoundTo take a power of ten, not a count of decimals, hence the changed
    // sign: two decimals is -2.
    EXPECT_DOUBLE_EQ(SimpleRoundTo(c.value, -c.decimals), c.halfUp) << c.value;
    // The scaled routine is called only with zero or more decimals, so the scaled column of the -3
    // row is not compared.
    if (c.decimals >= 0) {
      EXPECT_DOUBLE_EQ(RoundHalfEvenScaled(c.value, c.decimals), c.halfEvenScaled) << c.value;
    }
    EXPECT_DOUBLE_EQ(RoundTo(c.value, -c.decimals), c.roundTo) << c.value;
  }
  // The two sides differ by about 5.6e-17, so SameValue has to compare with a tolerance, yet one
  // small enough to tell 0.3 from 0.31.
  EXPECT_TRUE(SameValue(0.1 + 0.2, 0.3));
  EXPECT_FALSE(SameValue(0.3, 0.31));
}

}  // namespace

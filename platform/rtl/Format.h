#pragma once
// Number formatting and parsing with format settings, Delphi's Format and the rounding routines.
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

namespace rtl {

// One typed argument of Format, as Delphi's array of const: integer, float, currency, text,
// character, boolean, pointer or variant. Booleans match no conversion (as in Delphi).
class FormatArg {
 public:
  enum class Kind { Integer, Unsigned, Float, Currency, String, Char, Boolean, Pointer, Variant };
  template <std::signed_integral T>
  requires(!std::same_as<T, char> && !std::same_as<T, bool>) FormatArg(T v)
      : kind_(Kind::Integer), i_(static_cast<std::int64_t>(v)) {}
  template <std::unsigned_integral T>
  requires(!std::same_as<T, bool>) FormatArg(T v) : kind_(Kind::Unsigned), i_(static_cast<std::int64_t>(v)) {}
  template <std::floating_point T>
  FormatArg(T v) : kind_(Kind::Float), d_(static_cast<double>(v)) {}
  FormatArg(bool v) : kind_(Kind::Boolean), i_(v ? 1 : 0) {}
  FormatArg(char v) : kind_(Kind::Char), s_(1, v) {}
  FormatArg(Currency v) : kind_(Kind::Currency), c_(v) {}
  FormatArg(const char* v) : kind_(Kind::String), s_(v ? v : "") {}
  FormatArg(std::string_view v) : kind_(Kind::String), s_(v) {}
  FormatArg(const std::string& v) : kind_(Kind::String), s_(v) {}
  FormatArg(const void* v) : kind_(Kind::Pointer), i_(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(v))) {}
  FormatArg(const Variant& v) : kind_(Kind::Variant), v_(v) {}

  Kind kind() const { return kind_; }
  std::int64_t int_value() const { return i_; }
  double float_value() const { return d_; }
  Currency currency_value() const { return c_; }
  const std::string& string_value() const { return s_; }
  const Variant& variant_value() const { return v_; }

 private:
  Kind kind_;
  std::int64_t i_ = 0;
  double d_ = 0;
  Currency c_{};
  std::string s_;
  Variant v_;
};

// Delphi's Format: %[index:][-][width][.prec]type with d u x e f g n m p s and "%%"; width and
// precision may be "*". Raises EConvertError "Formato '...' inválido ou incompatível com o argumento"
// for a mismatch and "Nenhum argumento para o formato '...'" for a missing argument.
std::string Format(std::string_view fmt, std::initializer_list<FormatArg> args);
std::string Format(std::string_view fmt, std::initializer_list<FormatArg> args, const TFormatSettings& fs);

// Formats by a mask: 0 # . , E+ E- 'text' "text", up to three sections "pos;neg;zero"
// ("#,##0.00", "0.00", "000", ",0.000"). The value is read to 15 significant digits and ties
// round away from zero, as Delphi does (2.675 -> "2,68", 0.125 -> "0,13").
std::string FormatFloat(std::string_view mask, double v);
std::string FormatFloat(std::string_view mask, double v, const TFormatSettings& fs);
// Currency by a mask, exactly from its four decimals.
std::string FormatCurr(std::string_view mask, Currency v);
std::string FormatCurr(std::string_view mask, Currency v, const TFormatSettings& fs);

// The layouts of FloatToStrF.
enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
// Shortest text of up to 15 significant digits ("12,5", "0,1", "1E20").
std::string FloatToStr(double v);
std::string FloatToStr(double v, const TFormatSettings& fs);
// Text by layout, precision (significant digits) and digits (decimals or exponent digits).
std::string FloatToStrF(double v, TFloatFormat format, int precision, int digits);
std::string FloatToStrF(double v, TFloatFormat format, int precision, int digits, const TFormatSettings& fs);
// Currency as text, as FloatToStr.
std::string CurrToStr(Currency v);
std::string CurrToStr(Currency v, const TFormatSettings& fs);

// Parses a number written with the settings' decimal separator (blanks around allowed, no
// thousands separators, exponent allowed); raises EConvertError "'x' não é um valor numérico válido".
double StrToFloat(const std::string& s);
double StrToFloat(const std::string& s, const TFormatSettings& fs);
double StrToFloatDef(const std::string& s, double def);
double StrToFloatDef(const std::string& s, double def, const TFormatSettings& fs);
bool TryStrToFloat(const std::string& s, double& out);
bool TryStrToFloat(const std::string& s, double& out, const TFormatSettings& fs);
// Parses money with at most four decimals, exactly.
Currency StrToCurr(const std::string& s);
Currency StrToCurr(const std::string& s, const TFormatSettings& fs);
bool TryStrToCurr(const std::string& s, Currency& out, const TFormatSettings& fs);

// A number as machines read it, whatever the process locale: the shortest text that reads back
// the same double, with a point ("0.5", "1e+20", "-3"), and its reverse, which accepts an
// optional sign, digits, a point and an exponent and nothing else.
std::string FloatToText(double v);
bool TextToFloat(std::string_view s, double& out);

// While it lives, the calling thread formats and reads numbers in C libraries (printf, strtod)
// with the "C" locale, whatever the process locale: for libraries that write machine numbers
// with printf.
class CNumericLocaleScope {
 public:
  CNumericLocaleScope();
  ~CNumericLocaleScope();
  CNumericLocaleScope(const CNumericLocaleScope&) = delete;
  CNumericLocaleScope& operator=(const CNumericLocaleScope&) = delete;

 private:
  void* c_ = nullptr;
  void* previous_ = nullptr;
};

// Decimal text of an integer.
std::string IntToStr(std::int64_t v);
// Upper-case hexadecimal, zero-padded to at least `digits` characters.
std::string IntToHex(std::uint64_t v, int digits);
// Parses a decimal integer (or "$FF"/"0x" hexadecimal) fitting 32 bits; raises EConvertError
// "'x' não é um número inteiro válido".
int StrToInt(const std::string& s);
int StrToIntDef(const std::string& s, int def);
bool TryStrToInt(const std::string& s, int& out);
// The same for 64-bit integers.
std::int64_t StrToInt64(const std::string& s);
std::int64_t StrToInt64Def(const std::string& s, std::int64_t def);
bool TryStrToInt64(const std::string& s, std::int64_t& out);

// Delphi's Round: to the nearest integer, ties to even (2.5 -> 2, 3.5 -> 4).
std::int64_t Round(double v);
// Integer part toward zero.
std::int64_t Trunc(double v);
// Fractional part, with the sign of the value.
double Frac(double v);
// Integer part as a float.
double Int(double v);
// Rounds to 10^digit (digit -2 = cents) with ties to even on the decimal value (1.235 -> 1.24,
// 1.245 -> 1.24).
double RoundTo(double v, int digit);
// Rounds to 10^digit (default cents) with ties away from zero on the decimal value (1.235 -> 1.24,
// -1.235 -> -1.24).
double SimpleRoundTo(double v, int digit = -2);
// Half-up rounding to `decimals` places of the number as written, free of binary noise
// (2.675 -> 2.68, 1.005 -> 1.01, -2.675 -> -2.68), as the database's ROUND does on numbers.
double RoundHalfUp(double v, int decimals);
// The processor's rounding of the scaled value: v x 10^decimals in extended precision, nearest
// integer with ties to even, divided back (0.125 -> 0.12, 0.375 -> 0.38, 2.675 -> 2.67).
double RoundHalfEvenScaled(double v, int decimals);
// Compares two floats within an epsilon (default: scaled to the values, as Delphi's SameValue).
bool SameValue(double a, double b, double epsilon = 0);
// True when the value is within epsilon of zero (default 1E-12, as Delphi).
bool IsZero(double v, double epsilon = 0);

}  // namespace rtl

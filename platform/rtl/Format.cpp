/*
 * Turns numbers into text and text into numbers, for Format directives, FormatFloat masks,
 * currency and plain parsing. Most formatting and decimal rounding goes through Dec, a digit
 * string with an exponent: ToDec reads the double, RoundAt or RoundDecimals cuts it, and
 * FixedDigits or RenderMask writes it out. Format walks the directives and hands floats to
 * FloatText, while FormatFloat picks a mask section before rendering. The Try parsers report
 * failure as false, and the StrTo functions built on them raise EConvertError or return a default.
 * CNumericLocaleScope stands apart and switches the calling thread's locale for its lifetime.
 */
#include "platform/rtl/Format.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <locale.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace rtl {

namespace {

// Significant digits a double is read with before any rounding to decimals. Fifteen digits are
// what a double holds reliably, so 2.675 formats as "2,68" like the amount the user typed, not
// as the binary value just below it.
constexpr int kDoubleDigits = 15;

// A decimal number: 0.DIGITS x 10^exp, no trailing zeros in DIGITS; empty DIGITS is zero.
struct Dec {
  bool neg = false;
  std::string dig;
  // For values of 1 and more this is the count of integer digits: 2.675 is "2675" with exp 1, and
  // 0.05 is "5" with exp -1.
  int exp = 0;
  bool IsZero() const { return dig.empty(); }
};

// Trailing zeros can go without touching exp, but each leading zero removed lowers it by one:
// "0050" with exp 3 becomes "5" with exp 1, still 5. RoundAt and DecToDouble count on this form.
void Normalize(Dec& d) {
  while (!d.dig.empty() && d.dig.back() == '0') d.dig.pop_back();
  std::size_t lead = 0;
  while (lead < d.dig.size() && d.dig[lead] == '0') ++lead;
  if (lead) {
    d.dig.erase(0, lead);
    d.exp -= static_cast<int>(lead);
  }
  if (d.dig.empty()) d.exp = 0;
}

// The value must be finite. "inf" and "nan" hold no digits and would come out as zero, so callers
// deal with them first.
Dec ToDec(double v, int precision = kDoubleDigits) {
  Dec d;
  d.neg = std::signbit(v);
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf - 1, std::fabs(v), std::chars_format::scientific, precision - 1);
  *r.ptr = '\0';
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') d.dig += *p;
  // Scientific text has one digit before the point and Dec has none, hence the +1: "2.675e+00"
  // gives exp 1.
  d.exp = (*p == 'e') ? std::atoi(p + 1) + 1 : 1;
  Normalize(d);
  // Negative zero loses its sign here, so it is not shown as "-0".
  if (d.IsZero()) d.neg = false;
  return d;
}

enum class Tie { AwayFromZero, Even };

// Keeps `keep` leading digits, rounding the rest off.
void RoundAt(Dec& d, int keep, Tie tie = Tie::AwayFromZero) {
  if (keep >= static_cast<int>(d.dig.size())) return;
  // The value is below a tenth of the last place kept, so it rounds to zero: 0.004 to one decimal
  // has keep -1. With keep 0 the first digit still decides, and 0.05 becomes 0.1.
  if (keep < 0) {
    d.dig.clear();
    Normalize(d);
    d.neg = false;
    return;
  }
  char first = d.dig[keep];
  // A first cut digit other than 5 settles the direction. An exact tie under Even goes up only
  // after an odd digit: 2.5 gives 2 and 3.5 gives 4. With keep 0 there is no digit before it,
  // which counts as even.
  bool up;
  if (first != '5') up = first > '5';
  else if (keep + 1 < static_cast<int>(d.dig.size())) up = true;  // more non-zero digits follow
  else up = tie == Tie::AwayFromZero || (keep > 0 && (d.dig[keep - 1] - '0') % 2 == 1);
  d.dig.resize(keep);
  if (up) {
    // The carry runs left through the nines. 9.99 to one decimal keeps "99", turns it into "00",
    // then gets a '1' in front and exp 2, which is 10.
    int k = keep - 1;
    while (k >= 0 && d.dig[k] == '9') d.dig[k--] = '0';
    if (k >= 0) {
      ++d.dig[k];
    } else {
      d.dig.insert(d.dig.begin(), '1');
      ++d.exp;
    }
  }
  // Both the cut and the carry can leave trailing zeros, and a cut can leave no digits at all.
  Normalize(d);
  if (d.IsZero()) d.neg = false;
}

// exp + decimals is the number of digits to keep: 2.675 to two decimals keeps 3 and gives 2.68.
// Negative decimals round to tens or hundreds: 1250 at -2 keeps 2 and gives 1300.
void RoundDecimals(Dec& d, int decimals, Tie tie = Tie::AwayFromZero) { RoundAt(d, d.exp + decimals, tie); }

// Goes through text so that the result is the double nearest to the decimal value; dividing by a
// power of ten could add an error of its own.
double DecToDouble(const Dec& d) {
  if (d.IsZero()) return 0.0;
  std::string s = (d.neg ? "-0." : "0.") + d.dig + "e" + std::to_string(d.exp);
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// Positions outside the stored digits read as '0', on both sides. For 0.05 (exp -1) the first
// decimal is index -1, a zero, and the second is index 0, the '5'.
char DigitAt(const Dec& d, int index) {
  return index >= 0 && index < static_cast<int>(d.dig.size()) ? d.dig[index] : '0';
}

// The separator follows a digit when the count of digits still to come is a multiple of three, so
// "1234567" breaks after the 1 and the 4. The text must hold digits only, without a sign.
std::string Group(const std::string& intPart, char sep) {
  std::string out;
  int n = static_cast<int>(intPart.size());
  for (int k = 0; k < n; ++k) {
    out += intPart[k];
    int rest = n - 1 - k;
    if (rest > 0 && rest % 3 == 0) out += sep;
  }
  return out;
}

// Unsigned fixed text of a value already rounded to `decimals`.
std::string FixedDigits(const Dec& d, int decimals, bool thousands, const TFormatSettings& fs) {
  // The sign is left to the caller, and decimals beyond the stored digits are filled with zeros.
  std::string intPart;
  if (d.exp <= 0) intPart = "0";
  else
    for (int k = 0; k < d.exp; ++k) intPart += DigitAt(d, k);
  if (thousands) intPart = Group(intPart, fs.ThousandSeparator);
  if (decimals <= 0) return intPart;
  std::string out = intPart + fs.DecimalSeparator;
  for (int k = 0; k < decimals; ++k) out += DigitAt(d, d.exp + k);
  return out;
}

// -5 with three digits gives "-005". A longer exponent is not cut.
std::string ExponentText(int e, bool alwaysSign, int minDigits) {
  std::string digits = std::to_string(std::abs(e));
  if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, minDigits - digits.size(), '0');
  return std::string(e < 0 ? "-" : alwaysSign ? "+" : "") + digits;
}

std::string SpecialText(double v) {
  if (std::isnan(v)) return "NAN";
  return v < 0 ? "-INF" : "INF";
}

// num comes without a sign; the layout places it. The codes follow the settings' numbering, and
// those not listed use the default: symbol, space, number, with a leading minus for negative
// amounts.
std::string CurrencyLayout(const std::string& num, bool neg, const TFormatSettings& fs) {
  const std::string& c = fs.CurrencyString;
  if (!neg) {
    switch (fs.CurrencyFormat) {
      case 0: return c + num;
      case 1: return num + c;
      case 3: return num + " " + c;
      default: return c + " " + num;
    }
  }
  switch (fs.NegCurrFormat) {
    case 0: return "(" + c + num + ")";
    case 1: return "-" + c + num;
    case 2: return c + "-" + num;
    case 3: return c + num + "-";
    case 4: return "(" + num + c + ")";
    case 5: return "-" + num + c;
    case 6: return num + "-" + c;
    case 7: return num + c + "-";
    case 8: return "-" + num + " " + c;
    case 10: return num + " " + c + "-";
    case 11: return c + " " + num + "-";
    case 12: return c + " -" + num;
    case 13: return num + "- " + c;
    case 14: return "(" + c + " " + num + ")";
    case 15: return "(" + num + " " + c + ")";
    default: return "-" + c + " " + num;
  }
}

// The meaning of digits depends on the format: the least number of exponent digits for ffGeneral
// and ffExponent, the number of decimals for the others.
std::string FloatText(double v, TFloatFormat format, int precision, int digits, const TFormatSettings& fs) {
  if (!std::isfinite(v)) return SpecialText(v);
  // ToDec supplies at most fifteen digits, so a higher precision would add nothing but zeros.
  precision = std::clamp(precision, 1, kDoubleDigits);
  Dec d = ToDec(v);
  switch (format) {
    case TFloatFormat::ffGeneral: {
      RoundAt(d, precision);
      if (d.IsZero()) return "0";
      std::string sign = d.neg ? "-" : "";
      // Very large and very small values switch to scientific form. At precision 15, 0.00005 (exp
      // -4) is still written out, while 0.000005 (exp -5) becomes "5E-6" when digits is 0.
      if (d.exp > precision || d.exp < -4) {
        std::string out = sign + d.dig.substr(0, 1);
        if (d.dig.size() > 1) out += fs.DecimalSeparator + d.dig.substr(1);
        return out + "E" + ExponentText(d.exp - 1, false, digits);
      }
      // Only the decimals that exist are shown: "1234" with exp 2 has two, and 1200, stored as
      // "12" with exp 4, has none.
      int decimals = std::max(0, static_cast<int>(d.dig.size()) - d.exp);
      return sign + FixedDigits(d, decimals, false, fs);
    }
    case TFloatFormat::ffExponent: {
      RoundAt(d, precision);
      std::string out = d.neg ? "-" : "";
      out += DigitAt(d, 0);
      if (precision > 1) out += fs.DecimalSeparator;
      // Unlike ffGeneral, this form is padded to the full precision: 1.5 at precision 4 shows four
      // digits, with "E+000" after them when digits is 3.
      for (int k = 1; k < precision; ++k) out += DigitAt(d, k);
      // Zero is stored with exp 0, which would give the exponent -1 without this case.
      return out + "E" + ExponentText(d.IsZero() ? 0 : d.exp - 1, true, digits);
    }
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber:
    case TFloatFormat::ffCurrency: {
      RoundAt(d, precision);
      // An integer part longer than the precision cannot be written with real digits, so the
      // exponent form takes over. At precision 15 that starts at 1e15, whose exp is 16.
      if (d.exp > precision) return FloatText(v, TFloatFormat::ffExponent, precision, 3, fs);
      digits = std::clamp(digits, 0, 18);
      RoundDecimals(d, digits);
      bool thousands = format != TFloatFormat::ffFixed;
      std::string num = FixedDigits(d, digits, thousands, fs);
      // The sign is read after rounding, so -0.004 at two decimals shows as zero without a minus.
      if (format == TFloatFormat::ffCurrency) return CurrencyLayout(num, d.neg, fs);
      return (d.neg ? "-" : "") + num;
    }
  }
  return {};
}

// ---- FormatFloat masks -------------------------------------------------------------------

std::vector<std::string> SplitSections(std::string_view mask) {
  // Gives one to three sections. Quotes are kept, because ScanMask and RenderMask need them to
  // tell literal text from placeholders; a ';' inside quotes does not split, and one after the
  // third section starts is ordinary text.
  std::vector<std::string> out(1);
  char quote = 0;
  for (char c : mask) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';' && out.size() < 3) {
      out.emplace_back();
      continue;
    }
    out.back() += c;
  }
  return out;
}

// For "#,##0.00" intPH is 4, firstZeroInt 3, and both decPH and lastZeroDec are 2. From the first
// integer '0' on, each placeholder demands a digit, so MinInt is 1 there but 3 for "0##".
struct MaskInfo {
  int intPH = 0, firstZeroInt = -1, decPH = 0, lastZeroDec = 0;
  bool thousands = false, sci = false, any = false;
  int MinInt() const { return firstZeroInt < 0 ? 0 : intPH - firstZeroInt; }
};

MaskInfo ScanMask(const std::string& sec) {
  MaskInfo m;
  bool afterPoint = false;
  for (std::size_t i = 0; i < sec.size(); ++i) {
    char c = sec[i];
    if (c == '"' || c == '\'') {
      auto close = sec.find(c, i + 1);
      // An unclosed quote runs to the end of the section, which ends the scan.
      i = close == std::string::npos ? sec.size() : close;
    } else if (c == '0' || c == '#') {
      m.any = true;
      if (afterPoint) {
        ++m.decPH;
        if (c == '0') m.lastZeroDec = m.decPH;
      } else {
        if (c == '0' && m.firstZeroInt < 0) m.firstZeroInt = m.intPH;
        ++m.intPH;
      }
    } else if (c == '.') {
      afterPoint = true;
    } else if (c == ',') {
      m.thousands = true;
    } else if ((c == 'E' || c == 'e') && i + 1 < sec.size() && (sec[i + 1] == '+' || sec[i + 1] == '-')) {
      m.sci = true;
      // The zeros after E+ or E- set the width of the exponent and must not be counted as
      // placeholders.
      break;
    }
  }
  return m;
}

// The digits are prepared first and then laid into the mask in a second walk. The sign of d is not
// looked at; FormatFloat puts it in front.
std::string RenderMask(const std::string& sec, const MaskInfo& m, Dec d, const TFormatSettings& fs) {
  std::string intDigits, fracDigits;
  int exponent = 0;
  if (m.sci) {
    // Under "0.00E+00", 1234.5 has one integer digit and two decimals, so three digits are kept:
    // "123" and exponent 3, written as 1.23E+03 with the decimal separator of the settings.
    int iDig = std::max(1, m.MinInt());
    RoundAt(d, iDig + m.decPH);
    // Taken after rounding, since a carry such as 9.999 to 10.0 raises exp.
    if (!d.IsZero()) exponent = d.exp - iDig;
    for (int k = 0; k < iDig; ++k) intDigits += DigitAt(d, k);
    for (int k = 0; k < m.decPH; ++k) fracDigits += DigitAt(d, iDig + k);
  } else {
    RoundDecimals(d, m.decPH);
    for (int k = 0; k < d.exp; ++k) intDigits += DigitAt(d, k);
    // A value below 1 has no integer digits, so "0.00" shows a zero before the separator and
    // "#.00" shows nothing there.
    if (static_cast<int>(intDigits.size()) < m.MinInt()) intDigits.insert(0, m.MinInt() - intDigits.size(), '0');
    for (int k = 0; k < m.decPH; ++k) fracDigits += DigitAt(d, d.exp + k);
  }
  while (static_cast<int>(fracDigits.size()) > m.lastZeroDec && fracDigits.back() == '0') fracDigits.pop_back();

  std::string out;
  const int n = static_cast<int>(intDigits.size());
  int next = 0;  // next integer digit to emit
  // next only moves forward, so no digit is written twice. Grouping depends on the digits still to
  // come, not on where the ',' stands in the mask.
  auto emitInt = [&](int upto) {
    for (; next < upto && next < n; ++next) {
      out += intDigits[next];
      int rest = n - 1 - next;
      if (m.thousands && rest > 0 && rest % 3 == 0) out += fs.ThousandSeparator;
    }
  };
  int intSeen = 0, decSeen = 0;
  bool afterPoint = false;
  for (std::size_t i = 0; i < sec.size(); ++i) {
    char c = sec[i];
    if (c == '"' || c == '\'') {
      auto close = sec.find(c, i + 1);
      if (close == std::string::npos) close = sec.size();
      out += sec.substr(i + 1, close - i - 1);
      i = close;
    } else if ((c == '0' || c == '#') && !afterPoint) {
      // The first placeholder takes every digit the mask has no room for.
      int offset = m.intPH - n;
      ++intSeen;
      // Placeholders are matched to digits from the right. With 3 placeholders and 5 digits offset
      // is -2, so the first one emits three digits; with 4 placeholders and 1 digit the first
      // three emit nothing.
      emitInt(intSeen - offset);
    } else if ((c == '0' || c == '#') && afterPoint) {
      // Zeros past the last '0' of the mask were trimmed from fracDigits, so later '#'
      // placeholders find nothing to write.
      if (decSeen < static_cast<int>(fracDigits.size())) out += fracDigits[decSeen];
      ++decSeen;
    } else if (c == '.' && !afterPoint) {
      afterPoint = true;
      // Writes out integer digits not yet emitted, as in ".00", which has no integer placeholder.
      // The separator is left out when no fraction digit remains: 3 under "0.##" is "3".
      emitInt(n);
      if (!fracDigits.empty()) out += fs.DecimalSeparator;
    } else if (c == ',') {
      // the grouping flag, not a character of the result
    } else if ((c == 'E' || c == 'e') && m.sci && i + 1 < sec.size() && (sec[i + 1] == '+' || sec[i + 1] == '-')) {
      emitInt(n);
      int expDigits = 0;
      std::size_t j = i + 2;
      while (j < sec.size() && sec[j] == '0') ++expDigits, ++j;
      out += c;
      out += ExponentText(exponent, sec[i + 1] == '+', expDigits);
      // The loop's own ++i then lands on the first character after the exponent zeros.
      i = j - 1;
    } else {
      out += c;
    }
  }
  if (!afterPoint) emitInt(n);
  return out;
}

// ---- Format ----------------------------------------------------------------------------------

[[noreturn]] void InvalidFormat(std::string_view directive) {
  throw EConvertError("Formato '" + std::string(directive) + "' inválido ou incompatível com o argumento");
}

// Booleans are refused even in a Variant. An Unsigned argument arrives as its bit pattern, so
// values above INT64_MAX look negative here and the caller must check the kind.
bool ArgInteger(const FormatArg& a, std::int64_t& out) {
  switch (a.kind()) {
    case FormatArg::Kind::Integer:
    case FormatArg::Kind::Unsigned: out = a.int_value(); return true;
    case FormatArg::Kind::Variant: {
      const Variant& v = a.variant_value();
      if (v.Type() == VarType::Boolean || !v.IsOrdinal()) return false;
      out = v.AsInt64();
      return true;
    }
    default: return false;
  }
}

// Arguments of kind Integer and Unsigned are refused, so a float directive does not accept them.
bool ArgFloat(const FormatArg& a, double& out) {
  switch (a.kind()) {
    case FormatArg::Kind::Float: out = a.float_value(); return true;
    case FormatArg::Kind::Currency: out = a.currency_value().ToDouble(); return true;
    case FormatArg::Kind::Variant: {
      const Variant& v = a.variant_value();
      if (v.Type() == VarType::Boolean || !(v.IsNumeric() || v.Type() == VarType::Date)) return false;
      out = v.AsFloat();
      return true;
    }
    default: return false;
  }
}

bool ArgString(const FormatArg& a, std::string& out) {
  switch (a.kind()) {
    case FormatArg::Kind::String:
    case FormatArg::Kind::Char: out = a.string_value(); return true;
    case FormatArg::Kind::Variant:
      if (a.variant_value().IsArray()) return false;
      out = VarToStr(a.variant_value());
      return true;
    default: return false;
  }
}

// Width is measured with Utf8Length, not in bytes, and longer text is not cut. The early return
// rests on a UTF-8 character taking at most four bytes: 40 bytes hold at least 10 characters, so
// width 10 needs no count.
std::string PadText(std::string s, int width, bool left) {
  // No width (most formats): nothing to count.
  if (width <= 0 || static_cast<std::size_t>(width) <= s.size() / 4) return s;
  int n = static_cast<int>(Utf8Length(s));
  if (width > n) {
    if (left) s.append(width - n, ' ');
    else s.insert(0, width - n, ' ');
  }
  return s;
}

// Takes digits without a sign; the 'd' case adds the minus afterwards, so -42 with precision 5
// becomes "-00042".
std::string ZeroPad(std::string digits, int prec) {
  if (prec > static_cast<int>(digits.size())) digits.insert(0, prec - digits.size(), '0');
  return digits;
}

}  // namespace

std::string Format(std::string_view fmt, std::initializer_list<FormatArg> args) {
  return Format(fmt, args, FormatSettings());
}

// A directive is read in the order index and ':', '-', width, '.' and precision, type letter. next
// is the argument to use and carries over between directives; arguments left unused raise no
// error.
std::string Format(std::string_view fmt, std::initializer_list<FormatArg> args, const TFormatSettings& fs) {
  const FormatArg* argv = args.begin();
  const std::size_t argc = args.size();
  std::size_t next = 0;
  std::string out;
  std::size_t i = 0;
  while (i < fmt.size()) {
    char c = fmt[i];
    if (c != '%') {
      // The literal text up to the next '%' at once.
      const std::size_t pct = fmt.find('%', i);
      const std::size_t end = pct == std::string_view::npos ? fmt.size() : pct;
      out.append(fmt.substr(i, end - i));
      i = end;
      continue;
    }
    std::size_t start = i++;
    if (i < fmt.size() && fmt[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // Does not return, since InvalidFormat throws. The message quotes the directive from its '%'
    // to the current character, and the min keeps that inside the text.
    auto fail = [&]() { InvalidFormat(fmt.substr(start, std::min(i + 1, fmt.size()) - start)); };
    auto takeArg = [&]() -> const FormatArg& {
      if (next >= argc)
        throw EConvertError("Nenhum argumento para o formato '" +
                            std::string(fmt.substr(start, std::min(i + 1, fmt.size()) - start)) + "'");
      return argv[next++];
    };
    // Reads a number or "*" (taken from the arguments); -1 when neither is there.
    auto number = [&]() -> int {
      if (i < fmt.size() && fmt[i] == '*') {
        ++i;
        std::int64_t v;
        // Each '*' uses up an argument before the value does, so "%*.*f" takes width, precision
        // and value in that order.
        if (!ArgInteger(takeArg(), v)) fail();
        return static_cast<int>(v);
      }
      if (i >= fmt.size() || fmt[i] < '0' || fmt[i] > '9') return -1;
      int v = 0;
      while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
        v = v * 10 + (fmt[i++] - '0');
        // Checked after each digit, so v stays far below the int limit however long the number is.
        if (v > 100000) fail();
      }
      return v;
    };
    // This number may be an index or a width; only a following ':' tells. In "%1:s" it is the
    // index, in "%10s" the width.
    int width = number();
    if (i < fmt.size() && fmt[i] == ':') {
      ++i;
      if (width < 0) width = 0;
      // Counted from 0 and kept for what follows: "%1:s %s" uses arguments 1 and 2. An index past
      // the end is caught by takeArg.
      next = static_cast<std::size_t>(width);
      width = -1;
    }
    bool left = false;
    if (i < fmt.size() && fmt[i] == '-') {
      left = true;
      ++i;
    }
    // Reached without a width when an index came first, a '-' stood before it, or there is none:
    // "%-10s" reads its 10 here.
    if (width < 0) width = number();
    int prec = -1;
    if (i < fmt.size() && fmt[i] == '.') {
      ++i;
      prec = number();
      if (prec < 0) prec = 0;
    }
    if (i >= fmt.size()) fail();
    char type = static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[i])));
    // Must come after width and precision, which may have taken arguments of their own.
    const FormatArg& arg = takeArg();
    std::string text;
    std::int64_t n = 0;
    double d = 0;
    switch (type) {
      case 'd':
        if (!ArgInteger(arg, n)) fail();
        if (arg.kind() == FormatArg::Kind::Unsigned) {
          text = ZeroPad(std::to_string(static_cast<std::uint64_t>(n)), prec);
          break;
        }
        // Subtracting in unsigned arithmetic gives the magnitude of INT64_MIN too, which a signed
        // negation would overflow.
        text = ZeroPad(std::to_string(n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n)), prec);
        if (n < 0) text.insert(0, 1, '-');
        break;
      case 'u':
        if (!ArgInteger(arg, n)) fail();
        // A negative value that fits 32 bits is shown as its 32-bit pattern, so -1 gives
        // 4294967295; one below INT32_MIN uses all 64 bits. Case 'x' does the same and gives
        // FFFFFFFF.
        text = ZeroPad(
            std::to_string(n < 0 && n >= INT32_MIN ? static_cast<std::uint32_t>(n) : static_cast<std::uint64_t>(n)),
            prec);
        break;
      case 'x':
        if (!ArgInteger(arg, n)) fail();
        text = IntToHex(n < 0 && n >= INT32_MIN ? static_cast<std::uint32_t>(n) : static_cast<std::uint64_t>(n),
                        std::max(prec, 0));
        break;
      case 'p':
        if (arg.kind() != FormatArg::Kind::Pointer) fail();
        text = IntToHex(static_cast<std::uint64_t>(arg.int_value()), 16);
        break;
      case 's':
        if (!ArgString(arg, text)) fail();
        if (prec >= 0) text = LeftStr(text, prec);
        break;
      case 'e':
        if (!ArgFloat(arg, d)) fail();
        text = FloatText(d, TFloatFormat::ffExponent, prec < 0 ? 15 : prec, 3, fs);
        break;
      case 'f':
        if (!ArgFloat(arg, d)) fail();
        text = FloatText(d, TFloatFormat::ffFixed, 15, prec < 0 ? 2 : prec, fs);
        break;
      case 'g':
        if (!ArgFloat(arg, d)) fail();
        text = FloatText(d, TFloatFormat::ffGeneral, prec < 0 ? 15 : prec, 3, fs);
        break;
      case 'n':
        if (!ArgFloat(arg, d)) fail();
        text = FloatText(d, TFloatFormat::ffNumber, 15, prec < 0 ? 2 : prec, fs);
        break;
      case 'm':
        if (!ArgFloat(arg, d)) fail();
        text = FloatText(d, TFloatFormat::ffCurrency, 15, prec < 0 ? fs.CurrencyDecimals : prec, fs);
        break;
      default: fail();
    }
    ++i;
    out += PadText(std::move(text), width, left);
  }
  return out;
}

std::string FormatFloat(std::string_view mask, double v) { return FormatFloat(mask, v, FormatSettings()); }

std::string FormatFloat(std::string_view mask, double v, const TFormatSettings& fs) {
  if (!std::isfinite(v)) return SpecialText(v);
  if (mask.empty()) return FloatToStr(v, fs);
  auto sections = SplitSections(mask);
  Dec d = ToDec(v);
  // An empty second section does not count: the first is used and a minus is put in front.
  bool useNeg = d.neg && sections.size() >= 2 && !sections[1].empty();
  const std::string* sec = useNeg ? &sections[1] : &sections[0];
  MaskInfo m = ScanMask(*sec);
  // A trial rounding shows whether the value would appear as zero in the chosen section. -0.004
  // under "0.00;(0.00)" does, so it moves to the first section and shows no parentheses.
  Dec rounded = d;
  if (m.sci) RoundAt(rounded, std::max(1, m.MinInt()) + m.decPH);
  else RoundDecimals(rounded, m.decPH);
  if (rounded.IsZero()) {
    // A value that shows as zero takes the zero section, or the first one, and no minus sign.
    sec = sections.size() >= 3 && !sections[2].empty() ? &sections[2] : &sections[0];
    m = ScanMask(*sec);
    d = Dec{};
  }
  // The negative section is expected to mark the sign itself: -5 gets a minus under "0.00" but
  // only the parentheses under "0.00;(0.00)".
  bool minus = d.neg && !useNeg;
  d.neg = false;
  // With no mask to apply, the unrounded v is written in general form.
  if (sec->empty()) return (minus ? "-" : "") + FloatToStr(std::fabs(v), fs);
  std::string body = RenderMask(*sec, m, d, fs);
  return minus ? "-" + body : body;
}

std::string FormatCurr(std::string_view mask, Currency v) { return FormatCurr(mask, v, FormatSettings()); }
std::string FormatCurr(std::string_view mask, Currency v, const TFormatSettings& fs) {
  return FormatFloat(mask, v.ToDouble(), fs);
}

std::string FloatToStr(double v) { return FloatToStr(v, FormatSettings()); }
std::string FloatToStr(double v, const TFormatSettings& fs) { return FloatText(v, TFloatFormat::ffGeneral, 15, 0, fs); }

std::string FloatToStrF(double v, TFloatFormat format, int precision, int digits) {
  return FloatText(v, format, precision, digits, FormatSettings());
}
std::string FloatToStrF(double v, TFloatFormat format, int precision, int digits, const TFormatSettings& fs) {
  return FloatText(v, format, precision, digits, fs);
}

std::string CurrToStr(Currency v) { return CurrToStr(v, FormatSettings()); }
std::string CurrToStr(Currency v, const TFormatSettings& fs) {
  // Works on the scaled integer (ten-thousandths) without a double, so no digit is lost. The
  // unsigned negation also holds for the lowest value.
  std::uint64_t mag = v.scaled < 0 ? -static_cast<std::uint64_t>(v.scaled) : static_cast<std::uint64_t>(v.scaled);
  std::string out = (v.scaled < 0 ? "-" : "") + std::to_string(mag / 10000);
  std::string frac = std::to_string(mag % 10000);
  // The leading zeros of the fraction are restored before the trailing ones are cut: scaled 50
  // gives "50", then "0050", then "005", which is 0.005.
  frac.insert(0, 4 - frac.size(), '0');
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  if (!frac.empty()) out += fs.DecimalSeparator + frac;
  return out;
}

// ---- Parsing -------------------------------------------------------------------------------

bool TryStrToFloat(const std::string& s, double& out) { return TryStrToFloat(s, out, FormatSettings()); }

// Copies the accepted characters into c with '.' as the point, the form from_chars reads. Thousand
// separators are refused, and out is left alone on failure.
bool TryStrToFloat(const std::string& s, double& out, const TFormatSettings& fs) {
  std::string t = Trim(s);
  std::string c;
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) c += t[i++];
  int digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') c += t[i++], ++digits;
  if (i < t.size() && t[i] == fs.DecimalSeparator) {
    c += '.';
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') c += t[i++], ++digits;
  }
  // A digit is needed on at least one side of the separator, so a lone sign or separator fails.
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    c += 'e';
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) c += t[i++];
    int expDigits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') c += t[i++], ++expDigits;
    if (expDigits == 0) return false;
  }
  if (i != t.size()) return false;
  const char* b = c.c_str();
  // from_chars accepts a leading minus but no plus.
  if (*b == '+') ++b;
  double v = 0;
  auto r = std::from_chars(b, c.c_str() + c.size(), v);
  // The whole text must be used up, and a number too large for a double, such as 1e999, is
  // refused.
  if (r.ec != std::errc() || r.ptr != c.c_str() + c.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

double StrToFloat(const std::string& s) { return StrToFloat(s, FormatSettings()); }
double StrToFloat(const std::string& s, const TFormatSettings& fs) {
  double v;
  if (!TryStrToFloat(s, v, fs)) throw EConvertError("'" + s + "' não é um valor numérico válido");
  return v;
}
double StrToFloatDef(const std::string& s, double def) { return StrToFloatDef(s, def, FormatSettings()); }
double StrToFloatDef(const std::string& s, double def, const TFormatSettings& fs) {
  double v;
  return TryStrToFloat(s, v, fs) ? v : def;
}

bool TryStrToCurr(const std::string& s, Currency& out, const TFormatSettings& fs) {
  double v;
  if (!TryStrToFloat(s, v, fs)) return false;
  // Times 10000 this bound is 9.2e18, just under the int64 limit of about 9.22e18, so the sum
  // below cannot overflow.
  if (std::fabs(v) >= 9.2e14) return false;
  Dec d = ToDec(v);
  RoundDecimals(d, 4);
  // Moving the point four places turns the value into an integer count of ten-thousandths: 2.5 is
  // "25" with exp 5, and the loop reads 25000.
  d.exp += 4;
  std::int64_t scaled = 0;
  for (int k = 0; k < d.exp; ++k) scaled = scaled * 10 + (DigitAt(d, k) - '0');
  out.scaled = d.neg ? -scaled : scaled;
  return true;
}
Currency StrToCurr(const std::string& s) { return StrToCurr(s, FormatSettings()); }
Currency StrToCurr(const std::string& s, const TFormatSettings& fs) {
  Currency c;
  if (!TryStrToCurr(s, c, fs)) throw EConvertError("'" + s + "' não é um valor numérico válido");
  return c;
}

// Gives the shortest text that reads back as the same double, with a '.' whatever the settings
// say; TextToFloat reads it back.
std::string FloatToText(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

bool TextToFloat(std::string_view s, double& out) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty() || s.front() == '+') return false;
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  out = v;
  return true;
}

// uselocale acts on the calling thread only, so the object must be destroyed on the thread that
// made it, and nested scopes in reverse order. If newlocale fails, the thread keeps its locale.
CNumericLocaleScope::CNumericLocaleScope() {
  locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  if (!c) return;
  c_ = c;
  previous_ = uselocale(c);
}

CNumericLocaleScope::~CNumericLocaleScope() {
  if (!c_) return;
  // The old locale goes back first, because a locale still in use by the thread must not be freed.
  uselocale(static_cast<locale_t>(previous_));
  freelocale(static_cast<locale_t>(c_));
}

std::string IntToStr(std::int64_t v) { return std::to_string(v); }

// The loop body runs at least once, so 0 gives "0". digits is a minimum: 255 with 4 gives "00FF",
// and longer results are kept whole.
std::string IntToHex(std::uint64_t v, int digits) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  do {
    out.insert(out.begin(), hex[v & 0xF]);
    v >>= 4;
  } while (v);
  if (static_cast<int>(out.size()) < digits) out.insert(0, digits - out.size(), '0');
  return out;
}

// Leading spaces are skipped, but anything after the last digit makes it fail. A sign may stand
// before the hexadecimal prefix, so "-$10" is -16.
bool TryStrToInt64(const std::string& s, std::int64_t& out) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  int base = 10;
  if (i < s.size() && s[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= s.size()) return false;
  std::uint64_t mag = 0;
  auto r = std::from_chars(s.data() + i, s.data() + s.size(), mag, base);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  if (base == 16 && !neg) {
    out = static_cast<std::int64_t>(mag);  // hexadecimal spells the bits, as Delphi reads "$FFFFFFFFFFFFFFFF"
    return true;
  }
  // The negative range reaches one further, so -9223372036854775808 is accepted and its positive
  // counterpart is not.
  if (mag > static_cast<std::uint64_t>(INT64_MAX) + (neg ? 1 : 0)) return false;
  out = neg ? static_cast<std::int64_t>(0 - mag) : static_cast<std::int64_t>(mag);
  return true;
}

bool TryStrToInt(const std::string& s, int& out) {
  std::int64_t v;
  if (!TryStrToInt64(s, v)) return false;
  bool hex = s.find('$') != std::string::npos || s.find("0x") != std::string::npos || s.find("0X") != std::string::npos;
  // Hexadecimal text of up to 32 bits is taken as a bit pattern: "$FFFFFFFF" gives -1, while the
  // decimal 4294967295 fails the range check below.
  if (hex && v >= 0 && v <= 0xFFFFFFFFLL) v = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  if (v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int>(v);
  return true;
}

int StrToInt(const std::string& s) {
  int v;
  if (!TryStrToInt(s, v)) throw EConvertError("'" + s + "' não é um número inteiro válido");
  return v;
}
int StrToIntDef(const std::string& s, int def) {
  int v;
  return TryStrToInt(s, v) ? v : def;
}
std::int64_t StrToInt64(const std::string& s) {
  std::int64_t v;
  if (!TryStrToInt64(s, v)) throw EConvertError("'" + s + "' não é um número inteiro válido");
  return v;
}
std::int64_t StrToInt64Def(const std::string& s, std::int64_t def) {
  std::int64_t v;
  return TryStrToInt64(s, v) ? v : def;
}

// ---- Rounding -------------------------------------------------------------------------------

std::int64_t Round(double v) { return static_cast<std::int64_t>(std::nearbyint(v)); }
std::int64_t Trunc(double v) { return static_cast<std::int64_t>(std::trunc(v)); }
// The fraction keeps the sign of v: -2.75 gives -0.75.
double Frac(double v) { return v - std::trunc(v); }
double Int(double v) { return std::trunc(v); }

// digit is a power of ten, so -2 means two decimals. Ties are judged on the fifteen decimal digits
// and go to the even neighbour: 2.345 gives 2.34, where SimpleRoundTo gives 2.35.
double RoundTo(double v, int digit) {
  if (!std::isfinite(v)) return v;
  Dec d = ToDec(v);
  RoundDecimals(d, -digit, Tie::Even);
  return DecToDouble(d);
}

double SimpleRoundTo(double v, int digit) {
  if (!std::isfinite(v)) return v;
  Dec d = ToDec(v);
  RoundDecimals(d, -digit, Tie::AwayFromZero);
  return DecToDouble(d);
}

// Takes a count of decimals, the opposite sign of SimpleRoundTo's digit.
double RoundHalfUp(double v, int decimals) { return SimpleRoundTo(v, -decimals); }

double RoundHalfEvenScaled(double v, int decimals) {
  // Extended precision keeps the product as the old x87 code had it: 2.675 (stored just below)
  // times 100 stays below 267.5 and 0.125 times 100 is exactly the tie 12.5.
  long double f = std::pow(10.0L, decimals);
  // With the default rounding mode nearbyint sends ties to even, so 12.5 becomes 12 and the result
  // is 0.12. The stored binary value decides here: 2.675 gives 2.67, where RoundTo gives 2.68.
  long double x = std::nearbyint(static_cast<long double>(v) * f);
  return static_cast<double>(x / f);
}

bool SameValue(double a, double b, double epsilon) {
  // Zero asks for an automatic tolerance: a 1e-12 share of the smaller magnitude, but at least
  // 1e-12. Around 1,000,000 that is about 0.000001.
  if (epsilon == 0) epsilon = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
  return a > b ? a - b <= epsilon : b - a <= epsilon;
}

bool IsZero(double v, double epsilon) {
  // The same floor as in SameValue, so the default agrees with comparing against 0 there.
  if (epsilon == 0) epsilon = 1e-12;
  return std::fabs(v) <= epsilon;
}

}  // namespace rtl

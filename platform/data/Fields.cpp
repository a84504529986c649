/*
 * Defines, for each typed column, which values it accepts, how they are stored and how they turn
 * back into text. For numbers and dates, Coerce sends text to ParseText, which parses it; most
 * then hand the typed result back to Coerce for range checks and rounding. The round trip ends
 * because the second call no longer holds text. Null passes through as Null, arrays are refused,
 * and the display methods try a format pattern before the plain text.
 */
#include "platform/data/Fields.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/data/DatabaseError.h"
#include "platform/data/FieldText.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace data {

namespace {

using rtl::Variant;
using rtl::VarType;

// Gives text and blob columns the text of a non-text value; 2.5 becomes "2,5", with a decimal
// comma.
std::string NumberText(const Variant& v) {
  if (v.Type() == VarType::Date) return fieldtext::DateTimeText(v.AsFloat());
  if (v.Type() == VarType::Double || v.Type() == VarType::Single || v.Type() == VarType::Currency)
    return fieldtext::FloatToText(v.AsFloat());
  return v.AsString();
}

// Exact text of a four-decimal money value ("1234,5", "-0,0001").
std::string CurrencyExact(rtl::Currency c) {
  // The scaled integer is the amount times 10000: 12345000 splits into 1234 and 5000, and dropping
  // the trailing zeros gives "1234,5".
  std::int64_t s = c.scaled;
  bool neg = s < 0;
  // Adding 1 before negating and again after keeps the lowest 64-bit value from overflowing, as
  // its positive twin doesn't fit a signed integer.
  std::uint64_t a = neg ? static_cast<std::uint64_t>(-(s + 1)) + 1 : static_cast<std::uint64_t>(s);
  std::string out = std::to_string(a / 10000);
  std::string frac = std::to_string(a % 10000);
  // Leading zeros must come back: a scaled value of 1 leaves "1", which has to read "0001" and not
  // a tenth.
  frac = std::string(4 - frac.size(), '0') + frac;
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  if (!frac.empty()) out += "," + frac;
  return neg ? "-" + out : out;
}

}  // namespace

// ---- TStringField

Variant TStringField::Coerce(const Variant& v) const {
  if (v.IsNullOrEmpty()) return Variant::Null();
  if (v.IsArray()) AccessError("String");
  // Text that fits is kept as it is.
  if (const std::string* t = v.StringPtr();
      t && v.Type() == VarType::String && !t->empty() && (Size() <= 0 || static_cast<int>(t->size()) <= Size()))
    return v;
  std::string s = v.IsString() ? v.AsString() : (v.Type() == VarType::Boolean ? FormatText(v) : NumberText(v));
  // An empty text is no value, as in the record buffers and in Oracle.
  if (s.empty()) return Variant::Null();
  // The shortcut above compares bytes, but the cut counts characters: "ação" has 6 bytes and 4
  // characters, so with Size 5 it arrives here and stays whole. Longer text is cut without an
  // error.
  if (Size() > 0) s = fieldtext::CutChars(s, Size());
  return Variant(std::move(s));
}

Variant TStringField::ParseText(const std::string& text) const {
  // Only text that is empty or may need cutting takes the longer way through Coerce.
  if (!text.empty() && (Size() <= 0 || static_cast<int>(text.size()) <= Size())) return Variant(text);
  return Coerce(Variant(text));
}

// ---- TIntegerField

Variant TIntegerField::Coerce(const Variant& v) const {
  if (v.IsNullOrEmpty()) return Variant::Null();
  if (v.IsString()) return ParseText(v.AsString());
  if (v.IsArray()) AccessError("Integer");
  std::int64_t n;
  if (v.Type() == VarType::Boolean) n = v.AsBoolean() ? 1 : 0;
  else if (v.IsOrdinal()) n = v.AsInt64();
  else {
    double d = v.AsFloat();
    // The bound lies just under the 64-bit maximum of about 9.22e18, so llround can't overflow;
    // NaN and infinities are refused too.
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18) InvalidValue(fieldtext::FloatToText(d), "integer");
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    n = std::llround(d);
  }
  std::int64_t lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
  if (DataType() == ftSmallint) {
    lo = -32768;
    hi = 32767;
  }
  if (DataType() == ftWord) {
    lo = 0;
    hi = 65535;
  }
  // Equal limits, such as 0 and 0, mean no limits. Otherwise they can only narrow the type's
  // range: 0 to 100000 on a ftSmallint field gives 0 to 32767.
  if (MinValue < MaxValue) {
    lo = std::max(lo, MinValue);
    hi = std::min(hi, MaxValue);
  }
  if (n < lo || n > hi)
    DatabaseError(std::to_string(n) + " não é um valor válido para o campo '" + DisplayName() +
                  "'. Os valores permitidos vão de " + std::to_string(lo) + " a " + std::to_string(hi));
  // The range test has already kept n within 32 bits, so this cast loses nothing.
  return Variant(static_cast<int>(n));
}

Variant TIntegerField::ParseText(const std::string& text) const {
  if (text.empty()) return Variant::Null();
  auto n = fieldtext::TextToInt(text);
  if (!n) InvalidValue(text, "integer");
  // Passed on as 64 bits so that "3000000000" reaches the range test and is refused with the
  // allowed limits, instead of being cut to 32 bits first.
  return Coerce(Variant(static_cast<std::int64_t>(*n)));
}

std::string TIntegerField::FormatDisplay(const Variant& v, bool display) const {
  const std::string& fmt = display ? DisplayFormat() : EditFormat();
  if (v.IsNullOrEmpty() || fmt.empty()) return FormatText(v);
  return rtl::FormatFloat(fmt, v.AsFloat());
}

// ---- TLargeintField

Variant TLargeintField::Coerce(const Variant& v) const {
  if (v.IsNullOrEmpty()) return Variant::Null();
  if (v.IsString()) return ParseText(v.AsString());
  if (v.IsArray()) AccessError("LargeInt");
  if (v.Type() == VarType::Boolean) return Variant(static_cast<std::int64_t>(v.AsBoolean() ? 1 : 0));
  // Whole numbers skip the double below, which can't hold every integer above 2^53:
  // 9007199254740993 would turn into 9007199254740992.
  if (v.IsOrdinal()) return Variant(v.AsInt64());
  double d = v.AsFloat();
  if (!std::isfinite(d) || std::fabs(d) > 9.2e18) InvalidValue(fieldtext::FloatToText(d), "integer");
  return Variant(static_cast<std::int64_t>(std::llround(d)));
}

Variant TLargeintField::ParseText(const std::string& text) const {
  if (text.empty()) return Variant::Null();
  auto n = fieldtext::TextToInt(text);
  if (!n) InvalidValue(text, "integer");
  return Variant(static_cast<std::int64_t>(*n));
}

std::string TLargeintField::FormatDisplay(const Variant& v, bool display) const {
  const std::string& fmt = display ? DisplayFormat() : EditFormat();
  if (v.IsNullOrEmpty() || fmt.empty()) return FormatText(v);
  return rtl::FormatFloat(fmt, v.AsFloat());
}

// ---- TFloatField

Variant TFloatField::Coerce(const Variant& v) const {
  if (v.IsNullOrEmpty()) return Variant::Null();
  if (v.IsString()) return ParseText(v.AsString());
  if (v.IsArray()) AccessError("Float");
  double d = v.AsFloat();
  if (!std::isfinite(d)) InvalidValue(fieldtext::FloatToText(d), "floating point");
  return Variant(d);
}

Variant TFloatField::ParseText(const std::string& text) const {
  if (text.empty()) return Variant::Null();
  auto d = fieldtext::TextToFloat(text);
  if (!d) InvalidValue(text, "floating point");
  // This call is virtual, so parsed text also gets the decimal rounding of TFMTBCDField.
  return Coerce(Variant(*d));
}

std::string TFloatField::FormatText(const Variant& v) const {
  if (v.IsNullOrEmpty()) return "";
  return fieldtext::FloatToText(v.AsFloat(), FieldPrecision);
}

std::string TFloatField::FormatDisplay(const Variant& v, bool display) const {
  if (v.IsNullOrEmpty()) return "";
  const std::string& fmt = display ? DisplayFormat() : EditFormat();
  if (!fmt.empty()) return rtl::FormatFloat(fmt, v.AsFloat());
  // Without a pattern, money is shown with its symbol but edited as a bare number with two
  // decimals.
  if (Currency) return display ? fieldtext::CurrencyText(v.AsFloat()) : rtl::FormatFloat("0.00", v.AsFloat());
  return FormatText(v);
}

// ---- TBCDField

Variant TBCDField::Coerce(const Variant& v) const {
  if (v.IsNullOrEmpty()) return Variant::Null();
  if (v.IsString()) return ParseText(v.AsString());
  if (v.IsArray()) AccessError("BCD");
  // Kept as it is, so the exact amount never goes through a double.
  if (v.Type() == VarType::Currency) return v;
  double d = v.AsFloat();
  // Currency stores the amount times 10000 in 64 bits, so the limit is 10000 times lower than for
  // integers: 9.2e14 scales to 9.2e18, which still fits.
  if (!std::isfinite(d) || std::fabs(d) > 9.2e14) InvalidValue(fieldtext::FloatToText(d), "BCD");
  return Variant(rtl::Currency::FromDouble(d));
}

Variant TBCDField::ParseText(const std::string& text) const {
  if (text.empty()) return Variant::Null();
  auto d = fieldtext::TextToFloat(text);
  if (!d) InvalidValue(text, "BCD");
  return Coerce(Variant(*d));
}

std::string TBCDField::FormatText(const Variant& v) const {
  if (v.IsNullOrEmpty()) return "";
  // Built from the scaled integer, because a large amount can have more digits than the 15 that
  // FloatToText gives by default.
  return CurrencyExact(v.AsCurrency());
}

std::string TBCDField::FormatDisplay(const Variant& v, bool display) const {
  if (v.IsNullOrEmpty()) return "";
  const std::string& fmt = display ? DisplayFormat() : EditFormat();
  if (!fmt.empty()) return rtl::FormatFloat(fmt, v.AsFloat());
  if (Currency && display) return fieldtext::CurrencyText(v.AsFloat());
  return FormatText(v);
}

// ---- TFMTBCDField

Variant TFMTBCDField::Coerce(const Variant& v) const {
  Variant d = TFloatField::Coerce(v);
  // A Size outside 1 to 15 leaves the number unrounded. With Size 2, 1.236 scales to 123.6, rounds
  // to 124 and is stored as 1.24.
  if (d.IsNull() || Size() <= 0 || Size() > 15) return d;
  const double scale = std::pow(10.0, Size());
  return Variant(std::round(d.AsFloat() * scale) / scale);
}

// ---- TDateTimeField

Variant TDateTimeField::Coerce(const Variant& v) const {
  if (v.IsNullOrEmpty()) return Variant::Null();
  if (v.IsString()) return ParseText(v.AsString());
  if (v.IsArray() || v.Type() == VarType::Boolean) AccessError("DateTime");
  double d = v.AsFloat();
  if (!std::isfinite(d)) AccessError("DateTime");
  // The whole part is the day and the fraction the time: 45000.75 is kept as 45000 in a date field
  // and as 0.75, or 18:00, in a time field.
  if (DataType() == ftDate) d = std::floor(d);
  else if (DataType() == ftTime) d -= std::floor(d);
  return Variant::FromDate(d);
}

Variant TDateTimeField::ParseText(const std::string& text) const {
  if (text.empty()) return Variant::Null();
  auto d = fieldtext::TextToDateTime(text);
  if (!d) InvalidValue(text, DataType() == ftDate ? "date" : DataType() == ftTime ? "time" : "date and time");
  // Coerce then drops the part the column doesn't keep, so "15/03/2024 10:30" loses its time in a
  // ftDate field.
  return Coerce(Variant(*d));
}

std::string TDateTimeField::FormatText(const Variant& v) const {
  if (v.IsNullOrEmpty()) return "";
  double d = v.AsFloat();
  if (DataType() == ftDate) return fieldtext::DateText(d);
  if (DataType() == ftTime) return fieldtext::TimeText(d);
  return fieldtext::DateTimeText(d);
}

std::string TDateTimeField::FormatDisplay(const Variant& v, bool display) const {
  if (v.IsNullOrEmpty()) return "";
  // The pattern serves display only; edited text keeps the standard form, which ParseText can read
  // back.
  if (display && !DisplayFormat().empty()) return rtl::FormatDateTime(DisplayFormat(), v.AsFloat());
  return FormatText(v);
}

// ---- TBooleanField

namespace {
// "S;N" gives "S" and "N"; without a semicolon the whole text stands for true and the false text
// is empty.
void SplitDisplayValues(const std::string& dv, std::string& t, std::string& f) {
  if (dv.empty()) {
    t = "True";
    f = "False";
    return;
  }
  auto p = dv.find(';');
  t = dv.substr(0, p);
  f = p == std::string::npos ? "" : dv.substr(p + 1);
}
}  // namespace

Variant TBooleanField::Coerce(const Variant& v) const {
  if (v.IsNullOrEmpty()) return Variant::Null();
  if (v.IsString()) return ParseText(v.AsString());
  if (v.IsArray()) AccessError("Boolean");
  if (v.Type() == VarType::Boolean) return v;
  // Any number other than zero counts as true, negatives and fractions included.
  return Variant(v.AsFloat() != 0.0);
}

Variant TBooleanField::ParseText(const std::string& text) const {
  if (text.empty()) return Variant::Null();
  std::string t, f;
  SplitDisplayValues(DisplayValues, t, f);
  const std::string up = rtl::AnsiUpperCase(text);
  // As the VCL does: a text matching the start of the true or false text chooses it.
  auto starts = [&](const std::string& word) {
    std::string w = rtl::AnsiUpperCase(word);
    // With "Sim;Não", "s" chooses true and "n" false, but "Simples" matches neither, being longer
    // than the word. An empty word must not match.
    return !w.empty() && w.compare(0, up.size(), up) == 0;
  };
  // True is tried first, so with "Ativo;Ausente" the text "a" gives true.
  if (starts(t)) return Variant(true);
  if (starts(f)) return Variant(false);
  InvalidValue(text, "boolean");
}

std::string TBooleanField::FormatText(const Variant& v) const {
  if (v.IsNullOrEmpty()) return "";
  std::string t, f;
  SplitDisplayValues(DisplayValues, t, f);
  return v.AsBoolean() ? t : f;
}

// ---- TBlobField / TMemoField

Variant TBlobField::Coerce(const Variant& v) const {
  if (v.IsNullOrEmpty()) return Variant::Null();
  if (v.IsArray()) AccessError("Blob");
  std::string s = v.IsString() ? v.AsString() : NumberText(v);
  // An empty content is stored as Null, so a blob column doesn't tell the two apart.
  if (s.empty()) return Variant::Null();
  return Variant(std::move(s));
}

std::string TBlobField::FormatDisplay(const Variant& v, bool display) const {
  const bool memo =
      DataType() == ftMemo || DataType() == ftWideMemo || DataType() == ftFmtMemo || DataType() == ftOraClob;
  if (memo || !display) return FormatText(v);
  // Binary content is shown as a marker whose letter case tells the state: "(Blob)" is empty and
  // "(BLOB)" holds data.
  return v.IsNullOrEmpty() ? "(Blob)" : "(BLOB)";
}

}  // namespace data

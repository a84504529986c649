/*
 * Gives two variants of possibly different types one order by choosing the most exact comparison
 * both sides allow. Nulls are settled first, then arrays, texts and text against number; pairs of
 * money or whole numbers compare as integers, and what remains compares as floating point.
 */
#include "platform/data/ValueCompare.h"

#include "platform/data/FieldText.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace data {

namespace {

using rtl::Variant;
using rtl::VarType;

int Sign(double d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

// Booleans count as 1 and 0, so true equals the number 1.
double Number(const Variant& v) {
  if (v.Type() == VarType::Boolean) return v.AsBoolean() ? 1.0 : 0.0;
  return v.AsFloat();
}

int CompareText(std::string_view a, std::string_view b, bool ci) {
  if (ci) return rtl::CompareText(a, b);
  int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::string PlainText(const Variant& v) {
  if (v.Type() == VarType::Date) return fieldtext::DateTimeText(v.AsFloat());
  if (v.Type() == VarType::Double || v.Type() == VarType::Currency) return fieldtext::FloatToText(v.AsFloat());
  return v.AsString();
}

// A number against a text: as numbers when the text reads as one (a date text against a date).
int Mixed(const Variant& num, const std::string& text, bool ci) {
  if (num.Type() == VarType::Date) {
    if (auto d = fieldtext::TextToDateTime(text)) return Sign(num.AsFloat() - *d);
  }
  if (auto d = fieldtext::TextToFloat(text)) return Sign(Number(num) - *d);
  return CompareText(PlainText(num), text, ci);
}

}  // namespace

int CompareVariants(const Variant& a, const Variant& b, bool ci) {
  const bool an = a.IsNullOrEmpty(), bn = b.IsNullOrEmpty();
  if (an || bn) return an == bn ? 0 : an ? -1 : 1;
  // An array takes part as empty text, so two arrays compare equal.
  if (a.IsArray() || b.IsArray())
    return CompareText(a.IsArray() ? "" : PlainText(a), b.IsArray() ? "" : PlainText(b), ci);
  const bool as = a.IsString(), bs = b.IsString();
  if (as && bs) return CompareText(*a.StringPtr(), *b.StringPtr(), ci);
  // Mixed orders the number relative to the text, so the sign flips when the text is on the left:
  // "10" against 9 gives Sign(9 - 10) = -1, returned as 1.
  if (as) return -Mixed(b, *a.StringPtr(), ci);
  if (bs) return Mixed(a, *b.StringPtr(), ci);
  if (a.Type() == VarType::Currency && b.Type() == VarType::Currency) {
    auto x = a.AsCurrency().scaled, y = b.AsCurrency().scaled;
    return x < y ? -1 : x > y ? 1 : 0;
  }
  const bool ai = a.IsOrdinal() && a.Type() != VarType::Boolean, bi = b.IsOrdinal() && b.Type() != VarType::Boolean;
  // Compared as integers because a double can't tell apart all whole numbers above 2^53.
  if (ai && bi) {
    auto x = a.AsInt64(), y = b.AsInt64();
    return x < y ? -1 : x > y ? 1 : 0;
  }
  return Sign(Number(a) - Number(b));
}

}  // namespace data

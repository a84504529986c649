#include "platform/rtl/Variant.h"

#include <cmath>
#include <cstdio>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"

namespace rtl {

void Abort() { throw EAbort(); }

Currency Currency::FromDouble(double v) { return Currency{static_cast<std::int64_t>(std::llround(v * 10000.0))}; }

Variant::Variant(bool v) : v_(v), type_(VarType::Boolean) {}
Variant::Variant(int v) : v_(static_cast<std::int64_t>(v)), type_(VarType::Integer) {}
Variant::Variant(std::int64_t v) : v_(v), type_(VarType::Int64) {}
Variant::Variant(double v) : v_(v), type_(VarType::Double) {}
Variant::Variant(Currency v) : v_(v), type_(VarType::Currency) {}
Variant::Variant(const char* v) : v_(std::string(v)), type_(VarType::String) {}
Variant::Variant(std::string v) : v_(std::move(v)), type_(VarType::String) {}
Variant::Variant(VariantArray v) : v_(std::make_shared<VariantArray>(std::move(v))), type_(VarType::Array) {}
Variant Variant::FromDate(TDateTime d) {
  Variant v(d);
  v.type_ = VarType::Date;
  return v;
}
Variant Variant::Of(VarType t, std::int64_t n) {
  Variant v(n);
  v.type_ = t;
  return v;
}
Variant Variant::OfSingle(float f) {
  Variant v(static_cast<double>(f));
  v.type_ = VarType::Single;
  return v;
}
Variant Variant::OfOleStr(std::string s) {
  Variant v(std::move(s));
  v.type_ = VarType::OleStr;
  return v;
}

bool Variant::IsOrdinal() const { return std::holds_alternative<std::int64_t>(v_) || type_ == VarType::Boolean; }
bool Variant::IsNumeric() const {
  return std::holds_alternative<std::int64_t>(v_) || std::holds_alternative<double>(v_) ||
         std::holds_alternative<Currency>(v_);
}

namespace {
[[noreturn]] void CastError(const Variant& v, const char* to) {
  throw EVariantTypeCastError(std::string("Não foi possível converter o valor do tipo (") +
                              std::to_string(static_cast<int>(v.Type())) + ") para o tipo (" + to + ")");
}
// Numbers as text follow the process's format settings (decimal comma in Brazil).
double ParseFloat(const std::string& s, const Variant& v) {
  const TFormatSettings& fs = FormatSettings();
  std::string t;
  for (char c : s)
    if (c != fs.ThousandSeparator) t += c;
  double d;
  if (!TryStrToFloat(t, d, fs)) CastError(v, "Double");
  return d;
}
}  // namespace

std::string Variant::AsString() const {
  switch (v_.index()) {
    case 0: return "";
    case 1: return std::get<bool>(v_) ? "True" : "False";
    case 2: return std::to_string(std::get<std::int64_t>(v_));
    case 3:
      if (type_ == VarType::Date) return DateTimeToStr(std::get<double>(v_));
      if (type_ == VarType::Single) return FloatToStrF(std::get<double>(v_), TFloatFormat::ffGeneral, 7, 0);
      return FloatToStr(std::get<double>(v_));
    case 4: return CurrToStr(std::get<Currency>(v_));
    case 5: return std::get<std::string>(v_);
    default: CastError(*this, "String");
  }
}

std::int64_t Variant::AsInt64() const {
  switch (v_.index()) {
    case 0: return 0;
    case 1: return std::get<bool>(v_) ? -1 : 0;
    case 2: return std::get<std::int64_t>(v_);
    case 3: return static_cast<std::int64_t>(std::nearbyint(std::get<double>(v_)));
    case 4: return static_cast<std::int64_t>(std::nearbyint(std::get<Currency>(v_).ToDouble()));
    case 5: {
      const auto& s = std::get<std::string>(v_);
      try {
        size_t pos = 0;
        auto n = std::stoll(s, &pos);
        if (pos == s.size()) return n;
      } catch (const std::logic_error&) {
      }
      CastError(*this, "Int64");
    }
    default: CastError(*this, "Int64");
  }
}

int Variant::AsInteger() const { return static_cast<int>(AsInt64()); }

double Variant::AsFloat() const {
  switch (v_.index()) {
    case 0: return 0.0;
    case 1: return std::get<bool>(v_) ? -1.0 : 0.0;
    case 2: return static_cast<double>(std::get<std::int64_t>(v_));
    case 3: return std::get<double>(v_);
    case 4: return std::get<Currency>(v_).ToDouble();
    case 5: return ParseFloat(std::get<std::string>(v_), *this);
    default: CastError(*this, "Double");
  }
}

Currency Variant::AsCurrency() const {
  if (auto* c = std::get_if<Currency>(&v_)) return *c;
  return Currency::FromDouble(AsFloat());
}

TDateTime Variant::AsDateTime() const {
  // Text holds a date as the user writes it ("17/12/2026 10:30"); a number is days since 1899-12-30.
  if (IsString()) {
    TDateTime d;
    if (TryStrToDateTime(std::get<std::string>(v_), d)) return d;
  }
  return AsFloat();
}

bool Variant::AsBoolean() const {
  switch (v_.index()) {
    case 0: return false;
    case 1: return std::get<bool>(v_);
    case 5: {
      const auto& s = std::get<std::string>(v_);
      if (s == "True" || s == "true" || s == "TRUE") return true;
      if (s == "False" || s == "false" || s == "FALSE") return false;
      return AsFloat() != 0.0;
    }
    case 6: CastError(*this, "Boolean");
    default: return AsFloat() != 0.0;
  }
}

const VariantArray& Variant::AsArray() const {
  if (auto* a = std::get_if<std::shared_ptr<VariantArray>>(&v_)) return **a;
  CastError(*this, "Array");
}

bool operator==(const Variant& a, const Variant& b) {
  if (a.IsNullOrEmpty() || b.IsNullOrEmpty()) return a.type_ == b.type_;
  if (a.IsString() && b.IsString()) return std::get<std::string>(a.v_) == std::get<std::string>(b.v_);
  if (a.IsArray() || b.IsArray()) return a.IsArray() && b.IsArray() && a.AsArray() == b.AsArray();
  if (a.IsString() || b.IsString()) return a.AsString() == b.AsString();
  return a.AsFloat() == b.AsFloat();
}

static_assert(sizeof(Variant) <= 40, "a variant value keeps to 40 bytes");

std::string VarToStr(const Variant& v) { return v.AsString(); }

}  // namespace rtl

#pragma once
// A Delphi-like variant: Empty, Null and typed scalar values with conversions.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/rtl/Types.h"

namespace rtl {

// The variant kinds the module dispatches on (values as Delphi's VarType).
enum class VarType : std::uint16_t {
  Empty = 0x0000,
  Null = 0x0001,
  SmallInt = 0x0002,
  Integer = 0x0003,
  Single = 0x0004,
  Double = 0x0005,
  Currency = 0x0006,
  Date = 0x0007,
  OleStr = 0x0008,
  Boolean = 0x000B,
  ShortInt = 0x0010,
  Byte = 0x0011,
  Word = 0x0012,
  LongWord = 0x0013,
  Int64 = 0x0014,
  String = 0x0100,
  Array = 0x2000
};

class Variant;
using VariantArray = std::vector<Variant>;

class Variant {
 public:
  Variant() = default;  // Empty
  static Variant Null() {
    Variant v;
    v.type_ = VarType::Null;
    return v;
  }
  Variant(bool v);
  Variant(int v);
  Variant(std::int64_t v);
  Variant(double v);
  Variant(Currency v);
  Variant(const char* v);
  Variant(std::string v);
  Variant(VariantArray v);
  // Typed constructors for kinds that share a C++ type.
  static Variant FromDate(TDateTime d);
  static Variant Of(VarType t, std::int64_t v);  // SmallInt, ShortInt, Byte, Word, LongWord, Integer, Int64
  static Variant OfSingle(float v);
  static Variant OfOleStr(std::string v);

  VarType Type() const { return type_; }
  bool IsEmpty() const { return type_ == VarType::Empty; }
  bool IsNull() const { return type_ == VarType::Null; }
  // Null or Empty: the value Delphi code tests with VarIsNull/VarIsEmpty.
  bool IsNullOrEmpty() const { return IsEmpty() || IsNull(); }
  bool IsOrdinal() const;
  bool IsNumeric() const;  // ordinal, float or currency
  bool IsString() const { return type_ == VarType::String || type_ == VarType::OleStr; }
  bool IsArray() const { return type_ == VarType::Array; }

  // Conversions (text by the process-wide format settings, Brazilian by default); invalid
  // conversions raise EVariantTypeCastError. Text converts to a date as "dd/mm/yyyy[ hh:nn[:ss]]".
  // Null/Empty convert to "", 0, false and 0.0, as Delphi's VarToStr/VarAsType with NullStrictConvert off.
  std::string AsString() const;
  std::int64_t AsInt64() const;
  int AsInteger() const;
  double AsFloat() const;
  Currency AsCurrency() const;
  TDateTime AsDateTime() const;
  bool AsBoolean() const;
  const VariantArray& AsArray() const;
  // The text held by a String/OleStr variant, without copying; nullptr for any other kind.
  const std::string* StringPtr() const { return std::get_if<std::string>(&v_); }
  // The number held by a Double/Date/Single variant, without conversion; nullptr for any other kind.
  const double* DoublePtr() const { return std::get_if<double>(&v_); }

  // Strict equality of kind-compatible values (numbers compare as numbers, text as text).
  friend bool operator==(const Variant& a, const Variant& b);

 private:
  using Storage =
      std::variant<std::monostate, bool, std::int64_t, double, Currency, std::string, std::shared_ptr<VariantArray>>;
  // The kind sits in the padding after the storage's own index: a value takes 40 bytes, not 48,
  // which counts in datasets holding a value per field and record.
  [[no_unique_address]] Storage v_;
  VarType type_ = VarType::Empty;
};

// VarToStr: Null/Empty give "".
std::string VarToStr(const Variant& v);

}  // namespace rtl

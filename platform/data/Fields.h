#pragma once
// The typed field kinds: text, whole numbers, floating point, money, exact decimals, dates,
// booleans, memos and blobs.
#include <string>

#include "platform/data/Field.h"

namespace data {

// Text of at most Size characters (UTF-8 characters, not bytes); longer values are cut at
// Size, as the record buffer of a fixed-size column does. Assigning "" stores Null.
class TStringField : public TField {
 public:
  explicit TStringField(int size = 20, TFieldType type = ftString) : TField(type, size) {}
  bool FixedChar() const { return DataType() == ftFixedChar; }

 protected:
  rtl::Variant Coerce(const rtl::Variant& v) const override;
  rtl::Variant ParseText(const std::string& text) const override;
};

// 32-bit whole number (also small-integer, word and auto-increment columns).
class TIntegerField : public TField {
 public:
  explicit TIntegerField(TFieldType type = ftInteger) : TField(type) {}
  // Range checked on assignment when MinValue < MaxValue.
  std::int64_t MinValue = 0, MaxValue = 0;

 protected:
  rtl::Variant Coerce(const rtl::Variant& v) const override;
  rtl::Variant ParseText(const std::string& text) const override;
  std::string FormatDisplay(const rtl::Variant& v, bool display) const override;
};
using TSmallintField = TIntegerField;
using TWordField = TIntegerField;
using TAutoIncField = TIntegerField;

// 64-bit whole number.
class TLargeintField : public TField {
 public:
  TLargeintField() : TField(ftLargeint) {}

 protected:
  rtl::Variant Coerce(const rtl::Variant& v) const override;
  rtl::Variant ParseText(const std::string& text) const override;
  std::string FormatDisplay(const rtl::Variant& v, bool display) const override;
};

// Floating-point number; Currency = true shows it as money ("R$ 1.234,50") when no
// DisplayFormat is set.
class TFloatField : public TField {
 public:
  explicit TFloatField(TFieldType type = ftFloat) : TField(type) {}
  bool Currency = false;
  // Significant digits of the text form (15 as Delphi).
  int FieldPrecision = 15;

 protected:
  rtl::Variant Coerce(const rtl::Variant& v) const override;
  rtl::Variant ParseText(const std::string& text) const override;
  std::string FormatText(const rtl::Variant& v) const override;
  std::string FormatDisplay(const rtl::Variant& v, bool display) const override;
};

// A floating-point field shown as money.
class TCurrencyField : public TFloatField {
 public:
  TCurrencyField() : TFloatField(ftCurrency) { Currency = true; }
};

// Exact decimal with four places (Delphi's BCD field keeps a Currency); Size is the number of
// decimals the column declares.
class TBCDField : public TField {
 public:
  explicit TBCDField(int size = 4, TFieldType type = ftBCD) : TField(type, size) {}
  bool Currency = false;

 protected:
  rtl::Variant Coerce(const rtl::Variant& v) const override;
  rtl::Variant ParseText(const std::string& text) const override;
  std::string FormatText(const rtl::Variant& v) const override;
  std::string FormatDisplay(const rtl::Variant& v, bool display) const override;
};

// Decimal of any scale: the value is rounded to Size decimals on assignment (held as a double,
// exact for the 15 significant digits the ERP's columns use).
class TFMTBCDField : public TFloatField {
 public:
  explicit TFMTBCDField(int size = 8) : TFloatField(ftFMTBcd) { SetSize(size); }

 protected:
  rtl::Variant Coerce(const rtl::Variant& v) const override;
};

// Date and time (TDateTime); text forms "dd/mm/yyyy hh:nn:ss", the time left out at midnight.
class TDateTimeField : public TField {
 public:
  explicit TDateTimeField(TFieldType type = ftDateTime) : TField(type) {}

 protected:
  rtl::Variant Coerce(const rtl::Variant& v) const override;
  rtl::Variant ParseText(const std::string& text) const override;
  std::string FormatText(const rtl::Variant& v) const override;
  std::string FormatDisplay(const rtl::Variant& v, bool display) const override;
};
using TSQLTimeStampField = TDateTimeField;

// Date only: the time of day is dropped on assignment; text "dd/mm/yyyy".
class TDateField : public TDateTimeField {
 public:
  TDateField() : TDateTimeField(ftDate) {}
};

// Time of day only; text "hh:nn:ss".
class TTimeField : public TDateTimeField {
 public:
  TTimeField() : TDateTimeField(ftTime) {}
};

// True/false; text "True"/"False" unless DisplayValues ("S;N") says otherwise.
class TBooleanField : public TField {
 public:
  TBooleanField() : TField(ftBoolean) {}
  // "true text;false text" used by AsString, Text and parsing; "True;False" when empty.
  std::string DisplayValues;

 protected:
  rtl::Variant Coerce(const rtl::Variant& v) const override;
  rtl::Variant ParseText(const std::string& text) const override;
  std::string FormatText(const rtl::Variant& v) const override;
};

// Binary or long data kept as bytes in a std::string; DisplayText shows "(BLOB)" ("(Blob)"
// when empty), as grids do.
class TBlobField : public TField {
 public:
  explicit TBlobField(TFieldType type = ftBlob) : TField(type) {}
  bool IsBlob() const override { return true; }

 protected:
  rtl::Variant Coerce(const rtl::Variant& v) const override;
  std::string FormatDisplay(const rtl::Variant& v, bool display) const override;
};

// Long text without a size limit; Text and DisplayText show the content.
class TMemoField : public TBlobField {
 public:
  explicit TMemoField(TFieldType type = ftMemo) : TBlobField(type) {}
};
using TWideMemoField = TMemoField;

}  // namespace data

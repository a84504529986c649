/*
 * Passes a column's values between callers and the dataset that owns it. Reads go through GetData
 * and writes through SetData, so a field without a dataset reads as Null and raises on a write. An
 * assigned variant passes through Coerce and an assigned text through ParseText before it is
 * stored. Subclasses adapt those two, with FormatText and FormatDisplay for the way back, while
 * the typed reads here convert whatever kind of variant the record holds.
 */
#include "platform/data/Field.h"

#include <cmath>

#include "platform/data/DataSet.h"
#include "platform/data/DatabaseError.h"
#include "platform/data/FieldText.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace data {

namespace {

// The name of a value kind in the messages the user reads.
std::string TipoEmPortugues(const char* tipo) {
  // Keys match by exact case because the wording differs by message: "date and time" completes
  // InvalidValue's sentence as "de data e hora", while "DateTime" completes AccessError's as "data
  // e hora".
  static const std::pair<const char*, const char*> nomes[] = {{"integer", "inteiro"},
                                                              {"Integer", "inteiro"},
                                                              {"LargeInt", "inteiro"},
                                                              {"floating point", "numérico"},
                                                              {"Float", "numérico"},
                                                              {"BCD", "decimal"},
                                                              {"date", "de data"},
                                                              {"time", "de hora"},
                                                              {"date and time", "de data e hora"},
                                                              {"DateTime", "data e hora"},
                                                              {"boolean", "lógico"},
                                                              {"Boolean", "lógico"},
                                                              {"String", "texto"},
                                                              {"Blob", "binário"}};
  for (auto [en, pt] : nomes)
    if (std::string(tipo) == en) return pt;
  return tipo;
}

}  // namespace

namespace {
// GetData answers a reference, so the Null for a field without a dataset must outlive the call.
const rtl::Variant& NullValue() {
  static const rtl::Variant v = rtl::Variant::Null();
  return v;
}
}  // namespace

TField::TField(TFieldType dataType, int size) : dataType_(dataType), size_(size) {}

TField::~TField() = default;

void TField::SetFieldName(std::string name) {
  if (dataSet_ && dataSet_->Active()) DatabaseError("Operação não permitida com o conjunto de dados aberto", dataSet_);
  fieldName_ = std::move(name);
  if (dataSet_) ++dataSet_->fieldsGen_;  // key fields resolved by name must be looked up again
}

void TField::SetFieldKind(TFieldKind kind) {
  // Data and calculated fields take their slot in different buffers, so the kind must be settled
  // before the field is added.
  if (dataSet_) DatabaseError("O tipo do campo '" + fieldName_ + "' não pode mudar depois de incluído", dataSet_);
  fieldKind_ = kind;
}

void TField::SetSize(int size) {
  if (dataSet_ && dataSet_->Active()) DatabaseError("Operação não permitida com o conjunto de dados aberto", dataSet_);
  size_ = size;
}

int TField::DisplayWidth() const {
  if (displayWidth_ > 0) return displayWidth_;
  if ((dataType_ == ftString || dataType_ == ftFixedChar || dataType_ == ftWideString) && size_ > 0) return size_;
  return 10;
}

// Copy the result, as Value() does, to keep it past another read of this field.
const rtl::Variant& TField::GetData() const {
  if (!dataSet_) return NullValue();
  return dataSet_->FieldData(*this);
}

// Coerce runs first, so a refused value raises before the dataset is touched.
void TField::SetValue(const rtl::Variant& v) { SetData(Coerce(v)); }

void TField::Clear() { SetData(rtl::Variant::Null()); }

void TField::SetData(rtl::Variant coerced) {
  if (!dataSet_) DatabaseError("O campo '" + DisplayName() + "' não pertence a um conjunto de dados");
  dataSet_->StoreFieldData(*this, std::move(coerced));
}

// Folds Empty into Null and keeps the variant's kind otherwise; typed fields narrow it.
rtl::Variant TField::Coerce(const rtl::Variant& v) const {
  if (v.IsNullOrEmpty()) return rtl::Variant::Null();
  return v;
}

rtl::Variant TField::ParseText(const std::string& text) const {
  if (text.empty()) return rtl::Variant::Null();
  return rtl::Variant(text);
}

std::string TField::FormatText(const rtl::Variant& v) const {
  switch (v.Type()) {
    case rtl::VarType::Empty:
    case rtl::VarType::Null: return "";
    case rtl::VarType::Double:
    case rtl::VarType::Single: return fieldtext::FloatToText(v.AsFloat());
    case rtl::VarType::Currency: return fieldtext::FloatToText(v.AsFloat());
    case rtl::VarType::Date: return fieldtext::DateTimeText(v.AsFloat());
    default: return v.AsString();
  }
}

std::string TField::FormatDisplay(const rtl::Variant& v, bool) const { return FormatText(v); }

void TField::InvalidValue(const std::string& text, const char* kind) const {
  DatabaseError("'" + text + "' não é um valor " + TipoEmPortugues(kind) + " válido para o campo '" + DisplayName() +
                "'");
}

void TField::AccessError(const char* typeName) const {
  DatabaseError("O campo '" + DisplayName() + "' não pode ser lido como " + TipoEmPortugues(typeName));
}

std::string TField::AsString() const { return FormatText(GetData()); }

// Text in the record is parsed on each read: "12" gives 12, while "12,5" raises EConvertError, not
// the EDatabaseError of a refused assignment.
std::int64_t TField::AsLargeInt() const {
  const rtl::Variant& v = GetData();
  if (v.IsNullOrEmpty()) return 0;
  if (v.IsString()) {
    auto n = fieldtext::TextToInt(v.AsString());
    if (!n) throw rtl::EConvertError("'" + v.AsString() + "' não é um valor inteiro válido");
    return *n;
  }
  if (v.IsArray()) AccessError("Integer");
  return v.AsInt64();
}

int TField::AsInteger() const { return static_cast<int>(AsLargeInt()); }

double TField::FloatOfData() const {
  const rtl::Variant& v = GetData();
  // A Double is answered at once; other kinds go through the tests below, where the text
  // "1.234,56" gives 1234.56.
  if (const double* d = v.DoublePtr()) return *d;
  if (v.IsNullOrEmpty()) return 0.0;
  if (v.IsString()) {
    auto d = fieldtext::TextToFloat(v.AsString());
    if (!d) throw rtl::EConvertError("'" + v.AsString() + "' não é um valor numérico válido");
    return *d;
  }
  if (v.IsArray()) AccessError("Float");
  return v.AsFloat();
}

rtl::Currency TField::AsCurrency() const {
  const rtl::Variant& v = GetData();
  // Money is answered directly, since a trip through double could disturb its exact four decimals.
  if (v.Type() == rtl::VarType::Currency) return v.AsCurrency();
  return rtl::Currency::FromDouble(AsFloat());
}

rtl::TDateTime TField::AsDateTime() const {
  const rtl::Variant& v = GetData();
  // Null reads as 0.0, the same as a stored zero; use IsNull to tell them apart.
  if (v.IsNullOrEmpty()) return 0.0;
  if (v.IsString()) {
    auto d = fieldtext::TextToDateTime(v.AsString());
    if (!d) throw rtl::EConvertError("'" + v.AsString() + "' não é uma data e hora válida");
    return *d;
  }
  if (v.IsArray()) AccessError("DateTime");
  return v.AsFloat();
}

bool TField::AsBoolean() const {
  const rtl::Variant& v = GetData();
  if (v.IsNullOrEmpty()) return false;
  if (v.IsString()) {
    // A text column holds "S"/"N", "T"/"F", "Y"/"N" or "1"/"0" in the ERP's tables.
    std::string s = rtl::AnsiUpperCase(v.AsString());
    if (s.empty()) return false;
    // Only the first character counts, after upper-casing: "sim" is true, while "N", "0" and a
    // text starting with a blank are false.
    return s[0] == 'S' || s[0] == 'T' || s[0] == 'Y' || s[0] == '1';
  }
  if (v.IsArray()) AccessError("Boolean");
  return v.AsBoolean();
}

// The parsed result doesn't pass through Coerce here, so a ParseText override must apply the
// field's limits itself, usually by ending in Coerce.
void TField::SetAsString(const std::string& v) { SetData(ParseText(v)); }

std::string TField::Text() const {
  if (OnGetText) {
    std::string t = FormatDisplay(GetData(), false);
    // The handler receives the formatted text and may keep or replace it; the event takes a
    // non-const field, hence the cast.
    OnGetText(const_cast<TField&>(*this), t, false);
    return t;
  }
  return FormatDisplay(GetData(), false);
}

void TField::SetText(const std::string& text) {
  // With a handler set nothing is stored here: the handler must assign the value itself, and not
  // through SetText, which would call it again.
  if (OnSetText) OnSetText(*this, text);
  else SetAsString(text);
}

std::string TField::DisplayText() const {
  if (OnGetText) {
    std::string t = FormatDisplay(GetData(), true);
    OnGetText(const_cast<TField&>(*this), t, true);
    return t;
  }
  return FormatDisplay(GetData(), true);
}

// OnGetText isn't run, as its handler receives the field and not v, and would read the current
// record.
std::string TField::DisplayTextOf(const rtl::Variant& v) const { return FormatDisplay(v, true); }

rtl::Variant TField::OldValue() const {
  if (!dataSet_) return rtl::Variant::Null();
  return dataSet_->OldFieldData(*this);
}

}  // namespace data

#pragma once
// A column of a dataset: its name, kind, display properties, events and typed access to the
// value it holds on the current record.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/data/DataTypes.h"
#include "platform/rtl/Types.h"
#include "platform/rtl/Variant.h"

namespace data {

class TDataSet;

// Base of every field class. Later layers derive their own field classes from it (or from one
// of the typed kinds) and hand them to a dataset with TDataSet::AddField or through the
// dataset's field-class choice (TDataSet::CreateFieldOfType).
//
// Values are rtl::Variant; Null is "no value". Setters convert the value to the field's kind
// and raise EDatabaseError with the field's display name for a value it cannot hold. Writing
// needs the dataset in edit or insert state (or in OnCalcFields for calculated fields).
class TField {
 public:
  // Event signatures (std::function: empty means no handler).
  using TFieldNotifyEvent = std::function<void(TField& sender)>;
  using TFieldGetTextEvent = std::function<void(TField& sender, std::string& text, bool displayText)>;
  using TFieldSetTextEvent = std::function<void(TField& sender, const std::string& text)>;

  explicit TField(TFieldType dataType, int size = 0);
  virtual ~TField();
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;

  // ---- identity and structure
  // Column name; look-ups by name ignore letter case.
  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(std::string name);
  // Component name (defaults to empty; the XSD engines name fields "group"+"field").
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // Kind of value; fixed at construction by the field class.
  TFieldType DataType() const { return dataType_; }
  // Data (stored in the record) or calculated (filled by OnCalcFields).
  TFieldKind FieldKind() const { return fieldKind_; }
  void SetFieldKind(TFieldKind kind);
  bool Calculated() const { return fieldKind_ == fkCalculated || fieldKind_ == fkInternalCalc; }
  // Size: characters of a string field, decimals of a BCD field, 0 for most others.
  int Size() const { return size_; }
  virtual void SetSize(int size);
  // Total digits of a BCD/FMTBCD field (informative).
  int Precision() const { return precision_; }
  void SetPrecision(int p) { precision_ = p; }
  // The dataset that owns the field (null until added).
  TDataSet* DataSet() const { return dataSet_; }
  // Position in the dataset's field list (0-based, creation order), -1 when not added.
  int Index() const { return index_; }
  // 1-based position among the dataset's fields (Delphi's FieldNo).
  int FieldNo() const { return index_ + 1; }
  // True for memo and blob fields.
  virtual bool IsBlob() const { return false; }
  // Free tag for the caller's use.
  std::intptr_t Tag = 0;

  // ---- properties users and controls read
  bool Required() const { return required_; }
  void SetRequired(bool v) { required_ = v; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  // Caption of the column; the field name until set.
  const std::string& DisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
  void SetDisplayLabel(std::string v) { displayLabel_ = std::move(v); }
  // The name used in messages: the display label (which defaults to the field name).
  const std::string& DisplayName() const { return DisplayLabel(); }
  // Width in characters a grid gives the column (Size for strings, 10 otherwise, until set).
  int DisplayWidth() const;
  void SetDisplayWidth(int v) { displayWidth_ = v; }
  // Format of DisplayText (FormatFloat / FormatDateTime patterns; "S;N" for booleans).
  const std::string& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(std::string v) { displayFormat_ = std::move(v); }
  // Format of Text while editing (numbers); the plain text form when empty.
  const std::string& EditFormat() const { return editFormat_; }
  void SetEditFormat(std::string v) { editFormat_ = std::move(v); }

  // ---- events
  // After a new value was stored.
  TFieldNotifyEvent OnChange;
  // Before a new value is kept: the handler reads the new value from the field and raises to
  // refuse it (the old value comes back).
  TFieldNotifyEvent OnValidate;
  // Replaces Text/DisplayText.
  TFieldGetTextEvent OnGetText;
  // Replaces the parsing of an assigned Text.
  TFieldSetTextEvent OnSetText;

  // ---- value on the current record
  // The value as stored (Null when empty).
  rtl::Variant Value() const { return GetData(); }
  void SetValue(const rtl::Variant& v);
  rtl::Variant AsVariant() const { return GetData(); }
  void SetAsVariant(const rtl::Variant& v) { SetValue(v); }
  bool IsNull() const { return GetData().IsNullOrEmpty(); }
  // Sets the value to Null.
  void Clear();

  // Typed reads: Null reads as "", 0, 0.0, false (Delphi's behaviour).
  virtual std::string AsString() const;
  virtual int AsInteger() const;
  virtual std::int64_t AsLargeInt() const;
  // Not virtual: no field kind reads its number another way, and a scan calls it per record.
  double AsFloat() const;
  virtual rtl::Currency AsCurrency() const;
  virtual rtl::TDateTime AsDateTime() const;
  virtual bool AsBoolean() const;
  // Typed writes: convert to the field's kind, raising EDatabaseError when impossible.
  virtual void SetAsString(const std::string& v);
  virtual void SetAsInteger(int v) { SetValue(rtl::Variant(v)); }
  virtual void SetAsLargeInt(std::int64_t v) { SetValue(rtl::Variant(v)); }
  virtual void SetAsFloat(double v) { SetValue(rtl::Variant(v)); }
  virtual void SetAsCurrency(rtl::Currency v) { SetValue(rtl::Variant(v)); }
  virtual void SetAsDateTime(rtl::TDateTime v) { SetValue(rtl::Variant::FromDate(v)); }
  virtual void SetAsBoolean(bool v) { SetValue(rtl::Variant(v)); }

  // Text a user edits (EditFormat applied) and the text shown (DisplayFormat applied);
  // both go through OnGetText when set.
  std::string Text() const;
  void SetText(const std::string& text);
  std::string DisplayText() const;
  // Display text of any value of this field (used by grids for rows that are not current).
  std::string DisplayTextOf(const rtl::Variant& v) const;

  // Value before the record's pending change: while editing, the value the record had when
  // Edit began; in browse, the value it had when last loaded or committed (OldValue of the
  // change log). Null for a record being inserted.
  rtl::Variant OldValue() const;
  // The value being edited (equal to Value).
  rtl::Variant NewValue() const { return GetData(); }

  // Raw access for the dataset layer and subclasses: the stored value, without conversion. The
  // reference holds until the field is read again.
  const rtl::Variant& GetData() const;

 protected:
  // Converts an assigned value to the stored kind; raises EDatabaseError for a bad value.
  // Null/Empty always give Null.
  virtual rtl::Variant Coerce(const rtl::Variant& v) const;
  // Parses the text form (AsString/Text assignment); "" gives Null.
  virtual rtl::Variant ParseText(const std::string& text) const;
  // Text form of a stored value (AsString), and its display/edit forms.
  virtual std::string FormatText(const rtl::Variant& v) const;
  virtual std::string FormatDisplay(const rtl::Variant& v, bool display) const;
  // Stores a coerced value: runs OnValidate, stores, then OnChange and the notifications.
  void SetData(rtl::Variant coerced);
  // Raises the "'%s' is not a valid %s value for field '%s'" error.
  [[noreturn]] void InvalidValue(const std::string& text, const char* kind) const;
  // Raises "Cannot access field '%s' as type %s".
  [[noreturn]] void AccessError(const char* typeName) const;

 private:
  friend class TDataSet;
  // AsFloat of a value that is not a floating number stored in place (text, integer, Null ...).
  double FloatOfData() const;
  TFieldType dataType_;
  TFieldKind fieldKind_ = fkData;
  int size_ = 0;
  int precision_ = 0;
  std::string fieldName_, name_, displayLabel_, displayFormat_, editFormat_;
  int displayWidth_ = 0;
  bool required_ = false, visible_ = true, readOnly_ = false;
  TDataSet* dataSet_ = nullptr;
  int index_ = -1;
  int slot_ = -1;  // position in the record (data fields) or in the calc buffer
  // The value last read (the record keeps its values in a compact form).
  mutable rtl::Variant read_;
};

}  // namespace data

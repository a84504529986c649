// The dataset's fields: adding, finding and creating them, and the values they read and write.
#include "platform/data/DataSet.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>
#include <unordered_set>

#include "platform/data/DatabaseError.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/data/Fields.h"
#include "platform/data/FilterExpression.h"
#include "platform/data/ValueCompare.h"
#include "platform/data/DataSetRecord.h"

namespace data {

// ---------------------------------------------------------------- fields

TField* TDataSet::AddField(std::unique_ptr<TField> field) {
  // The duplicate test and the attaching are kept apart: this method checks one field, while
  // CreateFields makes its own test for many and then calls AttachField directly. Names differing
  // only in case count as repeated, since FindField ignores case.
  CheckInactive();
  if (!field) DatabaseError("Campo nulo", this);
  if (FindField(field->FieldName())) DatabaseError("Nome de campo repetido '" + field->FieldName() + "'", this);
  return AttachField(std::move(field));
}

// Takes ownership without testing the name, so callers must have ruled out null fields and
// duplicates. The index is the list size before the push, and the slots are renumbered before the
// event so that listeners find the new layout in place.
TField* TDataSet::AttachField(std::unique_ptr<TField> field) {
  field->dataSet_ = this;
  field->index_ = static_cast<int>(fields_.size());
  fields_.push_back(std::move(field));
  UpdateFieldSlots();
  DataEvent(deLayoutChange);
  return fields_.back().get();
}

void TDataSet::RemoveField(TField* field) {
  CheckInactive();
  // Erasing destroys the field, so the caller's pointer dangles afterwards. A pointer that isn't
  // in the list changes nothing and raises no event.
  auto it = std::find_if(fields_.begin(), fields_.end(), [&](auto& p) { return p.get() == field; });
  if (it == fields_.end()) return;
  fields_.erase(it);
  for (size_t i = 0; i < fields_.size(); ++i) fields_[i]->index_ = static_cast<int>(i);
  UpdateFieldSlots();
  DataEvent(deLayoutChange);
}

void TDataSet::ClearFields() {
  CheckInactive();
  fields_.clear();
  UpdateFieldSlots();
  DataEvent(deLayoutChange);
}

// Data and calculated fields are numbered separately: with A data, B calculated and C data, the
// slots are 0, 0 and 1. A slot therefore means nothing until Calculated() tells whether it indexes
// a record's cells or calc_. Every change to fields_ must be followed by this call.
void TDataSet::UpdateFieldSlots() {
  ++fieldsGen_;
  dataFieldCount_ = calcFieldCount_ = 0;
  for (auto& f : fields_) f->slot_ = f->Calculated() ? calcFieldCount_++ : dataFieldCount_++;
  // What was worked out for the former layout goes too: the calculated values, the record they
  // belonged to and the filter expression.
  calc_.assign(static_cast<size_t>(calcFieldCount_), Variant::Null());
  calcRecord_ = nullptr;
  filterExpr_.reset();
}

TField* TDataSet::Fields(int index) const {
  if (index < 0 || index >= FieldCount()) DatabaseError("Índice de campo fora do intervalo", this);
  return fields_[static_cast<size_t>(index)].get();
}

TField* TDataSet::FindField(const std::string& name) const {
  for (auto& f : fields_)
    if (rtl::SameText(f->FieldName(), name)) return f.get();
  return nullptr;
}

TField* TDataSet::FieldByName(const std::string& name) const {
  TField* f = FindField(name);
  if (!f) DatabaseError("Campo '" + name + "' não encontrado", this);
  return f;
}

// Names are separated by semicolons, trimmed of spaces and tabs, and empty parts are skipped: "A;
// B;;C" gives A, B and C in that order. An unknown name ends in FieldByName's error.
std::vector<TField*> TDataSet::GetFieldList(const std::string& names) const {
  std::vector<TField*> out;
  for (auto& n : SplitNames(names)) out.push_back(FieldByName(n));
  return out;
}

std::vector<std::string> TDataSet::GetFieldNames() const {
  std::vector<std::string> out;
  for (auto& f : fields_) out.push_back(f->FieldName());
  return out;
}

Variant TDataSet::FieldValues(const std::string& name) const { return FieldByName(name)->Value(); }

void TDataSet::SetFieldValues(const std::string& name, const Variant& v) { FieldByName(name)->SetValue(v); }

// Types sharing a class pass their own type on, so the field still knows which one it was made
// for. Types without a case get a plain TField.
std::unique_ptr<TField> TDataSet::CreateFieldOfType(TFieldType type, int size) {
  switch (type) {
    case ftString:
    case ftFixedChar:
    case ftWideString: return std::make_unique<TStringField>(size, type);
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: return std::make_unique<TIntegerField>(type);
    case ftLargeint: return std::make_unique<TLargeintField>();
    case ftFloat: return std::make_unique<TFloatField>();
    case ftCurrency: return std::make_unique<TCurrencyField>();
    case ftBCD: return std::make_unique<TBCDField>(size);
    case ftFMTBcd: return std::make_unique<TFMTBCDField>(size);
    case ftDate: return std::make_unique<TDateField>();
    case ftTime: return std::make_unique<TTimeField>();
    case ftDateTime:
    case ftTimeStamp: return std::make_unique<TDateTimeField>(type);
    case ftBoolean: return std::make_unique<TBooleanField>();
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo:
    case ftOraClob: return std::make_unique<TMemoField>(type);
    case ftBlob:
    case ftGraphic:
    case ftBytes:
    case ftVarBytes:
    case ftOraBlob: return std::make_unique<TBlobField>(type);
    default: return std::make_unique<TField>(type, size);
  }
}

void TDataSet::CreateFields() {
  // Fields already present are kept as they are, and the definitions are then ignored.
  if (!fields_.empty()) return;
  // As AddField does one by one, without going through every field before for each: a query of a
  // hundred columns and more made its fields in time growing with the square of its width. Plain
  // ASCII names are told apart by their upper case (no other name equals one of them, whatever its
  // case); any other name is compared with every field, as AddField does.
  std::unordered_set<std::string> asciiMaiusculos;
  for (const TFieldDef& d : fieldDefs_) {
    auto f = CreateFieldOfType(d.DataType, d.Size);
    if (!f) continue;
    f->SetFieldName(d.Name);
    f->SetRequired(d.Required);
    f->SetPrecision(d.Precision);
    CheckInactive();
    const std::string& nome = f->FieldName();
    // A byte with its high bit set marks the name as not plain ASCII.
    const bool ascii = std::all_of(nome.begin(), nome.end(), [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
    bool repetido;
    if (ascii) {
      // insert reports false when the key is already there: "Nome" and then "NOME" both give
      // "NOME", so the second is refused.
      repetido = !asciiMaiusculos.insert(rtl::UpperCase(nome)).second;
    } else {
      // Each field is attached before the next is tested, so FindField sees all the earlier ones.
      repetido = FindField(nome) != nullptr;
    }
    if (repetido) DatabaseError("Nome de campo repetido '" + nome + "'", this);
    AttachField(std::move(f));
  }
}

// ---------------------------------------------------------------- value plumbing

// A value held in place is handed out through the field's read buffer, so reading a field writes
// to it: like the cursor, a dataset and its fields serve one thread at a time.
const Variant& TDataSet::FieldData(const TField& f) const {
  // The record read is the probed one if set, else the edit buffer, else the one at the cursor. A
  // boxed value is returned by reference to the cell itself; any other is written to the field's
  // buffer, so the next read of the same field overwrites it.
  auto* self = const_cast<TDataSet*>(this);
  if (cur_ < 0 && !probe_ && !edit_) EnsureView();
  Record* r = probe_ ? probe_ : edit_ ? edit_.get() : (cur_ >= 0 ? view_[static_cast<size_t>(cur_)] : nullptr);
  if (!r) return NullVariant();
  if (f.Calculated()) {
    // Calculated values are kept for one record at a time. While the calculation itself runs they
    // are read as they stand, which keeps a handler that reads a calculated field from starting it
    // again.
    if (state_ != dsCalcFields && calcRecord_ != r) self->CalcFor(r);
    return calc_[static_cast<size_t>(f.slot_)];
  }
  if (!r) return NullVariant();
  return r->At(static_cast<size_t>(f.slot_)).View(f.read_);
}

// Defined here, beside the record storage, so a scan reads a number held in place without a call.
double TField::AsFloat() const {
  // The record is chosen in the same order as in FieldData, and the two must stay in step.
  if (const TDataSet* ds = dataSet_; ds && !Calculated()) {
    if (ds->cur_ < 0 && !ds->probe_ && !ds->edit_) ds->EnsureView();
    const TDataSet::Record* r = ds->probe_ ? ds->probe_
                      : ds->edit_        ? ds->edit_.get()
                      : (ds->cur_ >= 0) ? ds->view_[static_cast<size_t>(ds->cur_)]
                                         : nullptr;
    // Integers, money, texts and Null are not floating cells and fall through to FloatOfData.
    if (double d; r && r->At(static_cast<size_t>(slot_)).Floating(d)) return d;
  }
  return FloatOfData();
}

void TDataSet::CalcFor(Record* r) {
  // Clearing first keeps a field the handler leaves unset from showing the previous record's
  // value.
  std::fill(calc_.begin(), calc_.end(), Variant::Null());
  calcRecord_ = r;
  if (!r || calcFieldCount_ == 0) return;
  // State and probe return to their former values even when the handler throws. Meanwhile
  // dsCalcFields lets StoreFieldData write calculated fields, and the probe makes data fields read
  // from r.
  Restore<TDataSetState> s(state_, dsCalcFields);
  Restore<Record*> p(probe_, r);
  try {
    DoOnCalcFields();
  } catch (...) {
    // The values may be half made, so the next read must calculate them again.
    calcRecord_ = nullptr;
    throw;
  }
}

void TDataSet::StoreFieldData(TField& f, Variant v) {
  if (f.Calculated()) {
    // Calculated fields are written only during the calculation, and without validation or change
    // events.
    if (state_ != dsCalcFields) DatabaseError("O conjunto de dados não está em edição ou inclusão", this);
    calc_[static_cast<size_t>(f.slot_)] = std::move(v);
    return;
  }
  // A set probe also refuses the write: reads then come from the probed record, while the write
  // would go to the edit buffer.
  if ((state_ != dsEdit && state_ != dsInsert) || !edit_ || probe_)
    DatabaseError("O conjunto de dados não está em edição ou inclusão", this);
  if (f.ReadOnly()) DatabaseError("O campo '" + f.DisplayName() + "' não pode ser alterado", this);
  Cell& slot = edit_->At(static_cast<size_t>(f.slot_));
  if (!f.OnValidate) {
    slot.Set(std::move(v));
  } else {
    // After the swap the record holds the new value and `old` the previous one, so the validating
    // handler reads the new value through the field. If it throws, the second swap puts the
    // previous value back and FieldChanged is not reached.
    Cell old(std::move(v));
    slot.Swap(old);
    try {
      f.OnValidate(f);
    } catch (...) {
      edit_->At(static_cast<size_t>(f.slot_)).Swap(old);
      throw;
    }
  }
  FieldChanged(f);
}

void TDataSet::FieldChanged(TField& f) {
  modified_ = true;
  // Calculated values may depend on the changed field, so they are dropped before the handlers can
  // read them.
  calcRecord_ = nullptr;
  if (f.OnChange) f.OnChange(f);
  DataEvent(deFieldChange, &f);
}

Variant TDataSet::OldFieldData(const TField& f) const {
  if (f.Calculated() || state_ == dsInsert) return Variant::Null();
  EnsureView();
  if (cur_ < 0) return Variant::Null();
  const Record* r = view_[static_cast<size_t>(cur_)];
  // A record with a logged change has its earlier values in originals_ under its id. Without one,
  // an inserted record has no old value, and any other still holds its old values in its own
  // cells, as edits go to edit_.
  if (r->hasOriginal) return originals_.at(r->id)[static_cast<size_t>(f.slot_)];
  if (r->status == usInserted) return Variant::Null();
  return r->At(static_cast<size_t>(f.slot_)).Get();
}

}  // namespace data

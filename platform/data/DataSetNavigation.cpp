// Moving over the dataset's records: the cursor, bookmarks, searches and the rows shown to controls.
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

// ---------------------------------------------------------------- navigation

TDataSet::Record* TDataSet::NewRecord(std::vector<Variant>* values) {
  // The id has 38 bits and the value count 16 in the record's header, so larger numbers would be
  // cut off. The record is returned with id 0; giving it an identity is left to the caller.
  if (nextId_ >= Record::kIds) DatabaseError("Limite de registros do conjunto de dados atingido", this);
  if (dataFieldCount_ > Record::kMaxValues) DatabaseError("Campos demais no conjunto de dados", this);
  // A pool of another width is replaced only once it has no live records, because destroying it
  // frees their blocks. Until then it stays, and MakeFrom gives records of the new width an
  // allocation of their own.
  if (!pool_ || (pool_->Count() != dataFieldCount_ && pool_->Live() == 0))
    pool_ = std::make_unique<RecordPool>(dataFieldCount_, Record::Stride(dataFieldCount_));
  return Record::MakeFrom(dataFieldCount_, pool_.get(), values);
}

// Moves the cursor only: the callers set bof_ and eof_ and raise the events. The calculated values
// are dropped, so the next read works them out for the new record.
void TDataSet::SetCurrent(int pos) {
  cur_ = pos;
  calcRecord_ = nullptr;
}

void TDataSet::First() {
  CheckBrowseMode();
  EnsureView();
  DoBeforeScroll();
  // An empty view leaves the cursor at -1 with both bof_ and eof_ true. DoBeforeScroll runs before
  // this, while the cursor is still on the old record.
  SetCurrent(view_.empty() ? -1 : 0);
  bof_ = true;
  eof_ = view_.empty();
  DataEvent(deDataSetChange);
  DoAfterScroll();
}

void TDataSet::Last() {
  CheckBrowseMode();
  EnsureView();
  DoBeforeScroll();
  // With no records this gives -1, the same empty position First uses.
  SetCurrent(static_cast<int>(view_.size()) - 1);
  eof_ = true;
  bof_ = view_.empty();
  DataEvent(deDataSetChange);
  DoAfterScroll();
}

// Returns the signed number of records really crossed. With 10 records and the cursor at 7, a
// distance of 5 aims at 12, stops at 9, sets eof_ and returns 2.
int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  EnsureView();
  int moved = 0;
  DoBeforeScroll();
  // Once eof_ is set, moving forward does nothing and returns 0; the same holds for bof_ and
  // moving back.
  if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
    bof_ = eof_ = false;
    const int n = static_cast<int>(view_.size());
    long target = static_cast<long>(cur_) + distance;
    // eof_ is set by trying to pass the last record, not by landing on it, so a loop running until
    // eof_ still visits that record.
    if (target >= n) {
      target = n - 1;
      eof_ = true;
    }
    if (target < 0) {
      target = 0;
      bof_ = true;
    }
    if (n == 0) {
      bof_ = eof_ = true;
      target = -1;
    }
    moved = static_cast<int>(target) - cur_;
    SetCurrent(static_cast<int>(target));
    // A step refused at an edge changes only the flags, so no scroll event is raised, though
    // DoAfterScroll still runs.
    if (moved != 0) DataEvent(deDataSetScroll, nullptr, moved);
    DoAfterScroll();
  }
  return moved;
}

void TDataSet::StepNext() {
  // Light path for a step inside a browsing view; the edges go through MoveBy.
  EnsureView();
  // A cursor of -1 wraps round to 0 here, which is why the test below also asks for cur_ >= 0.
  const size_t next = static_cast<size_t>(cur_) + 1;
  const size_t count = view_.size();
  if (state_ == dsBrowse && !eof_ && cur_ >= 0 && next < count) {
    DoBeforeScroll();
    cur_ = static_cast<int>(next);
    calcRecord_ = nullptr;
    bof_ = false;
    // With no data sources attached and no disabling in force the event is skipped, which spares
    // plain loops its cost.
    if (!sources_.empty() || disableCount_ > 0) DataEvent(deDataSetScroll, nullptr, 1);
    DoAfterScroll();
    return;
  }
  MoveBy(1);
}

void TDataSet::Prior() { MoveBy(-1); }

int TDataSet::RecNo() const {
  // Numbers start at 1: the first record gives 1, no current record gives 0, and a record being
  // inserted gives -1.
  if (state_ == dsInsert) return -1;
  EnsureView();
  return cur_ + 1;
}

void TDataSet::SetRecNo(int recNo) {
  CheckBrowseMode();
  EnsureView();
  if (view_.empty()) return;
  // Out of range numbers go to the nearest end: with 5 records, 9 selects position 4 and 0 selects
  // position 0. Asking for the current record returns without events and leaves bof_ and eof_ as
  // they were.
  int pos = std::clamp(recNo - 1, 0, static_cast<int>(view_.size()) - 1);
  if (pos == cur_) return;
  DoBeforeScroll();
  SetCurrent(pos);
  bof_ = eof_ = false;
  DataEvent(deDataSetChange);
  DoAfterScroll();
}

// ---------------------------------------------------------------- bookmarks

TBookmark TDataSet::GetBookmark() const {
  EnsureView();
  if (state_ == dsInsert || cur_ < 0) return {};
  // The bookmark keeps the record's id and not its position, so it still finds the record after
  // the view's order changes.
  return TBookmark{view_[static_cast<size_t>(cur_)]->id};
}

void TDataSet::GotoBookmark(TBookmark b) {
  CheckBrowseMode();
  EnsureView();
  // An unassigned bookmark and one whose record is not in the view both end in the error, before
  // any scroll event.
  int pos = b.Assigned() ? FindRecordPos(b.id) : -1;
  if (pos < 0) DatabaseError("Registro não encontrado", this);
  DoBeforeScroll();
  SetCurrent(pos);
  bof_ = eof_ = false;
  DataEvent(deDataSetChange);
  DoAfterScroll();
}

bool TDataSet::BookmarkValid(TBookmark b) const {
  EnsureView();
  return b.Assigned() && FindRecordPos(b.id) >= 0;
}

int TDataSet::CompareBookmarks(TBookmark a, TBookmark b) const {
  EnsureView();
  // Bookmarks compare by place in the view. One that isn't found counts as -1, so it comes before
  // all found ones, and two such compare equal.
  int pa = a.Assigned() ? FindRecordPos(a.id) : -1;
  int pb = b.Assigned() ? FindRecordPos(b.id) : -1;
  return pa < pb ? -1 : pa > pb ? 1 : 0;
}

// ---------------------------------------------------------------- searching

bool TDataSet::MatchesKeys(Record* r, const std::vector<TField*>& fields, const std::vector<Variant>& values,
                           TLocateOptions options) {
  // Fields read through GetData or AsString below must see this record and not the cursor's.
  Restore<Record*> p(probe_, r);
  const bool ci = options.Contains(loCaseInsensitive);
  const bool partial = options.Contains(loPartialKey);
  Variant tmp;
  for (size_t i = 0; i < fields.size(); ++i) {
    const Variant& k = values[i];
    const std::string* key = k.StringPtr();
    // Data fields are read straight from the record; calculated ones through the field.
    const Cell* cell = fields[i]->Calculated() ? nullptr : &r->At(static_cast<size_t>(fields[i]->slot_));
    std::string_view held;
    // With a partial key "Mar", a held "Maria" is cut to "Mar" and matches, while "Ma" stays
    // shorter and fails.
    if (cell && key && !ci && cell->Text(held)) {
      // Plain text keys, the common case: compared in place, no copy per record.
      if ((partial ? held.substr(0, key->size()) : held) != *key) return false;
      continue;
    }
    const Variant& v = cell ? cell->View(tmp) : fields[i]->GetData();
    // Null and Empty match each other and nothing else.
    if (k.IsNullOrEmpty() || v.IsNullOrEmpty()) {
      if (k.IsNullOrEmpty() != v.IsNullOrEmpty()) return false;
      continue;
    }
    const std::string* stored = v.StringPtr();
    if (key && stored && !ci) {
      const std::string_view text = partial ? std::string_view(*stored).substr(0, key->size()) : *stored;
      if (text != *key) return false;
      continue;
    }
    // A partial text key can also match a value that isn't text, through the text the field gives
    // for it: a number shown as 1234 matches "12". Keys that are not text ignore the partial
    // option and are compared whole below.
    if (partial && key) {
      std::string shown;
      if (!stored) shown = fields[i]->AsString();
      std::string_view text = stored ? std::string_view(*stored) : std::string_view(shown);
      if (text.size() < key->size()) return false;
      text = text.substr(0, key->size());
      if (ci ? !rtl::SameText(text, *key) : text != *key) return false;
      continue;
    }
    if (CompareVariants(v, k, ci) != 0) return false;
  }
  return true;
}

bool TDataSet::Locate(const std::string& keyFields, const Variant& keyValues, TLocateOptions options) {
  CheckBrowseMode();
  EnsureView();
  auto fields = GetFieldList(keyFields);
  // An array gives one value per key field, in the same order; a single value stands for a list of
  // one.
  std::vector<Variant> values = keyValues.IsArray() ? keyValues.AsArray() : std::vector<Variant>{keyValues};
  if (values.size() != fields.size())
    DatabaseError("Locate: o número de valores não corresponde aos campos chave", this);
  // Only the memory holding the key values of the records a few steps ahead is asked for (a value
  // lies within one cache line: records and values start at multiples of 16 bytes).
  static_assert(sizeof(Record) % 16 == 0 && sizeof(Cell) == 16);
  // Byte offsets of the key cells from a record's start: with a 16-byte header, slot 3 lies at 16
  // + 3 * 16 = 64.
  std::vector<size_t> keyBytes;
  for (TField* f : fields)
    if (!f->Calculated()) keyBytes.push_back(sizeof(Record) + static_cast<size_t>(f->slot_) * sizeof(Cell));
  // Texts sought exactly in data fields, the common case, are compared in place; other values and
  // records holding no text there go through MatchesKeys.
  std::vector<std::pair<size_t, std::string_view>> texts;
  // All or nothing: a single key that is not text, or is on a calculated field, empties the list
  // and leaves every record to MatchesKeys. The views point into `values`, which must stay
  // unchanged during the scan.
  if (!options.Contains(loCaseInsensitive))
    for (size_t j = 0; j < fields.size(); ++j) {
      const std::string* key = values[j].StringPtr();
      if (!key || fields[j]->Calculated()) {
        texts.clear();
        break;
      }
      texts.emplace_back(static_cast<size_t>(fields[j]->slot_), *key);
    }
  const bool partial = options.Contains(loPartialKey);
  // True only for a proven mismatch. False means undecided, so MatchesKeys still has the last
  // word.
  auto differs = [&](const Record* r) {
    for (const auto& [slot, key] : texts) {
      std::string_view held;
      if (!r->At(slot).Text(held)) return false;
      if ((partial ? held.substr(0, key.size()) : held) != key) return true;
    }
    return false;
  };
  for (size_t i = 0; i < view_.size(); ++i) {
    // The bound keeps the last kScanAhead steps from reading past the end of the view.
    if (i + kScanAhead < view_.size()) {
      const char* ahead = reinterpret_cast<const char*>(view_[i + kScanAhead]);
      for (size_t off : keyBytes) __builtin_prefetch(ahead + off);
    }
    if (!texts.empty() && differs(view_[i])) continue;
    if (!MatchesKeys(view_[i], fields, values, options)) continue;
    DoBeforeScroll();
    SetCurrent(static_cast<int>(i));
    bof_ = eof_ = false;
    DataEvent(deDataSetChange);
    DoAfterScroll();
    return true;
  }
  // A failed search leaves cursor, flags and calculated values' owner to the caller as MatchesKeys
  // left them, and raises no scroll event.
  return false;
}

Variant TDataSet::Lookup(const std::string& keyFields, const Variant& keyValues, const std::string& resultFields) {
  // The cursor never moves here, so an active dataset is enough and browse mode isn't demanded.
  // The records come from the view, so values still in the edit buffer are not seen.
  CheckActive();
  EnsureView();
  auto fields = GetFieldList(keyFields);
  auto results = GetFieldList(resultFields);
  std::vector<Variant> values = keyValues.IsArray() ? keyValues.AsArray() : std::vector<Variant>{keyValues};
  if (values.size() != fields.size())
    DatabaseError("Lookup: o número de valores não corresponde aos campos chave", this);
  for (Record* r : view_) {
    if (!MatchesKeys(r, fields, values, {})) continue;
    // MatchesKeys has already restored the probe, so it is set again for reading the results. One
    // result field gives its plain value, several give an array in the order named, and no match
    // gives Null.
    Restore<Record*> p(probe_, r);
    if (results.size() == 1) return results[0]->Value();
    rtl::VariantArray out;
    for (TField* f : results) out.push_back(f->Value());
    return Variant(std::move(out));
  }
  return Variant::Null();
}

// ---------------------------------------------------------------- rows for controls

Variant TDataSet::RowValue(int row, const TField* field) const {
  EnsureView();
  if (row < 0 || row >= RecordCount()) DatabaseError("Índice de registro fora do intervalo", this);
  auto* self = const_cast<TDataSet*>(this);
  // Rows count from 0, unlike RecNo. The row being edited shows its pending values from the edit
  // buffer.
  Record* r = (edit_ && state_ == dsEdit && row == cur_) ? edit_.get() : view_[static_cast<size_t>(row)];
  Restore<Record*> p(self->probe_, r);
  return field->GetData();
}

void TDataSet::ForEachRow(const std::function<void(int row)>& fn) {
  EnsureView();
  for (size_t i = 0; i < view_.size(); ++i) {
    Record* r = (edit_ && state_ == dsEdit && static_cast<int>(i) == cur_) ? edit_.get() : view_[i];
    // Inside fn the fields read this row though the cursor stays put, and StoreFieldData refuses
    // data field writes while the probe is set.
    Restore<Record*> p(probe_, r);
    fn(static_cast<int>(i));
  }
  calcRecord_ = nullptr;
}

}  // namespace data

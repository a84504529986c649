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

TDataSet::TDataSet() = default;

TDataSet::~TDataSet() {
  masterLink_.reset();
  auto sources = sources_;
  for (TDataSource* s : sources) s->SetDataSet(nullptr);
  edit_.reset();
  DropRows();
}

// ---------------------------------------------------------------- state

void TDataSet::CheckActive() const {
  if (state_ == dsInactive) DatabaseError("Operação não permitida com o conjunto de dados fechado", this);
}

void TDataSet::CheckInactive() const {
  if (state_ != dsInactive) DatabaseError("Operação não permitida com o conjunto de dados aberto", this);
}

void TDataSet::CheckCanModify() const {
  if (!CanModify()) DatabaseError("O conjunto de dados é somente leitura e não pode ser alterado", this);
}

void TDataSet::SetState(TDataSetState s) {
  if (s == state_) return;
  state_ = s;
  DataEvent(deUpdateState);
}

void TDataSet::SendDataEvent(TDataEvent event, TField* field, int info) {
  if (sources_.size() == 1) {
    sources_.front()->DataEvent(event, field, info, disableCount_ > 0);
    return;
  }
  auto sources = sources_;
  for (TDataSource* s : sources)
    if (std::find(sources_.begin(), sources_.end(), s) != sources_.end())
      s->DataEvent(event, field, info, disableCount_ > 0);
}

void TDataSet::DisableControls() { ++disableCount_; }

void TDataSet::EnableControls() {
  if (disableCount_ == 0) return;
  if (--disableCount_ == 0 && pendingChange_) {
    pendingChange_ = false;
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
  }
}

void TDataSet::Open() {
  if (Active()) return;
  DoBeforeOpen();
  InternalOpen();
  UpdateFieldSlots();
  ParseFilter();
  state_ = dsBrowse;
  modified_ = false;
  RebuildView(false);
  DataEvent(deUpdateState);
  DataEvent(deActiveChange);
  DoAfterOpen();
  if (!IsEmpty()) DoAfterScroll();
}

void TDataSet::InternalOpen() {
  if (fields_.empty()) {
    CreateFields();
    defaultFields_ = !fields_.empty();
  }
}

void TDataSet::Close() {
  if (!Active()) return;
  DoBeforeClose();
  edit_.reset();
  modified_ = false;
  state_ = dsInactive;
  InternalClose();
  DataEvent(deUpdateState);
  DataEvent(deActiveChange);
  DoAfterClose();
}

void TDataSet::DropRows() {
  RowsChanged();
  originals_.clear();
  RecordPool* pool = pool_.get();
  if (!pool || (edit_ && edit_->pool == pool)) {
    rows_.clear();
    return;
  }
  // Nothing else lives in the pool: the records' values are destroyed and the blocks freed together.
  size_t pooled = 0;
  for (auto& r : rows_) {
    Record* p = r.release();
    if (p->pool == pool) {
      p->~Record();
      ++pooled;
    } else {
      delete p;
    }
  }
  rows_.clear();
  pool->Forget(pooled);
}

void TDataSet::InternalClose() {
  ClearView();
  DropRows();
  if (defaultFields_) {
    fields_.clear();
    UpdateFieldSlots();
    defaultFields_ = false;
  }
}

void TDataSet::ClearView() {
  viewStale_ = false;
  staleKey_.clear();
  view_.clear();
  cur_ = -1;
  eof_ = bof_ = true;
  calcRecord_ = nullptr;
}

// ---------------------------------------------------------------- editing

void TDataSet::CheckBrowseMode() {
  CheckActive();
  if (state_ == dsEdit || state_ == dsInsert) {
    DataEvent(deUpdateRecord);
    if (modified_) Post();
    else Cancel();
  }
}

void TDataSet::Append() { BeginInsertAppend(true); }
void TDataSet::Insert() { BeginInsertAppend(false); }

void TDataSet::BeginInsertAppend(bool append) {
  CheckBrowseMode();
  EnsureView();
  CheckCanModify();
  DoBeforeInsert();
  DoBeforeScroll();
  InternalInsert();
  edit_.reset(NewRecord());
  edit_->id = nextId_++;
  edit_->status = usInserted;
  insertAppend_ = append;
  InternalInitRecord();
  calcRecord_ = nullptr;
  bof_ = eof_ = false;
  SetState(dsInsert);
  // The new record takes the master's key before the user's OnNewRecord sees it.
  if (masterSource_ && Master() && Master()->Active() && !masterFields_.empty()) {
    const LinkCache& link = ResolvedLink();
    // Copies: a field's OnChange may change the link and with it the cache.
    const auto mf = link.masterFields;
    const auto df = link.detailFields;
    for (size_t i = 0; i < mf.size(); ++i) df[i]->SetValue(mf[i]->GetData());
  }
  DoOnNewRecord();
  modified_ = false;
  DataEvent(deDataSetChange);
  DoAfterInsert();
  DoAfterScroll();
}

void TDataSet::InternalInitRecord() {}

void TDataSet::Edit() {
  if (state_ == dsEdit || state_ == dsInsert) return;
  CheckActive();
  EnsureView();
  if (view_.empty()) {
    Insert();
    return;
  }
  CheckCanModify();
  DoBeforeEdit();
  edit_.reset(NewRecord());
  const Record* r = view_[static_cast<size_t>(cur_)];
  edit_->id = r->id;
  edit_->CopyFrom(*r);
  modified_ = false;
  SetState(dsEdit);
  DataEvent(deRecordChange);
  DoAfterEdit();
}

void TDataSet::Post() {
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) DatabaseError("O conjunto de dados não está em edição ou inclusão", this);
  DataEvent(deUpdateRecord);
  DoBeforePost();
  for (auto& f : fields_)
    if (f->Required() && !f->Calculated() && edit_->At(static_cast<size_t>(f->slot_)).IsNullOrEmpty())
      DatabaseError("O campo '" + f->DisplayName() + "' precisa ter um valor");
  InternalPost();
  edit_.reset();
  modified_ = false;
  calcRecord_ = nullptr;
  bof_ = eof_ = false;
  SetState(dsBrowse);
  DataEvent(deDataSetChange);
  DoAfterPost();
}

void TDataSet::InternalPost() {
  if (state_ == dsInsert) {
    Record* r = edit_.get();
    r->status = logChanges_ ? usInserted : usUnmodified;
    auto owned = std::move(edit_);
    if (insertAppend_ || cur_ < 0 || !indexFieldNames_.empty()) {
      rows_.push_back(std::move(owned));
    } else {
      // Insert puts the record before the current one in the physical order too.
      Record* before = view_[static_cast<size_t>(cur_)];
      auto it = std::find_if(rows_.begin(), rows_.end(), [&](auto& p) { return p.get() == before; });
      rows_.insert(it, std::move(owned));
      RowsChanged();
    }
    PlaceInView(r, insertAppend_);
    return;
  }
  Record* r = view_[static_cast<size_t>(cur_)];
  if (logChanges_ && r->status == usUnmodified) {
    originals_[r->id] = r->ToVector();
    r->hasOriginal = true;
    r->status = usModified;
  }
  if (!LinkKeysKept(*r, *edit_)) RowsChanged();
  r->MoveFrom(*edit_);
  if (!indexFieldNames_.empty() || masterSource_ || filtered_) {
    RemoveFromView(cur_);
    PlaceInView(r, true);
  }
}

void TDataSet::Cancel() {
  if (state_ != dsEdit && state_ != dsInsert) return;
  DoBeforeCancel();
  edit_.reset();
  modified_ = false;
  calcRecord_ = nullptr;
  if (view_.empty()) bof_ = eof_ = true;
  SetState(dsBrowse);
  DataEvent(deDataSetChange);
  DoAfterCancel();
}

void TDataSet::Delete() {
  CheckActive();
  if (state_ == dsInsert) {
    Cancel();
    return;
  }
  EnsureView();
  if (view_.empty()) DatabaseError("Operação não permitida com o conjunto de dados vazio", this);
  CheckCanModify();
  DataEvent(deCheckBrowseMode);
  DoBeforeDelete();
  DoBeforeScroll();
  InternalDelete();
  edit_.reset();
  modified_ = false;
  calcRecord_ = nullptr;
  bof_ = eof_ = view_.empty();
  SetState(dsBrowse);
  DataEvent(deDataSetChange);
  DoAfterDelete();
  DoAfterScroll();
}

void TDataSet::InternalDelete() {
  Record* r = view_[static_cast<size_t>(cur_)];
  RemoveFromView(cur_);
  if (logChanges_ && r->status != usInserted) {
    r->deleted = true;
    r->status = usDeleted;
  } else {
    RemoveStoredRecord(r);
  }
}

void TDataSet::AppendRecord(const std::vector<Variant>& values) {
  Append();
  for (size_t i = 0; i < values.size() && i < fields_.size(); ++i)
    if (!fields_[i]->Calculated() && !values[i].IsEmpty()) fields_[i]->SetValue(values[i]);
  Post();
}

void TDataSet::InsertRecord(const std::vector<Variant>& values) {
  Insert();
  for (size_t i = 0; i < values.size() && i < fields_.size(); ++i)
    if (!fields_[i]->Calculated() && !values[i].IsEmpty()) fields_[i]->SetValue(values[i]);
  Post();
}

void TDataSet::EmptyDataSet() {
  CheckActive();
  CheckBrowseMode();
  ClearView();
  DropRows();
  DataEvent(deDataSetChange);
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  Fire(BeforeRefresh);
  InternalRefresh();
  RebuildView(true);
  DataEvent(deDataSetChange);
  Fire(AfterRefresh);
}

// ---------------------------------------------------------------- bulk load

void TDataSet::BeginLoad() {
  ClearView();
  DropRows();
  ++loadDepth_;
}

void TDataSet::LoadRecord(std::vector<Variant> values) { LoadRecordFrom(values); }

void TDataSet::LoadRecordFrom(std::vector<Variant>& values) {
  std::unique_ptr<Record> r(NewRecord(&values));
  r->id = nextId_++;
  rows_.push_back(std::move(r));
}

void TDataSet::EndLoad() {
  if (loadDepth_ > 0) --loadDepth_;
  if (Active()) {
    RebuildView(false, true);
    DataEvent(deDataSetChange);
  }
}

// ---------------------------------------------------------------- change log

bool TDataSet::UpdatesPending() const {
  return std::any_of(rows_.begin(), rows_.end(), [](auto& r) { return r->status != usUnmodified; });
}

int TDataSet::ChangeCount() const {
  return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](auto& r) { return r->status != usUnmodified; }));
}

TUpdateStatus TDataSet::UpdateStatus() const {
  if (state_ == dsInsert) return usInserted;
  EnsureView();
  if (cur_ < 0) return usUnmodified;
  return view_[static_cast<size_t>(cur_)]->status;
}

std::vector<TDeltaRecord> TDataSet::Delta() const {
  std::vector<TDeltaRecord> out;
  auto add = [&](const Record& r) {
    TDeltaRecord d;
    d.Status = r.status;
    d.NewValues = r.ToVector();
    if (r.hasOriginal) d.OldValues = originals_.at(r.id);
    else if (r.status == usDeleted) d.OldValues = r.ToVector();
    d.Bookmark = TBookmark{r.id};
    out.push_back(std::move(d));
  };
  // Deletions first, so that a key deleted and inserted again applies cleanly.
  for (auto& r : rows_)
    if (r->status == usDeleted && StatusFilter.Contains(usDeleted)) add(*r);
  for (auto& r : rows_)
    if (r->status != usDeleted && r->status != usUnmodified && StatusFilter.Contains(r->status)) add(*r);
  return out;
}

void TDataSet::CommitUpdates() {
  RowsChanged();
  rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [](auto& r) { return r->deleted; }), rows_.end());
  for (auto& r : rows_) {
    r->status = usUnmodified;
    r->hasOriginal = false;
  }
  originals_.clear();
}

bool TDataSet::ReloadCurrentRecord(std::vector<Variant> values) {
  if (state_ != dsBrowse) return false;
  EnsureView();
  if (cur_ < 0) return false;
  Record* r = view_[static_cast<size_t>(cur_)];
  if (r->status == usInserted || r->deleted) return false;
  values.resize(r->count, Variant::Null());
  RowsChanged();
  if (r->hasOriginal) {
    // A field this user changed keeps the change and the value it was changed from (a save then
    // still finds out whether someone else changed it meanwhile); the others take what was read.
    std::vector<Variant>& original = originals_.at(r->id);
    std::vector<Variant> agora = r->ToVector();
    for (size_t i = 0; i < agora.size() && i < original.size(); ++i)
      if (CompareVariants(agora[i], original[i], false) == 0) agora[i] = original[i] = values[i];
    r->MoveFrom(agora);
  } else {
    r->MoveFrom(values);
  }
  calcRecord_ = nullptr;
  RebuildView(true);
  DataEvent(deDataSetChange);
  return true;
}

bool TDataSet::ReloadCurrentFields(const std::vector<std::pair<TField*, Variant>>& values) {
  if (state_ != dsBrowse && state_ != dsEdit) return false;
  EnsureView();
  if (cur_ < 0) return false;
  Record* r = view_[static_cast<size_t>(cur_)];
  if (r->status == usInserted || r->deleted) return false;
  for (const auto& fv : values)
    if (!fv.first || fv.first->DataSet() != this || fv.first->FieldKind() != fkData) return false;
  RowsChanged();
  for (const auto& [f, v] : values) {
    const size_t slot = static_cast<size_t>(f->slot_);
    // As read (the original of a logged change too), and as shown in the pending edit.
    r->At(slot).Set(Variant(v));
    if (r->hasOriginal) originals_.at(r->id)[slot] = v;
    if (edit_) edit_->At(slot).Set(Variant(v));
  }
  calcRecord_ = nullptr;
  if (state_ == dsBrowse) RebuildView(true);
  DataEvent(state_ == dsEdit ? deRecordChange : deDataSetChange);
  return true;
}

void TDataSet::CancelUpdates() {
  if (state_ == dsEdit || state_ == dsInsert) Cancel();
  RowsChanged();
  rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [](auto& r) { return r->status == usInserted; }), rows_.end());
  for (auto& r : rows_) {
    if (r->hasOriginal) r->MoveFrom(originals_.at(r->id));
    r->hasOriginal = false;
    r->deleted = false;
    r->status = usUnmodified;
  }
  originals_.clear();
  if (Active()) {
    RebuildView(false);
    DataEvent(deDataSetChange);
  }
}

void TDataSet::RevertRecord() {
  if (state_ == dsEdit || state_ == dsInsert) Cancel();
  EnsureView();
  if (cur_ < 0) return;
  Record* r = view_[static_cast<size_t>(cur_)];
  if (r->status == usInserted) {
    RemoveFromView(cur_);
    RemoveStoredRecord(r);
  } else if (r->status == usModified) {
    RowsChanged();
    r->MoveFrom(originals_.at(r->id));
    originals_.erase(r->id);
    r->hasOriginal = false;
    r->status = usUnmodified;
  }
  RebuildView(true);
  DataEvent(deDataSetChange);
}

}  // namespace data

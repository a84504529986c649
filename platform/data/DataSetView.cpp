// Which records the dataset shows and in what order: filters, the index, and the master-detail link.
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

// ---------------------------------------------------------------- view

void TDataSet::InvalidateKeys() {
  indexCache_.valid = false;
  linkCache_.valid = false;
}

const TDataSet::IndexCache& TDataSet::ResolvedIndex() const {
  IndexCache& c = indexCache_;
  if (c.valid && c.fieldsGen == fieldsGen_) return c;
  c.valid = false;
  c.fields.clear();
  c.slots.clear();
  if (!indexFieldNames_.empty()) c.fields = GetFieldList(indexFieldNames_);  // raises for an unknown name
  for (TField* f : c.fields) c.slots.push_back(static_cast<size_t>(f->slot_));
  c.fieldsGen = fieldsGen_;
  c.valid = true;
  return c;
}

const TDataSet::LinkCache& TDataSet::ResolvedLink() const {
  LinkCache& c = linkCache_;
  const TDataSet* m = Master();
  if (c.valid && c.master == m && c.fieldsGen == fieldsGen_ && (!m || c.masterFieldsGen == m->fieldsGen_)) return c;
  c.valid = false;
  c.masterFields.clear();
  c.detailFields.clear();
  c.detailSlots.clear();
  if (m && !masterFields_.empty()) {
    c.masterFields = m->GetFieldList(masterFields_);
    const size_t n = c.masterFields.size();
    std::vector<TField*> df;
    if (!detailFields_.empty()) df = GetFieldList(detailFields_);
    else if (!indexFieldNames_.empty()) df = GetFieldList(indexFieldNames_);
    else df = GetFieldList(masterFields_);  // same names on both sides
    if (df.size() < n) DatabaseError("Os campos mestre e detalhe não correspondem", this);
    df.resize(n);
    c.detailFields = std::move(df);
    for (TField* f : c.detailFields) c.detailSlots.push_back(static_cast<size_t>(f->slot_));
  }
  c.master = m;
  c.fieldsGen = fieldsGen_;
  c.masterFieldsGen = m ? m->fieldsGen_ : 0;
  c.valid = true;
  return c;
}

std::vector<TField*> TDataSet::IndexFields() const { return ResolvedIndex().fields; }

std::vector<TField*> TDataSet::MasterKeyFields() const {
  TDataSet* m = Master();
  if (!m || masterFields_.empty()) return {};
  return ResolvedLink().masterFields;
}

std::vector<TField*> TDataSet::DetailKeyFields() const { return ResolvedLink().detailFields; }

TDataSet* TDataSet::Master() const { return masterSource_ ? masterSource_->DataSet() : nullptr; }

TDataSet* TDataSet::DetailOf(TDataLink* link) {
  auto* ml = dynamic_cast<MasterLink*>(link);
  return ml ? ml->Owner() : nullptr;
}

std::vector<TDataSet*> TDataSet::GetDetailDataSets() const {
  std::vector<TDataSet*> out;
  for (TDataSource* s : sources_)
    for (TDataLink* l : s->Links())
      if (TDataSet* d = DetailOf(l); d && d->masterSource_ == s && std::find(out.begin(), out.end(), d) == out.end())
        out.push_back(d);
  return out;
}

bool TDataSet::FollowsMasterChain(const TDataSet* target) const {
  // Walks up the masters; a chain longer than the datasets that exist would already be a cycle.
  const TDataSet* d = this;
  for (int guard = 0; d && guard < 100000; ++guard) {
    if (d == target) return true;
    d = d->Master();
  }
  return d != nullptr;
}

namespace {

// The master's current values of the link's fields.
template <typename Link>
std::vector<Variant> LinkValues(const Link& link) {
  std::vector<Variant> values;
  values.reserve(link.masterFields.size());
  for (const TField* f : link.masterFields) values.push_back(f->GetData());
  return values;
}

// Whether the record's link fields hold these values of the master.
template <typename Link, typename Rec>
bool MatchesLink(const Link& link, const std::vector<Variant>& values, const Rec* r) {
  Variant tmp;
  for (size_t i = 0; i < values.size(); ++i) {
    const auto& cell = r->At(link.detailSlots[i]);
    // Text held in place against a text value compares as CompareVariants compares two texts, with
    // no copy of the record's text.
    std::string_view text;
    if (values[i].IsString() && cell.InlineTextOf(text)) {
      if (text != *values[i].StringPtr()) return false;
      continue;
    }
    if (CompareVariants(cell.View(tmp), values[i], false) != 0) return false;
  }
  return true;
}

// Tables this small are scanned: a look-up would cost more than the scan it saves.
constexpr size_t kIndexedRows = 16;

// One part of a link index key: the text alone for a key of one field; for several, each text
// after its length, so that no two lists of texts give the same key.
void AppendKeyPart(std::string& key, std::string_view text, size_t parts) {
  if (parts > 1) {
    const auto n = static_cast<std::uint32_t>(text.size());
    key.append(reinterpret_cast<const char*>(&n), sizeof n);
  }
  key.append(text);
}

// The key of a record's link values; false when one of them is not a text.
template <typename Rec>
bool RecordKey(const Rec& r, const std::vector<size_t>& slots, std::string& key) {
  key.clear();
  for (size_t s : slots) {
    std::string_view text;
    if (!r.At(s).Text(text)) return false;
    AppendKeyPart(key, text, slots.size());
  }
  return true;
}

}  // namespace

bool TDataSet::ViewKeyedRows(const std::vector<Variant>& key) {
  if (rows_.size() < kIndexedRows) return false;
  const LinkCache& link = ResolvedLink();
  if (key.empty() || key.size() != link.detailSlots.size()) return false;
  LinkIndex& x = linkIndex_;
  // A text value matches exactly the records holding the same text (CompareVariants compares two
  // texts byte for byte) and, among those holding other kinds, the ones that compare equal to it.
  x.probe.clear();
  for (const Variant& v : key) {
    const std::string* s = v.IsString() ? v.StringPtr() : nullptr;
    if (!s) return false;
    AppendKeyPart(x.probe, *s, key.size());
  }
  if (!x.valid || x.rowsGen != rowsGen_ || x.fieldsGen != fieldsGen_ || x.slots != link.detailSlots ||
      x.taken > rows_.size()) {
    x.byText.clear();
    x.others.clear();
    x.taken = 0;
    x.slots = link.detailSlots;
    x.rowsGen = rowsGen_;
    x.fieldsGen = fieldsGen_;
    x.valid = true;
  }
  std::string text;
  for (; x.taken < rows_.size(); ++x.taken) {
    if (RecordKey(*rows_[x.taken], x.slots, text)) x.byText[text].push_back(x.taken);
    else x.others.push_back(x.taken);
  }
  static const std::vector<size_t> kNone;
  const auto hit = x.byText.find(x.probe);
  const std::vector<size_t>& same = hit == x.byText.end() ? kNone : hit->second;
  // Both lists ascend: merged, the records come in physical order.
  for (size_t i = 0, j = 0; i < same.size() || j < x.others.size();) {
    const bool fromSame = j == x.others.size() || (i < same.size() && same[i] < x.others[j]);
    Record* r = rows_[fromSame ? same[i++] : x.others[j++]].get();
    if (r->deleted || (!fromSame && !MatchesLink(link, key, r)) || !PassesFilter(r)) continue;
    view_.push_back(r);
  }
  return true;
}

bool TDataSet::LinkKeysKept(const Record& stored, const Record& edited) const {
  // An index not in use is made anew when next used.
  if (!linkIndex_.valid || linkIndex_.fieldsGen != fieldsGen_) return true;
  for (size_t s : linkIndex_.slots) {
    std::string_view a, b;
    const bool ta = stored.At(s).Text(a), tb = edited.At(s).Text(b);
    if (ta != tb || (ta && a != b)) return false;
  }
  return true;
}

bool TDataSet::InMasterRange(const Record* r) const {
  if (!masterSource_) return true;
  TDataSet* m = Master();
  if (!m || masterFields_.empty()) return true;
  if (!m->Active()) return false;
  if (m->IsEmpty() && m->State() != dsInsert) return false;
  const LinkCache& link = ResolvedLink();
  return MatchesLink(link, LinkValues(link), r);
}

void TDataSet::ParseFilter() {
  filterExpr_.reset();
  if (!filterText_.empty() && !fields_.empty()) filterExpr_ = std::make_shared<TFilterExpression>(filterText_, *this);
}

bool TDataSet::PassesFilter(Record* r) {
  if (!filtered_) return true;
  if (!filterExpr_ && !OnFilterRecord) return true;
  Restore<TDataSetState> s(state_, dsFilter);
  Restore<Record*> p(probe_, r);
  if (filterExpr_ && !filterExpr_->Evaluate(filterOptions_)) return false;
  bool accept = true;
  if (OnFilterRecord) OnFilterRecord(*this, accept);
  return accept;
}

bool TDataSet::Accepts(Record* r) { return !r->deleted && InMasterRange(r) && PassesFilter(r); }

void TDataSet::SortView() {
  const IndexCache& idx = ResolvedIndex();
  if (idx.fields.empty()) return;
  for (TField* f : idx.fields)
    if (f->Calculated()) DatabaseError("Não é possível ordenar pelo campo calculado '" + f->FieldName() + "'", this);
  const std::vector<size_t>& slots = idx.slots;
  if (view_.size() < 2) return;
  Variant ta, tb;
  std::stable_sort(view_.begin(), view_.end(), [&](Record* a, Record* b) {
    for (size_t s : slots) {
      int c = CompareVariants(a->At(s).View(ta), b->At(s).View(tb), false);
      if (c != 0) return c < 0;
    }
    return false;
  });
}

TDataSet::LinkRange TDataSet::CurrentLinkRange(std::vector<Variant>& key) const {
  key.clear();
  // As InMasterRange decides, once for every record.
  const TDataSet* m = Master();
  if (!masterSource_ || !m || masterFields_.empty()) return LinkRange::All;
  if (!m->Active() || (m->IsEmpty() && m->State() != dsInsert)) return LinkRange::None;
  key = LinkValues(ResolvedLink());
  return LinkRange::Keyed;
}

void TDataSet::RebuildView(bool keepCurrent, bool loaded) {
  // The current record to keep is one of the view as it is read.
  if (keepCurrent) EnsureView();
  std::uint64_t keep = 0;
  if (keepCurrent && cur_ >= 0) keep = view_[static_cast<size_t>(cur_)]->id;
  const bool stale = viewStale_;
  viewStale_ = false;
  view_.clear();
  view_.reserve(rows_.size());
  const bool simple = !masterSource_ && !filtered_;
  // A detail of a master with a current record reads the master's link values once for the whole
  // pass (each record is then held to them as InMasterRange holds it); a view left to be built
  // takes those the master had when it moved.
  std::vector<Variant> key;
  const LinkRange range = simple ? LinkRange::All : stale ? staleRange_ : CurrentLinkRange(key);
  if (stale) key = std::move(staleKey_);
  // Records just loaded are none of them deleted: without a filter or master they all show.
  if (range != LinkRange::Keyed || !ViewKeyedRows(key)) {
    for (auto& r : rows_) {
      const bool shown = simple ? loaded || !r->deleted
                                : !r->deleted && range != LinkRange::None &&
                                      (range == LinkRange::All || MatchesLink(ResolvedLink(), key, r.get())) &&
                                      PassesFilter(r.get());
      if (shown) view_.push_back(r.get());
    }
  }
  SortView();
  calcRecord_ = nullptr;
  cur_ = view_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = view_.empty();
  if (keep) {
    int pos = FindRecordPos(keep);
    if (pos >= 0) {
      cur_ = pos;
      bof_ = eof_ = false;
    }
  }
}

int TDataSet::FindRecordPos(std::uint64_t id) const {
  for (size_t i = 0; i < view_.size(); ++i)
    if (view_[i]->id == id) return static_cast<int>(i);
  return -1;
}

int TDataSet::FindInsertPos(Record* r) const {
  const std::vector<size_t>& slots = ResolvedIndex().slots;
  Variant ta, tb;
  auto it = std::upper_bound(view_.begin(), view_.end(), r, [&](Record* a, Record* b) {
    for (size_t s : slots) {
      int c = CompareVariants(a->At(s).View(ta), b->At(s).View(tb), false);
      if (c != 0) return c < 0;
    }
    return false;
  });
  return static_cast<int>(it - view_.begin());
}

void TDataSet::PlaceInView(Record* r, bool append) {
  if (!Accepts(r)) {
    if (cur_ >= static_cast<int>(view_.size())) cur_ = static_cast<int>(view_.size()) - 1;
    return;
  }
  int pos;
  if (!indexFieldNames_.empty()) pos = FindInsertPos(r);
  else if (append || cur_ < 0) pos = static_cast<int>(view_.size());
  else pos = cur_;
  view_.insert(view_.begin() + pos, r);
  cur_ = pos;
}

void TDataSet::RemoveFromView(int pos) {
  view_.erase(view_.begin() + pos);
  if (cur_ >= static_cast<int>(view_.size())) cur_ = static_cast<int>(view_.size()) - 1;
}

void TDataSet::RemoveStoredRecord(Record* r) {
  auto it = std::find_if(rows_.begin(), rows_.end(), [&](auto& p) { return p.get() == r; });
  if (it == rows_.end()) return;
  if (r->hasOriginal) originals_.erase(r->id);
  rows_.erase(it);
  RowsChanged();
}

void TDataSet::MasterChanged() {
  // A link that came round to this dataset again (a cycle made through a data source's
  // DataSet) stops here instead of recursing without end.
  if (!Active() || inMasterChanged_) return;
  Restore<bool> busy(inMasterChanged_, true);
  if (state_ == dsEdit || state_ == dsInsert) CheckBrowseMode();
  DoBeforeScroll();
  // The view is built when it is read: a master appending, writing and posting its records moves
  // many times between two reads of its details. A filter that may read more than the record
  // (OnFilterRecord, calculated fields) is run at once, when the master has moved, as before.
  if (filtered_ && (OnFilterRecord || calcFieldCount_ > 0)) {
    RebuildView(false);
  } else {
    staleRange_ = CurrentLinkRange(staleKey_);
    viewStale_ = true;
    cur_ = -1;
    calcRecord_ = nullptr;
  }
  DataEvent(deDataSetChange);
  DoAfterScroll();
}

// ---------------------------------------------------------------- filters, order, master

void TDataSet::SetFilter(const std::string& text) {
  if (text == filterText_) return;
  std::string old = filterText_;
  filterText_ = text;
  if (Active()) {
    try {
      ParseFilter();
    } catch (...) {
      filterText_ = old;
      ParseFilter();
      throw;
    }
    if (filtered_) {
      CheckBrowseMode();
      RebuildView(false);
      First();
    }
  }
}

void TDataSet::SetFiltered(bool v) {
  if (Active()) CheckBrowseMode();
  if (v == filtered_ && !Active()) return;
  filtered_ = v;
  if (Active()) {
    RebuildView(false);
    First();
  }
}

void TDataSet::SetFilterOptions(TFilterOptions o) {
  filterOptions_ = o;
  if (Active() && filtered_) {
    CheckBrowseMode();
    RebuildView(false);
    First();
  }
}

void TDataSet::SetIndexFieldNames(const std::string& names) {
  if (Active()) {
    CheckBrowseMode();
    GetFieldList(names);  // raises for an unknown name before anything changes
  }
  indexFieldNames_ = names;
  InvalidateKeys();
  if (Active()) {
    RebuildView(true);
    DataEvent(deDataSetChange);
  }
}

void TDataSet::SetMasterSource(TDataSource* src) {
  if (src == masterSource_) return;
  // This dataset may not follow itself, directly or through other masters (A of B, B of A):
  // each master move would reach it again without end.
  if (src && src->DataSet() && src->DataSet()->FollowsMasterChain(this))
    DatabaseError("Ligações de dados circulares não são permitidas", this);
  InvalidateKeys();
  if (!masterLink_) masterLink_ = std::make_unique<MasterLink>(this);
  masterSource_ = src;
  masterLink_->SetDataSource(src);
}

void TDataSet::SetMasterFields(const std::string& names) {
  std::string old = std::move(masterFields_);
  masterFields_ = names;
  InvalidateKeys();
  try {
    if (Active() && Master()) ResolvedLink();  // raises for names that do not match
  } catch (...) {
    masterFields_ = std::move(old);
    InvalidateKeys();
    throw;
  }
  MasterChanged();
}

void TDataSet::SetDetailFields(const std::string& names) {
  std::string old = std::move(detailFields_);
  detailFields_ = names;
  InvalidateKeys();
  try {
    if (Active() && Master()) ResolvedLink();  // raises for names that do not match
  } catch (...) {
    detailFields_ = std::move(old);
    InvalidateKeys();
    throw;
  }
  MasterChanged();
}

}  // namespace data

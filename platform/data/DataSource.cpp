#include "platform/data/DataSource.h"

#include <algorithm>

#include "platform/data/DataSet.h"
#include "platform/data/DatabaseError.h"

namespace data {

// ---- TDataLink

TDataLink::~TDataLink() { SetDataSource(nullptr); }

void TDataLink::SetDataSource(TDataSource* source) {
  if (source == source_) return;
  if (source_) source_->RemoveLink(this);
  source_ = source;
  if (source_) source_->AddLink(this);
  ActiveChanged();
}

TDataSet* TDataLink::DataSet() const { return source_ ? source_->DataSet() : nullptr; }

bool TDataLink::Active() const {
  return source_ && source_->Enabled() && source_->DataSet() && source_->DataSet()->Active();
}

bool TDataLink::Editing() const {
  TDataSetState s = source_ ? source_->State() : dsInactive;
  return s == dsEdit || s == dsInsert;
}

// ---- TDataSource

TDataSource::TDataSource(TDataSet* dataSet) { SetDataSet(dataSet); }

TDataSource::~TDataSource() {
  SetDataSet(nullptr);
  // Links outlive their source in some owners' teardown order: detach them.
  auto links = links_;
  links_.clear();
  ++linksGen_;
  for (TDataLink* l : links) {
    l->source_ = nullptr;
    l->ActiveChanged();
  }
}

void TDataSource::SetDataSet(TDataSet* ds) {
  if (ds == dataSet_) return;
  // A detail following this source may not end up following itself through the new dataset.
  if (ds)
    for (TDataLink* l : links_)
      if (TDataSet* detail = TDataSet::DetailOf(l); detail && ds->FollowsMasterChain(detail))
        DatabaseError("Ligações de dados circulares não são permitidas", detail);
  if (dataSet_) {
    auto& v = dataSet_->sources_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  dataSet_ = ds;
  if (dataSet_) dataSet_->sources_.push_back(this);
  auto links = links_;
  for (TDataLink* l : links) l->ActiveChanged();
}

void TDataSource::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  auto links = links_;
  for (TDataLink* l : links) l->ActiveChanged();
}

TDataSetState TDataSource::State() const { return dataSet_ ? dataSet_->State() : dsInactive; }

void TDataSource::Edit() {
  if (AutoEdit && dataSet_ && dataSet_->State() == dsBrowse) dataSet_->Edit();
}

void TDataSource::AddLink(TDataLink* link) {
  links_.push_back(link);
  ++linksGen_;
}

void TDataSource::RemoveLink(TDataLink* link) {
  links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
  ++linksGen_;
}

void TDataSource::DataEvent(TDataEvent event, TField* field, int info, bool controlsDisabled) {
  if (!enabled_) return;
  if (!controlsDisabled) {
    if (event == deUpdateState && OnStateChange) OnStateChange(*this);
    if (event == deUpdateRecord && OnUpdateData) OnUpdateData(*this);
    if ((event == deFieldChange || event == deRecordChange || event == deDataSetChange || event == deDataSetScroll ||
         event == deLayoutChange) &&
        OnDataChange)
      OnDataChange(*this, event == deFieldChange ? field : nullptr);
  }
  if (links_.empty()) return;
  if (links_.size() == 1) {
    Deliver(links_.front(), event, field, info, controlsDisabled);
    return;
  }
  // A handler may add or remove links: the links of the moment are told, each only while it is
  // still linked, which every one of them is until some handler changes the links. A master's
  // links (its details, its controls) are kept on the stack for the notice: a field written
  // sends one.
  constexpr size_t kOnStack = 16;
  TDataLink* onStack[kOnStack];
  std::vector<TDataLink*> onHeap;
  const size_t n = links_.size();
  TDataLink* const* links = onStack;
  if (n <= kOnStack) {
    std::copy(links_.begin(), links_.end(), onStack);
  } else {
    onHeap = links_;
    links = onHeap.data();
  }
  const std::uint64_t gen = linksGen_;
  for (size_t i = 0; i < n; ++i)
    if (linksGen_ == gen || std::find(links_.begin(), links_.end(), links[i]) != links_.end())
      Deliver(links[i], event, field, info, controlsDisabled);
}

void TDataSource::Deliver(TDataLink* l, TDataEvent event, TField* field, int info, bool controlsDisabled) {
  if (controlsDisabled && !l->IgnoresDisableControls()) return;
  switch (event) {
    case deActiveChange: l->ActiveChanged(); break;
    case deDataSetChange: l->DataSetChanged(); break;
    case deDataSetScroll: l->DataSetScrolled(info); break;
    case deFieldChange: l->RecordChanged(field); break;
    case deRecordChange: l->RecordChanged(nullptr); break;
    case deUpdateState: l->EditingChanged(); break;
    case deLayoutChange: l->LayoutChanged(); break;
    case deUpdateRecord: l->UpdateData(); break;
    case deCheckBrowseMode: break;
  }
}

}  // namespace data

#pragma once
// The connector between a dataset and what shows or follows it: data-aware controls, grids
// and detail datasets register a TDataLink on a TDataSource and receive its notifications.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/data/DataTypes.h"

namespace data {

class TDataSet;
class TDataSource;
class TField;

// A listener on a data source. Derive from it and override the notifications you need.
class TDataLink {
 public:
  TDataLink() = default;
  virtual ~TDataLink();
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;

  // The source listened to; setting it registers the link there (null unregisters).
  TDataSource* DataSource() const { return source_; }
  void SetDataSource(TDataSource* source);
  // The source's dataset, or null.
  TDataSet* DataSet() const;
  // True when the dataset is open (and the source enabled).
  bool Active() const;
  // True when the dataset is in edit or insert state.
  bool Editing() const;

 protected:
  friend class TDataSource;
  // The dataset opened or closed (Active() tells which).
  virtual void ActiveChanged() {}
  // The rows changed as a whole (open, refresh, insert/delete, filter, sort, master moved).
  virtual void DataSetChanged() {}
  // The cursor moved to another record.
  virtual void DataSetScrolled(int distance) { DataSetChanged(); }
  // One field of the current record changed (field set) or the whole record (field null).
  virtual void RecordChanged(TField* field) {}
  // The state changed (browse, edit, insert, ...).
  virtual void EditingChanged() {}
  // Fields were added or removed.
  virtual void LayoutChanged() { DataSetChanged(); }
  // The dataset is about to post: a control writes its pending edit into the field.
  virtual void UpdateData() {}
  // True for links that must follow the dataset even while its controls are disabled
  // (master-detail links).
  virtual bool IgnoresDisableControls() const { return false; }

 private:
  TDataSource* source_ = nullptr;
};

// Connects a dataset to its links (controls, grids, details).
class TDataSource {
 public:
  explicit TDataSource(TDataSet* dataSet = nullptr);
  ~TDataSource();
  TDataSource(const TDataSource&) = delete;
  TDataSource& operator=(const TDataSource&) = delete;

  // The dataset connected; changing it tells every link (ActiveChanged).
  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* ds);
  // A disabled source tells its links nothing and shows them inactive.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  // When true, typing in a control puts a browsing dataset in edit (Edit()).
  bool AutoEdit = true;
  // The dataset's state, dsInactive without dataset.
  TDataSetState State() const;
  // Puts the dataset in edit when AutoEdit and browsing.
  void Edit();
  // Component name (free).
  std::string Name;

  // Events of the source itself (as the form handlers bind them).
  std::function<void(TDataSource& sender, TField* field)> OnDataChange;
  std::function<void(TDataSource& sender)> OnStateChange;
  std::function<void(TDataSource& sender)> OnUpdateData;

  // Links registered (in registration order).
  const std::vector<TDataLink*>& Links() const { return links_; }

 private:
  friend class TDataSet;
  friend class TDataLink;
  void AddLink(TDataLink* link);
  void RemoveLink(TDataLink* link);
  // Called by the dataset; `controlsDisabled` suppresses all but master-detail links.
  void DataEvent(TDataEvent event, TField* field, int info, bool controlsDisabled);
  // Hands one notification to one link.
  void Deliver(TDataLink* link, TDataEvent event, TField* field, int info, bool controlsDisabled);

  TDataSet* dataSet_ = nullptr;
  bool enabled_ = true;
  std::vector<TDataLink*> links_;
  std::uint64_t linksGen_ = 0;  // bumped whenever a link is added or removed
};

}  // namespace data

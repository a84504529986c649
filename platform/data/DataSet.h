#pragma once
// A navigable set of records with typed fields: the model behind query results and in-memory
// tables. States, cursor, editing, events, bookmarks, Locate, filters, indexes by field list,
// master-detail links and a change log (cached updates) all live here, so queries
// (platform/db) and in-memory tables (TClientDataSet) behave alike.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/data/DataSource.h"
#include "platform/data/DataTypes.h"
#include "platform/data/Field.h"
#include "platform/data/FieldDefs.h"
#include "platform/rtl/Variant.h"

namespace data {

class TFilterExpression;

// One pending change of the change log, as TDataSet::Delta() hands it out.
struct TDeltaRecord {
  TUpdateStatus Status = usUnmodified;
  // Values now (for a deleted record: the values it had when deleted), in field order of the
  // data fields (calculated fields excluded).
  std::vector<rtl::Variant> NewValues;
  // Values as loaded or last committed (empty for an inserted record).
  std::vector<rtl::Variant> OldValues;
  // The record, for GotoBookmark (deleted records cannot be reached).
  TBookmark Bookmark;
};

class TDataSet {
 public:
  using TDataSetNotifyEvent = std::function<void(TDataSet& dataSet)>;
  using TFilterRecordEvent = std::function<void(TDataSet& dataSet, bool& accept)>;

  TDataSet();
  virtual ~TDataSet();
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;

  // Component name, used as the prefix of error messages.
  const std::string& Name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  // Free tag for the caller's use.
  std::intptr_t Tag = 0;

  // ---- fields
  // Declared columns; an open without fields creates one field per definition.
  TFieldDefs& FieldDefs() { return fieldDefs_; }
  const TFieldDefs& FieldDefs() const { return fieldDefs_; }
  // Adds a field (the dataset owns it) at the end of the field list and answers it; only
  // while closed. Raises EDatabaseError for a duplicate name.
  TField* AddField(std::unique_ptr<TField> field);
  // Creates a field of class F (constructed with args), names it and adds it.
  template <class F, class... A>
  F* CreateField(const std::string& fieldName, A&&... args) {
    auto f = std::make_unique<F>(std::forward<A>(args)...);
    f->SetFieldName(fieldName);
    F* raw = f.get();
    AddField(std::move(f));
    return raw;
  }
  // Removes and destroys a field (only while closed).
  void RemoveField(TField* field);
  // Removes every field (only while closed).
  void ClearFields();
  // Number of fields and the field at a position (creation order).
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TField* Fields(int index) const;
  // The field of that name ignoring case; null when absent.
  TField* FindField(const std::string& name) const;
  // The field of that name ignoring case; raises "Field 'X' not found" when absent.
  TField* FieldByName(const std::string& name) const;
  // The fields named in "A;B;C" (raises for an unknown name).
  std::vector<TField*> GetFieldList(const std::string& names) const;
  // The field names in order.
  std::vector<std::string> GetFieldNames() const;
  // Value of a field by name, as Delphi's FieldValues[].
  rtl::Variant FieldValues(const std::string& name) const;
  void SetFieldValues(const std::string& name, const rtl::Variant& v);
  // Creates the fields of the FieldDefs through CreateFieldOfType (no-op when fields exist).
  void CreateFields();

  // ---- opening and state
  // Opens: BeforeOpen, InternalOpen, browse state, AfterOpen, AfterScroll.
  void Open();
  // Closes (a pending edit is cancelled): BeforeClose, InternalClose, AfterClose.
  void Close();
  bool Active() const { return state_ != dsInactive; }
  void SetActive(bool v) { v ? Open() : Close(); }
  TDataSetState State() const { return state_; }
  // True when the current record was changed since Edit/Insert began.
  bool Modified() const { return modified_; }
  // A read-only dataset refuses Append, Insert, Edit and Delete.
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  // True when records may be changed (not read-only); subclasses may add conditions.
  virtual bool CanModify() const { return !readOnly_; }

  // ---- editing
  // Starts a new record at the end (Append) or before the current one (Insert); a pending
  // edit is posted first when modified, cancelled otherwise. Keys of the master link are set
  // before OnNewRecord runs.
  void Append();
  void Insert();
  // Puts the current record in edit (Insert when the dataset is empty).
  void Edit();
  // Keeps the pending record: BeforePost, required-field check, InternalPost, AfterPost.
  void Post();
  // Drops the pending changes of the current record.
  void Cancel();
  // Deletes the current record (cancels an insert instead).
  void Delete();
  // Posts a pending edit (when modified; cancels it otherwise).
  void CheckBrowseMode();
  // Appends / inserts a record with the given values in field order and posts it.
  void AppendRecord(const std::vector<rtl::Variant>& values);
  void InsertRecord(const std::vector<rtl::Variant>& values);
  // Removes every record (no change log entries); the dataset stays open.
  void EmptyDataSet();
  // Reads the data again (subclasses re-run their query); keeps the cursor on the same record
  // when it still exists.
  void Refresh();

  // ---- navigation
  void First();
  void Last();
  // The step of a plain scan (browsing, inside the view, no scroll event, no control to tell) does
  // only that, here, so a loop over the records pays no call per step; anything else takes the
  // full step.
  void Next() {
    const size_t next = static_cast<size_t>(cur_) + 1;
    if (state_ == dsBrowse && !eof_ && cur_ >= 0 && next < view_.size() && !BeforeScroll && !AfterScroll &&
        sources_.empty() && disableCount_ <= 0) {
      cur_ = static_cast<int>(next);
      calcRecord_ = nullptr;
      bof_ = false;
      return;
    }
    StepNext();
  }
  void Prior();
  // Moves by a number of records; answers how far it moved.
  int MoveBy(int distance);
  bool Eof() const {
    EnsureView();
    return eof_;
  }
  bool Bof() const {
    EnsureView();
    return bof_;
  }
  // True when there is no visible record.
  bool IsEmpty() const {
    EnsureView();
    return view_.empty();
  }
  // Visible records (filter, master range applied).
  int RecordCount() const {
    EnsureView();
    return static_cast<int>(view_.size());
  }
  // 1-based position of the current record in the visible order (0 when none).
  int RecNo() const;
  // Moves to a 1-based position.
  void SetRecNo(int recNo);

  // ---- bookmarks
  TBookmark GetBookmark() const;
  // Moves to the bookmarked record; raises "Record not found" when it is not visible.
  void GotoBookmark(TBookmark b);
  // True when the bookmarked record is visible.
  bool BookmarkValid(TBookmark b) const;
  // Negative / 0 / positive by the visible order (invalid bookmarks sort first).
  int CompareBookmarks(TBookmark a, TBookmark b) const;
  // Nothing to free; kept for the original code's calls.
  void FreeBookmark(TBookmark) {}

  // ---- searching
  // Moves to the first visible record whose fields ("A;B") equal the values (one Variant or a
  // VariantArray); answers false without moving when none. Text compares ignoring case with
  // loCaseInsensitive and as a prefix with loPartialKey.
  bool Locate(const std::string& keyFields, const rtl::Variant& keyValues, TLocateOptions options = {});
  // The value(s) of resultFields of the first record matching, without moving; Null when none.
  rtl::Variant Lookup(const std::string& keyFields, const rtl::Variant& keyValues, const std::string& resultFields);

  // ---- filters
  // Filter text: comparisons `Field = 'x'`, `Field = 10`, `<>`, `<`, `>`, `<=`, `>=`,
  // `Field is null`, `is not null`, joined with and/or/not and parentheses. A text ending in
  // "*" compares as a prefix unless foNoPartialCompare. Bad text raises EDatabaseError.
  const std::string& Filter() const { return filterText_; }
  void SetFilter(const std::string& text);
  // Applies Filter and OnFilterRecord; changing it moves to the first record.
  bool Filtered() const { return filtered_; }
  void SetFiltered(bool v);
  TFilterOptions FilterOptions() const { return filterOptions_; }
  void SetFilterOptions(TFilterOptions o);
  // Extra record test while Filtered; fields read the record being tested.
  TFilterRecordEvent OnFilterRecord;

  // ---- order
  // Sorts the visible records by the fields "A;B" ascending (stable: equal keys keep the
  // physical order); "" gives the physical order. Also names the detail keys of a master link.
  const std::string& IndexFieldNames() const { return indexFieldNames_; }
  void SetIndexFieldNames(const std::string& names);

  // ---- master-detail
  // The master's data source: this dataset then shows only the records whose index fields
  // (IndexFieldNames, or DetailFields when set) equal the master's MasterFields on its current
  // record, follows it as it moves, and new records take the master's values.
  TDataSource* MasterSource() const { return masterSource_; }
  void SetMasterSource(TDataSource* src);
  const std::string& MasterFields() const { return masterFields_; }
  void SetMasterFields(const std::string& names);
  // Detail key fields when they are not the leading index fields.
  const std::string& DetailFields() const { return detailFields_; }
  void SetDetailFields(const std::string& names);
  // The master dataset, or null.
  TDataSet* Master() const;
  // The datasets following this one as their master (those whose MasterSource's DataSet is this
  // one), in the order their links were made; serializers walk a master-detail tree with it.
  std::vector<TDataSet*> GetDetailDataSets() const;

  // ---- controls
  // Suppress / restore notifications to controls (nested); on the last EnableControls a
  // pending change is announced as one DataSetChanged. Master-detail links keep following.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }

  // ---- rows for controls and reports, without moving the cursor
  // Value of a field on the visible row `row` (0-based, current order). In edit/insert the
  // current row shows its pending values.
  rtl::Variant RowValue(int row, const TField* field) const;
  // Calls fn for every visible row in order; fields read that row inside fn. The cursor and
  // state are restored afterwards (no scroll events).
  void ForEachRow(const std::function<void(int row)>& fn);

  // ---- change log (cached updates)
  // When true (the default) posted changes are logged: records remember their original
  // values and deleted records are kept until CommitUpdates.
  bool LogChanges() const { return logChanges_; }
  void SetLogChanges(bool v) { logChanges_ = v; }
  // True when some change is pending.
  bool UpdatesPending() const;
  // Number of records with a pending change.
  int ChangeCount() const;
  // Update status of the current record.
  TUpdateStatus UpdateStatus() const;
  // The pending changes in physical order: deleted, then inserted and modified as stored.
  std::vector<TDeltaRecord> Delta() const;
  // Which statuses Delta() hands out (all but usUnmodified by default).
  TUpdateStatusSet StatusFilter = {usModified, usInserted, usDeleted};
  // Forgets the change log: current values become the originals, deleted records go.
  void CommitUpdates();
  // Undoes every pending change: inserted records go, modified ones get their original
  // values back, deleted ones return; the cursor goes to the first record.
  void CancelUpdates();
  // Undoes the pending change of the current record only.
  void RevertRecord();
  // Puts values the database holds now for some data fields of this dataset into the current
  // record, also while it is being edited: each such field shows the value and counts as unchanged
  // since it was read, so a save does not write it (a pending change of it gives way); the other
  // fields and their pending changes stay. False, nothing touched, when there is no current
  // record, it is a new one, or a field is not a data field of this dataset.
  bool ReloadCurrentFields(const std::vector<std::pair<TField*, rtl::Variant>>& values);

  // ---- events
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
  TDataSetNotifyEvent OnNewRecord, OnCalcFields;

 protected:
  // ---- hooks for subclasses (call the base unless replacing the behaviour)
  // Field-class choice: the field object for a column type (string, integer, ...).
  virtual std::unique_ptr<TField> CreateFieldOfType(TFieldType type, int size);
  // Loads the data on Open (the base creates fields from FieldDefs and starts empty).
  virtual void InternalOpen();
  // Releases the data on Close (the base drops the records).
  virtual void InternalClose();
  // Reads the data again on Refresh (the base keeps the records as they are).
  virtual void InternalRefresh() {}
  // Stores the pending record (State() tells insert or edit; OldValue/NewValue of the fields
  // describe the change). A subclass writing to a database runs its statement, then the base.
  virtual void InternalPost();
  // Removes the current record. A subclass deleting in a database runs its statement first.
  virtual void InternalDelete();
  // Runs as a new record is begun, after BeforeInsert and before the buffer is set up.
  virtual void InternalInsert() {}
  // Sets up a new record's buffer (the base clears it).
  virtual void InternalInitRecord();
  // Event dispatchers: each calls the matching std::function; override to hook in.
  virtual void DoBeforeOpen() { Fire(BeforeOpen); }
  virtual void DoAfterOpen() { Fire(AfterOpen); }
  virtual void DoBeforeClose() { Fire(BeforeClose); }
  virtual void DoAfterClose() { Fire(AfterClose); }
  virtual void DoBeforeInsert() { Fire(BeforeInsert); }
  virtual void DoAfterInsert() { Fire(AfterInsert); }
  virtual void DoBeforeEdit() { Fire(BeforeEdit); }
  virtual void DoAfterEdit() { Fire(AfterEdit); }
  virtual void DoBeforePost() { Fire(BeforePost); }
  virtual void DoAfterPost() { Fire(AfterPost); }
  virtual void DoBeforeCancel() { Fire(BeforeCancel); }
  virtual void DoAfterCancel() { Fire(AfterCancel); }
  virtual void DoBeforeDelete() { Fire(BeforeDelete); }
  virtual void DoAfterDelete() { Fire(AfterDelete); }
  // The scroll dispatchers run twice per record of every scan: they only fire the events (a
  // subclass hooks in through BeforeScroll/AfterScroll), so a step costs no virtual call.
  void DoBeforeScroll() { Fire(BeforeScroll); }
  void DoAfterScroll() { Fire(AfterScroll); }
  // Runs on a new record after the master keys are set (fires OnNewRecord).
  virtual void DoOnNewRecord() { Fire(OnNewRecord); }
  // Fills calculated fields (fires OnCalcFields).
  virtual void DoOnCalcFields() { Fire(OnCalcFields); }
  // Raises "Cannot modify a read-only dataset" unless CanModify().
  void CheckCanModify() const;
  // Raises "Cannot perform this operation on a closed dataset" when inactive.
  void CheckActive() const;
  // Raises "Cannot perform this operation on an open dataset" when active.
  void CheckInactive() const;

  // ---- bulk load for subclasses (queries): no events, no change log, no checks
  // Starts loading: the records are dropped.
  void BeginLoad();
  // Adds one record with values in data-field order (missing trailing values are Null);
  // values are stored as given, so pass them already of the fields' kinds.
  void LoadRecord(std::vector<rtl::Variant> values);
  // The same, moving the values out of `values`: its room is kept for the caller's next row.
  void LoadRecordFrom(std::vector<rtl::Variant>& values);
  // Ends loading: the view is built and the cursor goes to the first record.
  void EndLoad();
  // Puts values read again (data fields in order) into the current record as what the database
  // holds: nothing is logged, and a pending change of the record keeps the fields it changed, with
  // the values they were changed from. False, nothing touched, when there is no current record, a
  // record is being edited, or the current record is a new one.
  bool ReloadCurrentRecord(std::vector<rtl::Variant> values);

  // Sends a notification to the data sources (respecting DisableControls).
  void DataEvent(TDataEvent event, TField* field = nullptr, int info = 0) {
    if (disableCount_ > 0) pendingChange_ = true;
    if (!sources_.empty()) SendDataEvent(event, field, info);
  }

 private:
  friend class TField;
  friend class TDataSource;
  class MasterLink;
  class RecordPool;
  struct Record;
  using RecordPtr = Record*;
  // Key fields resolved once from their names; rebuilt when names, fields or master change.
  struct IndexCache {
    bool valid = false;
    std::uint64_t fieldsGen = 0;
    std::vector<TField*> fields;
    std::vector<size_t> slots;
  };
  struct LinkCache {
    bool valid = false;
    std::uint64_t fieldsGen = 0, masterFieldsGen = 0;
    const TDataSet* master = nullptr;
    std::vector<TField*> masterFields, detailFields;
    std::vector<size_t> detailSlots;
  };
  // A detail's stored records by their link values, so that following the master reads only the
  // master's records instead of every record. Made at the first keyed view of a table large enough;
  // records appended at the end since are taken in when it is next used; any other change of the
  // stored records (rowsGen_) or of the key fields makes it anew.
  struct LinkIndex {
    bool valid = false;
    std::uint64_t rowsGen = 0, fieldsGen = 0;
    std::vector<size_t> slots;
    size_t taken = 0;  // rows_ [0, taken) are in
    // Positions in rows_, ascending: by the texts of the link fields (one key of them all), and
    // the records whose link values are not all texts, held to the key one by one.
    std::unordered_map<std::string, std::vector<size_t>> byText;
    std::vector<size_t> others;
    std::string probe;  // the key looked up, kept for its room
  };

  void Fire(const TDataSetNotifyEvent& e) {
    if (e) e(*this);
  }

  // field value plumbing (used by TField)
  // The stored value of a data field is handed out through the field's read buffer.
  const rtl::Variant& FieldData(const TField& f) const;
  void StoreFieldData(TField& f, rtl::Variant v);
  rtl::Variant OldFieldData(const TField& f) const;
  void FieldChanged(TField& f);

  void SendDataEvent(TDataEvent event, TField* field, int info);
  void SetState(TDataSetState s);
  void BeginInsertAppend(bool append);
  void ClearView();
  // Which records the master link lets through, and the master's values when it asks for them.
  enum class LinkRange { All, None, Keyed };
  LinkRange CurrentLinkRange(std::vector<rtl::Variant>& key) const;
  // A detail whose master moved builds its view when it is next read, with the master's link values
  // of that moment (kept in staleKey_); until then cur_ is -1 and viewStale_ is set.
  void EnsureView() const {
    if (viewStale_) const_cast<TDataSet*>(this)->RebuildView(false);
  }
  // `loaded`: the records are all fresh from a bulk load (none deleted).
  void RebuildView(bool keepCurrent, bool loaded = false);
  bool Accepts(Record* r);
  // Adds to the view the stored records in the master's range for the link values `key` that are
  // not deleted and pass the filter, in physical order, as a scan of every record would; false
  // (nothing added) when the link index does not serve this view (a small table, a key that is not
  // all texts).
  bool ViewKeyedRows(const std::vector<rtl::Variant>& key);
  // Every change of the stored records but an append at the end goes through here.
  void RowsChanged() { ++rowsGen_; }
  // Whether a record taking the values of `edited` keeps its place in the link index.
  bool LinkKeysKept(const Record& stored, const Record& edited) const;
  bool InMasterRange(const Record* r) const;
  const IndexCache& ResolvedIndex() const;
  const LinkCache& ResolvedLink() const;
  void InvalidateKeys();
  bool FollowsMasterChain(const TDataSet* target) const;
  static TDataSet* DetailOf(TDataLink* link);
  // A new record of Null values, or of the values moved out of `values`.
  Record* NewRecord(std::vector<rtl::Variant>* values = nullptr);
  bool PassesFilter(Record* r);
  void SortView();
  int FindInsertPos(Record* r) const;
  void PlaceInView(Record* r, bool append);
  void RemoveFromView(int pos);
  void CalcCurrent();
  void CalcFor(Record* r);
  void MasterChanged();
  void UpdateFieldSlots();
  // Adds a field whose name was checked: the last step of AddField.
  TField* AttachField(std::unique_ptr<TField> field);
  void ResetCursorFlags();
  void SetCurrent(int pos);
  // Next() with its events and edges.
  void StepNext();
  bool MatchesKeys(Record* r, const std::vector<TField*>& fields, const std::vector<rtl::Variant>& values,
                   TLocateOptions options);
  int FindRecordPos(std::uint64_t id) const;
  void RemoveStoredRecord(Record* r);
  // Destroys every stored record (rows_ ends empty).
  void DropRows();
  void ParseFilter();
  std::vector<TField*> IndexFields() const;
  std::vector<TField*> DetailKeyFields() const;
  std::vector<TField*> MasterKeyFields() const;

  std::string name_;
  TFieldDefs fieldDefs_;
  std::vector<std::unique_ptr<TField>> fields_;
  std::uint64_t fieldsGen_ = 1;  // bumped whenever fields or their slots change
  int dataFieldCount_ = 0, calcFieldCount_ = 0;
  bool defaultFields_ = false;

  TDataSetState state_ = dsInactive;
  bool modified_ = false, readOnly_ = false, logChanges_ = true;
  bool eof_ = true, bof_ = true;

  std::unique_ptr<RecordPool> pool_;           // record storage in blocks (outlives rows_)
  std::vector<std::unique_ptr<Record>> rows_;  // physical order, deleted ones flagged
  std::vector<Record*> view_;                  // visible order
  std::uint64_t rowsGen_ = 1;                  // see RowsChanged
  LinkIndex linkIndex_;
  int cur_ = -1;
  std::uint64_t nextId_ = 1;
  std::unique_ptr<Record> edit_;  // pending record in edit/insert
  // Values as loaded or last committed of the records changed since, by record identity.
  std::unordered_map<std::uint64_t, std::vector<rtl::Variant>> originals_;
  bool insertAppend_ = false;
  std::vector<rtl::Variant> calc_;  // calculated values of the active record
  Record* calcRecord_ = nullptr;    // record calc_ was computed for
  Record* probe_ = nullptr;         // record read while filtering / iterating
  int loadDepth_ = 0;

  std::string filterText_;
  bool filtered_ = false;
  TFilterOptions filterOptions_;
  std::shared_ptr<TFilterExpression> filterExpr_;

  std::string indexFieldNames_;
  TDataSource* masterSource_ = nullptr;
  std::string masterFields_, detailFields_;
  std::unique_ptr<MasterLink> masterLink_;
  mutable IndexCache indexCache_;
  mutable LinkCache linkCache_;
  bool inMasterChanged_ = false;
  bool viewStale_ = false;
  LinkRange staleRange_ = LinkRange::All;
  std::vector<rtl::Variant> staleKey_;

  int disableCount_ = 0;
  bool pendingChange_ = false;
  std::vector<TDataSource*> sources_;
};

}  // namespace data

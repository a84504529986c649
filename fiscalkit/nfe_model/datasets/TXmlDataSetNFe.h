#pragma once
// One group of an NF-e document ("B", "H", "DUP" ...): an in-memory table of text fields with
// browse/edit/insert states, append/post/cancel, record walking and a master-detail link by which
// a detail group shows only the records whose key equals the master's current value. A detail's
// records are indexed by their key, so following the master costs the same for any number of records.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fiscalkit/nfe_model/TXmlFieldNFe.h"

namespace vizNFeModel {

// The table states the verbs and writers rely on.
enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

class TXmlDataSetNFe;

// A record begun with nothing but the owner's counters in it: its handle and its key (kNone: none)
// as numbers, whose digits go into the dictionary's handle and key columns only when something
// reads or changes the group's records (see TXmlGroupEvents::BareInsert).
struct TBareRecord {
  static constexpr std::uint64_t kNone = ~std::uint64_t{0};
  int handle = 0;
  std::uint64_t key = kNone;
};

// What the owner of the groups does as their records are begun and stored (numbering, links,
// checks), called directly by each group it was given to (see TXmlDataSetNFe::SetEvents).
class TXmlGroupEvents {
 public:
  // Before a record is begun (the pending one may be dropped).
  virtual void DataSetBeforeInsert(TXmlDataSetNFe& aGroup) = 0;
  // After a record was begun, in insert state.
  virtual void DataSetAfterInsert(TXmlDataSetNFe& aGroup) = 0;
  // Before the pending record is stored (it may refuse it by raising).
  virtual void DataSetBeforePost(TXmlDataSetNFe& aGroup) = 0;
  // Instead of DataSetAfterInsert, for an owner that numbers the group's records with plain
  // counters: fills aRecord with the handle and key DataSetAfterInsert would write as text and
  // answers true, having done what it would have done besides (the counter moved on); false when it
  // cannot tell them so, having done nothing (DataSetAfterInsert follows). Called before the record
  // is begun, only for a group whose dictionary lists a handle and no checked field.
  virtual bool BareInsert(TXmlDataSetNFe& aGroup, TBareRecord& aRecord) {
    (void)aGroup;
    (void)aRecord;
    return false;
  }

 protected:
  ~TXmlGroupEvents() = default;
};

class TXmlDataSetNFe {
  // What beginning, storing and reading a record goes through stands together at the start of the
  // group (a few cache lines), the names, indexes and rooms after it.
  TDataSetState state_ = TDataSetState::dsBrowse;
  bool eof_ = true;
  bool synced_ = false;
  // A visible field was given a text since the group was last emptied (see MayShowValues).
  bool shownWritten_ = false;
  int indexedKey_ = -1;   // the column the key index is on
  int keyIndex_ = -1;     // this group's key column
  int masterIndex_ = -1;  // the master's linked column
  long cursor_ = -1;      // row index of the current record
  long editRow_ = -1;     // row being edited
  std::size_t rowCount_ = 0;
  // A record holds cells only for the columns ever given a value in this group's room (cells_ and
  // buffer_), in the order they were first given one: a column no document fills takes no memory
  // and is never touched. slots_ gives each column's place in a record (-1: none, it reads empty);
  // width_ is the cells a record has. Kept with the room; forgotten when the room is let go.
  std::size_t width_ = 0;
  std::vector<int> slots_;  // by column, and one more (never used) so that a Record's is never null
  // The stored records one after the other (see Row). While inserting, the new record stands after
  // the stored ones (row rowCount_); an edited record is a copy in buffer_ until it is posted.
  std::vector<std::string> cells_;
  std::uint64_t ownChanges_ = 0;
  std::uint64_t* changes_ = &ownChanges_;
  std::uint64_t syncedAt_ = ~std::uint64_t{0};  // the counter when Sync last found the record current
  TXmlDataSetNFe* master_ = nullptr;
  TXmlGroupEvents* events_ = nullptr;
  // Records [0, bare_.size()) hold only the owner's counters and are not laid out in cells_ yet:
  // the stored ones, then the one being inserted when there is one (see TBareRecord). Items begin a
  // record in every item group, and most of those never get a value: writing them out waits for a
  // reader, which most never have (a writer skips a group whose records show no value).
  std::vector<TBareRecord> bare_;
  // The dictionary's group numbers its records with its handle (and posts check none of its fields):
  // its records may begin bare.
  bool bareable_ = false;
  // SetFieldsLogFolder gave the fields a folder since the last Reset (most sets give none, and a
  // Reset then touches no field).
  bool fieldsLogged_ = false;
  std::uint64_t handleMax_ = 0, keyMax_ = 0;

 public:
  // Handlers that run instead of the owner's events (see SetEvents) when set.
  std::function<void(TXmlDataSetNFe&)> BeforePost, BeforeInsert, AfterInsert;

  // The group of the dictionary's description (shared; it outlives the group), with its fields.
  explicit TXmlDataSetNFe(const TNFeGroupDef& aDef);

  // The group's name (upper case, from the dictionary).
  const std::string& Name() const { return def_.Name; }
  // The dictionary's description of the group.
  const TNFeGroupDef& Def() const { return def_; }
  // The columns in order.
  const std::vector<std::unique_ptr<TvizNFeXMLField>>& Fields() const { return fields_; }
  // The field of that name (without regard to case), or none.
  TvizNFeXMLField* FindField(std::string_view aName) const;
  // The field of that name; raises EvizDataSetFieldNotFoundException "Campo %s não encontrado".
  TvizNFeXMLField* FieldByName(std::string_view aName) const;
  // The same for a name the writers pass again and again from the same place (a literal): the
  // field is remembered by the text's address and the name checked on every use.
  TvizNFeXMLField* FieldByNameAt(const char* aName) const;
  // FindField for such a name: the same, answering none when the group lacks the field.
  TvizNFeXMLField* FindFieldAt(const char* aName) const;

  // Current state of the table.
  TDataSetState State() const { return state_; }
  // True in edit or insert state.
  bool Editing() const { return state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert; }
  // Adds an empty record at the end and makes it current in insert state (a pending record is
  // posted first; BeforeInsert may cancel it).
  void Append();
  // Puts the current record in edit state (appends when there is none).
  void Edit();
  // Stores the pending record after BeforePost.
  void Post();
  // Drops the pending record.
  void Cancel();
  // Moves to the first (visible) record.
  void First();
  // Moves to the next visible record; Eof when there is none.
  void Next();
  // True when a walk passed the last visible record or there is none.
  bool Eof() const { return eof_; }
  // Number of visible records (those of the master's current record when linked).
  int RecordCount();
  // Removes every record and pending change.
  void EmptyDataSet();
  // Switches the table inactive/active (inactive drops the pending change).
  void SetActive(bool aActive);

  // The values of one record, read in place by column (a column the group never gave a value
  // reads empty); false when there is no record. Valid until the group's records or state change.
  class Record {
   public:
    Record() = default;
    explicit operator bool() const { return slots_ != nullptr; }
    const std::string& operator[](int aColumn) const {
      const int s = slots_[aColumn];
      return s < 0 ? kNoValue : cells_[s];
    }

   private:
    friend class TXmlDataSetNFe;
    Record(const std::string* aCells, const int* aSlots) : cells_(aCells), slots_(aSlots) {}
    const std::string* cells_ = nullptr;
    const int* slots_ = nullptr;
  };

  // Value of a column in the current record (pending record while editing); empty when none.
  const std::string& Value(int aIndex) {
    if (aIndex < 0 || static_cast<std::size_t>(aIndex) >= fields_.size()) return kNoValue;
    const Record row = Current();
    return row ? row[aIndex] : kNoValue;
  }
  // The values of the current record (the pending one while editing), or none.
  Record Current() {
    LayOut();
    return Editing() ? Record(Pending(), slots_.data()) : CursorRow();
  }
  // The stored records (not one being inserted), read in place.
  std::size_t StoredCount() const { return rowCount_; }
  Record StoredRow(std::size_t aRow) {
    LayOut();
    return {Row(aRow), slots_.data()};
  }
  // A key in its one decimal spelling (digits, no leading zero but "0" itself, at most 18 digits) as
  // its number; any other text is TBareRecord::kNone.
  static std::uint64_t KeyNumber(const std::string& aKey);
  // The record being inserted when it is bare (see TBareRecord), or none.
  const TBareRecord* PendingBare() const {
    return state_ == TDataSetState::dsInsert && bare_.size() > rowCount_ ? &bare_.back() : nullptr;
  }
  // The largest counters whose digits fit the dictionary's handle and key columns (0: none).
  std::uint64_t HandleMax() const { return handleMax_; }
  std::uint64_t KeyMax() const { return keyMax_; }

  // Stores a value in the pending record; raises when the table is not in edit or insert state.
  void SetValue(int aIndex, std::string aValue);
  // The same, copying the text into the cell's room.
  void AssignValue(int aIndex, std::string_view aValue) {
    CheckEditing();
    // Into the cell's own room (a cell emptied for a new record keeps it): no new text, no copy
    // of the old one.
    if (std::string* cell = PendingCell(aIndex, aValue.empty())) {
      cell->clear();
      cell->append(aValue.data(), aValue.size());
    }
    NoteShown(aIndex, aValue.empty());
    Changed();
  }
  // False when no visible field of any record was given a value since the group was last emptied,
  // so none holds one (a writer may then skip the group without reading its records); true does
  // not say that one still does.
  bool MayShowValues() const { return shownWritten_; }

  // Back to the state of a group just built from its description: no record, no link, no
  // handlers, the dictionary's link names, no tag and no log folder (nor the one SetFieldsLogFolder
  // gave its fields).
  void Reset();

  // Counts the changes of this group with the other groups of its document set on aCounter (none:
  // on a counter of its own). A detail whose masters all count on its counter skips following them
  // while nothing in the set changed since it last did. The counter must outlive the group's use.
  void ShareChanges(std::uint64_t* aCounter);

  // Links the group to its master (none unlinks); key values are compared as text.
  void LinkMaster(TXmlDataSetNFe* aMaster);
  // The linked master, or none.
  TXmlDataSetNFe* Master() const { return master_; }

  std::string TagXML;
  std::string XMLMasterSource;
  std::string XMLMasterField;
  std::string XMLKeyField;
  std::string DiretorioLogErro;
  // Gives every field of the group the log folder (their messages name it); Reset takes it back.
  void SetFieldsLogFolder(const std::string& aFolder);
  // The owner whose events the group calls (none: only the handlers above run). The owner must
  // outlive the group's use; Reset forgets it.
  void SetEvents(TXmlGroupEvents* aEvents) { events_ = aEvents; }

 private:
  static const std::string kNoValue;
  // Raises when the table is not in edit or insert state.
  void CheckEditing() const {
    if (!Editing()) NotEditing();
  }
  [[noreturn]] void NotEditing() const;
  // Current for the stored record under the cursor (after following the master).
  Record CursorRow() {
    Sync();
    if (cursor_ < 0 || cursor_ >= static_cast<long>(rowCount_)) return {};
    return {Row(static_cast<std::size_t>(cursor_)), slots_.data()};
  }
  // One key of the index: its rows in ascending order (most keys have one, kept in the entry; two or
  // more are a list of lists_, so that an entry is plain data and the index is emptied without a
  // look at its entries), and the key as a number when it is one in its one spelling (most keys are
  // a master's record counter), so that finding it reads no record.
  struct KeyEntry {
    static constexpr std::uint64_t kNoNumber = TBareRecord::kNone;
    std::uint64_t number = kNoNumber;
    std::size_t n = 0;    // rows
    std::size_t one = 0;  // the row when n is 1; the list in lists_ when it is more
  };
  using Rows = std::span<const std::size_t>;
  Rows RowsOf(const KeyEntry& aKey) const {
    if (aKey.n == 1) return {&aKey.one, 1};
    return aKey.n == 0 ? Rows() : Rows(lists_[aKey.one]);
  }
  void InsertRow(KeyEntry& aKey, std::size_t aRow);
  void EraseRow(KeyEntry& aKey, std::size_t aRow);
  // The lists of the keys with two or more rows: the first listsUsed_ are in use; the others keep
  // their room for the next keys.
  std::vector<std::vector<std::size_t>> lists_;
  std::size_t listsUsed_ = 0;
  std::size_t NewList();  // a list put in use, empty
  void SeekFirst();
  // A detail follows its master (see Follow) unless nothing in its document set changed since it
  // last did.
  void Sync() {
    if (master_ && !(syncedAt_ == *changes_ && MastersShareChanges())) Follow();
  }
  void Follow();
  const std::string& MasterKey() {
    if (!master_ || masterIndex_ < 0) return kNoValue;
    return master_->Value(masterIndex_);
  }
  // The rows of the master's current key (ascending), or none.
  Rows KeyRows();
  // Keeps the key index on the column keyIndex_ (rebuilt when the column changed).
  void IndexKeys();
  void IndexRow(std::size_t aRow);
  // Takes the row out of the rows of its key aKey.
  void UnindexRow(std::size_t aRow, const std::string& aKey);

  // The pending record's cell of column aIndex for a value given by SetValue or AssignValue, the
  // only ways a cell gets a text; none for an empty value of a column without a cell (it reads empty
  // as it stands).
  std::string* PendingCell(int aIndex, bool aEmpty) {
    LayOut();
    int s = slots_[static_cast<std::size_t>(aIndex)];
    if (s < 0) {
      if (aEmpty) return nullptr;
      s = AddSlot(aIndex);
    }
    return Pending() + s;
  }
  void NoteShown(int aIndex, bool aEmpty) {
    if (!aEmpty && visible_[static_cast<std::size_t>(aIndex)]) shownWritten_ = true;
  }
  std::vector<unsigned char> visible_;  // the dictionary's Visible by column, at hand
  // Gives column aIndex a cell in every record (the records laid out again one cell wider) and
  // answers its place in a record.
  int AddSlot(int aIndex);
  // Writes the bare records out (see bare_) before their cells are read or changed.
  void LayOut() {
    if (!bare_.empty()) LayOutBare();
  }
  void LayOutBare();
  // One more change (a record, cursor, state, value or link), seen by the details' Sync.
  void Changed() { ++*changes_; }
  // True when every master up the links counts on this group's counter.
  bool MastersShareChanges() const {
    // Links are checked for loops when a set makes them; a longer chain than any dictionary has
    // simply follows its masters every time.
    int depth = 0;
    for (const TXmlDataSetNFe* m = master_; m; m = m->master_)
      if (m->changes_ != changes_ || ++depth > 32) return false;
    return true;
  }

  const TNFeGroupDef& def_;
  std::vector<std::unique_ptr<TvizNFeXMLField>> fields_;
  struct NameSlot {
    const char* name = nullptr;
    int field = -1;
  };
  mutable std::vector<NameSlot> nameSlots_;  // by the name's address (made on first use)
  // The stored records one after the other: row r holds cells_[r * width_, (r + 1) * width_).
  std::string* Row(std::size_t aRow) { return cells_.data() + aRow * width_; }
  const std::string* Row(std::size_t aRow) const { return cells_.data() + aRow * width_; }
  // The cell of column aColumn in stored row aRow (the empty text when the column has none).
  const std::string& CellAt(std::size_t aRow, int aColumn) const { return Record(Row(aRow), slots_.data())[aColumn]; }
  std::string* Pending() { return state_ == TDataSetState::dsInsert ? Row(rowCount_) : buffer_.data(); }
  // Row numbers by key value (column indexedKey_), in ascending order: the keys in the order they
  // first appeared, and where each stands. A walk of the master meets its keys in that order, so
  // the key after the last one found is tried before the table. A key's text is not copied: it is
  // the one in the key cell of its first row (a stored row changes only through Post, which takes
  // it out of its key's rows first). An entry whose rows are all gone holds no key any more (a key
  // met again gets a new entry). aNumber is aKey's number (kNoNumber: it is not one): two keys in
  // their one decimal spelling are the same text when they are the same number.
  bool Holds(const KeyEntry& aEntry, const std::string& aKey, std::uint64_t aNumber) const {
    if (aEntry.n == 0) return false;
    if (aEntry.number != KeyEntry::kNoNumber) return aEntry.number == aNumber;
    return CellAt(RowsOf(aEntry).front(), indexedKey_) == aKey;
  }
  KeyEntry* FindKey(const std::string& aKey);
  // The key's entry in keys_, found in the table or added (empty, with aNumber) when new; the caller
  // puts a row in it at once.
  KeyEntry& AddKey(const std::string& aKey, std::uint64_t aNumber);
  void ClearKeys();
  // Puts the keys not yet in the table in it, with room for aRoom keys.
  void HashKeys(std::size_t aRoom);
  std::vector<KeyEntry> keys_;
  std::size_t hashed_ = 0;  // keys_ in the table
  // The largest key that is a number in its one spelling, when there is one.
  std::uint64_t maxNumber_ = 0;
  bool anyNumber_ = false;
  // An open table of positions into keys_ (plus one; 0 is a free slot), probed from the key's hash.
  std::vector<std::size_t> keySlots_;
  std::size_t lastKey_ = 0;
  std::vector<std::string> buffer_;  // the record in edit state
  std::string syncedKey_;
};

}  // namespace vizNFeModel

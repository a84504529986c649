#include "fiscalkit/nfe_model/TXmlDataSetNFe.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <limits>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfe_model/NFeText.h"

namespace vizNFeModel {

const std::string TXmlDataSetNFe::kNoValue;

namespace {
// The largest number of at most aMost whose digits fit the column's field (as a value given to the
// field checks its length); 0 when there is no such column.
std::uint64_t LargestFitting(const TNFeGroupDef& aDef, int aColumn, std::uint64_t aMost) {
  if (aColumn < 0 || static_cast<std::size_t>(aColumn) >= aDef.Fields.size()) return 0;
  const TNFeFieldDef& f = aDef.Fields[static_cast<std::size_t>(aColumn)];
  const int limite = LengthLimit(f.Size, f.TamanhoMapeadoDataSet);
  std::uint64_t largest = 0;
  for (int d = 0; d < limite && largest <= aMost / 10; ++d) largest = largest * 10 + 9;
  return std::min(largest, aMost);
}
}  // namespace

TXmlDataSetNFe::TXmlDataSetNFe(const TNFeGroupDef& aDef)
    : XMLMasterSource(aDef.XMLMasterSource),
      XMLMasterField(aDef.XMLMasterField),
      XMLKeyField(aDef.XMLKeyField),
      def_(aDef) {
  fields_.reserve(aDef.Fields.size());
  for (std::size_t i = 0; i < aDef.Fields.size(); ++i)
    fields_.push_back(std::make_unique<TvizNFeXMLField>(this, static_cast<int>(i), aDef.Fields[i]));
  slots_.assign(fields_.size() + 1, -1);
  for (const TNFeFieldDef& f : aDef.Fields) visible_.push_back(f.Visible ? 1 : 0);
  handleMax_ = LargestFitting(aDef, aDef.HandleField, static_cast<std::uint64_t>(std::numeric_limits<int>::max()));
  keyMax_ = LargestFitting(aDef, aDef.KeyField, 999'999'999'999'999'999ull);
  bareable_ = handleMax_ > 0 && aDef.CheckedFields.empty() && aDef.CounterGroup >= 0;
}

int TXmlDataSetNFe::AddSlot(int aIndex) {
  // The records that hold values: the stored ones and the one being inserted. Each is moved to its
  // wider place, the last first (a record's new place never starts before its old one), and gets the
  // new cell empty. The room after them is left as it is: a record begun there empties all its cells.
  const std::size_t w = width_, nw = w + 1;
  const std::size_t rows = rowCount_ + (state_ == TDataSetState::dsInsert ? 1 : 0);
  if (cells_.size() < rows * nw) cells_.resize(rows * nw);
  for (std::size_t r = rows; r-- > 1;)
    for (std::size_t c = w; c-- > 0;) cells_[r * nw + c] = std::move(cells_[r * w + c]);
  for (std::size_t r = 0; r < rows; ++r) cells_[r * nw + w].clear();
  if (state_ == TDataSetState::dsEdit) buffer_.emplace_back();
  width_ = nw;
  slots_[static_cast<std::size_t>(aIndex)] = static_cast<int>(w);
  return static_cast<int>(w);
}

void TXmlDataSetNFe::LayOutBare() {
  // No record is laid out while any is bare, so the counters' columns get their places (the handle
  // first, as the owner's AfterInsert gives them) without moving a record; each record is then
  // written as Append and the counters' values would leave it.
  const std::size_t n = bare_.size();
  const auto placeOf = [this](int aColumn) {
    int& s = slots_[static_cast<std::size_t>(aColumn)];
    if (s < 0) s = static_cast<int>(width_++);
    return s;
  };
  const int handle = placeOf(def_.HandleField);
  int key = -1;
  for (const TBareRecord& b : bare_)
    if (b.key != TBareRecord::kNone) {
      key = placeOf(def_.KeyField);
      break;
    }
  if (cells_.size() < n * width_) cells_.resize(n * width_);
  char digits[24];
  for (std::size_t r = 0; r < n; ++r) {
    std::string* row = Row(r);
    for (std::size_t c = 0; c < width_; ++c) row[c].clear();
    const TBareRecord& b = bare_[r];
    const char* end = std::to_chars(digits, digits + sizeof digits, b.handle).ptr;
    row[handle].append(digits, static_cast<std::size_t>(end - digits));
    if (b.key != TBareRecord::kNone) {
      end = std::to_chars(digits, digits + sizeof digits, b.key).ptr;
      row[key].append(digits, static_cast<std::size_t>(end - digits));
    }
  }
  bare_.clear();
}

TvizNFeXMLField* TXmlDataSetNFe::FindField(std::string_view aName) const {
  const int i = def_.FieldIndex.Find(aName);
  return i < 0 ? nullptr : fields_[static_cast<std::size_t>(i)].get();
}

TvizNFeXMLField* TXmlDataSetNFe::FieldByName(std::string_view aName) const {
  if (auto* f = FindField(aName)) return f;
  throw vizNFe::EvizDataSetFieldNotFoundException::CreateFmt("Campo %s não encontrado", {std::string(aName)},
                                                             DiretorioLogErro);
}

TvizNFeXMLField* TXmlDataSetNFe::FieldByNameAt(const char* aName) const {
  if (TvizNFeXMLField* f = FindFieldAt(aName)) return f;
  return FieldByName(aName);
}

TvizNFeXMLField* TXmlDataSetNFe::FindFieldAt(const char* aName) const {
  constexpr std::size_t kSlots = 64;
  if (nameSlots_.empty()) nameSlots_.resize(kSlots);
  NameSlot& slot = nameSlots_[(reinterpret_cast<std::uintptr_t>(aName) >> 3) % kSlots];
  if (slot.name == aName && NoCaseEqual{}(fields_[static_cast<std::size_t>(slot.field)]->FieldName, aName))
    return fields_[static_cast<std::size_t>(slot.field)].get();
  // A name the group lacks is looked up again at every use (it is not remembered).
  TvizNFeXMLField* f = FindField(aName);
  if (f) slot = {aName, f->Index()};
  return f;
}

std::size_t TXmlDataSetNFe::NewList() {
  if (listsUsed_ == lists_.size()) lists_.emplace_back();
  lists_[listsUsed_].clear();
  return listsUsed_++;
}

void TXmlDataSetNFe::InsertRow(KeyEntry& aKey, std::size_t aRow) {
  if (aKey.n == 0) {
    aKey.one = aRow;
  } else if (aKey.n == 1) {
    const std::size_t list = NewList();
    lists_[list].assign({std::min(aKey.one, aRow), std::max(aKey.one, aRow)});
    aKey.one = list;
  } else if (std::vector<std::size_t>& rows = lists_[aKey.one]; rows.back() < aRow) {
    rows.push_back(aRow);
  } else {
    rows.insert(std::lower_bound(rows.begin(), rows.end(), aRow), aRow);
  }
  ++aKey.n;
}

void TXmlDataSetNFe::EraseRow(KeyEntry& aKey, std::size_t aRow) {
  if (aKey.n <= 1) {
    if (aKey.n == 1 && aKey.one == aRow) aKey.n = 0;
    return;
  }
  std::vector<std::size_t>& rows = lists_[aKey.one];
  const auto p = std::lower_bound(rows.begin(), rows.end(), aRow);
  if (p == rows.end() || *p != aRow) return;
  rows.erase(p);
  // Back to one row: the list stays in use until the index is emptied.
  if (--aKey.n == 1) aKey.one = rows.front();
}

namespace {
// Keys are short texts (a master's counter): FNV-1a over their bytes, its bits mixed so that the
// low ones the table uses differ for keys that differ in one digit.
std::size_t KeyHash(const std::string& aKey) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : aKey) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return static_cast<std::size_t>(h);
}
}  // namespace

std::uint64_t TXmlDataSetNFe::KeyNumber(const std::string& aKey) {
  const std::size_t n = aKey.size();
  if (n == 0 || n > 18 || (aKey[0] == '0' && n > 1)) return KeyEntry::kNoNumber;
  std::uint64_t v = 0;
  for (const char c : aKey) {
    if (c < '0' || c > '9') return KeyEntry::kNoNumber;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return v;
}

// The key table's slots are pairs of words, the key's hash then its position in keys_ plus one (0:
// free), so a probe that meets another key's slot does not read that key. Keys are put in the
// table only when a look-up needs it (hashed_ of them are in), since a walk finds the key after the
// last one found without it; an entry without rows is left out.
void TXmlDataSetNFe::HashKeys(std::size_t aRoom) {
  if (aRoom * 4 > keySlots_.size()) {
    std::size_t n = keySlots_.empty() ? 32 : keySlots_.size();
    while (aRoom * 4 > n) n *= 2;
    keySlots_.assign(n, 0);
    hashed_ = 0;
  }
  const std::size_t mask = keySlots_.size() / 2 - 1;
  for (; hashed_ < keys_.size(); ++hashed_) {
    const KeyEntry& k = keys_[hashed_];
    if (k.n == 0) continue;
    const std::size_t h = KeyHash(CellAt(RowsOf(k).front(), indexedKey_));
    std::size_t i = h & mask;
    while (keySlots_[2 * i + 1] != 0) i = (i + 1) & mask;
    keySlots_[2 * i] = h;
    keySlots_[2 * i + 1] = hashed_ + 1;
  }
}

TXmlDataSetNFe::KeyEntry* TXmlDataSetNFe::FindKey(const std::string& aKey) {
  const std::uint64_t number = KeyNumber(aKey);
  for (std::size_t i = lastKey_; i < keys_.size() && i <= lastKey_ + 1; ++i)
    if (Holds(keys_[i], aKey, number)) {
      lastKey_ = i;
      return &keys_[i];
    }
  if (keys_.empty()) return nullptr;
  HashKeys(keys_.size());
  const std::size_t h = KeyHash(aKey), mask = keySlots_.size() / 2 - 1;
  for (std::size_t i = h & mask; keySlots_[2 * i + 1] != 0; i = (i + 1) & mask) {
    if (keySlots_[2 * i] != h) continue;
    KeyEntry& k = keys_[keySlots_[2 * i + 1] - 1];
    if (Holds(k, aKey, number)) {
      lastKey_ = keySlots_[2 * i + 1] - 1;
      return &k;
    }
  }
  return nullptr;
}

TXmlDataSetNFe::KeyEntry& TXmlDataSetNFe::AddKey(const std::string& aKey, std::uint64_t aNumber) {
  HashKeys(keys_.size() + 1);
  const std::size_t h = KeyHash(aKey), mask = keySlots_.size() / 2 - 1;
  std::size_t i = h & mask;
  for (; keySlots_[2 * i + 1] != 0; i = (i + 1) & mask) {
    if (keySlots_[2 * i] != h) continue;
    KeyEntry& k = keys_[keySlots_[2 * i + 1] - 1];
    if (Holds(k, aKey, aNumber)) return k;
  }
  keySlots_[2 * i] = h;
  keySlots_[2 * i + 1] = keys_.size() + 1;
  ++hashed_;
  KeyEntry& k = keys_.emplace_back();
  k.number = aNumber;
  return k;
}

void TXmlDataSetNFe::ClearKeys() {
  keys_.clear();
  listsUsed_ = 0;
  keySlots_.clear();
  lastKey_ = 0;
  hashed_ = 0;
  anyNumber_ = false;
  maxNumber_ = 0;
}

void TXmlDataSetNFe::IndexRow(std::size_t aRow) {
  LayOut();
  const std::string& key = CellAt(aRow, indexedKey_);
  const std::uint64_t number = KeyNumber(key);
  // A number above every number met so far cannot be a key already there: it needs no look-up.
  if (number != KeyEntry::kNoNumber && (!anyNumber_ || number > maxNumber_)) {
    anyNumber_ = true;
    maxNumber_ = number;
    keys_.push_back({number, 1, aRow});
    return;
  }
  KeyEntry& k = !keys_.empty() && Holds(keys_.back(), key, number) ? keys_.back() : AddKey(key, number);
  InsertRow(k, aRow);
}

void TXmlDataSetNFe::UnindexRow(std::size_t aRow, const std::string& aKey) {
  if (KeyEntry* k = FindKey(aKey)) EraseRow(*k, aRow);
}

void TXmlDataSetNFe::IndexKeys() {
  if (indexedKey_ == keyIndex_) return;
  LayOut();
  ClearKeys();
  indexedKey_ = keyIndex_;
  if (indexedKey_ < 0) return;
  for (std::size_t i = 0; i < rowCount_; ++i) IndexRow(i);
}

TXmlDataSetNFe::Rows TXmlDataSetNFe::KeyRows() {
  if (keyIndex_ < 0) return {};
  IndexKeys();
  const KeyEntry* k = FindKey(MasterKey());
  return k ? RowsOf(*k) : Rows();
}

// The cursor on the first record of the master's current record (Eof when it has none).
void TXmlDataSetNFe::SeekFirst() {
  cursor_ = -1;
  if (!master_) {
    if (rowCount_ > 0) cursor_ = 0;
  } else if (const Rows rows = KeyRows(); !rows.empty()) {
    cursor_ = static_cast<long>(rows.front());
  }
  eof_ = cursor_ < 0;
  Changed();
}

// A detail follows its master: when the master moved to another record, the detail's current
// record becomes the first of the master's new record.
void TXmlDataSetNFe::Follow() {
  if (Editing()) return;
  const std::string& key = MasterKey();
  if (!(synced_ && key == syncedKey_ &&
        (cursor_ < 0 || (keyIndex_ >= 0 && CellAt(static_cast<std::size_t>(cursor_), keyIndex_) == key)))) {
    syncedKey_ = key;
    synced_ = true;
    SeekFirst();
  }
  syncedAt_ = *changes_;
}

void TXmlDataSetNFe::ShareChanges(std::uint64_t* aCounter) {
  changes_ = aCounter ? aCounter : &ownChanges_;
  syncedAt_ = ~std::uint64_t{0};
  Changed();
}

void TXmlDataSetNFe::NotEditing() const {
  throw vizNFe::EvizDataSetException::CreateFmt("%s: o grupo não está em modo de edição ou inclusão", {def_.Name},
                                                DiretorioLogErro);
}

void TXmlDataSetNFe::SetValue(int aIndex, std::string aValue) {
  CheckEditing();
  NoteShown(aIndex, aValue.empty());
  if (std::string* cell = PendingCell(aIndex, aValue.empty())) *cell = std::move(aValue);
  Changed();
}

void TXmlDataSetNFe::Append() {
  if (state_ == TDataSetState::dsInactive) SetActive(true);
  if (BeforeInsert) BeforeInsert(*this);
  else if (events_) events_->DataSetBeforeInsert(*this);
  if (Editing()) Post();
  // A record of a group whose records are all bare starts bare when the owner can number it so.
  if (bareable_ && events_ && !AfterInsert && bare_.size() == rowCount_) {
    TBareRecord b;
    if (events_->BareInsert(*this, b)) {
      bare_.push_back(b);
      NoteShown(def_.HandleField, false);
      if (b.key != TBareRecord::kNone) NoteShown(def_.KeyField, false);
      state_ = TDataSetState::dsInsert;
      editRow_ = -1;
      Changed();
      return;
    }
  }
  LayOut();
  // The new record is written in place after the stored ones; a post only counts it in. Cells of
  // records dropped or emptied before stay for the next ones, emptied as they are reused. The room
  // grows by whole records.
  const std::size_t need = (rowCount_ + 1) * width_;
  if (cells_.size() < need) cells_.resize(need);
  std::string* row = Row(rowCount_);
  for (std::size_t c = 0; c < width_; ++c) row[c].clear();
  // The group's next record is begun about one item later, in the room after this one: in a large
  // document that room is fetched now, so that it is at hand by then (its records are out of the
  // cache by the time the next document reuses their room; a small one's stay in it).
  constexpr std::size_t kLargeDocument = 128;
  if (rowCount_ >= kLargeDocument && cells_.size() >= need + width_) {
    // Every cache line the record touches, from the one its first cell starts in.
    constexpr std::uintptr_t kLine = 64;
    const std::uintptr_t from = reinterpret_cast<std::uintptr_t>(row + width_) & ~(kLine - 1);
    const std::uintptr_t to = reinterpret_cast<std::uintptr_t>(row + 2 * width_);
    for (std::uintptr_t p = from; p < to; p += kLine) __builtin_prefetch(reinterpret_cast<const void*>(p), 1, 3);
  }
  state_ = TDataSetState::dsInsert;
  editRow_ = -1;
  Changed();
  if (AfterInsert) AfterInsert(*this);
  else if (events_) events_->DataSetAfterInsert(*this);
}

void TXmlDataSetNFe::Edit() {
  if (Editing()) return;
  LayOut();
  Sync();
  if (cursor_ < 0 || cursor_ >= static_cast<long>(rowCount_)) {
    Append();
    return;
  }
  const std::string* row = Row(static_cast<std::size_t>(cursor_));
  buffer_.assign(row, row + width_);
  editRow_ = cursor_;
  state_ = TDataSetState::dsEdit;
  Changed();
}

void TXmlDataSetNFe::Post() {
  if (!Editing()) return;
  if (BeforePost) BeforePost(*this);
  else if (events_) events_->DataSetBeforePost(*this);
  if (state_ == TDataSetState::dsInsert) {
    ++rowCount_;
    cursor_ = static_cast<long>(rowCount_) - 1;
    // A detail that may show values is walked by the writers: its records are indexed as they are
    // stored (while they are at hand) rather than all at the first walk. The others wait for it.
    if (indexedKey_ >= 0) IndexRow(rowCount_ - 1);
    else if (keyIndex_ >= 0 && shownWritten_) IndexKeys();
  } else {
    std::string* row = Row(static_cast<std::size_t>(editRow_));
    const int k = indexedKey_ >= 0 ? slots_[static_cast<std::size_t>(indexedKey_)] : -1;
    if (k >= 0 && row[k] != buffer_[static_cast<std::size_t>(k)]) {
      UnindexRow(static_cast<std::size_t>(editRow_), row[k]);
      std::move(buffer_.begin(), buffer_.end(), row);
      IndexRow(static_cast<std::size_t>(editRow_));
    } else {
      std::move(buffer_.begin(), buffer_.end(), row);
    }
    cursor_ = editRow_;
    buffer_.clear();
  }
  editRow_ = -1;
  state_ = TDataSetState::dsBrowse;
  eof_ = false;
  if (master_) {
    syncedKey_ = MasterKey();
    synced_ = true;
  }
  Changed();
}

void TXmlDataSetNFe::Cancel() {
  if (!Editing()) return;
  if (state_ == TDataSetState::dsInsert && bare_.size() > rowCount_) bare_.pop_back();
  buffer_.clear();
  editRow_ = -1;
  state_ = TDataSetState::dsBrowse;
  synced_ = false;
  Changed();
}

void TXmlDataSetNFe::First() {
  if (Editing()) Cancel();
  LayOut();
  SeekFirst();
  syncedKey_ = MasterKey();
  synced_ = true;
  Changed();
}

void TXmlDataSetNFe::Next() {
  if (Editing()) Post();
  LayOut();
  Sync();
  Changed();
  if (cursor_ < 0) {
    eof_ = true;
    return;
  }
  const std::size_t next = static_cast<std::size_t>(cursor_) + 1;
  if (!master_) {
    if (next < rowCount_) {
      cursor_ = static_cast<long>(next);
      return;
    }
  } else {
    const Rows rows = KeyRows();
    const auto it = std::lower_bound(rows.begin(), rows.end(), next);
    if (it != rows.end()) {
      cursor_ = static_cast<long>(*it);
      return;
    }
  }
  eof_ = true;
}

int TXmlDataSetNFe::RecordCount() {
  // Without stored records no key has any (an emptied group needs no look-up).
  if (!master_ || rowCount_ == 0) return static_cast<int>(rowCount_) + (state_ == TDataSetState::dsInsert ? 1 : 0);
  LayOut();
  const int n = static_cast<int>(KeyRows().size());
  return n + (state_ == TDataSetState::dsInsert ? 1 : 0);
}

void TXmlDataSetNFe::EmptyDataSet() {
  Cancel();
  bare_.clear();
  rowCount_ = 0;
  shownWritten_ = false;
  ClearKeys();
  cursor_ = -1;
  eof_ = true;
  synced_ = false;
  Changed();
}

void TXmlDataSetNFe::SetActive(bool aActive) {
  Changed();
  if (!aActive) {
    Cancel();
    state_ = TDataSetState::dsInactive;
  } else if (state_ == TDataSetState::dsInactive) {
    state_ = TDataSetState::dsBrowse;
    cursor_ = rowCount_ == 0 ? -1 : 0;
    eof_ = rowCount_ == 0;
    synced_ = false;
  }
}

namespace {
// A link name back to the dictionary's: mostly it is that still, told by a look at its bytes
// without a copy.
void Restore(std::string& aName, const std::string& aDictionary) {
  if (!NoCaseEqual::Exact(aName, aDictionary)) aName = aDictionary;
}
}  // namespace

void TXmlDataSetNFe::Reset() {
  TagXML.clear();
  Restore(XMLMasterSource, def_.XMLMasterSource);
  Restore(XMLMasterField, def_.XMLMasterField);
  Restore(XMLKeyField, def_.XMLKeyField);
  DiretorioLogErro.clear();
  BeforePost = nullptr;
  BeforeInsert = nullptr;
  AfterInsert = nullptr;
  events_ = nullptr;
  if (fieldsLogged_) {
    for (auto& f : fields_) f->DiretorioLogErro.clear();
    fieldsLogged_ = false;
  }
  // A large document's room is not kept for the next one.
  constexpr std::size_t kKeptCells = 1 << 17;
  if (cells_.capacity() > kKeptCells) std::vector<std::string>().swap(cells_);
  if (cells_.empty()) {
    // No room left, no text in it: no column needs a cell until one is given a value again.
    std::fill(slots_.begin(), slots_.end(), -1);
    width_ = 0;
  }
  rowCount_ = 0;
  bare_.clear();
  shownWritten_ = false;
  ClearKeys();
  if (keys_.capacity() > kKeptCells) std::vector<KeyEntry>().swap(keys_);
  if (lists_.size() > kKeptCells) std::vector<std::vector<std::size_t>>().swap(lists_);
  if (keySlots_.capacity() > kKeptCells) std::vector<std::size_t>().swap(keySlots_);
  indexedKey_ = -1;
  buffer_.clear();
  state_ = TDataSetState::dsBrowse;
  cursor_ = -1;
  editRow_ = -1;
  eof_ = true;
  master_ = nullptr;
  keyIndex_ = -1;
  masterIndex_ = -1;
  syncedKey_.clear();
  synced_ = false;
  ShareChanges(nullptr);
}

void TXmlDataSetNFe::SetFieldsLogFolder(const std::string& aFolder) {
  for (auto& f : fields_) f->DiretorioLogErro = aFolder;
  fieldsLogged_ = true;
}

void TXmlDataSetNFe::LinkMaster(TXmlDataSetNFe* aMaster) {
  master_ = aMaster;
  synced_ = false;
  Changed();
  keyIndex_ = masterIndex_ = -1;
  if (!aMaster) return;
  // The dictionary's link is resolved already while the names are still its own.
  if (NoCaseEqual::Exact(XMLKeyField, def_.XMLKeyField)) keyIndex_ = def_.KeyField;
  else if (auto* k = FindField(XMLKeyField)) keyIndex_ = k->Index();
  if (&aMaster->Def() == def_.MasterDef && NoCaseEqual::Exact(XMLMasterField, def_.XMLMasterField))
    masterIndex_ = def_.MasterField;
  else if (auto* m = aMaster->FindField(XMLMasterField)) masterIndex_ = m->Index();
}

}  // namespace vizNFeModel

/*
 * Holds one group's records in memory as rows of strings, with a cursor on the current row.
 * Changes go to a separate buffer: Append or Edit opens it, SetValue fills it, and Post moves it
 * into the rows while Cancel drops it. A group linked to a master shows just the rows whose key
 * equals the master's current value, so reads call Sync first to let the cursor follow the master.
 */
#include "fiscalkit/nfe_model/TXmlDataSetNFe.h"

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfe_model/NFeText.h"

namespace vizNFeModel {

static const std::string kEmpty;

TXmlDataSetNFe::TXmlDataSetNFe(std::string aName) : name_(std::move(aName)) {}

TvizNFeXMLField* TXmlDataSetNFe::AddField(std::unique_ptr<TvizNFeXMLField> aField) {
  TvizNFeXMLField* f = aField.get();
  byName_.emplace(Upper(f->FieldName), f);
  fields_.push_back(std::move(aField));
  // Stored rows, and an open buffer, grow by one blank value so that an index valid for fields_ is
  // valid for them too.
  for (auto& r : rows_) r.emplace_back();
  if (Editing()) buffer_.emplace_back();
  return f;
}

TvizNFeXMLField* TXmlDataSetNFe::FindField(const std::string& aName) const {
  auto it = byName_.find(Upper(aName));
  return it == byName_.end() ? nullptr : it->second;
}

TvizNFeXMLField* TXmlDataSetNFe::FieldByName(const std::string& aName) const {
  if (auto* f = FindField(aName)) return f;
  throw vizNFe::EvizDataSetFieldNotFoundException::CreateFmt("Campo %s não encontrado", {aName}, DiretorioLogErro);
}

const std::string& TXmlDataSetNFe::MasterKey() {
  if (!master_ || masterIndex_ < 0) return kEmpty;
  // Value syncs the master with its own master first, so a chain of groups settles from the top
  // down.
  return master_->Value(masterIndex_);
}

bool TXmlDataSetNFe::Matches(std::size_t aRow) {
  if (!master_) return true;
  if (keyIndex_ < 0) return false;
  return rows_[aRow][keyIndex_] == MasterKey();
}

// The cursor on the first record of the master's current record (Eof when it has none).
void TXmlDataSetNFe::SeekFirst() {
  cursor_ = -1;
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (Matches(i)) {
      cursor_ = static_cast<long>(i);
      break;
    }
  eof_ = cursor_ < 0;
}

// A detail follows its master: when the master moved to another record, the detail's current
// record becomes the first of the master's new record.
void TXmlDataSetNFe::Sync() {
  if (!master_ || Editing()) return;
  const std::string& key = MasterKey();
  // An unchanged key leaves the cursor alone, so a read does not undo a move made by Next. A
  // current row whose own key no longer matches still forces a new search.
  if (synced_ && key == syncedKey_ && (cursor_ < 0 || Matches(cursor_))) return;
  syncedKey_ = key;
  synced_ = true;
  SeekFirst();
}

const std::string& TXmlDataSetNFe::Value(int aIndex) {
  if (aIndex < 0 || aIndex >= static_cast<int>(fields_.size())) return kEmpty;
  if (Editing()) return buffer_[aIndex];
  Sync();
  if (cursor_ < 0 || cursor_ >= static_cast<long>(rows_.size())) return kEmpty;
  return rows_[cursor_][aIndex];
}

void TXmlDataSetNFe::SetValue(int aIndex, std::string aValue) {
  if (!Editing())
    throw vizNFe::EvizDataSetException::CreateFmt("%s: o grupo não está em modo de edição ou inclusão",
                                                  {name_}, DiretorioLogErro);
  buffer_[aIndex] = std::move(aValue);
}

void TXmlDataSetNFe::Append() {
  if (state_ == TDataSetState::dsInactive) SetActive(true);
  if (BeforeInsert) BeforeInsert(*this);
  if (Editing()) Post();
  buffer_.assign(fields_.size(), std::string());
  state_ = TDataSetState::dsInsert;
  editRow_ = -1;
  if (AfterInsert) AfterInsert(*this);
}

void TXmlDataSetNFe::Edit() {
  if (Editing()) return;
  Sync();
  if (cursor_ < 0 || cursor_ >= static_cast<long>(rows_.size())) {
    Append();
    return;
  }
  buffer_ = rows_[cursor_];
  editRow_ = cursor_;
  state_ = TDataSetState::dsEdit;
}

void TXmlDataSetNFe::Post() {
  if (!Editing()) return;
  // The handler runs while the buffer is open, so it can read and set fields, and an exception
  // from it leaves the record pending.
  if (BeforePost) BeforePost(*this);
  if (state_ == TDataSetState::dsInsert) {
    rows_.push_back(std::move(buffer_));
    cursor_ = static_cast<long>(rows_.size()) - 1;
  } else {
    rows_[editRow_] = std::move(buffer_);
    cursor_ = editRow_;
  }
  buffer_.clear();
  editRow_ = -1;
  state_ = TDataSetState::dsBrowse;
  eof_ = false;
  if (master_) {
    // Noting the master's key keeps the cursor on the posted row; otherwise the next read could
    // jump back to the first match.
    syncedKey_ = MasterKey();
    synced_ = true;
  }
}

void TXmlDataSetNFe::Cancel() {
  if (!Editing()) return;
  buffer_.clear();
  editRow_ = -1;
  state_ = TDataSetState::dsBrowse;
  // Makes a linked group search for its first row again; an unlinked one stays on the row it had
  // before.
  synced_ = false;
}

void TXmlDataSetNFe::First() {
  if (Editing()) Cancel();
  SeekFirst();
  syncedKey_ = MasterKey();
  synced_ = true;
}

void TXmlDataSetNFe::Next() {
  if (Editing()) Post();
  Sync();
  if (cursor_ < 0) {
    eof_ = true;
    return;
  }
  for (std::size_t i = cursor_ + 1; i < rows_.size(); ++i)
    if (Matches(i)) {
      cursor_ = static_cast<long>(i);
      return;
    }
  // The cursor stays on the last matching row, so its values remain readable after the end is
  // reached.
  eof_ = true;
}

int TXmlDataSetNFe::RecordCount() {
  if (!master_) return static_cast<int>(rows_.size()) + (state_ == TDataSetState::dsInsert ? 1 : 0);
  int n = 0;
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (Matches(i)) ++n;
  // A pending insert is not in rows_ yet but counts: two matching rows and an open insert give 3.
  return n + (state_ == TDataSetState::dsInsert ? 1 : 0);
}

void TXmlDataSetNFe::EmptyDataSet() {
  Cancel();
  rows_.clear();
  cursor_ = -1;
  eof_ = true;
  synced_ = false;
}

void TXmlDataSetNFe::SetActive(bool aActive) {
  if (!aActive) {
    Cancel();
    state_ = TDataSetState::dsInactive;
  } else if (state_ == TDataSetState::dsInactive) {
    state_ = TDataSetState::dsBrowse;
    cursor_ = rows_.empty() ? -1 : 0;
    eof_ = rows_.empty();
    synced_ = false;
  }
}

void TXmlDataSetNFe::LinkMaster(TXmlDataSetNFe* aMaster) {
  master_ = aMaster;
  synced_ = false;
  // Positions are looked up once, so both groups need their fields before they are linked.
  keyIndex_ = masterIndex_ = -1;
  if (!aMaster) return;
  if (auto* k = FindField(XMLKeyField)) keyIndex_ = k->Index();
  if (auto* m = aMaster->FindField(XMLMasterField)) masterIndex_ = m->Index();
}

}  // namespace vizNFeModel

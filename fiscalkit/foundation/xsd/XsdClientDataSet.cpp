/*
 * Keeps each XML group of a document as an in-memory table whose records are numbered and tied to
 * their master as they are inserted. An insert first makes sure the master has a record, then
 * advances the table's counter, then writes that number into the key column and the master's
 * current key into the linking column. Fields are created as XSD-aware classes of the table's
 * family, so that they can be found by XPath as well as by name. Handlers wrap a table without
 * owning it and guard each change by the table's state, while the dataset list owns the tables and
 * relies on masters standing before their details.
 */
#include "fiscalkit/foundation/XsdClientDataSet.h"

#include <algorithm>

#include "platform/rtl/StrUtils.h"

namespace vizXsd {

TvizXsdClientDataSet::TvizXsdClientDataSet(TvizXsdFamily aFamily)
    : fFamily(aFamily), fOwnSource(std::make_unique<data::TDataSource>(this)) {
  // Detail tables link through this pointer. It starts at the owned source and can be redirected
  // with SetDataSource, which leaves the owned one alive.
  fDataSource = fOwnSource.get();
}

TvizXsdClientDataSet::~TvizXsdClientDataSet() {
  // Detach from the master before the source goes (the master may already be gone).
  SetMasterSource(nullptr);
}

const char* TvizXsdClientDataSet::KeyName() const { return fFamily == TvizXsdFamily::MDFe ? "XSDDS_ID" : "HANDLE"; }

// Paths are looked up in a sorted index with one entry per bound path, so a field with three paths
// has three entries. Key columns are left out, and an unknown path gives null.
data::TField* TvizXsdClientDataSet::FindFieldByXPath(const std::string& anXPath) {
  // The column count serves as the index's version. It starts at -1, which no table has, so the
  // first lookup builds the index and a later one rebuilds it only after the count has changed.
  if (fXPathIndexFields != FieldCount()) {
    fXPathIndex.clear();
    for (int i = 0; i < FieldCount(); ++i) {
      IvizXSDField* b = XsdBinding(Fields(i));
      if (!b || b->IsHandle()) continue;
      for (const std::string& p : b->XPath().Lines()) fXPathIndex.emplace_back(rtl::LowerCase(p), Fields(i));
    }
    // Stable: the first field in column order wins for a path bound twice.
    std::stable_sort(fXPathIndex.begin(), fXPathIndex.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    fXPathIndexFields = FieldCount();
  }
  std::string key = rtl::LowerCase(anXPath);
  // The binary search needs the same lower-cased keys and ordering as the sort above. It stops at
  // the first entry not below the key, so equality must still be tested.
  auto it = std::lower_bound(fXPathIndex.begin(), fXPathIndex.end(), key,
                             [](const auto& e, const std::string& k) { return e.first < k; });
  if (it == fXPathIndex.end() || it->first != key) return nullptr;
  return it->second;
}

// Picks the field class by type group and family. A text column without a positive size gets 255,
// so size 0 gives 255 and size 60 stays 60.
std::unique_ptr<data::TField> TvizXsdClientDataSet::CreateFieldOfType(data::TFieldType type, int size) {
  using namespace data;
  bool mdfe = fFamily == TvizXsdFamily::MDFe;
  switch (type) {
    case ftString:
    case ftMemo:
    case ftFmtMemo:
    case ftFixedChar:
    case ftWideString:
      if (mdfe) return std::make_unique<vizMDFe::TvizXSDMDFeStringField>(size > 0 ? size : 255);
      return std::make_unique<vizCTe::TVizXSDStringField>(size > 0 ? size : 255);
    case ftSmallint:
    case ftInteger:
    case ftWord:
      if (mdfe) return std::make_unique<vizMDFe::TVizXSDMDFeIntegerField>();
      return std::make_unique<vizCTe::TVizXSDIntegerField>();
    case ftFloat:
    case ftCurrency:
    case ftBCD:
      if (mdfe) return std::make_unique<vizMDFe::TVizXSDMDFeCurrencyField>();
      return std::make_unique<vizCTe::TVizXSDCurrencyField>();
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
      if (mdfe) return std::make_unique<vizMDFe::TVizXSDMDFeDateTimeField>();
      return std::make_unique<vizCTe::TVizXSDDateTimeField>();
    default: return TClientDataSet::CreateFieldOfType(type, size);
  }
}

// The counter goes up before the record exists and is never taken back, so a cancelled insert
// leaves a gap: if record 4 is cancelled, the next one is 5. DoOnNewRecord reads this value as the
// new key.
void TvizXsdClientDataSet::InternalInsert() {
  ++fLastHandle;
  TClientDataSet::InternalInsert();
}

void TvizXsdClientDataSet::DoBeforeInsert() {
  // A detail record may come before its master has any: the master gets an empty record first.
  auto* master = dynamic_cast<TvizXsdClientDataSet*>(Master());
  // Only an empty master at rest is filled. One that has records, or is already inserting or
  // editing, is left as it is, and so is a master of the other family.
  if (master && master->fFamily == fFamily && master->IsEmpty() && master->State() == data::dsBrowse) {
    master->Append();
    // Posting brings the master back to browsing with a current record, whose key the new detail
    // record can then take.
    master->Post();
  }
  TClientDataSet::DoBeforeInsert();
}

// Fills the record's own key, then each key column linked to another table. With the master on its
// record 3, the detail's linking column gets 3.
void TvizXsdClientDataSet::DoOnNewRecord() {
  if (data::TField* key = FindField(KeyName())) key->SetAsInteger(fLastHandle);
  for (int i = 0; i < FieldCount(); ++i) {
    IvizXSDField* b = XsdBinding(Fields(i));
    if (!b || !b->IsHandle()) continue;
    TvizXsdClientDataSet* linked = b->DataSetLink();
    // A column linked to this same table is skipped, since it would otherwise take a key from the
    // table being inserted into.
    if (!linked || linked == this) continue;
    data::TField* linkedKey = linked->FindField(linked->KeyName());
    int value = linkedKey && linked->Active() ? linkedKey->AsInteger() : 0;
    // Keys start at 1, so 0 means that the linked table is closed, has no key column or has no
    // keyed record. The column then stays unset.
    if (value > 0) Fields(i)->SetAsInteger(value);
  }
  TClientDataSet::DoOnNewRecord();
}

// ---- handler

TvizXsdStringField* TvizXsdClientDatasetHandler::Campo(const std::string& ANome) const {
  data::TField* f = fDataSet->FieldByName(ANome);
  auto* s = dynamic_cast<TvizXsdStringField*>(f);
  if (!s) throw rtl::EConvertError("Invalid class typecast");
  return s;
}

bool TvizXsdClientDatasetHandler::CampoExiste(const std::string& ANome) const {
  // Starts at 1 to pass over the key column, so asking for the key's own name answers false.
  for (int i = 1; i < fDataSet->FieldCount(); ++i)
    if (rtl::SameText(fDataSet->Fields(i)->FieldName(), ANome)) return true;
  return false;
}

// The state test makes a repeated call harmless: during an insert or edit nothing happens and the
// pending record is kept. Editar works the same way, and Salvar does nothing while browsing.
void TvizXsdClientDatasetHandler::Incluir() {
  if (fDataSet->State() == data::dsBrowse) fDataSet->Append();
}

void TvizXsdClientDatasetHandler::Editar() {
  if (fDataSet->State() == data::dsBrowse) fDataSet->Edit();
}

void TvizXsdClientDatasetHandler::Salvar() {
  if (fDataSet->State() == data::dsInsert || fDataSet->State() == data::dsEdit) fDataSet->Post();
}

void TvizXsdClientDatasetHandler::Cancelar() { fDataSet->Cancel(); }
void TvizXsdClientDatasetHandler::First() { fDataSet->First(); }
void TvizXsdClientDatasetHandler::Last() { fDataSet->Last(); }
void TvizXsdClientDatasetHandler::Next() { fDataSet->Next(); }
void TvizXsdClientDatasetHandler::Prior() { fDataSet->Prior(); }
bool TvizXsdClientDatasetHandler::Eof() const { return fDataSet->Eof(); }
int TvizXsdClientDatasetHandler::Count() const { return fDataSet->RecordCount(); }
data::TDataSetState TvizXsdClientDatasetHandler::State() const { return fDataSet->State(); }

std::string TvizXsdClientDatasetHandler::GetFieldList() const {
  rtl::TStringList names;
  for (const std::string& n : fDataSet->GetFieldNames()) names.Add(n);
  names.Delimiter = ';';
  return names.DelimitedText();
}

// ---- handler list

TvizXsdClientDatasetHandler* TvizXsdClientDatasetHandlerList::GetHandlerByName(const std::string& AName) const {
  for (const auto& h : fList)
    if (h->GetName() == AName) return h.get();
  return nullptr;
}

TvizXsdClientDatasetHandler* TvizXsdClientDatasetHandlerList::GetHandlerByDataSet(
    const std::string& AXSDClientDataSetName) const {
  return GetHandlerByName("hndl" + AXSDClientDataSetName);
}

TvizXsdClientDatasetHandler* TvizXsdClientDatasetHandlerList::GetHandlerByIndex(int AIndex) const {
  // The two bad ranges raise different errors: a negative index gives the list error, one at or
  // past the count gives the family's own error.
  if (AIndex < 0) throw rtl::EListError(rtl::Format("List index out of bounds (%d)", {AIndex}));
  if (AIndex >= Count()) RaiseRootFmt(fFamily, "Indexador \"%d\" não foi encontrado.", {AIndex});
  return fList[static_cast<size_t>(AIndex)].get();
}

// Reads the XPath from the table itself at each call, so the tables must still be alive while
// their handlers are in this list.
TvizXsdClientDatasetHandler* TvizXsdClientDatasetHandlerList::GetHandlerByXPath(const std::string& AXPath) const {
  for (const auto& h : fList)
    if (h->DataSet()->XPath() == AXPath) return h.get();
  return nullptr;
}

// Handlers are matched by exact name, so calling twice for table "ide" returns the one handler
// "hndlide", while "IDE" would get another.
TvizXsdClientDatasetHandler* TvizXsdClientDatasetHandlerList::Load(TvizXsdClientDataSet* XSDClientDataset) {
  if (auto* h = GetHandlerByDataSet(XSDClientDataset->Name())) return h;
  auto h = std::make_unique<TvizXsdClientDatasetHandler>(XSDClientDataset);
  h->SetName("hndl" + XSDClientDataset->Name());
  fList.push_back(std::move(h));
  return fList.back().get();
}

// Matches on the table's current XPath and not on the handler's name, so it also finds a handler
// that Load created for a table with that path.
TvizXsdClientDatasetHandler* TvizXsdClientDatasetHandlerList::LoadXPath(TvizXsdClientDataSet* XSDClientDataset) {
  if (auto* h = GetHandlerByXPath(XSDClientDataset->XPath())) return h;
  auto h = std::make_unique<TvizXsdClientDatasetHandler>(XSDClientDataset);
  h->SetName("hndl" + XSDClientDataset->XPath());
  fList.push_back(std::move(h));
  return fList.back().get();
}

// ---- dataset list

int TvizXsdDatasetList::Add(std::unique_ptr<TvizXsdClientDataSet> aXSDClientDataSet) {
  fItems.push_back(std::move(aXSDClientDataSet));
  return Count() - 1;
}

// The position must already exist, as at() throws otherwise. The new table takes the old one's
// place in the master-before-detail order.
void TvizXsdDatasetList::SetItems(int Index, std::unique_ptr<TvizXsdClientDataSet> aXSDClientDataSet) {
  fItems.at(static_cast<size_t>(Index)) = std::move(aXSDClientDataSet);
}

TvizXsdClientDataSet* TvizXsdDatasetList::GetDataSetByName(const std::string& aDatasetName) const {
  for (const auto& d : fItems)
    if (rtl::SameText(d->Name(), aDatasetName)) return d.get();
  return nullptr;
}

// Goes backwards so that a pending detail is posted while its master's record is still the current
// one.
void TvizXsdDatasetList::PostDataSetsInList() {
  for (int i = Count() - 1; i >= 0; --i) {
    auto* d = fItems[static_cast<size_t>(i)].get();
    if (d->State() == data::dsInsert || d->State() == data::dsEdit) d->Post();
  }
}

void TvizXsdDatasetList::CancelDataSetsInList() {
  for (auto& d : fItems)
    if (d->Active()) d->Cancel();
}

void TvizXsdDatasetList::CleanDataSetsInList() {
  for (auto& d : fItems)
    if (d->Active()) d->EmptyDataSet();
}

void TvizXsdDatasetList::Clear() {
  // Masters come before their details in the list: freeing from the end lets each detail let go
  // of its master's source before the master goes.
  while (!fItems.empty()) fItems.pop_back();
}

void TvizXsdDatasetList::Delete(int aIndex) { fItems.erase(fItems.begin() + aIndex); }

}  // namespace vizXsd

#include "fiscalkit/nfe_model/TvizXMLDataSetNFe.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfe_model/NFeText.h"
#include "platform/rtl/Accents.h"

namespace vizNFeModel {

using namespace vizNFe;

namespace {

// The groups of the last document set (NF-e or NFC-e) this thread closed, with the dictionary they describe:
// the next set built from that dictionary takes them, reset, instead of building them anew.
enum class TSpareState : unsigned char { NotYet, Alive, Gone };
thread_local TSpareState tSpareState = TSpareState::NotYet;
struct SpareGroups {
  std::shared_ptr<const TNFeDictionary> dict;
  std::vector<std::unique_ptr<TXmlDataSetNFe>> groups;
  SpareGroups() { tSpareState = TSpareState::Alive; }
  ~SpareGroups() { tSpareState = TSpareState::Gone; }
};
thread_local SpareGroups tSpare;

}  // namespace

TvizXMLDataSetNFe::TvizXMLDataSetNFe() = default;

TvizXMLDataSetNFe::~TvizXMLDataSetNFe() {
  // Only a whole set is kept (a set cut short by a broken dictionary is not).
  if (!dict_ || dict_->Incomplete() || groups_.size() != dict_->Groups().size() || tSpareState == TSpareState::Gone)
    return;
  try {
    for (auto& g : groups_) g->Reset();
    tSpare.groups = std::move(groups_);
    tSpare.dict = std::move(dict_);
  } catch (...) {
  }
}

void TvizXMLDataSetNFe::SetXMLDicionario(const std::string& aPath) {
  dicionario_ = aPath;
  groups_.clear();
  dict_.reset();
  counters_.clear();
  lastLine_ = nullptr;
  for (auto*& g : lastParts_) g = nullptr;
  verProcGroup_ = nullptr;
  verProcField_ = nullptr;
  LoadDataSets();
}

void TvizXMLDataSetNFe::LoadDataSets() {
  // The compiled dictionary is shared across the process; the groups below are this document's.
  dict_ = TNFeDictionary::Load(dicionario_, DiretorioLogErro, family_);
  if (family_ == TDictionaryFamily::NFCe && dict_->Incomplete()) {
    // A group without its link part spoils the whole NFC-e dictionary: no group is kept.
    dict_.reset();
    throw vizNFCe::EvizDataSetLoadTemplateException::CreateFmt("Erro no arquivo %s .", {dicionario_}, DiretorioLogErro);
  }
  groups_.reserve(dict_->Groups().size());
  std::vector<std::unique_ptr<TXmlDataSetNFe>> spare;
  if (tSpareState == TSpareState::Alive && tSpare.dict == dict_) {
    spare = std::move(tSpare.groups);
    tSpare.groups.clear();
    tSpare.dict.reset();
  }
  for (const TNFeGroupDef& def : dict_->Groups()) {
    const std::size_t at = groups_.size();
    auto group =
        at < spare.size() && &spare[at]->Def() == &def ? std::move(spare[at]) : std::make_unique<TXmlDataSetNFe>(def);
    TXmlDataSetNFe* gp = group.get();
    gp->DiretorioLogErro = DiretorioLogErro;
    gp->ShareChanges(&changes_);
    if (!DiretorioLogErro.empty()) gp->SetFieldsLogFolder(DiretorioLogErro);
    groups_.push_back(std::move(group));
    if (&def == &dict_->Groups().back() && dict_->Incomplete())
      throw EvizDataSetLoadTemplateException("Erro ao criar lista de datasets.", DiretorioLogErro);
    gp->SetEvents(this);
  }
  counters_.assign(groups_.size(), 0);
  if (activeMaster_) SetActiveMasterSource(true);
}

TXmlDataSetNFe* TvizXMLDataSetNFe::FindDataSetOrNull(std::string_view aName) const {
  const int i = dict_ ? dict_->GroupIndex(aName) : -1;
  return i < 0 ? nullptr : groups_[static_cast<std::size_t>(i)].get();
}

TXmlDataSetNFe* TvizXMLDataSetNFe::FindDataSet(std::string_view aName) const {
  if (auto* g = FindDataSetOrNull(aName)) return g;
  if (family_ == TDictionaryFamily::NFCe)
    throw vizNFCe::EvizDataSetException::CreateFmt("Parte %s não encontrada.", {Upper(aName)}, DiretorioLogErro);
  throw EvizDataSetException::CreateFmt("Parte %s não encontrada.", {Upper(aName)}, DiretorioLogErro);
}

void TvizXMLDataSetNFe::NamedGroups(std::vector<TXmlDataSetNFe*>* aList, TGroupSite& aSite, const char* const* aNames,
                                    std::size_t aCount) const {
  if (aList && aList->capacity() < aList->size() + aCount)
    aList->reserve(std::max(aList->size() + aCount, 2 * aList->capacity()));
  // A set holding a group for each of its dictionary's descriptions finds a name at the group of
  // the dictionary's position for it (see FindDataSetOrNull).
  const bool whole = dict_ && groups_.size() == dict_->Groups().size();
  if (whole && aSite.dict == dict_) {
    if (aList)
      for (const std::size_t i : aSite.groups) aList->push_back(groups_[i].get());
    return;
  }
  std::vector<std::size_t> at;
  at.reserve(aCount);
  for (std::size_t k = 0; k < aCount; ++k) {
    TXmlDataSetNFe* g = FindDataSet(aNames[k]);
    if (aList) aList->push_back(g);
    if (whole) at.push_back(static_cast<std::size_t>(dict_->GroupIndex(aNames[k])));
  }
  if (!whole) return;
  aSite.dict = dict_;
  aSite.groups = std::move(at);
}

TvizNFeXMLField* TvizXMLDataSetNFe::Campo(std::string_view aNome) const {
  const auto [g, f] = dict_ ? dict_->FieldIndex(aNome) : std::pair{-1, -1};
  if (g < 0 && family_ == TDictionaryFamily::NFCe)
    throw vizNFCe::EvizDataSetFieldNotFoundException::CreateFmt("Campo %s não encontrado", {std::string(aNome)},
                                                                DiretorioLogErro);
  if (g < 0)
    throw EvizDataSetFieldNotFoundException::CreateFmt("Campo %s não encontrado", {std::string(aNome)},
                                                       DiretorioLogErro);
  return groups_[static_cast<std::size_t>(g)]->Fields()[static_cast<std::size_t>(f)].get();
}

TvizNFeXMLField* TvizXMLDataSetNFe::CampoLinha(std::string_view aNome) {
  if (lastLine_ && static_cast<std::size_t>(lastLine_->NextLineGroup) < groups_.size()) {
    const auto& fields = groups_[static_cast<std::size_t>(lastLine_->NextLineGroup)]->Fields();
    if (static_cast<std::size_t>(lastLine_->NextLineField) < fields.size()) {
      TvizNFeXMLField* f = fields[static_cast<std::size_t>(lastLine_->NextLineField)].get();
      if (NoCaseEqual::Exact(f->FieldName, aNome)) {
        lastLine_ = f;
        return f;
      }
    }
  }
  const auto [g, f] = dict_ ? dict_->FieldIndex(aNome) : std::pair{-1, -1};
  if (g < 0) return Campo(aNome);  // raises its family's message
  TvizNFeXMLField* field = groups_[static_cast<std::size_t>(g)]->Fields()[static_cast<std::size_t>(f)].get();
  if (lastLine_) {
    lastLine_->NextLineGroup = g;
    lastLine_->NextLineField = f;
  }
  lastLine_ = field;
  return field;
}

TvizNFeXMLField* TvizXMLDataSetNFe::CampoRec(const std::string& aEntry) const {
  const auto [g, f] = dict_ ? dict_->RecIndex(aEntry) : std::pair{-1, -1};
  return g < 0 ? nullptr : groups_[static_cast<std::size_t>(g)]->Fields()[static_cast<std::size_t>(f)].get();
}

TXmlDataSetNFe* TvizXMLDataSetNFe::PartGroup(std::string_view aName) {
  // A document opens and saves the same few parts again and again, named as the dictionary names
  // them: the last ones found are compared byte for byte first.
  for (TXmlDataSetNFe* g : lastParts_)
    if (g && g->Name() == aName) return g;
  TXmlDataSetNFe* g = FindDataSet(aName);
  lastParts_[nextPart_] = g;
  nextPart_ = (nextPart_ + 1) % std::size(lastParts_);
  return g;
}

void TvizXMLDataSetNFe::IncluirPart(const std::string& aPartXml) {
  TXmlDataSetNFe* g = PartGroup(aPartXml);
  if (g->Editing()) {
    if (GroupHasData(g)) g->Post();
    else g->Cancel();
  }
  g->Append();
}

void TvizXMLDataSetNFe::SalvarPart(const std::string& aPartXml) {
  TXmlDataSetNFe* g = PartGroup(aPartXml);
  if (g->Editing()) g->Post();
}

void TvizXMLDataSetNFe::Incluir() {
  try {
    ClearDataSets();
    for (auto& g : groups_)
      if (g->XMLMasterSource.empty()) g->Append();
  } catch (const EvizDataSetException& e) {
    throw EvizNFeDataSetException(e.Message(), DiretorioLogErro);
  }
}

TXmlDataSetNFe* TvizXMLDataSetNFe::MasterOf(const TXmlDataSetNFe& aGroup) const {
  // The dictionary's master while the group still names it, else the group of the name given.
  const TNFeGroupDef& d = aGroup.Def();
  if (d.MasterGroup >= 0 && static_cast<std::size_t>(d.MasterGroup) < groups_.size() &&
      aGroup.XMLMasterSource == d.XMLMasterSource && GroupPosition(&aGroup) < groups_.size())
    return groups_[static_cast<std::size_t>(d.MasterGroup)].get();
  return FindDataSet(aGroup.XMLMasterSource);
}

bool TvizXMLDataSetNFe::DictionaryLinks() const {
  if (!dict_ || !dict_->LinksSound() || groups_.size() != dict_->Groups().size()) return false;
  for (std::size_t i = 0; i < groups_.size(); ++i) {
    const TXmlDataSetNFe& g = *groups_[i];
    if (&g.Def() != &dict_->Groups()[i] || !NoCaseEqual::Exact(g.XMLMasterSource, g.Def().XMLMasterSource))
      return false;
  }
  return true;
}

void TvizXMLDataSetNFe::SetActiveMasterSource(bool aActive) {
  activeMaster_ = aActive;
  // A dictionary whose master links form a loop would make every look-up follow it for ever. While
  // every group names its dictionary master, the dictionary has told once that they do not.
  const bool doDicionario = aActive && DictionaryLinks();
  if (aActive && !doDicionario) {
    for (auto& g : groups_) {
      const TXmlDataSetNFe* m = g.get();
      for (std::size_t passos = 0; m && !m->XMLMasterSource.empty(); ++passos) {
        m = MasterOf(*m);
        if (m == g.get() || passos > groups_.size()) {
          if (family_ == TDictionaryFamily::NFCe)
            throw vizNFCe::EvizDataSetLoadTemplateException::CreateFmt("Erro no arquivo %s .", {dicionario_},
                                                                       DiretorioLogErro);
          throw EvizDataSetLoadTemplateException::CreateFmt("Erro no arquivo %s .", {dicionario_}, DiretorioLogErro);
        }
      }
    }
  }
  for (auto& g : groups_) {
    if (aActive && !g->XMLMasterSource.empty())
      g->LinkMaster(doDicionario ? groups_[static_cast<std::size_t>(g->Def().MasterGroup)].get() : MasterOf(*g));
    else if (g->Master())  // a group linked to none has nothing to undo (its link is read once it is linked)
      g->LinkMaster(nullptr);
  }
}

void TvizXMLDataSetNFe::ClearDataSets() {
  for (auto& g : groups_) {
    g->Cancel();
    g->EmptyDataSet();
    g->SetActive(false);
    g->SetActive(true);
    if (family_ == TDictionaryFamily::NFCe && g->RecordCount() > 0)
      throw vizNFCe::EvizDataSetException::CreateFmt("Erro ao Liberar memória para próxima NFCe em (%s) ", {g->Name()},
                                                     DiretorioLogErro);
    if (g->RecordCount() > 0)
      throw EvizDataSetException::CreateFmt("Erro ao Liberar memória para próxima NFe em (%s) ", {g->Name()},
                                            DiretorioLogErro);
  }
}

bool TvizXMLDataSetNFe::GroupHasData(TXmlDataSetNFe* aGroup) const {
  // The current record's values, read in place.
  const TXmlDataSetNFe::Record row = aGroup->Current();
  if (!row) return false;
  for (const auto& f : aGroup->Fields()) {
    if (row[f->Index()].empty() || !f->Visible || f->FieldName == "handle" || f->FieldName == aGroup->XMLMasterField)
      continue;
    return true;
  }
  return false;
}

int TvizXMLDataSetNFe::StrangerHandle(TXmlDataSetNFe* aGroup, bool aAdvance) {
  // A group of another set counts with this set's group of the same name, when there is one.
  std::size_t pos = GroupPosition(aGroup);
  for (std::size_t i = 0; pos == groups_.size() && i < groups_.size(); ++i)
    if (groups_[i]->Name() == aGroup->Name()) pos = i;
  int* slot;
  if (pos < groups_.size()) {
    if (counters_.size() < groups_.size()) counters_.resize(groups_.size(), 0);
    slot = &counters_[static_cast<std::size_t>(groups_[pos]->Def().CounterGroup)];
  } else {
    slot = &handles_[aGroup->Name()];
  }
  if (aAdvance) ++*slot;
  return *slot;
}

void TvizXMLDataSetNFe::FillVerProc() {
  if (!verProcField_) {
    TXmlDataSetNFe* b = FindDataSet("B");
    verProcField_ = b->FieldByName("verProc_B27");
    verProcGroup_ = b;
  }
  if (verProcGroup_->Editing() && verProcGroup_->Value(verProcField_->Index()).empty())
    verProcField_->SetAsString("Versao Aplicativo9");
}

std::string TvizXMLDataSetNFe::GetVerProc() {
  FillVerProc();
  return verProcField_->AsString();
}

void TvizXMLDataSetNFe::DataSetBeforePost(TXmlDataSetNFe& aGroup) {
  if (!aGroup.Def().CheckedFields.empty()) CheckFields(aGroup);
  // Most posts meet verProc filled already (or group B closed).
  if (!verProcField_ || (verProcGroup_->Editing() && verProcGroup_->Value(verProcField_->Index()).empty()))
    FillVerProc();
}

void TvizXMLDataSetNFe::CheckFields(TXmlDataSetNFe& aGroup) {
  // The pending record's values, read in place.
  static const std::string kNone;
  const TXmlDataSetNFe::Record row = aGroup.Current();
  const auto& fields = aGroup.Fields();
  for (const int i : aGroup.Def().CheckedFields) {
    const TvizNFeXMLField* f = fields[static_cast<std::size_t>(i)].get();
    const std::string& v = row ? row[i] : kNone;
    if (v.empty() && !f->Required) continue;
    bool blank = v.find_first_not_of(" \t\r\n") == std::string::npos;
    if (!blank) {
      f->ValidarConteudo();
    } else if (f->Required) {
      throw EvizDataSetException::CreateFmt("O Campo [%s] referente a [%s] deve ser preenchido.%s",
                                            {f->FieldName, f->DisplayLabel, f->HintText()}, DiretorioLogErro);
    }
  }
}

void TvizXMLDataSetNFe::DataSetBeforeInsert(TXmlDataSetNFe& aGroup) {
  if (aGroup.Editing() && !GroupHasData(&aGroup)) aGroup.Cancel();
}

namespace {
bool AllDigits(std::string_view aText) {
  for (const char c : aText)
    if (static_cast<unsigned char>(c - '0') > 9) return false;
  return true;
}
}  // namespace

void TvizXMLDataSetNFe::DataSetAfterInsert(TXmlDataSetNFe& aGroup) {
  const int h = NextHandle(&aGroup, true);
  // The links resolved by the dictionary; a missing one raises as the look-up by name does.
  const TNFeGroupDef& d = aGroup.Def();
  const auto& fields = aGroup.Fields();
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof digits, h).ptr;
  (d.HandleField >= 0 ? fields[static_cast<std::size_t>(d.HandleField)].get() : aGroup.FieldByName("handle"))
      ->SetCounterValue(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  if (!aGroup.XMLMasterSource.empty()) {
    TXmlDataSetNFe* m = d.MasterGroup >= 0 ? groups_[static_cast<std::size_t>(d.MasterGroup)].get()
                                           : FindDataSet(aGroup.XMLMasterSource);
    TvizNFeXMLField* key =
        d.KeyField >= 0 ? fields[static_cast<std::size_t>(d.KeyField)].get() : aGroup.FieldByName(aGroup.XMLKeyField);
    const TvizNFeXMLField* from = d.MasterGroup >= 0 && d.MasterField >= 0
                                      ? m->Fields()[static_cast<std::size_t>(d.MasterField)].get()
                                      : m->FieldByName(aGroup.XMLMasterField);
    // Mostly the master's handle, which holds the digits of its counter: stored as they are, as
    // SetModelValue would find them (a handle given another text goes its way).
    const std::string& value = m->Value(from->Index());
    if (from->Index() == m->Def().HandleField && AllDigits(value)) key->SetCounterValue(value);
    else key->SetModelValue(value);
  }
}

bool TvizXMLDataSetNFe::BareInsert(TXmlDataSetNFe& aGroup, TBareRecord& aRecord) {
  // What DataSetAfterInsert writes, told as numbers: the group's counter, and the master's current
  // handle when the group is linked (as digits in their one spelling, or empty). Anything else, or a
  // value that would not fit, takes DataSetAfterInsert.
  const TNFeGroupDef& d = aGroup.Def();
  int* const counter = OwnCounter(&aGroup);
  if (!counter || *counter < 0 || static_cast<std::uint64_t>(*counter) >= aGroup.HandleMax()) return false;
  std::uint64_t key = TBareRecord::kNone;
  if (!aGroup.XMLMasterSource.empty()) {
    if (d.MasterGroup < 0 || d.KeyField < 0 || d.MasterField < 0) return false;
    TXmlDataSetNFe* m = groups_[static_cast<std::size_t>(d.MasterGroup)].get();
    if (m == &aGroup || d.MasterField != m->Def().HandleField) return false;
    if (const TBareRecord* pending = m->PendingBare()) {
      key = static_cast<std::uint64_t>(pending->handle);
    } else if (const std::string& value = m->Value(d.MasterField); !value.empty()) {
      key = TXmlDataSetNFe::KeyNumber(value);
      if (key == TBareRecord::kNone) return false;
    }
    if (key != TBareRecord::kNone && key > aGroup.KeyMax()) return false;
  }
  aRecord.handle = ++*counter;
  aRecord.key = key;
  return true;
}

// Plain letters for the accented letters of Portuguese (UTF-8 pairs).
static std::string RemoveAccentsText(const std::string& s) { return rtl::TransliterateListed(s, rtl::kLetrasAcentuadas); }

std::string TvizXMLDataSetNFe::XmlValue(const std::string& aValue) const { return RemoveAccentsText(aValue); }

std::string TvizXMLDataSetNFe::FieldToXml(const TXmlFieldNFe* aField) const {
  std::string r;
  AppendFieldXml(r, aField);
  return r;
}

void TvizXMLDataSetNFe::AppendFieldXml(std::string& aOut, const TXmlFieldNFe* aField) const {
  if (!aField || !aField->Visible) return;
  AppendFieldValueXml(aOut, aField, aField->AsString());
}

namespace {

// "NULL" in any letter case: a value the writers leave out.
inline bool IsNullText(const std::string& v) {
  return v.size() == 4 && (v[0] & 0xDF) == 'N' && (v[1] & 0xDF) == 'U' && (v[2] & 0xDF) == 'L' && (v[3] & 0xDF) == 'L';
}

}  // namespace

// The element <tag>value</tag> or the attribute tag="value", written in one piece.
static void AppendTagged(std::string& aOut, const std::string& aTag, bool aElement, std::string_view aValue) {
  const std::size_t at = aOut.size(), t = aTag.size(), n = aValue.size();
  aOut.resize(at + (aElement ? 2 * t + 5 : t + 3) + n);
  char* p = aOut.data() + at;
  if (aElement) *p++ = '<';
  std::memcpy(p, aTag.data(), t);
  p += t;
  if (aElement) {
    *p++ = '>';
  } else {
    *p++ = '=';
    *p++ = '"';
  }
  if (n) std::memcpy(p, aValue.data(), n);
  p += n;
  if (aElement) {
    *p++ = '<';
    *p++ = '/';
    std::memcpy(p, aTag.data(), t);
    p += t;
    *p = '>';
  } else {
    *p = '"';
  }
}

void TvizXMLDataSetNFe::AppendFieldValueXml(std::string& aOut, const TXmlFieldNFe* aField, const std::string& v) const {
  if (!aField->Visible) return;
  if (v.empty()) {
    if (!aField->GeraTagVazia) return;
  } else if (IsNullText(v)) {
    return;
  }
  // Most values are written as they stand; an NFC-e value with a special character is escaped, an
  // NF-e value with an accented letter goes through XmlValue.
  const bool nfce = family_ == TDictionaryFamily::NFCe;
  if (nfce ? v.find_first_of("&<>\"'") == std::string::npos
           : valuesAsTheyStand_ || v.find('\xC3') == std::string::npos) {
    AppendTagged(aOut, aField->Tag(), aField->IsElement, v);
    return;
  }
  std::string text;
  if (nfce) AppendEscapedText(text, v);
  else text = XmlValue(v);
  AppendTagged(aOut, aField->Tag(), aField->IsElement, text);
}

std::string TvizXMLDataSetNFe::FieldNameToXml(TXmlDataSetNFe* aGroup, const std::string& aName) const {
  return FieldToXml(aGroup->FieldByName(aName));
}

std::string TvizXMLDataSetNFe::FieldListToXml(TXmlDataSetNFe* aGroup, std::initializer_list<const char*> aNames) const {
  std::string r;
  AppendFieldList(r, aGroup, aNames);
  return r;
}

// A field list a writer passes again and again (the same literal names in one call): its names
// resolved once per thread and dictionary into the group's columns. A list is found by its group
// and the names' addresses, and the names' texts are checked on every use.
struct TCompiledList {
  const TNFeGroupDef* def = nullptr;
  std::vector<const char*> names;
  std::string texts;  // the names one after the other, each ended by a zero byte
  TWriteList list;
};

void TWriteList::Add(const TNFeFieldDef& aField, int aIndex) {
  if (!aField.Visible) return;
  TWriteColumn c;
  c.index = aIndex;
  c.writesEmpty = aField.GeraTagVazia;
  const std::string open = aField.IsElement ? "<" + aField.Tag + ">" : aField.Tag + "=\"";
  const std::string close = aField.IsElement ? "</" + aField.Tag + ">" : "\"";
  if (open.size() > TWriteColumn::kText || close.size() > TWriteColumn::kText) {
    longTag = true;
  } else {
    open.copy(c.open, open.size());
    close.copy(c.close, close.size());
  }
  c.openSize = static_cast<unsigned char>(std::min(open.size(), TWriteColumn::kText));
  c.closeSize = static_cast<unsigned char>(std::min(close.size(), TWriteColumn::kText));
  textBytes += open.size() + close.size();
  writesEmpty = writesEmpty || c.writesEmpty;
  columns.push_back(c);
}

namespace {

enum class TListsState : unsigned char { NotYet, Alive, Gone };
thread_local TListsState tListsState = TListsState::NotYet;
struct CompiledLists {
  static constexpr std::size_t kSlots = 1024;
  std::shared_ptr<const TNFeDictionary> dict;
  std::vector<TCompiledList> slots;
  std::vector<TWriteList> groups;  // every group's visible fields, by group position (made on first use)
  CompiledLists() { tListsState = TListsState::Alive; }
  ~CompiledLists() { tListsState = TListsState::Gone; }
  // The lists of another dictionary are dropped for those of aDict.
  void Follow(const std::shared_ptr<const TNFeDictionary>& aDict) {
    if (dict == aDict) return;
    slots.assign(kSlots, TCompiledList{});
    groups.clear();
    dict = aDict;
  }
};
thread_local CompiledLists tLists;

// The thread's lists, made on the thread's first use; none once the thread let them go.
CompiledLists* ThreadLists() {
  if (tListsState == TListsState::Gone) return nullptr;
  return &tLists;
}

// True when the names spell the texts kept (a zero byte after each): the length first, then the
// bytes in a few word loads.
bool SameNames(const std::string& aTexts, std::span<const char* const> aNames) {
  const char *t = aTexts.data(), *end = t + aTexts.size();
  for (const char* n : aNames) {
    const std::size_t len = std::strlen(n);
    if (len >= static_cast<std::size_t>(end - t) || t[len] != 0 || !NoCaseEqual::SameBytes(n, t, len)) return false;
    t += len + 1;
  }
  return true;
}

}  // namespace

const TCompiledList* TvizXMLDataSetNFe::CompiledList(const TXmlDataSetNFe* aGroup, TNames aNames) const {
  // Only the groups of this set's own dictionary: their descriptions live as long as it does.
  CompiledLists* lists = dict_ && GroupPosition(aGroup) < groups_.size() ? ThreadLists() : nullptr;
  if (!lists) return nullptr;
  lists->Follow(dict_);
  const TNFeGroupDef* def = &aGroup->Def();
  std::uint64_t h = reinterpret_cast<std::uintptr_t>(def);
  for (const char* n : aNames) h = (h ^ reinterpret_cast<std::uintptr_t>(n)) * 0x9E3779B97F4A7C15ull;
  // Up to four slots from the hash's; a list met anew takes the first free one (else the first).
  const std::size_t at = (h >> 32) % CompiledLists::kSlots;
  TCompiledList* free = nullptr;
  for (std::size_t k = 0; k < 4; ++k) {
    TCompiledList& c = lists->slots[(at + k) % CompiledLists::kSlots];
    if (!c.def) {
      if (!free) free = &c;
      continue;
    }
    if (c.def == def && c.names.size() == aNames.size() && std::equal(aNames.begin(), aNames.end(), c.names.begin()) &&
        SameNames(c.texts, aNames))
      return &c;
  }
  TCompiledList& slot = free ? *free : lists->slots[at];
  TCompiledList c;
  c.def = def;
  for (const char* n : aNames) {
    const int i = def->FieldIndex.Find(n);
    // A name the group lacks raises where the list is written, as it always did.
    if (i < 0) return nullptr;
    const TNFeFieldDef& f = def->Fields[static_cast<std::size_t>(i)];
    c.names.push_back(n);
    c.texts.append(n).push_back('\0');
    c.list.Add(f, i);
  }
  slot = std::move(c);
  return &slot;
}

const TWriteList* TvizXMLDataSetNFe::GroupColumns(const TXmlDataSetNFe* aGroup) const {
  const std::size_t pos = GroupPosition(aGroup);
  CompiledLists* lists = dict_ && pos < groups_.size() ? ThreadLists() : nullptr;
  if (!lists) return nullptr;
  lists->Follow(dict_);
  if (lists->groups.empty()) {
    const auto& defs = dict_->Groups();
    lists->groups.resize(defs.size());
    for (std::size_t g = 0; g < defs.size(); ++g)
      for (std::size_t f = 0; f < defs[g].Fields.size(); ++f)
        lists->groups[g].Add(defs[g].Fields[f], static_cast<int>(f));
  }
  return &lists->groups[pos];
}

void TvizXMLDataSetNFe::AppendFieldList(std::string& aOut, TXmlDataSetNFe* aGroup,
                                        std::initializer_list<const char*> aNames) const {
  AppendFieldList(aOut, aGroup, aNames.begin(), aNames.size());
}

void TvizXMLDataSetNFe::AppendFieldList(std::string& aOut, TXmlDataSetNFe* aGroup, const char* const* aNames,
                                        std::size_t aCount) const {
  const TNames names{aNames, aCount};
  if (const TCompiledList* list = CompiledList(aGroup, names)) return AppendColumns(aOut, aGroup, list->list);
  // The group's current record is read once for all the names.
  static const std::string kNone;
  const TXmlDataSetNFe::Record row = aGroup->Current();
  for (const char* n : names) {
    const TvizNFeXMLField* f = aGroup->FieldByNameAt(n);
    AppendFieldValueXml(aOut, f, row ? row[f->Index()] : kNone);
  }
}

void TvizXMLDataSetNFe::AppendFieldList(std::string& aOut, TXmlDataSetNFe* aGroup, TFieldSite& aSite,
                                        const char* const* aNames, std::size_t aCount) const {
  const TNFeGroupDef* def = &aGroup->Def();
  if (aSite.def != def || aSite.dict != dict_ || !dict_) {
    // Only the groups of this set's own dictionary: their descriptions live as long as it does. A
    // name the group lacks raises where the list is written, as it always did.
    bool known = dict_ && GroupPosition(aGroup) < groups_.size();
    TWriteList list;
    for (std::size_t k = 0; known && k < aCount; ++k) {
      const int i = def->FieldIndex.Find(aNames[k]);
      if (i < 0) {
        known = false;
        break;
      }
      list.Add(def->Fields[static_cast<std::size_t>(i)], i);
    }
    if (!known) return AppendFieldList(aOut, aGroup, aNames, aCount);
    aSite.dict = dict_;
    aSite.def = def;
    aSite.list = std::move(list);
  }
  AppendColumns(aOut, aGroup, aSite.list);
}

namespace {

// Copies a text to p and answers the end (see textdetalhe::CopyPiece).
[[gnu::always_inline]] inline char* Put(char* p, const char* s, std::size_t n) {
  textdetalhe::CopyPiece(p, std::string_view(s, n));
  return p + n;
}
[[gnu::always_inline]] inline char* Put(char* p, const std::string& s) { return Put(p, s.data(), s.size()); }

}  // namespace

void TvizXMLDataSetNFe::AppendColumns(std::string& aOut, TXmlDataSetNFe* aGroup, const TWriteList& aList) const {
  // The group's current record is read once for all the columns.
  const TXmlDataSetNFe::Record row = aGroup->Current();
  if (!row && !aList.writesEmpty) return;
  if (!row || family_ != TDictionaryFamily::NFe || !valuesAsTheyStand_ || aList.longTag) {
    // No record (only the empty elements), or values that may need escaping or another spelling:
    // field by field.
    static const std::string kNone;
    const auto& fields = aGroup->Fields();
    for (const TWriteColumn& c : aList.columns)
      AppendFieldValueXml(aOut, fields[static_cast<std::size_t>(c.index)].get(), row ? row[c.index] : kNone);
    return;
  }
  // Values written as they stand: room for every element at once, then each written in place
  // (what AppendFieldValueXml writes for each field).
  std::size_t room = aList.textBytes;
  for (const TWriteColumn& c : aList.columns) room += row[c.index].size();
  if (room == aList.textBytes && !aList.writesEmpty) return;  // no value
  // The texts are copied whole: room for the last one's.
  const std::size_t at = aOut.size();
  aOut.resize(at + room + TWriteColumn::kText);
  char* const start = aOut.data() + at;
  char* p = start;
  const auto text = [&p](const char* aText, std::size_t aSize) {
    std::memcpy(p, aText, TWriteColumn::kText);
    p += aSize;
  };
  for (const TWriteColumn& c : aList.columns) {
    const std::string& v = row[c.index];
    if (v.empty() ? !c.writesEmpty : IsNullText(v)) continue;
    text(c.open, c.openSize);
    p = Put(p, v);
    text(c.close, c.closeSize);
  }
  aOut.resize(at + static_cast<std::size_t>(p - start));
}

std::string TvizXMLDataSetNFe::GroupToXml(TXmlDataSetNFe* aGroup) const {
  std::string r;
  AppendGroupXml(r, aGroup);
  return r;
}

void TvizXMLDataSetNFe::AppendGroupXml(std::string& aOut, TXmlDataSetNFe* aGroup) const {
  const TXmlDataSetNFe::Record row = aGroup->Current();
  if (!row) return;
  const auto& fields = aGroup->Fields();
  bool any = false;
  for (const auto& f : fields)
    if (f->Visible && !row[f->Index()].empty()) {
      any = true;
      break;
    }
  if (!any) return;
  const std::string& tag = aGroup->TagXML;
  if (!tag.empty()) aOut.append("<", 1).append(tag).append(">", 1);
  for (const auto& f : fields) AppendFieldValueXml(aOut, f.get(), row[f->Index()]);
  if (!tag.empty()) aOut.append("</", 2).append(tag).append(">", 1);
}

namespace {

// A template read into its pieces: texts written as they stand and references "@g(name)".
struct TTemplatePiece {
  std::string text;  // the text, or the reference (group letter and name) when `reference`
  bool reference = false;
  int group = -1, field = -1;  // resolved against the dictionary (-1: looked up at expansion)
  bool all = false;            // "@g(*)": the whole group
};

// The pieces as the expansion reads the template: marks outside a reference and "(" inside one are
// dropped, a new "@" starts the reference again, an empty reference writes nothing.
std::vector<TTemplatePiece> TemplatePieces(std::string_view t) {
  std::vector<TTemplatePiece> r;
  std::string ref;
  bool inRef = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (!inRef && c != '@' && c != '(' && c != ')') {
      const std::size_t end = std::min(t.find_first_of("@()", i), t.size());
      if (r.empty() || r.back().reference) r.emplace_back();
      r.back().text.append(t.substr(i, end - i));
      i = end - 1;
    } else if (c == '@') {
      inRef = true;
      ref.clear();
    } else if (c == ')') {
      if (inRef && !ref.empty()) {
        TTemplatePiece p;
        p.text = ref;
        p.reference = true;
        r.push_back(std::move(p));
      }
      inRef = false;
      ref.clear();
    } else if (inRef) {
      if (c != '(') ref += c;
    }
  }
  return r;
}

struct TCompiledTemplate {
  const char* address = nullptr;
  std::string text;
  std::vector<TTemplatePiece> pieces;
};

// The templates of this thread, read against one dictionary.
enum class TTemplatesState : unsigned char { NotYet, Alive, Gone };
thread_local TTemplatesState tTemplatesState = TTemplatesState::NotYet;
struct CompiledTemplates {
  std::shared_ptr<const TNFeDictionary> dict;
  std::vector<TCompiledTemplate> list;
  CompiledTemplates() { tTemplatesState = TTemplatesState::Alive; }
  ~CompiledTemplates() { tTemplatesState = TTemplatesState::Gone; }
};
thread_local CompiledTemplates tTemplates;

// The thread's templates, made on the thread's first use; none once the thread let them go.
CompiledTemplates* ThreadTemplates() {
  if (tTemplatesState == TTemplatesState::Gone) return nullptr;
  return &tTemplates;
}

}  // namespace

void TvizXMLDataSetNFe::ExpandReference(std::string& aOut, const std::string& aRef) const {
  std::string cut;
  TXmlDataSetNFe* g = FindDataSet(std::string_view(aRef).substr(0, 1));
  // A name of up to 100 bytes holds at most 100 characters: only a longer one is cut.
  std::string_view name = std::string_view(aRef).substr(1);
  if (name.size() > 100) name = cut = FirstChars(name, 100);
  if (name == "*") AppendGroupXml(aOut, g);
  else AppendFieldXml(aOut, family_ == TDictionaryFamily::NFCe ? g->FindField(name) : g->FieldByName(name));
}

std::string TvizXMLDataSetNFe::ExpandTemplate(const std::string& aTemplate) const {
  std::string r;
  r.reserve(aTemplate.size());
  for (const TTemplatePiece& p : TemplatePieces(aTemplate)) {
    if (p.reference) ExpandReference(r, p.text);
    else r += p.text;
  }
  return r;
}

std::string TvizXMLDataSetNFe::ExpandTemplate(const char* aTemplate) const {
  std::string r;
  AppendTemplate(r, aTemplate);
  return r;
}

void TvizXMLDataSetNFe::AppendTemplate(std::string& aOut, const char* aTemplate) const {
  CompiledTemplates* templates = dict_ ? ThreadTemplates() : nullptr;
  if (!templates) {
    aOut += ExpandTemplate(std::string(aTemplate));
    return;
  }
  if (templates->dict != dict_) {
    templates->list.clear();
    templates->dict = dict_;
  }
  const TCompiledTemplate* compiled = nullptr;
  for (const TCompiledTemplate& c : templates->list)
    if (c.address == aTemplate && c.text == aTemplate) {
      compiled = &c;
      break;
    }
  if (!compiled) {
    TCompiledTemplate c;
    c.address = aTemplate;
    c.text = aTemplate;
    c.pieces = TemplatePieces(c.text);
    for (TTemplatePiece& p : c.pieces) {
      if (!p.reference || p.text.size() > 101) continue;
      p.group = dict_->GroupIndex(std::string_view(p.text).substr(0, 1));
      if (p.group < 0) continue;
      const std::string_view name = std::string_view(p.text).substr(1);
      p.all = name == "*";
      if (!p.all) p.field = dict_->Groups()[static_cast<std::size_t>(p.group)].FieldIndex.Find(name);
      if (!p.all && p.field < 0) p.group = -1;
    }
    // A template met again at another address replaces one no longer used there.
    constexpr std::size_t kKept = 256;
    if (templates->list.size() >= kKept) templates->list.clear();
    templates->list.push_back(std::move(c));
    compiled = &templates->list.back();
  }
  for (const TTemplatePiece& p : compiled->pieces) {
    if (!p.reference) {
      aOut += p.text;
    } else if (p.group < 0 || static_cast<std::size_t>(p.group) >= groups_.size()) {
      ExpandReference(aOut, p.text);
    } else {
      TXmlDataSetNFe* g = groups_[static_cast<std::size_t>(p.group)].get();
      if (p.all) AppendGroupXml(aOut, g);
      else AppendFieldXml(aOut, g->Fields()[static_cast<std::size_t>(p.field)].get());
    }
  }
}

namespace {

// The slot of a name's address: literals stand a few bytes apart, so the address is spread over
// the table by a multiplication (its high bits) rather than cut into its low ones.
std::size_t AddressSlot(const char* aName, unsigned aBits) {
  return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(aName) * 0x9E3779B97F4A7C15ull) >> (64 - aBits));
}

// True when aName spells aText byte for byte: read up to the first difference, so never past the
// end of aName; a name in another letter case is looked up again.
bool SameText(const std::string& aText, const char* aName) {
  for (const char c : aText)
    if (*aName++ != c) return false;
  return *aName == 0;
}


// A name's place found by its address: the group's position in the set and, for a field, its
// column.
struct TNamePlace {
  const char* name = nullptr;
  int group = -1, field = -1;
};

// The places of the names of this thread, for one dictionary (positions are the same in every set
// built from it), which they keep alive; the view below shows them without a guard on each access.
struct TPlacesView {
  const TNFeDictionary* dict = nullptr;
  TNamePlace* groups = nullptr;
  TNamePlace* fields = nullptr;
};
thread_local TPlacesView tPlacesView;
enum class TPlacesState : unsigned char { NotYet, Alive, Gone };
thread_local TPlacesState tPlacesState = TPlacesState::NotYet;
// The writers pass about a hundred group names (each place its own literal): the table keeps them at
// a low load, so that each is found within its four slots (a name left without one was looked up by
// its text on every use, pushing out another).
constexpr unsigned kGroupBits = 9, kFieldBits = 8;
struct NamePlaces {
  std::shared_ptr<const TNFeDictionary> dict;
  std::vector<TNamePlace> groups = std::vector<TNamePlace>(std::size_t{1} << kGroupBits);
  std::vector<TNamePlace> fields = std::vector<TNamePlace>(std::size_t{1} << kFieldBits);
  NamePlaces() { tPlacesState = TPlacesState::Alive; }
  ~NamePlaces() {
    tPlacesState = TPlacesState::Gone;
    tPlacesView = {};
  }
};
thread_local NamePlaces tPlaces;

// The places of aDict, those of another dictionary dropped; none once the thread let them go.
TPlacesView* TakePlaces(const std::shared_ptr<const TNFeDictionary>& aDict) {
  if (tPlacesState == TPlacesState::Gone || !aDict) return nullptr;
  NamePlaces& p = tPlaces;
  std::fill(p.groups.begin(), p.groups.end(), TNamePlace{});
  std::fill(p.fields.begin(), p.fields.end(), TNamePlace{});
  p.dict = aDict;
  tPlacesView = {aDict.get(), p.groups.data(), p.fields.data()};
  return &tPlacesView;
}
// The view holds a dictionary only while the thread's places keep it alive, so an equal address is
// that dictionary.
inline TPlacesView* ThreadPlaces(const std::shared_ptr<const TNFeDictionary>& aDict) {
  return aDict && tPlacesView.dict == aDict.get() ? &tPlacesView : TakePlaces(aDict);
}

// The place of aName among up to four slots from its address's own when aSame takes it, else none
// with aFree the slot for it (the first free one, else the address's own).
template <class Same>
TNamePlace* FindPlace(TNamePlace* aSlots, unsigned aBits, const char* aName, Same&& aSame, TNamePlace*& aFree) {
  const std::size_t mask = (std::size_t{1} << aBits) - 1, at = AddressSlot(aName, aBits);
  for (std::size_t k = 0; k < 4; ++k) {
    TNamePlace& slot = aSlots[(at + k) & mask];
    if (slot.name == aName && aSame(slot)) return &slot;
  }
  aFree = &aSlots[at];
  for (std::size_t k = 0; k < 4; ++k)
    if (!aSlots[(at + k) & mask].name) {
      aFree = &aSlots[(at + k) & mask];
      break;
    }
  return nullptr;
}

}  // namespace

TXmlDataSetNFe* TvizXMLDataSetNFe::GroupAt(const char* aName) const {
  TPlacesView* places = ThreadPlaces(dict_);
  if (!places) return FindDataSet(aName);
  TNamePlace* free;
  const auto same = [&](const TNamePlace& s) {
    return static_cast<std::size_t>(s.group) < groups_.size() && SameText(groups_[s.group]->Name(), aName);
  };
  if (TNamePlace* place = FindPlace(places->groups, kGroupBits, aName, same, free))
    return groups_[static_cast<std::size_t>(place->group)].get();
  TXmlDataSetNFe* g = FindDataSet(aName);
  if (const std::size_t pos = GroupPosition(g); pos < groups_.size()) *free = {aName, static_cast<int>(pos), -1};
  return g;
}

TvizNFeXMLField* TvizXMLDataSetNFe::CampoAt(const char* aNome) const {
  TPlacesView* places = ThreadPlaces(dict_);
  if (!places) return Campo(aNome);
  TNamePlace* free;
  const auto same = [&](const TNamePlace& s) {
    if (static_cast<std::size_t>(s.group) >= groups_.size()) return false;
    const auto& fields = groups_[static_cast<std::size_t>(s.group)]->Fields();
    return static_cast<std::size_t>(s.field) < fields.size() &&
           SameText(fields[static_cast<std::size_t>(s.field)]->FieldName, aNome);
  };
  if (TNamePlace* place = FindPlace(places->fields, kFieldBits, aNome, same, free))
    return groups_[static_cast<std::size_t>(place->group)]->Fields()[static_cast<std::size_t>(place->field)].get();
  TvizNFeXMLField* f = Campo(aNome);
  if (const std::size_t pos = GroupPosition(f->DataSet()); pos < groups_.size())
    *free = {aNome, static_cast<int>(pos), f->Index()};
  return f;
}

}  // namespace vizNFeModel

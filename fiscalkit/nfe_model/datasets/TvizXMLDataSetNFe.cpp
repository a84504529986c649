#include "fiscalkit/nfe_model/TvizXMLDataSetNFe.h"

#include <algorithm>
#include <cstdint>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfe_model/NFeText.h"

namespace vizNFeModel {

using namespace vizNFe;

namespace {

// The groups of the last NF-e document set this thread closed, with the dictionary they describe:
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
  // Only a whole set of the NF-e family is kept (a set cut short by a broken dictionary is not).
  if (family_ != TDictionaryFamily::NFe || !dict_ || dict_->Incomplete() || groups_.size() != dict_->Groups().size() ||
      tSpareState == TSpareState::Gone)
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
  handleSlots_.clear();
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
  if (family_ == TDictionaryFamily::NFe && tSpareState == TSpareState::Alive && tSpare.dict == dict_) {
    spare = std::move(tSpare.groups);
    tSpare.groups.clear();
    tSpare.dict.reset();
  }
  for (const TNFeGroupDef& def : dict_->Groups()) {
    const std::size_t at = groups_.size();
    auto group = at < spare.size() && &spare[at]->Def() == &def ? std::move(spare[at]) : std::make_unique<TXmlDataSetNFe>(def);
    TXmlDataSetNFe* gp = group.get();
    gp->DiretorioLogErro = DiretorioLogErro;
    if (!DiretorioLogErro.empty())
      for (const auto& f : gp->Fields()) f->DiretorioLogErro = DiretorioLogErro;
    groups_.push_back(std::move(group));
    if (&def == &dict_->Groups().back() && dict_->Incomplete())
      throw EvizDataSetLoadTemplateException("Erro ao criar lista de datasets.", DiretorioLogErro);
    gp->BeforePost = [this](TXmlDataSetNFe& d) { DataSetBeforePost(d); };
    gp->BeforeInsert = [this](TXmlDataSetNFe& d) { DataSetBeforeInsert(d); };
    gp->AfterInsert = [this](TXmlDataSetNFe& d) { DataSetAfterInsert(d); };
  }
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

TvizNFeXMLField* TvizXMLDataSetNFe::CampoRec(const std::string& aEntry) const {
  const auto [g, f] = dict_ ? dict_->RecIndex(aEntry) : std::pair{-1, -1};
  return g < 0 ? nullptr : groups_[static_cast<std::size_t>(g)]->Fields()[static_cast<std::size_t>(f)].get();
}

void TvizXMLDataSetNFe::IncluirPart(const std::string& aPartXml) {
  TXmlDataSetNFe* g = FindDataSet(aPartXml);
  if (g->Editing()) {
    if (GroupHasData(g)) g->Post();
    else g->Cancel();
  }
  g->Append();
}

void TvizXMLDataSetNFe::SalvarPart(const std::string& aPartXml) {
  TXmlDataSetNFe* g = FindDataSet(aPartXml);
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

void TvizXMLDataSetNFe::SetActiveMasterSource(bool aActive) {
  activeMaster_ = aActive;
  // A dictionary whose master links form a loop would make every look-up follow it for ever.
  if (aActive) {
    for (auto& g : groups_) {
      const TXmlDataSetNFe* m = g.get();
      for (std::size_t passos = 0; m && !m->XMLMasterSource.empty(); ++passos) {
        m = FindDataSet(m->XMLMasterSource);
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
    if (aActive && !g->XMLMasterSource.empty()) g->LinkMaster(FindDataSet(g->XMLMasterSource));
    else g->LinkMaster(nullptr);
  }
}

void TvizXMLDataSetNFe::ClearDataSets() {
  for (auto& g : groups_) {
    g->Cancel();
    g->EmptyDataSet();
    g->SetActive(false);
    g->SetActive(true);
    if (g->RecordCount() > 0 && family_ == TDictionaryFamily::NFCe)
      throw vizNFCe::EvizDataSetException::CreateFmt("Erro ao Liberar memória para próxima NFCe em (%s) ", {g->Name()},
                                                     DiretorioLogErro);
    if (g->RecordCount() > 0)
      throw EvizDataSetException::CreateFmt("Erro ao Liberar memória para próxima NFe em (%s) ", {g->Name()},
                                            DiretorioLogErro);
  }
}

bool TvizXMLDataSetNFe::GroupHasData(TXmlDataSetNFe* aGroup) const {
  // The current record's values, read in place.
  const std::string* row = aGroup->Current();
  if (!row) return false;
  for (const auto& f : aGroup->Fields()) {
    if (row[f->Index()].empty() || !f->Visible || f->FieldName == "handle" || f->FieldName == aGroup->XMLMasterField)
      continue;
    return true;
  }
  return false;
}

std::size_t TvizXMLDataSetNFe::GroupPosition(const TXmlDataSetNFe* aGroup) const {
  if (!dict_ || !aGroup) return groups_.size();
  const auto& defs = dict_->Groups();
  const auto at = reinterpret_cast<std::uintptr_t>(&aGroup->Def());
  const auto first = reinterpret_cast<std::uintptr_t>(defs.data());
  if (at < first) return groups_.size();
  const std::size_t pos = (at - first) / sizeof(TNFeGroupDef);
  return pos < groups_.size() && groups_[pos].get() == aGroup ? pos : groups_.size();
}

int TvizXMLDataSetNFe::NextHandle(TXmlDataSetNFe* aGroup, bool aAdvance) {
  // The counter of each group of the dictionary is found by name once per document set.
  int* slot = nullptr;
  const std::size_t pos = GroupPosition(aGroup);
  if (pos < groups_.size()) {
    if (handleSlots_.size() < groups_.size()) handleSlots_.resize(groups_.size(), nullptr);
    if (!handleSlots_[pos]) handleSlots_[pos] = &handles_[aGroup->Name()];
    slot = handleSlots_[pos];
  }
  int& v = slot ? *slot : handles_[aGroup->Name()];
  if (aAdvance) ++v;
  return v;
}

void TvizXMLDataSetNFe::FillVerProc() {
  if (!verProcField_) {
    TXmlDataSetNFe* b = FindDataSet("B");
    verProcField_ = b->FieldByName("verProc_B27");
    verProcGroup_ = b;
  }
  if (verProcGroup_->Editing() && verProcField_->AsString().empty()) verProcField_->SetAsString("Versao Aplicativo9");
}

std::string TvizXMLDataSetNFe::GetVerProc() {
  FillVerProc();
  return verProcField_->AsString();
}

void TvizXMLDataSetNFe::DataSetBeforePost(TXmlDataSetNFe& aGroup) {
  // The pending record's values, read in place.
  static const std::string kNone;
  const std::string* row = aGroup.Current();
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
  FillVerProc();
}

void TvizXMLDataSetNFe::DataSetBeforeInsert(TXmlDataSetNFe& aGroup) {
  if (aGroup.Editing() && !GroupHasData(&aGroup)) aGroup.Cancel();
}

void TvizXMLDataSetNFe::DataSetAfterInsert(TXmlDataSetNFe& aGroup) {
  const int h = NextHandle(&aGroup, true);
  // The links resolved by the dictionary; a missing one raises as the look-up by name does.
  const TNFeGroupDef& d = aGroup.Def();
  const auto& fields = aGroup.Fields();
  (d.HandleField >= 0 ? fields[static_cast<std::size_t>(d.HandleField)].get() : aGroup.FieldByName("handle"))
      ->SetAsString(std::to_string(h));
  if (!aGroup.XMLMasterSource.empty()) {
    TXmlDataSetNFe* m = d.MasterGroup >= 0 ? groups_[static_cast<std::size_t>(d.MasterGroup)].get()
                                           : FindDataSet(aGroup.XMLMasterSource);
    TvizNFeXMLField* key = d.KeyField >= 0 ? fields[static_cast<std::size_t>(d.KeyField)].get()
                                           : aGroup.FieldByName(aGroup.XMLKeyField);
    const TvizNFeXMLField* from = d.MasterGroup >= 0 && d.MasterField >= 0
                                      ? m->Fields()[static_cast<std::size_t>(d.MasterField)].get()
                                      : m->FieldByName(aGroup.XMLMasterField);
    key->SetAsString(from->AsString());
  }
}

// Plain letters for the accented letters of Portuguese (UTF-8 pairs).
static std::string RemoveAccentsText(const std::string& s) {
  static const char* kFrom[] = {"á", "à", "â", "ã", "ä", "é", "è", "ê", "ë", "í", "ì", "î", "ï", "ó", "ò", "ô",
                                "õ", "ö", "ú", "ù", "û", "ü", "ç", "ñ", "Á", "À", "Â", "Ã", "Ä", "É", "È", "Ê",
                                "Ë", "Í", "Ì", "Î", "Ï", "Ó", "Ò", "Ô", "Õ", "Ö", "Ú", "Ù", "Û", "Ü", "Ç", "Ñ"};
  static const char kTo[] = "aaaaaeeeeiiiiooooouuuucnAAAAAEEEEIIIIOOOOOUUUUCN";
  if (s.find_first_of("\xC3") == std::string::npos) return s;
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    bool done = false;
    if (static_cast<unsigned char>(s[i]) == 0xC3 && i + 1 < s.size())
      for (int k = 0; k < 48; ++k)
        if (s.compare(i, 2, kFrom[k]) == 0) {
          r += kTo[k];
          ++i;
          done = true;
          break;
        }
    if (!done) r += s[i];
  }
  return r;
}

std::string TvizXMLDataSetNFe::XmlValue(const std::string& aValue) const { return RemoveAccentsText(aValue); }

std::string TvizXMLDataSetNFe::FieldToXml(const TXmlFieldNFe* aField) const {
  std::string r;
  AppendFieldXml(r, aField);
  return r;
}

// The value as XML text: the five special characters as entities (an NFC-e value is plain text).
static void AppendEscaped(std::string& aOut, const std::string& aValue) {
  if (aValue.find_first_of("&<>\"'") == std::string::npos) {
    aOut += aValue;
    return;
  }
  for (char c : aValue) {
    switch (c) {
      case '&': aOut += "&amp;"; break;
      case '<': aOut += "&lt;"; break;
      case '>': aOut += "&gt;"; break;
      case '"': aOut += "&quot;"; break;
      case '\'': aOut += "&apos;"; break;
      default: aOut += c;
    }
  }
}

void TvizXMLDataSetNFe::AppendFieldXml(std::string& aOut, const TXmlFieldNFe* aField) const {
  if (!aField || !aField->Visible) return;
  AppendFieldValueXml(aOut, aField, aField->AsString());
}

void TvizXMLDataSetNFe::AppendFieldValueXml(std::string& aOut, const TXmlFieldNFe* aField, const std::string& v) const {
  if (!aField->Visible) return;
  if (v.size() == 4 && Upper(v) == "NULL") return;
  if (!aField->GeraTagVazia && v.empty()) return;
  const std::string& tag = aField->Tag();
  const bool nfce = family_ == TDictionaryFamily::NFCe;
  const bool accents = !nfce && v.find('\xC3') != std::string::npos;
  if (aField->IsElement) {
    aOut += '<';
    aOut += tag;
    aOut += '>';
    if (nfce) AppendEscaped(aOut, v);
    else if (accents) aOut += XmlValue(v);
    else aOut += v;
    aOut += "</";
    aOut += tag;
    aOut += '>';
  } else {
    aOut += tag;
    aOut += "=\"";
    if (nfce) AppendEscaped(aOut, v);
    else if (accents) aOut += XmlValue(v);
    else aOut += v;
    aOut += '"';
  }
}

std::string TvizXMLDataSetNFe::FieldNameToXml(TXmlDataSetNFe* aGroup, const std::string& aName) const {
  return FieldToXml(aGroup->FieldByName(aName));
}

std::string TvizXMLDataSetNFe::FieldListToXml(TXmlDataSetNFe* aGroup, std::initializer_list<const char*> aNames) const {
  // The group's current record is read once for all the names.
  static const std::string kNone;
  std::string r;
  const std::string* row = aGroup->Current();
  for (const char* n : aNames) {
    const TvizNFeXMLField* f = aGroup->FieldByNameAt(n);
    AppendFieldValueXml(r, f, row ? row[f->Index()] : kNone);
  }
  return r;
}

std::string TvizXMLDataSetNFe::GroupToXml(TXmlDataSetNFe* aGroup) const {
  const std::string* row = aGroup->Current();
  if (!row) return {};
  bool any = false;
  for (const auto& f : aGroup->Fields())
    if (f->Visible && !row[f->Index()].empty()) {
      any = true;
      break;
    }
  if (!any) return {};
  std::string r;
  for (const auto& f : aGroup->Fields()) AppendFieldValueXml(r, f.get(), row[f->Index()]);
  if (aGroup->TagXML.empty()) return r;
  return "<" + aGroup->TagXML + ">" + r + "</" + aGroup->TagXML + ">";
}

std::string TvizXMLDataSetNFe::ExpandTemplate(const std::string& aTemplate) const {
  std::string r, ref, cut;
  r.reserve(aTemplate.size());
  bool inRef = false;
  const std::string_view t(aTemplate);
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (!inRef && c != '@' && c != '(' && c != ')') {
      // The text up to the next mark goes out as it stands.
      const std::size_t end = std::min(t.find_first_of("@()", i), t.size());
      r.append(t.substr(i, end - i));
      i = end - 1;
    } else if (c == '@') {
      inRef = true;
      ref.clear();
    } else if (c == ')') {
      if (inRef && !ref.empty()) {
        TXmlDataSetNFe* g = FindDataSet(std::string_view(ref).substr(0, 1));
        // A name of up to 100 bytes holds at most 100 characters: only a longer one is cut.
        std::string_view name = std::string_view(ref).substr(1);
        if (name.size() > 100) name = cut = FirstChars(name, 100);
        if (name == "*") r += GroupToXml(g);
        else AppendFieldXml(r, family_ == TDictionaryFamily::NFCe ? g->FindField(name) : g->FieldByName(name));
      }
      inRef = false;
      ref.clear();
    } else if (inRef) {
      if (c != '(') ref += c;
    }
  }
  return r;
}

}  // namespace vizNFeModel

#include "fiscalkit/nfce/TvizXMLDataSetNFCe.h"

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfe_model/NFeText.h"

namespace vizNFCeModel {

using namespace vizNFCe;
using vizNFeModel::Upper;

namespace {

// The value as XML text: the five special characters as entities (the value is plain text).
void AppendEscaped(std::string& aOut, const std::string& aValue) {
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

bool IsNullText(const std::string& v) {
  return v.size() == 4 && (v[0] | 0x20) == 'n' && (v[1] | 0x20) == 'u' && (v[2] | 0x20) == 'l' &&
         (v[3] | 0x20) == 'l';
}

}  // namespace

TvizXMLDataSetNFCe::TvizXMLDataSetNFCe() = default;
TvizXMLDataSetNFCe::~TvizXMLDataSetNFCe() = default;

void TvizXMLDataSetNFCe::SetDiretorioLogErro(const std::string& aDir) {
  logDir_ = vizNFCeUtils::ExpandPath(aDir.empty() ? std::string("LogErro/") : aDir);
}

void TvizXMLDataSetNFCe::SetXMLDicionario(const std::string& aPath) {
  dicionario_ = aPath;
  if (aPath.empty()) return;
  groups_.clear();
  dict_.reset();
  CarregarDicionario();
}

void TvizXMLDataSetNFCe::CarregarDicionario() {
  auto dict = vizNFeModel::TNFeDictionary::Load(dicionario_, logDir_, vizNFeModel::TDictionaryFamily::NFCe);
  // A group without its link part spoils the whole file: no group is kept.
  if (dict->Incomplete())
    throw EvizDataSetLoadTemplateException::CreateFmt("Erro no arquivo %s .", {dicionario_}, logDir_);
  dict_ = std::move(dict);
  groups_.reserve(dict_->Groups().size());
  for (const vizNFeModel::TNFeGroupDef& def : dict_->Groups()) {
    auto group = std::make_unique<TXmlDataSetNFCe>(def);
    group->BeforePost = [this](TXmlDataSetNFCe& g) { ValidarRegistro(g); };
    group->BeforeInsert = [this](TXmlDataSetNFCe& g) { AntesIncluirRegistro(g); };
    group->AfterInsert = [this](TXmlDataSetNFCe& g) { AposIncluirRegistro(g); };
    groups_.push_back(std::move(group));
  }
  if (activeMaster_) SetActiveMasterSource(true);
}

TXmlDataSetNFCe* TvizXMLDataSetNFCe::FindDataSet(std::string_view aName) const {
  const std::string name = Upper(aName);
  const int i = dict_ ? dict_->GroupIndex(name) : -1;
  // Group names are written in capitals; a name that is not is never found.
  if (i >= 0 && groups_[static_cast<std::size_t>(i)]->Name() == name) return groups_[static_cast<std::size_t>(i)].get();
  throw EvizDataSetException::CreateFmt("Parte %s não encontrada.", {name}, logDir_);
}

TvizNFCeXMLField* TvizXMLDataSetNFCe::Campo(std::string_view aNome) const {
  const auto [g, f] = dict_ ? dict_->FieldIndex(aNome) : std::pair{-1, -1};
  if (g < 0)
    throw EvizDataSetFieldNotFoundException::CreateFmt("Campo %s não encontrado", {std::string(aNome)}, logDir_);
  return groups_[static_cast<std::size_t>(g)]->Fields()[static_cast<std::size_t>(f)].get();
}

TvizNFCeXMLField* TvizXMLDataSetNFCe::FindField(TXmlDataSetNFCe* aGroup, std::string_view aNome) {
  return aGroup ? aGroup->FindField(aNome) : nullptr;
}

void TvizXMLDataSetNFCe::IncluirPart(const std::string& aPartXml) {
  TXmlDataSetNFCe* g = FindDataSet(aPartXml);
  if (g->Editing()) {
    if (PossuiDados(g))
      g->Post();
    else
      g->Cancel();
  }
  g->Append();
}

void TvizXMLDataSetNFCe::SalvarPart(const std::string& aPartXml) {
  TXmlDataSetNFCe* g = FindDataSet(aPartXml);
  if (g->Editing()) g->Post();
}

void TvizXMLDataSetNFCe::SetActiveMasterSource(bool aActive) {
  activeMaster_ = aActive;
  for (auto& g : groups_) g->LinkMaster(aActive && !g->XMLMasterSource.empty() ? FindDataSet(g->XMLMasterSource) : nullptr);
}

void TvizXMLDataSetNFCe::LimparDataSets() {
  for (auto& g : groups_) {
    g->Cancel();
    g->EmptyDataSet();
    g->SetActive(false);
    g->SetActive(true);
    if (g->RecordCount() > 0)
      throw EvizDataSetException::CreateFmt("Erro ao Liberar memória para próxima NFCe em (%s) ", {g->Name()}, logDir_);
  }
}

bool TvizXMLDataSetNFCe::PossuiDados(TXmlDataSetNFCe* aGroup) const {
  for (const auto& f : aGroup->Fields()) {
    if (!f->Visible || f->FieldName == "handle" || f->FieldName == aGroup->XMLMasterField) continue;
    if (!f->AsString().empty()) return true;
  }
  return false;
}

int TvizXMLDataSetNFCe::ProximoHandle(TXmlDataSetNFCe* aGroup, bool aIncrementar) {
  int& v = handles_[aGroup->Name()];
  if (aIncrementar) ++v;
  return v;
}

void TvizXMLDataSetNFCe::ValidarConteudo(const TXmlFieldNFCe& aField) {
  const std::string& v = aField.AsString();
  if (aField.Enum.empty() || v.empty()) return;
  for (const auto& e : aField.Enum)
    if (vizNFeModel::NoCaseEqual{}(e, v)) return;
  throw EvizDataSetException::CreateFmt("Conteúdo %s é inválido para o campo %s [%s].\r\nDica: %s",
                                        {v, aField.FieldName, aField.DisplayLabel, aField.Dica},
                                        aField.DiretorioLogErro);
}

void TvizXMLDataSetNFCe::ValidarRegistro(TXmlDataSetNFCe& aGroup) {
  for (const auto& f : aGroup.Fields()) {
    const std::string& v = f->AsString();
    const bool blank = v.find_first_not_of(" \t\r\n") == std::string::npos;
    if (blank && f->Required)
      throw EvizDataSetException::CreateFmt("O Campo [%s] referente a [%s] deve ser preenchido.\r\nDica: %s",
                                            {f->FieldName, f->DisplayLabel, f->Dica}, logDir_);
    ValidarConteudo(*f);
  }
}

void TvizXMLDataSetNFCe::AntesIncluirRegistro(TXmlDataSetNFCe& aGroup) {
  if (aGroup.Editing() && !PossuiDados(&aGroup)) aGroup.Cancel();
}

void TvizXMLDataSetNFCe::AposIncluirRegistro(TXmlDataSetNFCe& aGroup) {
  const int h = ProximoHandle(&aGroup, true);
  if (TvizNFCeXMLField* handle = FindField(&aGroup, "handle")) handle->SetAsString(std::to_string(h));
  if (aGroup.XMLMasterSource.empty() || !dict_ || dict_->GroupIndex(aGroup.XMLMasterSource) < 0) return;
  TXmlDataSetNFCe* master = FindDataSet(aGroup.XMLMasterSource);
  TvizNFCeXMLField* key = FindField(&aGroup, aGroup.XMLKeyField);
  TvizNFCeXMLField* from = FindField(master, aGroup.XMLMasterField);
  if (!key || !from)
    throw EvizDataSetFieldNotFoundException::CreateFmt(
        "Campo %s não encontrado", {!key ? aGroup.XMLKeyField : aGroup.XMLMasterField}, logDir_);
  key->SetAsString(from->AsString());
}

std::string TvizXMLDataSetNFCe::FieldToXml(const TXmlFieldNFCe* aField) const {
  std::string r;
  AppendFieldXml(r, aField);
  return r;
}

void TvizXMLDataSetNFCe::AppendFieldXml(std::string& aOut, const TXmlFieldNFCe* aField) const {
  if (!aField || !aField->Visible) return;
  const std::string& v = aField->AsString();
  if (IsNullText(v) || (v.empty() && !aField->GeraTagVazia)) return;
  const std::string& tag = aField->Tag();
  if (aField->IsElement) {
    aOut += '<';
    aOut += tag;
    aOut += '>';
    AppendEscaped(aOut, v);
    aOut += "</";
    aOut += tag;
    aOut += '>';
  } else {
    aOut += tag;
    aOut += "=\"";
    AppendEscaped(aOut, v);
    aOut += '"';
  }
}

std::string TvizXMLDataSetNFCe::DataSetToXml(TXmlDataSetNFCe* aGroup) const {
  const std::vector<std::string>* row = aGroup->Current();
  if (!row) return {};
  bool any = false;
  for (const auto& f : aGroup->Fields())
    if (f->Visible && !(*row)[static_cast<std::size_t>(f->Index())].empty()) {
      any = true;
      break;
    }
  if (!any) return {};
  std::string r;
  for (const auto& f : aGroup->Fields()) AppendFieldXml(r, f.get());
  if (aGroup->TagXML.empty()) return r;
  return "<" + aGroup->TagXML + ">" + r + "</" + aGroup->TagXML + ">";
}

std::string TvizXMLDataSetNFCe::CampoToXml(TXmlDataSetNFCe* aGroup, std::string_view aNome) const {
  return FieldToXml(FindField(aGroup, aNome));
}

std::string TvizXMLDataSetNFCe::CamposToXml(TXmlDataSetNFCe* aGroup, std::initializer_list<std::string_view> aNomes) const {
  std::string r;
  for (std::string_view n : aNomes) AppendFieldXml(r, FindField(aGroup, n));
  return r;
}

std::string TvizXMLDataSetNFCe::ExpandirModelo(std::string_view aModelo) const {
  std::string r, ref;
  bool inRef = false;
  for (char c : aModelo) {
    if (c == '@') {
      inRef = true;
      ref.clear();
    } else if (c == ')') {
      if (inRef && !ref.empty()) {
        TXmlDataSetNFCe* g = FindDataSet(ref.substr(0, 1));
        const std::string name = vizNFeModel::FirstChars(std::string_view(ref).substr(1), 100);
        r += name == "*" ? DataSetToXml(g) : CampoToXml(g, name);
      }
      inRef = false;
      ref.clear();
    } else if (inRef) {
      if (c != '(') ref += c;
    } else if (c != '(') {
      r += c;
    }
  }
  return r;
}

}  // namespace vizNFCeModel

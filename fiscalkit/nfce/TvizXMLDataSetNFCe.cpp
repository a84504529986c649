#include "fiscalkit/nfce/TvizXMLDataSetNFCe.h"

#include <charconv>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfe_model/datasets/NFeText.h"

namespace vizNFCeModel {

using namespace vizNFCe;

TvizXMLDataSetNFCe::TvizXMLDataSetNFCe() { family_ = vizNFeModel::TDictionaryFamily::NFCe; }

void TvizXMLDataSetNFCe::SetDiretorioLogErro(const std::string& aDir) {
  DiretorioLogErro = vizNFCeUtils::ExpandPath(aDir.empty() ? std::string("LogErro/") : aDir);
}

void TvizXMLDataSetNFCe::SetXMLDicionario(const std::string& aPath) {
  if (aPath.empty()) dicionario_.clear();
  else TvizXMLDataSetNFe::SetXMLDicionario(aPath);
}

std::string TvizXMLDataSetNFCe::CampoToXml(TXmlDataSetNFCe* aGroup, std::string_view aNome) const {
  return FieldToXml(aGroup->FindField(aNome));
}

std::string TvizXMLDataSetNFCe::CampoToXml(TXmlDataSetNFCe* aGroup, const char* aNome) const {
  std::string r;
  if (const TXmlFieldNFCe* f = aGroup->FindFieldAt(aNome)) AcrescentarCampo(r, f, aGroup->Current());
  return r;
}

std::string TvizXMLDataSetNFCe::CamposToXml(TXmlDataSetNFCe* aGroup, std::initializer_list<const char*> aNomes) const {
  std::string r;
  const TXmlDataSetNFCe::Record row = aGroup->Current();
  for (const char* n : aNomes)
    if (const TXmlFieldNFCe* f = aGroup->FindFieldAt(n)) AcrescentarCampo(r, f, row);
  return r;
}

namespace {

// "NULL" in any letter case: a value the writers leave out.
bool Nulo(const std::string& v) {
  return v.size() == 4 && (v[0] & 0xDF) == 'N' && (v[1] & 0xDF) == 'U' && (v[2] & 0xDF) == 'L' && (v[3] & 0xDF) == 'L';
}


}  // namespace

void TvizXMLDataSetNFCe::AcrescentarCampo(std::string& aOut, const TXmlFieldNFCe* aField, const TXmlDataSetNFCe::Record& aRow) const {
  // As FieldToXml writes it: nothing for an invisible field, "NULL" or an empty value (unless the
  // field writes its empty tag).
  static const std::string kVazio;
  const std::string& v = aRow ? aRow[aField->Index()] : kVazio;
  if (!aField->Visible || Nulo(v) || (v.empty() && !aField->GeraTagVazia)) return;
  const std::string& tag = aField->Tag();
  if (aField->IsElement) {
    aOut.append(1, '<').append(tag).append(1, '>');
    vizNFeModel::AppendEscapedText(aOut, v);
    aOut.append("</").append(tag).append(1, '>');
  } else {
    aOut.append(tag).append("=\"");
    vizNFeModel::AppendEscapedText(aOut, v);
    aOut.append(1, '"');
  }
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

void TvizXMLDataSetNFCe::DataSetBeforePost(TXmlDataSetNFCe& aGroup) {
  // Only the required fields and those with an enumeration can refuse a value: the dictionary
  // lists them in order.
  const auto& fields = aGroup.Fields();
  for (const int i : aGroup.Def().CheckedFields) {
    const TvizNFCeXMLField& f = *fields[static_cast<std::size_t>(i)];
    const std::string& v = f.AsString();
    if (f.Required && v.find_first_not_of(" \t\r\n") == std::string::npos)
      throw EvizDataSetException::CreateFmt("O Campo [%s] referente a [%s] deve ser preenchido.\r\nDica: %s",
                                            {f.FieldName, f.DisplayLabel, f.Dica}, DiretorioLogErro);
    ValidarConteudo(f);
  }
}

void TvizXMLDataSetNFCe::DataSetAfterInsert(TXmlDataSetNFCe& aGroup) {
  const int h = NextHandle(&aGroup, true);
  // The links the dictionary resolved, while the group's link names are still the dictionary's.
  const vizNFeModel::TNFeGroupDef& d = aGroup.Def();
  const auto& fields = aGroup.Fields();
  auto campo = [&](int aIndice) { return aIndice < 0 ? nullptr : fields[static_cast<std::size_t>(aIndice)].get(); };
  if (TvizNFCeXMLField* handle = campo(d.HandleField)) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, h).ptr;
    handle->SetModelValue(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
  if (aGroup.XMLMasterSource.empty()) return;
  const bool proprio = aGroup.XMLMasterSource == d.XMLMasterSource && d.MasterGroup >= 0 &&
                       static_cast<std::size_t>(d.MasterGroup) < ListDataSets().size() &&
                       &ListDataSets()[static_cast<std::size_t>(d.MasterGroup)]->Def() == d.MasterDef;
  TXmlDataSetNFCe* master =
      proprio ? ListDataSets()[static_cast<std::size_t>(d.MasterGroup)].get() : FindDataSetOrNull(aGroup.XMLMasterSource);
  if (!master) return;
  TvizNFCeXMLField* key = aGroup.XMLKeyField == d.XMLKeyField ? campo(d.KeyField) : aGroup.FindField(aGroup.XMLKeyField);
  const TvizNFCeXMLField* from =
      proprio && aGroup.XMLMasterField == d.XMLMasterField
          ? (d.MasterField < 0 ? nullptr : master->Fields()[static_cast<std::size_t>(d.MasterField)].get())
          : master->FindField(aGroup.XMLMasterField);
  if (!key || !from)
    throw EvizDataSetFieldNotFoundException::CreateFmt(
        "Campo %s não encontrado", {!key ? aGroup.XMLKeyField : aGroup.XMLMasterField}, DiretorioLogErro);
  key->SetModelValue(from->AsString());
}

}  // namespace vizNFCeModel

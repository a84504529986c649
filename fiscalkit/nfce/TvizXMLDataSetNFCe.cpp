#include "fiscalkit/nfce/TvizXMLDataSetNFCe.h"

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"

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

std::string TvizXMLDataSetNFCe::CamposToXml(TXmlDataSetNFCe* aGroup,
                                            std::initializer_list<std::string_view> aNomes) const {
  std::string r;
  for (std::string_view n : aNomes) AppendFieldXml(r, aGroup->FindField(n));
  return r;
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
  for (const auto& f : aGroup.Fields()) {
    const std::string& v = f->AsString();
    if (f->Required && v.find_first_not_of(" \t\r\n") == std::string::npos)
      throw EvizDataSetException::CreateFmt("O Campo [%s] referente a [%s] deve ser preenchido.\r\nDica: %s",
                                            {f->FieldName, f->DisplayLabel, f->Dica}, DiretorioLogErro);
    ValidarConteudo(*f);
  }
}

void TvizXMLDataSetNFCe::DataSetAfterInsert(TXmlDataSetNFCe& aGroup) {
  const int h = NextHandle(&aGroup, true);
  if (TvizNFCeXMLField* handle = aGroup.FindField("handle")) handle->SetAsString(std::to_string(h));
  if (aGroup.XMLMasterSource.empty()) return;
  TXmlDataSetNFCe* master = FindDataSetOrNull(aGroup.XMLMasterSource);
  if (!master) return;
  TvizNFCeXMLField* key = aGroup.FindField(aGroup.XMLKeyField);
  TvizNFCeXMLField* from = master->FindField(aGroup.XMLMasterField);
  if (!key || !from)
    throw EvizDataSetFieldNotFoundException::CreateFmt(
        "Campo %s não encontrado", {!key ? aGroup.XMLKeyField : aGroup.XMLMasterField}, DiretorioLogErro);
  key->SetAsString(from->AsString());
}

}  // namespace vizNFCeModel

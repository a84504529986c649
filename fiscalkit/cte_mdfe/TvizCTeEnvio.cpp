// The send road of the CT-e component: TX2 or XML to the document model and back, signing, the
// checks before a send, the synchronous send and the processed CT-e left for the service taker.
#include "fiscalkit/cte_mdfe/TvizCTe.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace vizCTe {

using vizCTeUtils::TvizCTEUtils;

std::string TvizCTe::GerarXMLporTX2(const std::string& aTX2File) {
  CheckConfig();
  if (!vizPaths::FileExists(aTX2File) && rtl::UpperCase(aTX2File).find("INCLUIRCTE") == std::string::npos)
    throw EvizCTeFileNotFoundException::CreateFmt(
        "Conteúdo inválido ou Arquivo TX2 não foi encontrado no caminho \"%s\"", {aTX2File}, DiretorioLogErro());
  TvizCTeDataSet ds;
  ds.SetDiretorioLogErro(DiretorioLogErro());
  ds.SetConfigSection("XMLENVIO");
  ds.SetVersao(TvizCTEUtils::VersaoManualToStr(FVersaoManual));
  ds.SetMappingFileName(GetDiretorioEsquemasVersao(false) + MappingFileName());
  ds.SetCteSimplificado(TvizCTEUtils::isTx2Simplificado(aTX2File));
  ds.CreateDataSets();
  ds.LoadFromTX2(aTX2File);
  return ds.LoteCTe();
}

std::unique_ptr<TvizCTeDataSet> TvizCTe::ConverteXmlparaDataSet(const std::string& aXML) {
  CheckConfig();
  auto ds = std::make_unique<TvizCTeDataSet>();
  try {
    std::string xml = aXML;
    if (!vizXmlUtils::TvizCTeXmlUtils().IsValidXml(xml)) {
      if (!vizPaths::FileExists(aXML)) throw EvizCTeException("Arquivo não encontrado: \"" + aXML, DiretorioLogErro());
      xml = vizPaths::LoadFromFile(aXML);
    }
    ds->SetDiretorioLogErro(DiretorioLogErro());
    ds->SetConfigSection(xml.find("<enviCTe ") == std::string::npos ? "DACTE" : "XMLENVIO");
    ds->SetVersao(TvizCTEUtils::VersaoManualToStr(FVersaoManual));
    ds->SetMappingFileName(GetDiretorioEsquemasVersao(false) + MappingFileName());
    ds->SetCteSimplificado(TvizCTEUtils::isXMlSimplificado(xml));
    ds->LoadFromXML(xml);
  } catch (const std::exception& e) {
    throw EvizCTeDataSetXMLConvertException::CreateFmt("Erro ao converter o XML para Dataset: \"%s\"", {e.what()},
                                                       DiretorioLogErro());
  }
  return ds;
}

}  // namespace vizCTe

// The correction-letter prints of the CT-e event component, and the test of whether a letter is
// authorised.
#include "fiscalkit/cte_mdfe/TvizCTeEventos.h"

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"

namespace vizCTe {

template <class F>
void TvizCTeEventos::ExecutarCCe(F aOperacao, bool aComoCCe) {
  FImpressaoCCe.DiretorioLogErro = DiretorioLogErro();
  FImpressaoCCe.SetParams(Params);
  FImpressaoCCe.SetXML(XMLCCe);
  try {
    aOperacao();
  } catch (const std::exception& e) {
    if (aComoCCe) throw EvizCTeCCeException(e.what(), DiretorioLogErro());
    throw EvizCTeException(e.what(), DiretorioLogErro());
  }
}

void TvizCTeEventos::ImprimirCCe() {
  ExecutarCCe([this] { FImpressaoCCe.Imprimir(); }, true);
}

void TvizCTeEventos::VisualizarCCe() {
  ExecutarCCe([this] { FImpressaoCCe.Visualizar(); }, false);
}

void TvizCTeEventos::EditarModeloCCe() {
  ExecutarCCe([this] { FImpressaoCCe.Editar(); }, true);
}

void TvizCTeEventos::ExportarCCe() {
  ExecutarCCe([this] { FImpressaoCCe.Exportar(); }, false);
}

bool TvizCTeEventos::CheckXmlAutorizado(const std::string& aXMLRet) {
  auto& g = FImpressaoCCe.GovX();
  const std::string xml = aXMLRet.find('<') == std::string::npos && vizPaths::FileExists(aXMLRet) ? g.LoadFromFile(aXMLRet) : aXMLRet;
  std::string cStat;
  if (xml.find('<') == std::string::npos ||
      !g.XPathSelectSingleNode(xml, "//*[starts-with(local-name(), \"retEvento\")]//*[local-name()=\"cStat\"]",
                               cStat, "", true))
    return false;
  return cStat == "135" || cStat == "136";
}

void TvizCTeEventos::CheckXmlImpressao(const std::string& aXml) {
  if (!CheckXmlAutorizado(aXml)) throw EvizCTeEventosException("A CCe não está Autorizada.", DiretorioLogErro());
}

}  // namespace vizCTe

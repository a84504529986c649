// The correction-letter prints of the event component: the letter's parameters (copies, template,
// logo, line delimiter) and one report operation of the DANFE component, which recognises the
// letter and prints it with its own report definition.
#include <algorithm>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfe/TvizNFeEventos.h"
#include "platform/rtl/StrUtils.h"

namespace vizNFe {

namespace {
std::string Texto(const std::vector<std::pair<std::string, std::string>>& aLinhas) {
  std::string texto;
  for (const auto& [nome, valor] : aLinhas) texto += nome + "=" + valor + "\r\n";
  return texto;
}
}  // namespace

std::string TvizImpressaoCCeSettings::GetParams() const {
  return "ModeloRTM=" + ModeloRTM + "\r\nLogotipoEmitente=" + LogotipoEmitente +
         "\r\nQtdeCopias=" + std::to_string(QtdeCopias) + "\r\n";
}

void TvizNFeEventos::DefinirParametroCCe(const std::string& aNome, const std::string& aValor) {
  auto it = std::find_if(FPrintSettings.begin(), FPrintSettings.end(), [&](const auto& p) { return p.first == aNome; });
  if (it != FPrintSettings.end()) it->second = aValor;
  else FPrintSettings.emplace_back(aNome, aValor);
}

std::string TvizNFeEventos::MontarParametrosImpressaoCCe() {
  const TvizImpressaoCCeSettings& s = FImpressaoCCeSettings;
  FPrintSettings.clear();
  DefinirParametroCCe("QtdeCopias", std::to_string(s.QtdeCopias));
  std::string modelo = s.ModeloRTM;
  if (rtl::Trim(modelo).empty()) {
    // The letter's definition in the templates (above their manual-version folder); an
    // installation without it prints with the definition shipped with the module.
    std::string pasta = DiretorioTemplates;
    vizNFeUtils::RemoverPastaVersaoManual(pasta);
    modelo = pasta + "cce/Impressao/ModeloCCe.rtm";
    if (!vizPaths::FileExists(modelo)) modelo = vizPrintData::PastaModelosDanfe() + "ModeloCCe.rtm";
  }
  DefinirParametroCCe("ArquivoRtm", modelo);
  DefinirParametroCCe("LogotipoEmitente", s.LogotipoEmitente);
  DefinirParametroCCe("LineDelimiter", s.LineDelimiter);
  return Texto(FPrintSettings);
}

vizPrintData::TvizNFeDanfe& TvizNFeEventos::PrepararImpressaoCCe(const std::string& aXmlCCe) {
  if (!EventoAutorizado(aXmlCCe)) throw EvizEventoCheckParams("A CCe não está Autorizada.", DiretorioLogErro);
  MontarParametrosImpressaoCCe();
  if (!DanfeNFe && !FDanfePropria) FDanfePropria = std::make_unique<vizPrintData::TvizNFeDanfe>();
  vizPrintData::TvizNFeDanfe& danfe = DanfeNFe ? *DanfeNFe : *FDanfePropria;
  danfe.DiretorioLogErro = DiretorioLogErro;
  danfe.SetXML(aXmlCCe);
  return danfe;
}

void TvizNFeEventos::AplicarParametrosCCe() {
  (DanfeNFe ? *DanfeNFe : *FDanfePropria).SetParams(Texto(FPrintSettings));
}

void TvizNFeEventos::ImprimirCCe(const std::string& aXmlCCe, const std::string& aImpressora) {
  vizPrintData::TvizNFeDanfe& danfe = PrepararImpressaoCCe(aXmlCCe);
  DefinirParametroCCe("Impressora", aImpressora);
  AplicarParametrosCCe();
  danfe.Imprimir();
}

void TvizNFeEventos::VisualizarCCe(const std::string& aXmlCCe) {
  vizPrintData::TvizNFeDanfe& danfe = PrepararImpressaoCCe(aXmlCCe);
  AplicarParametrosCCe();
  danfe.Visualizar();
}

void TvizNFeEventos::EditarModeloCCe(const std::string& aXmlCCe) {
  vizPrintData::TvizNFeDanfe& danfe = PrepararImpressaoCCe(aXmlCCe);
  AplicarParametrosCCe();
  danfe.Editar();
}

void TvizNFeEventos::ExportarCCe(const std::string& aXmlCCe, const std::string& aSalvarComo) {
  vizPrintData::TvizNFeDanfe& danfe = PrepararImpressaoCCe(aXmlCCe);
  FImpressaoCCeSettings.SalvarComo = aSalvarComo;
  // No one to ask for a file here: without a target nothing is exported.
  if (aSalvarComo.empty()) return;
  const auto ponto = aSalvarComo.find_last_of('.');
  const std::string extensao = ponto == std::string::npos ? std::string() : aSalvarComo.substr(ponto);
  if (extensao == ".htm" || extensao == ".html") DefinirParametroCCe("FormatoExportacao", "2");
  DefinirParametroCCe("SalvarComo", aSalvarComo);
  AplicarParametrosCCe();
  danfe.Exportar();
}

}  // namespace vizNFe

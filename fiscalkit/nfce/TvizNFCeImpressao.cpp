// The DANFCE of the NFC-e component: the template choice, the loading of the coupon (content, file,
// or a coupon with its cancellation), the cancelled stamp, and the hand-over to the DANFCE print
// component with the print parameters.
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfce/TvizNFCe.h"
#include "platform/rtl/StrUtils.h"

namespace vizNFCe {

using namespace vizNFCeUtils;

namespace {

bool Contem(const std::string& aTexto, const std::string& aParte) { return aTexto.find(aParte) != std::string::npos; }

bool EhNFCe(const std::string& aXml) { return Contem(aXml, "<ide") && Contem(aXml, "<emit>"); }

// The tpEvento of the event element ("" when there is none).
std::string TipoEvento(const std::string& aXml) {
  const auto p = aXml.find("<evento");
  return p == std::string::npos ? std::string() : GetValueTag("tpEvento", aXml.substr(p));
}

bool EhCancelamento(const std::string& aXml) {
  const std::string t = TipoEvento(aXml);
  return t == "110111" || t == "110112";
}

}  // namespace

vizPrintData::TvizNFCeDanfce& TvizNFCe::ObterDanfce() {
  if (!FDanfce) {
    FDanfce = std::make_unique<vizPrintData::TvizNFCeDanfce>();
    FDanfce->SetVersao(fVersaoManual);
    FDanfce->DiretorioLogErro = DiretorioLogErro();
  }
  return *FDanfce;
}

void TvizNFCe::DefinirModeloDanfce(const std::string& aArquivoModelo, int aModo) {
  std::string modelo = aArquivoModelo;
  if (modelo.empty()) {
    switch (FDanfceSettings.FormatoDanfce) {
      case fdNormal: modelo = FDanfceSettings.ModeloDanfce; break;
      case fdMensagemEletronica: modelo = FDanfceSettings.ModeloDanfceMensagemEletronica; break;
      default:
        throw EvizNFCeFormatoDanfceInvalidoException("Formato do DANFCE inválido para NFCe. ", DiretorioLogErro());
    }
  }
  if (modelo.empty()) return;
  if (aModo == 3) modelo = rtl::StringReplace(modelo, "retrato.rtm", "retrato_texto.rtm", rtl::rfReplaceAll);
  DefinirParametro("ModeloDanfce", modelo);
  DefinirParametro("ModeloDanfceMensagemEletronica", modelo);
}

std::string TvizNFCe::CarregarLoteNotasImpressao(const std::string& aLoteNotas) {
  try {
    auto& u = ObterUtils();
    const auto virgula = aLoteNotas.find(',');
    if (Contem(aLoteNotas, ".xml") && virgula != std::string::npos) {
      const std::string a = rtl::Trim(aLoteNotas.substr(0, virgula)), b = rtl::Trim(aLoteNotas.substr(virgula + 1));
      if (vizPaths::FileExists(a) && vizPaths::FileExists(b)) {
        const std::string xa = u.LoadFromFile(a), xb = u.LoadFromFile(b);
        if (!(EhNFCe(xa) || EhNFCe(xb)) || !(EhCancelamento(xa) || EhCancelamento(xb)))
          throw EvizNFCeException("Não foi informado um XML de autorização ou cancelamento válido.", DiretorioLogErro());
        return xa + "\r\n" + xb;
      }
    }
    // A name too long for a path is content, never looked up on disk.
    if (aLoteNotas.size() < 4096 && aLoteNotas.find('<') == std::string::npos && vizPaths::FileExists(aLoteNotas)) {
      const std::string x = u.LoadFromFile(aLoteNotas);
      if (!EhNFCe(x))
        throw EvizNFCeException("Não foi informado um XML de autorização válido.", DiretorioLogErro());
      return x;
    }
    const std::string x = u.RemoveBOM(aLoteNotas);
    if (!EhNFCe(x)) throw EvizNFCeException("Não foi informado um XML de autorização válido.", DiretorioLogErro());
    if (Contem(x, "</procEventoNFe>") && !Contem(x, "<tpEvento>110111</tpEvento>") &&
        !Contem(x, "<tpEvento>110112</tpEvento>"))
      throw EvizNFCeException("Não foi informado um XML de cancelamento autorizado válido.", DiretorioLogErro());
    return x;
  } catch (const std::exception& e) {
    throw EvizNFCeCarregarLoteNotasImpressaoException(
        std::string("Problema ao carregar lote de notas para impressão: ") + e.what(), DiretorioLogErro());
  }
}

std::string TvizNFCe::AplicarTarjaCancelada(const std::string& aTexto) {
  if (!EhCancelamento(aTexto) || GetValueTag("xLgr", aTexto).empty()) return aTexto;
  const auto ini = aTexto.find("<nfeProc");
  const auto fim = aTexto.find("</nfeProc>", ini == std::string::npos ? 0 : ini);
  const auto evento = aTexto.find("<infEvento");
  const std::string chave =
      evento == std::string::npos ? std::string() : GetValueTag("chNFe", aTexto.substr(evento));
  if (ini == std::string::npos || fim == std::string::npos || chave.empty() ||
      !Contem(aTexto.substr(ini, fim - ini), chave))
    throw EvizNFCeReportException("Os XMLs de envio e cancelamento informados não pertencem a mesma NFC-e",
                                  DiretorioLogErro());
  DefinirParametro("ImprimirTarjaCancelada", "1");
  return aTexto.substr(ini, fim + 10 - ini);
}

void TvizNFCe::ExportarDanfce(const std::string&, const std::string& aLoteNotas, const std::string& aArquivoModelo,
                              int aFormato, const std::string& aExportarParaArquivo) {
  MontarParametrosDanfce();
  DefinirModeloDanfce(aArquivoModelo, aFormato);
  DefinirParametro("FormatoExportacao", std::to_string(aFormato));
  std::string xml = CarregarLoteNotasImpressao(aLoteNotas);
  // There is no save dialog here: without a file nothing is exported.
  if (aExportarParaArquivo.empty()) return;
  xml = AplicarTarjaCancelada(xml);
  DefinirParametro("SalvarComo", aExportarParaArquivo);
  std::string parametros;
  for (const auto& [nome, valor] : FParametros) parametros += nome + "=" + valor + "\r\n";
  auto& danfce = ObterDanfce();
  danfce.SetParams(parametros);
  danfce.SetXML(ObterUtils().RemoveBOM(xml));
  danfce.Exportar();
}

}  // namespace vizNFCe

// The DANFCE of the NFC-e component: the template choice, the loading of the coupon (content, file,
// or a coupon with its cancellation), the cancelled stamp, the previews of a coupon not yet
// authorised, the prints of a coupon issued under EPEC, and the hand-over to the DANFCE print
// component with the print parameters.
#include <dlfcn.h>

#include <array>
#include <filesystem>
#include <vector>

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfce/TvizNFCe.h"
#include "platform/rtl/Encoding.h"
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

vizPrintData::TvizNFCeDanfce& TvizNFCe::EntregarDanfce(const std::string& aXml) {
  std::string parametros;
  for (const auto& [nome, valor] : FParametros) parametros += nome + "=" + valor + "\r\n";
  auto& danfce = ObterDanfce();
  danfce.SetParams(parametros);
  danfce.SetXML(ObterUtils().RemoveBOM(aXml));
  return danfce;
}

std::string TvizNFCe::PrepararDanfce(const std::string& aLoteNotas, const std::string& aArquivoModelo, int aModo) {
  MontarParametrosDanfce();
  DefinirModeloDanfce(aArquivoModelo, aModo);
  return AplicarTarjaCancelada(CarregarLoteNotasImpressao(aLoteNotas));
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
  EntregarDanfce(xml).Exportar();
}

void TvizNFCe::ImprimirDanfce(const std::string&, const std::string& aLoteNotas, const std::string& aArquivoModelo,
                              const std::string& aImpressora) {
  if (UtilizarEscPOS) return ImprimirEscPos(aLoteNotas);
  const std::string xml = PrepararDanfce(aLoteNotas, aArquivoModelo, 1);
  DefinirParametro("Impressora", aImpressora);
  EntregarDanfce(xml).Imprimir();
}

void TvizNFCe::VisualizarDanfce(const std::string&, const std::string& aLoteNotas,
                                const std::string& aArquivoModelo) {
  EntregarDanfce(PrepararDanfce(aLoteNotas, aArquivoModelo, 1)).Visualizar();
}

void TvizNFCe::EditarModeloDanfce(const std::string&, const std::string& aLoteNotas,
                                  const std::string& aArquivoModelo) {
  EntregarDanfce(PrepararDanfce(aLoteNotas, aArquivoModelo, 1)).Editar();
}

// ---- previews of a coupon not yet authorised

std::string TvizNFCe::DocumentoPrevia(const std::string& aLoteNotas) {
  // The coupon as typed (content or file), its declarations taken out so it can stand in the root.
  std::string xml = CarregarLoteNotasImpressao(aLoteNotas);
  for (std::size_t a; (a = xml.find("<?xml")) != std::string::npos;) {
    const std::size_t b = xml.find("?>", a);
    if (b == std::string::npos) break;
    xml.erase(a, b + 2 - a);
  }
  return "<root xmlns=\"http://www.portalfiscal.inf.br/nfe\">" +
         ObterUtils().DynamicRemoveAccents(xml, CaracteresRemoverAcentos) + "</root>";
}

void TvizNFCe::PreverDanfce(const std::string& aLoteNotas, const std::string& aArquivoModelo) {
  MontarParametrosDanfce();
  const std::string documento = DocumentoPrevia(aLoteNotas);
  DefinirParametro("ValidarRegrasNegocio", "0");
  DefinirModeloDanfce(aArquivoModelo, 1);
  EntregarDanfce(documento).Visualizar();
}

void TvizNFCe::ExportarPreverDanfce(const std::string& aLoteNotas, const std::string& aArquivoModelo,
                                    const std::string& aLocalNomeArquivo) {
  try {
    MontarParametrosDanfce();
    DefinirParametro("ValidarRegrasNegocio", "0");
    DefinirModeloDanfce(aArquivoModelo, 1);
    const std::string documento = DocumentoPrevia(aLoteNotas);
    // There is no save dialog here: without a file nothing is exported.
    if (aLocalNomeArquivo.empty()) return;
    DefinirParametro("FormatoExportacao", "1");
    DefinirParametro("SalvarComo", aLocalNomeArquivo);
    EntregarDanfce(documento).Exportar();
  } catch (const std::exception& e) {
    throw EvizNFCeException(std::string("Falha ao Exportar o PDF de previsão: ") + e.what(), DiretorioLogErro());
  }
}

// ---- coupons issued under EPEC

void TvizNFCe::PrepararEPEC(const std::string& aProtEPEC, const std::string& aDataHoraEPEC,
                            const std::string& aArquivoModelo) {
  ValidarProtocoloEPEC(aProtEPEC, aDataHoraEPEC);
  MontarParametrosDanfce();
  DefinirModeloDanfce(aArquivoModelo, 1);
  DefinirParametro("ProtocoloEPEC", aProtEPEC);
  DefinirParametro("DataHoraEPEC", aDataHoraEPEC);
}

void TvizNFCe::ImprimirEPEC(const std::string& aLoteNotas, const std::string& aProtEPEC,
                            const std::string& aDataHoraEPEC, const std::string& aArquivoModelo,
                            const std::string& aImpressora) {
  PrepararEPEC(aProtEPEC, aDataHoraEPEC, aArquivoModelo);
  DefinirParametro("Impressora", aImpressora);
  EntregarDanfce(CarregarLoteNotasImpressao(aLoteNotas)).Imprimir();
}

void TvizNFCe::VisualizarEPEC(const std::string& aLoteNotas, const std::string& aProtEPEC,
                              const std::string& aDataHoraEPEC, const std::string& aArquivoModelo) {
  PrepararEPEC(aProtEPEC, aDataHoraEPEC, aArquivoModelo);
  EntregarDanfce(CarregarLoteNotasImpressao(aLoteNotas)).Visualizar();
}

void TvizNFCe::ExportarEPEC(const std::string& aLoteNotas, const std::string& aProtEPEC,
                            const std::string& aDataHoraEPEC, const std::string& aArquivoModelo, int aFormato,
                            const std::string& aExportarParaArquivo) {
  PrepararEPEC(aProtEPEC, aDataHoraEPEC, aArquivoModelo);
  const std::string xml = CarregarLoteNotasImpressao(aLoteNotas);
  if (aExportarParaArquivo.empty()) return;
  DefinirParametro("SalvarComo", aExportarParaArquivo);
  DefinirParametro("FormatoExportacao", std::to_string(aFormato));
  EntregarDanfce(xml).Exportar();
}

// ---- the receipt printer

void TvizNFCe::LiberarBibliotecaEscPos() {
  if (FBibliotecaEscPos) dlclose(FBibliotecaEscPos);
  FBibliotecaEscPos = nullptr;
}

void* TvizNFCe::CarregarFuncaoEscPos(const char* aNome) {
  if (!FBibliotecaEscPos) {
    // Only the configured file is loaded: a bare name would be looked up on the search path.
    std::error_code ec;
    const std::string caminho = vizPaths::MapPath(BibliotecaEscPos);
    if (caminho.empty() || !std::filesystem::path(caminho).is_absolute() ||
        !std::filesystem::is_regular_file(caminho, ec))
      throw EvizNFCeException::CreateFmt(
          "Não foi possível carregar a biblioteca ESC/POS \"%s\": informe o caminho completo do arquivo em "
          "BibliotecaEscPos.",
          {BibliotecaEscPos}, DiretorioLogErro());
    FBibliotecaEscPos = dlopen(caminho.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!FBibliotecaEscPos) {
      const char* erro = dlerror();
      throw EvizNFCeException::CreateFmt("Não foi possível carregar a biblioteca ESC/POS \"%s\": %s",
                                         {BibliotecaEscPos, std::string(erro ? erro : "")}, DiretorioLogErro());
    }
  }
  void* f = dlsym(FBibliotecaEscPos, aNome);
  if (!f)
    throw EvizNFCeException::CreateFmt("Não encontrou a função %s na biblioteca ESC/POS", {std::string(aNome)},
                                       DiretorioLogErro());
  return f;
}

void TvizNFCe::ImprimirEscPos(const std::string& aLoteNotas) {
  using TConfigGravarValorEscPOS = int (*)(const char*, const char*, const char*);
  using TImprimirEscPOS = int (*)(const char*, const char*, const char*, const char*, const char*, const char*, bool,
                                  int);
  using TAtivarEscPOS = int (*)();
  using TDesativarEscPOS = int (*)();
  const std::string xml = CarregarLoteNotasImpressao(aLoteNotas);
  // Every entry point is found before the printer is touched.
  auto gravar = reinterpret_cast<TConfigGravarValorEscPOS>(CarregarFuncaoEscPos("POS_ConfigGravarValor"));
  auto imprimir = reinterpret_cast<TImprimirEscPOS>(CarregarFuncaoEscPos("POS_Imprimir"));
  auto ativar = reinterpret_cast<TAtivarEscPOS>(CarregarFuncaoEscPos("POS_Ativar"));
  auto desativar = reinterpret_cast<TDesativarEscPOS>(CarregarFuncaoEscPos("POS_Desativar"));
  const auto& e = FEscPosSettings;
  auto b = [](bool v) { return std::string(v ? "1" : "0"); };
  const std::vector<std::array<std::string, 3>> linhas = {
      {"PosPrinter", "Modelo", std::to_string(e.ModeloEscPos)},
      {"PosPrinter", "Porta", e.PortaEscPos},
      {"PosPrinter", "ColunasFonteNormal", std::to_string(e.ColunasFonteNormalEscPos)},
      {"PosPrinter", "EspacoEntreLinhas", std::to_string(e.EspacoEntreLinhasEscPos)},
      {"PosPrinter", "LinhasEntreCupons", std::to_string(e.LinhasEntreCuponsEscPos)},
      {"PosPrinter", "CortaPapel", b(e.CortaPapelEscPos)},
      {"PosPrinter", "PaginaDeCodigo", std::to_string(e.PaginaDeCodigoEscPos)},
      {"PosPrinter", "TraduzirTags", "1"},
      {"PosPrinter", "IgnorarTags", "0"},
      {"PosPrinter", "DecodificarTags", "1"},
      {"PosPrinter", "CodificarPagina", "1"},
      {"PosPrinter", "ControlePorta", "1"},
      {"Danfe", "TipoRelatorio", "1"},
      {"Danfe", "QrCodeLateral", "0"},
      {"Danfe", "ImprimeLogoLateral", "0"},
      {"Danfe", "LogoTipo", ""},
      {"Danfe", "AlinhamentoTexto", "1"},
      {"Danfe", "Resumido", b(e.ResumidoEscPos)},
      {"Danfe", "ImprimeDescAcrescItem", b(e.ImprimeDescAcrescItemEscPos)},
      {"Danfe", "ImprimeNomeFantasia", b(e.ImprimeNomeFantasiaEscPos)}};
  // The library reads single-byte texts (Windows-1252); a character it cannot take is an error,
  // never dropped.
  auto ansi = [](const std::string& aTexto) { return rtl::Utf8ToCp1252(aTexto, rtl::TUnmappable::Error); };
  std::vector<std::array<std::string, 3>> textos;
  for (const auto& l : linhas) textos.push_back({ansi(l[0]), ansi(l[1]), ansi(l[2])});
  auto primeiro = [&](const char* aTag) { return ansi(GetValueTag(aTag, xml)); };
  std::string qr;
  if (rtl::ContainsText(xml, "qrCode")) {
    qr = GetValueTag("qrCode", xml);
    if (qr.rfind("<![CDATA[", 0) == 0 && qr.size() >= 12) qr = qr.substr(9, qr.size() - 12);
    qr = ansi(qr);
  }
  const std::string documento = ansi(xml), prot = primeiro("nProt"), data = primeiro("dhRecbto"),
                    digest = primeiro("digVal"), url = primeiro("urlChave");
  for (const auto& l : textos) gravar(l[0].c_str(), l[1].c_str(), l[2].c_str());
  ativar();
  imprimir(documento.c_str(), qr.c_str(), prot.c_str(), data.c_str(), digest.c_str(), url.c_str(), true,
           e.QtdeCopiasEscPos);
  desativar();
}

}  // namespace vizNFCe

// The NFC-e component's exchange with the state integrator: the request wrapped as an integrator
// message (the SOAP request in Base64) written to the input folder, the answer looked for in the
// output folder and recognised by its session number, and the tax authority's answer taken out of
// it. The output folder is emptied once, before the request is written: an answer that arrives
// while the component is still looking is never deleted unread.
#include <chrono>
#include <filesystem>
#include <thread>

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfce/TvizNFCe.h"
#include "fiscalkit/nfe/TvizNFEInterface.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace vizNFCe {

using namespace vizNFCeUtils;
namespace fs = std::filesystem;

namespace {

// "YYYY-MM-DD-HH-NN-SS-Z" of now (milliseconds without leading zeros).
std::string AgoraIntegrador() {
  const rtl::TDateTime agora = rtl::Now();
  int h = 0, n = 0, s = 0, ms = 0;
  rtl::DecodeTime(agora, h, n, s, ms);
  return rtl::FormatDateTime("yyyy-mm-dd-hh-nn-ss-", agora) + std::to_string(ms);
}

// The text of the first element of that local name below Integrador (any depth), "" when none.
std::string NoIntegrador(vizGov::TvizGovUtils& aUtils, const std::string& aXml, const std::string& aCaminho) {
  std::string v;
  try {
    aUtils.XPathSelectSingleNode(aXml, aCaminho, v, "", true);
  } catch (const std::exception&) {
    return {};
  }
  return v;
}

}  // namespace

std::string TvizNFCe::MetodoIntegrador(const std::string& aMetodo) const {
  return (Ambiente == akHomologacao ? "H" : "") + aMetodo;
}

std::string TvizNFCe::MontarEnvioMFe(const std::string& aDados, const std::string& aVersaoDados,
                                     const std::string& aCUF, const std::string& aDataHora,
                                     const std::string& aValor, const std::string& aNumeroDocumento,
                                     const std::string& aMetodo) {
  const std::string sessao = std::to_string(FIntegrador.NumeroSessao);
  return rtl::Format(LoadTemplate("envio_nfce_mfe.xml"), {sessao, MetodoIntegrador(aMetodo), sessao, aVersaoDados,
                                                          aCUF, aDados, aNumeroDocumento, aDataHora, aValor});
}

std::string TvizNFCe::MontarEnvioMFeSemChave(const std::string& aDados, const std::string& aVersaoDados,
                                             const std::string& aMetodo) {
  const std::string sessao = std::to_string(FIntegrador.NumeroSessao);
  return rtl::Format(LoadTemplate("envio_nfce_sem_chave_mfe.xml"),
                     {sessao, MetodoIntegrador(aMetodo), sessao, aVersaoDados, aDados});
}

std::string TvizNFCe::MontarStatusMFe(const std::string& aDados, const std::string& aVersaoDados,
                                      const std::string& aMetodo, const std::string& aCUF) {
  const std::string sessao = std::to_string(FIntegrador.NumeroSessao);
  return rtl::Format(LoadTemplate("HNfeStatusServico2Soap12.xml"),
                     {sessao, MetodoIntegrador(aMetodo), aDados, sessao, aVersaoDados, aCUF});
}

std::string TvizNFCe::MontarCancelamentoMFe(const std::string& aDados, const std::string& aVersaoDados,
                                            const std::string& aCUF, const std::string& aDataHora,
                                            const std::string& aValor, const std::string& aNumeroDocumento) {
  const std::string sessao = std::to_string(FIntegrador.NumeroSessao);
  return rtl::Format(LoadTemplate("evento_cancelar_mfe.xml"),
                     {sessao, MetodoIntegrador("RecepcaoEvento"), sessao, aVersaoDados, aCUF, aDados,
                      aNumeroDocumento, aDataHora, aValor});
}

std::string TvizNFCe::MontarCancelamentoMFe50b(const std::string& aCUF, const std::string& aNumLote,
                                               const std::string& aLote) {
  // The lot goes inside a CDATA section: a text that would close it is refused, never cut.
  if (aLote.find("]]>") != std::string::npos)
    throw EvizNFCeIntegradorException("O lote do cancelamento contém \"]]>\" e não pode ser enviado ao Integrador.",
                                      DiretorioLogErro());
  return rtl::Format(LoadTemplate("evento_cancelar_mfe.xml"),
                     {std::to_string(FIntegrador.NumeroSessao), MetodoIntegrador("RecepcaoEvento"), aCUF, aNumLote,
                      aLote});
}

std::string TvizNFCe::DataHoraSemSeparadores(const std::string& aXml) {
  std::string dh = GetValueTag("dhEmi", aXml);
  if (dh.empty()) dh = GetValueTag("dhEvento", aXml);
  if (dh.empty()) dh = rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", rtl::Now());
  dh = dh.substr(0, 19);
  std::string r;
  for (char c : dh)
    if (c != '-' && c != ':' && c != 'T' && c != 't' && c != ' ') r += c;
  return r;
}

std::string TvizNFCe::NomeArquivoLogIntegrador(const std::string& aSufixo) const {
  return AgoraIntegrador() + "-" + std::to_string(FIntegrador.NumeroSessao) + "-" + aSufixo + "-nfce.xml";
}

std::string TvizNFCe::TrocarArquivosIntegrador(const std::string& aMensagem, const std::string& aSessao) {
  const std::string log = DiretorioLogErro();
  using E = EvizNFCeCheckParamsException;
  if (rtl::Trim(aMensagem).empty()) throw E("Xml de comunicação não pode ser vazio.", log);
  const std::string entrada = FIntegrador.DiretorioEntrada(), saida = FIntegrador.DiretorioSaida();
  if (FIntegrador.Ativar && (rtl::Trim(entrada).empty() || rtl::Trim(saida).empty()))
    throw E("As propriedades \"DiretorioEntrada\" ou \"DiretorioSaida\" não podem ser vazias se a propriedade "
            "\"Ativar\" estiver configurada como verdadeiro. DiretorioEntrada: " +
                entrada + " DiretorioSaida: " + saida,
            log);
  FPassadasIntegrador = 0;
  try {
    const fs::path pastaSaida = vizPaths::MapPath(saida), pastaEntrada = vizPaths::MapPath(entrada);
    // Whatever an earlier exchange left is cleared before the request goes: from here on every
    // file that appears may be this request's answer.
    try {
      for (const auto& e : fs::directory_iterator(pastaSaida))
        if (e.is_regular_file()) fs::remove(e.path());
    } catch (const std::exception& e) {
      throw EvizNFCeIntegradorException(std::string("Ocorreu um problema ao limpar diretório output: ") + e.what(),
                                        log);
    }
    const std::string pedido = (pastaEntrada / (AgoraIntegrador() + "_" + aSessao + ".xml")).string();
    rtl::SaveFileBytes(pedido, aMensagem);
    const auto inicio = std::chrono::steady_clock::now();
    auto& u = ObterUtils();
    std::string resposta;
    bool achou = false;
    auto tentar = [&](const fs::path& aArquivo) {
      std::string texto = rtl::LoadFileBytes(aArquivo.string());
      for (const char* decl : {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<?xml version=\"1.0\" encoding=\"utf-8\"?>"})
        texto = rtl::StringReplace(texto, decl, "", rtl::rfReplaceAll | rtl::rfIgnoreCase);
      const std::string retorno = NoIntegrador(
          u, texto,
          "//*[local-name()=\"Integrador\"]//*[local-name()=\"Resposta\"]//*[local-name()=\"retorno\"]");
      bool nossa = false;
      if (retorno.size() >= 8) {
        const std::string s = retorno.substr(2, 6);
        nossa = rtl::IsDigits(s) && rtl::SameText(s, aSessao);
      }
      if (nossa) {
        resposta = retorno;
      } else if (rtl::SameText(NoIntegrador(u, texto,
                                            "//*[local-name()=\"Integrador\"]//*[local-name()=\"Identificador\"]//"
                                            "*[local-name()=\"Valor\"]"),
                               aSessao)) {
        resposta = texto;
        nossa = true;
      }
      if (!nossa) return false;
      vizPaths::ForceDirectories(DiretorioLog());
      const fs::path destino = fs::path(DiretorioLog()) / aArquivo.filename();
      fs::copy_file(aArquivo, destino, fs::copy_options::overwrite_existing);
      fs::remove(aArquivo);
      return true;
    };
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      for (const auto& e : fs::directory_iterator(pastaSaida)) {
        if (!e.is_regular_file() || e.path().extension() != ".xml") continue;
        try {
          achou = tentar(e.path());
        } catch (const std::exception&) {
          // Perhaps still being written: once more after a while; a second failure ends it.
          std::this_thread::sleep_for(std::chrono::milliseconds(5000));
          achou = tentar(e.path());
        }
        if (achou) break;
      }
      ++FPassadasIntegrador;
      if (achou) break;
      const auto decorridos =
          std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - inicio).count();
      if (decorridos >= FIntegrador.TimeOut && FPassadasIntegrador >= 4) break;
    }
    if (!achou)
      throw EvizNFCeIntegradorException(
          "Não obteve retorno do Integrador, verifique se o mesmo está executando na máquina ou se as propriedades "
          "DiretorioEntrada e DiretorioSaida foram configurados corretamente.",
          log);
    return resposta;
  } catch (const std::exception& e) {
    throw EvizNFCeIntegradorException(std::string("Ocorreu um problema ao comunicar com Integrador: ") + e.what(),
                                      log);
  }
}

void TvizNFCe::ExtrairRetornoIntegrador(const std::string& aResposta, std::string& aResultado) {
  if (!rtl::ContainsText(aResposta, "Enviado com sucesso + Retorno SEFAZ-CE")) {
    aResultado = aResposta;
    return;
  }
  std::string texto = aResposta;
  if (texto.empty() || texto.back() != '|') texto += '|';
  std::vector<std::string> campos;
  for (std::size_t ini = 0, p; (p = texto.find('|', ini)) != std::string::npos; ini = p + 1)
    campos.push_back(texto.substr(ini, p - ini));
  std::string campo = campos.size() >= 7 ? campos[6] : std::string();
  if (campo.empty()) return;
  campo = rtl::StringReplace(campo, "\r\n", "", rtl::rfReplaceAll);
  if (rtl::ContainsText(campo, "Internal Server Error"))
    throw EvizNFCeIntegradorException("Integrador não respondeu corretamente, resposta: " + campo,
                                      DiretorioLogErro());
  std::string r = rtl::StringReplace(ObterUtils().DecodeBase64(campo), "\r\n", "\n", rtl::rfReplaceAll);
  aResultado = rtl::StringReplace(r, "\n", "\r\n", rtl::rfReplaceAll);
}

}  // namespace vizNFCe

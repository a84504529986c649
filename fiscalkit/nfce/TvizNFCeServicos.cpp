// The NFC-e component's web services: status, synchronous authorisation of one coupon and the
// query by key, through the NF-e service object of manual 6.0 (the same messages, addresses and
// envelopes). A send whose answer is lost is settled by asking for the key before anything is
// sent again, so a coupon is never authorised twice nor lost.
#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "fiscalkit/nfce/TvizNFCe.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace vizNFCe {

using namespace vizNFCeUtils;

namespace {
bool Autorizada(const std::string& aCStat) { return aCStat == "100" || aCStat == "150"; }

// The protNFe element of an answer; empty when it has none.
std::string ProtNFeDe(const std::string& aResposta) {
  const auto ini = aResposta.find("<protNFe");
  const auto fim = aResposta.find("</protNFe>", ini == std::string::npos ? 0 : ini);
  if (ini == std::string::npos || fim == std::string::npos) return {};
  return aResposta.substr(ini, fim + 10 - ini);
}
}  // namespace

vizNFe::TvizNFEInterface& TvizNFCe::ObterServico() {
  auto& d = FNFeData;
  d.ArquivoServidoresHom = ArquivoServidoresHom();
  d.ArquivoServidoresProd = ArquivoServidoresProd();
  d.ServersIni = &ObterArquivoServidores();
  d.Ambiente = Ambiente == akProducao ? vizNFeUtils::akProducao : vizNFeUtils::akHomologacao;
  d.AmbienteStr = Ambiente == akProducao ? "1" : "2";
  d.DiretorioLog = DiretorioLog();
  d.ValidarEsquemaAntesEnvio = ValidarEsquemaAntesEnvio;
  d.TimeOut = TimeOut;
  d.DiretorioTemplates = DiretorioTemplates();
  d.VersaoManual = vizNFeUtils::vm60;
  d.LocalCode = CodigoUFAtual();
  d.UF = FUF;
  d.CNPJ = CNPJ;
  vizGov::TvizGovX& gov = ObterGov();
  if (!FServico) FServico = std::make_unique<vizNFe::TvizNFE60Intf>(&FNFeData, &gov, &ObterUtils());
  FServico->DiretorioLogErro = DiretorioLogErro();
  return *FServico;
}

std::string TvizNFCe::StatusDoServico() {
  CheckConfig();
  ChecarCertificado();
  if (FIntegrador.Ativar) return StatusDoServicoIntegrador();
  try {
    return ObterServico().StatusDoServico();
  } catch (const EvizNFCeException&) {
    throw;
  } catch (const std::exception& e) {
    throw EvizNFCeException(std::string("Erro ao consultar status do serviço: ") + e.what(), DiretorioLogErro());
  }
}

std::string TvizNFCe::ArquivoNotaEnviada(const std::string& aChave) const {
  return DiretorioLog() + rtl::CheckDigitName(aChave, {44}, "chave de acesso") + "-env-sinc.xml";
}

void TvizNFCe::GravarNotaAutorizada(const std::string& aChave, const std::string& aProtNFe) {
  const std::string enviada = ArquivoNotaEnviada(aChave);
  if (!vizPaths::FileExists(enviada)) return;
  const std::string nfe = vizPaths::LoadFromFile(enviada);
  const std::string digVal = GetValueTag("digVal", aProtNFe);
  if (!digVal.empty() && GetValueTag("DigestValue", nfe) != digVal)
    throw EvizNFCeXmlDestinatarioException::CreateFmt(
        "O protocolo da chave %s não corresponde à nota enviada.", {aChave}, DiretorioLogErro());
  const std::string proc = "<nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">" + nfe +
                           aProtNFe + "</nfeProc>";
  rtl::SaveFileBytes(DiretorioXmlDestinatario() + rtl::CheckDigitName(aChave, {44}, "chave de acesso") + "-nfce.xml",
                     proc);
}

std::string TvizNFCe::ConsultarNF(const std::string& aChave) {
  CheckConfig();
  ChecarCertificado();
  if (aChave.size() != 44 || !rtl::IsDigits(aChave))
    throw EvizNFCeCheckParamsException::CreateFmt("Chave de acesso inválida: %s", {aChave}, DiretorioLogErro());
  std::string resposta;
  try {
    resposta = ObterServico().ConsultarNF(aChave);
  } catch (const EvizNFCeException&) {
    throw;
  } catch (const std::exception& e) {
    throw EvizNFCeConsultaException(std::string("Erro ao consultar NFC-e: ") + e.what(), DiretorioLogErro());
  }
  if (ObterUtils().GetValueTag("cStat", resposta).empty())
    throw EvizNFCeConsultaException::CreateFmt("A resposta da consulta da NFC-e %s não pôde ser lida.", {aChave},
                                               DiretorioLogErro());
  const std::string prot = ProtNFeDe(resposta);
  if (Autorizada(ObterUtils().GetValueTag("cStat", resposta, "infProt")) && !prot.empty())
    GravarNotaAutorizada(aChave, prot);
  return resposta;
}

std::string TvizNFCe::EnviarNFSincrono(const std::string& aNumLote, const std::string& aLoteNota, bool aCompactado) {
  const std::string log = DiretorioLogErro();
  if (rtl::Trim(aLoteNota).empty()) throw EvizNFCeCheckParamsException("Favor preencher o parâmetro aLoteNota", log);
  if (vizXmlUtils::nfce::GetNumNotas(aLoteNota) != 1)
    throw EvizNFCeQuantidadeNotasEnviarSincronoException(
        "O lote de notas para envio síncrono deve conter somente uma NFC-e", log);
  if (!IsSignedXml(aLoteNota)) throw EvizNFCeSignatureException("A nota não possui assinatura", log);
  CheckConfig();
  ChecarCertificado();
  const std::string chave = ExtrairChaveNFe(aLoteNota);
  if (chave.size() != 44) throw EvizNFCeCheckParamsException("Chave de acesso da nota não encontrada", log);
  std::string notas = rtl::StringReplace(aLoteNota, "\r", "", rtl::rfReplaceAll);
  notas = rtl::StringReplace(notas, "\n", "", rtl::rfReplaceAll);
  std::string lote = rtl::Format(LoadTemplate("pedido_enviarnota.xml"), {aNumLote, notas, std::string()});
  if (auto p = rtl::LowerCase(lote).find("<indsinc>0</indsinc>"); p != std::string::npos)
    lote.replace(p, 20, "<indSinc>1</indSinc>");
  // Sent before and its answer lost? The authority is asked for the key before anything is sent
  // again: an authorised coupon is answered as it stands, never sent twice.
  if (vizPaths::FileExists(ArquivoNotaEnviada(chave))) {
    std::string consulta;
    try {
      consulta = ConsultarNF(chave);
    } catch (const std::exception& e) {
      throw EvizNFCeException::CreateFmt(
          "A NFC-e %s já foi enviada e não foi possível consultá-la antes de reenviar: %s", {chave, e.what()}, log);
    }
    if (Autorizada(ObterUtils().GetValueTag("cStat", consulta, "infProt"))) return consulta;
  }
  vizPaths::ForceDirectories(DiretorioLog());
  rtl::SaveFileBytes(ArquivoNotaEnviada(chave), notas);
  std::string resposta;
  try {
    resposta = ObterServico().EnviarNFSincrono(aNumLote, lote, aCompactado);
  } catch (const std::exception& e) {
    throw EvizNFCeException(std::string("Erro ao enviar NFC-e (síncrono): ") + e.what() +
                                " Consulte a chave " + chave + " antes de reenviar.",
                            log);
  }
  if (ObterUtils().GetValueTag("cStat", resposta).empty())
    throw EvizNFCeException::CreateFmt("A resposta do envio da NFC-e %s não pôde ser lida. Consulte a chave antes de "
                                       "reenviar.",
                                       {chave}, log);
  const std::string cStat = ObterUtils().GetValueTag("cStat", resposta, "infProt");
  const std::string prot = ProtNFeDe(resposta);
  if (Autorizada(cStat) && !prot.empty()) GravarNotaAutorizada(chave, prot);
  return resposta;
}

}  // namespace vizNFCe

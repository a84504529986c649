// The web services of the MDF-e component: status, synchronous send, query by key and the
// processed manifest (mdfeProc) left in the recipient folder, tied to its send log by key files.
#include <filesystem>

#include "fiscalkit/cte_mdfe/TvizCustomCTe.h"
#include "fiscalkit/cte_mdfe/TvizMDFe.h"
#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/Document.h"

namespace vizMDFe {

namespace {
const std::string kNsWsdl = "http://www.portalfiscal.inf.br/mdfe/wsdl/";
}  // namespace

std::string TvizMDFe::MontarEnvelope(const std::string& aConteudo, const std::string& aTemplate) {
  return ObterGovUtils().CleanXml(
      rtl::Format(ObterTemplate(aTemplate), {ObterCodigoUFLocal(), ObterVersaoLeiaute(), aConteudo}));
}

std::string TvizMDFe::StatusProtocolo(const std::string& aResposta, const std::string& aRaiz) {
  try {
    const xml::Document doc = xml::Document::Parse(aResposta);
    if (doc.Root().Name() != aRaiz) throw std::runtime_error("elemento " + doc.Root().Name());
    const xml::Node prot = doc.Root().Find("infProt");
    return prot ? rtl::Trim(prot.Find("cStat").Text()) : std::string();
  } catch (const std::exception& e) {
    throw EvizMDFeException::CreateFmt("Resposta inválida do servidor (esperado %s): %s", {aRaiz, e.what()});
  }
}

std::string TvizMDFe::StatusDoServicoMDFe() {
  DoOnProgress("StatusDoServicoMDFe: Iniciando consulta de status");
  CheckConfig();
  UpdateIniServidores();
  CheckCertificate();
  vizGov::TvizGovUtils& u = ObterGovUtils();
  const std::string pedido = rtl::Format(ObterTemplate("pedido_status.xml"), {ObterVersaoLeiaute(), ObterTpAmb()});
  u.Log(pedido, "ped-sta", "", u.TimedLogFileName(DiretorioLog(), "ped-sta"), DiretorioLog());
  DoOnProgress("StatusDoServicoMDFe: Validando esquema");
  ValidarEsquema(pedido, "STATUS");
  DoOnProgress("StatusDoServicoMDFe: Iniciando comunicação");
  const std::string url = ObterUrlServico("MDFeStatusServico");
  const std::string envelope = VersaoManual == vizMDFeUtils::vm30b
                                   ? rtl::Format(ObterTemplate("pedido_status_300b.soap"), {pedido})
                                   : MontarEnvelope(pedido, "pedido_status_300a.soap");
  const std::string ns = kNsWsdl + "MDFeStatusServico";
  const std::string resposta =
      ObterGovX().PostSOAP(url, envelope, ns + "/mdfeStatusServicoMDF", "mdfeStatusServicoMDFResult", ns);
  u.Log(resposta, "sta", "", u.TimedLogFileName(DiretorioLog(), "sta"), DiretorioLog());
  DoOnProgress("StatusDoServicoMDFe: Comunicação realizada");
  return resposta;
}

// ---- key files
void TvizMDFe::GravarChaveTemporaria(const std::string& aNome, const std::string& aLogEnvio) {
  const std::string pasta = DiretorioXmlDestinatario();
  rtl::SaveFileBytes(pasta + rtl::CheckDigitName(aNome, {15, 44}, "chave do MDF-e"), "env-lot=" + aLogEnvio + "\r\n");
}

void TvizMDFe::GravarChavesTemporarias(const std::string& aLogEnvio) {
  try {
    std::vector<std::string> ids;
    ObterGovUtils().XPathSelectNodes(ObterGovUtils().LoadLog(DiretorioLog() + aLogEnvio),
                                     "//*[local-name()='infMDFe']/@Id", ids, "", true);
    for (const std::string& id : ids) GravarChaveTemporaria(id.substr(4, 44), aLogEnvio);
  } catch (const std::exception& e) {
    throw EvizMDFeChavesTemporariasException(std::string("Erro na criação da Chave Temporária, ") + e.what());
  }
}

std::string TvizMDFe::LerLogEnvioChave(const std::string& aNome) {
  if (!rtl::IsDigitName(aNome, {15, 44})) return {};
  const std::string arquivo = DiretorioXmlDestinatario() + aNome;
  if (!vizPaths::FileExists(arquivo)) return {};
  std::string linha = vizPaths::LoadFromFile(arquivo);
  while (!linha.empty() && (linha.back() == '\n' || linha.back() == '\r')) linha.pop_back();
  if (linha.rfind("env-lot=", 0) != 0) return {};
  return DiretorioLog() + linha.substr(8);
}

void TvizMDFe::ApagarChaveTemporaria(const std::string& aNome) {
  if (!rtl::IsDigitName(aNome, {15, 44})) return;
  std::error_code ec;
  std::filesystem::remove(DiretorioXmlDestinatario() + aNome, ec);
}

// ---- processed manifest
std::string TvizMDFe::GerarXMLDestinatarioMDFe(const std::string& aChaveMDFe, const std::string& aLogEnvio,
                                               const std::string& aLogConsulta, const std::string& aSalvarComo) {
  auto texto = [](const std::string& t) { return vizPaths::FileExists(t) ? vizPaths::LoadFromFile(t) : t; };
  const std::string envio = texto(aLogEnvio), consulta = texto(aLogConsulta);
  using P = EvizMDFeCheckParamsException;
  if (aChaveMDFe.size() != 44) throw P::CreateFmt("Chave da MDFe deve ter exatamente 44 dígitos: %s", {aChaveMDFe});
  if (!vizMDFeUtils::PossuiSomenteNros(aChaveMDFe))
    throw P::CreateFmt("Chave da MDFe deve ter somente números: %s", {aChaveMDFe});
  if (rtl::Trim(envio).empty()) throw P("Favor informar o conteúdo/caminho do log de envio");
  if (rtl::Trim(consulta).empty()) throw P("Favor informar o conteúdo/caminho do log de consulta");
  const std::string digestEnvio = vizMDFeUtils::GetValueTag("DigestValue", envio);
  const std::string digVal = vizMDFeUtils::GetValueTag("digVal", consulta);
  if (digestEnvio != digVal)
    throw P::CreateFmt("O digVal encontrado no Xml de Envio %s difere do digVal de processamento %s ",
                       {digestEnvio, digVal});
  const std::string mdfe = vizMDFeUtils::ExtrairElementoXml("MDFe", envio);
  if (mdfe.find(aChaveMDFe) == std::string::npos)
    throw EvizMDFeGerarXMLDestinatarioException("Erro ao manipular o log de envio. Favor verificar o seu conteúdo.");
  const std::string prot = vizMDFeUtils::ExtrairElementoXml("protMDFe", consulta);
  if (prot.find(aChaveMDFe) == std::string::npos)
    throw EvizMDFeGerarXMLDestinatarioException("Erro ao manipular o log de consulta. Favor verificar o seu conteúdo.");
  const std::string resultado = rtl::Format(ObterTemplate("envioxml_dest.xml"), {ObterVersaoLeiaute(), mdfe, prot});
  if (!aSalvarComo.empty()) rtl::SaveFileBytes(aSalvarComo, resultado);
  ApagarChaveTemporaria(aChaveMDFe);
  return resultado;
}

std::string TvizMDFe::GerarXMLDestinatarioMDFe(const std::string& aNumDoc, vizMDFeUtils::TTipoOperacaoMDFe aTipo,
                                               const std::string& aLogConsulta) {
  DoOnProgress(rtl::Format("GerarXMLDestinatarioMDFe: aNumDoc = %s / aTipo = %s",
                           {aNumDoc, vizMDFeUtils::TipoOperacaoMDFeToStr(aTipo)}));
  if (aTipo != vizMDFeUtils::toConsultaSituacao && aTipo != vizMDFeUtils::toConsultaRecibo)
    throw EvizMDFeTipoOperacaoXMLDestinatarioException(
        "Não é possível gerar o XML destinatário com a operação informada: " +
        vizMDFeUtils::TipoOperacaoMDFeToStr(aTipo));
  const std::string log = LerLogEnvioChave(aNumDoc);
  if (log.empty()) return {};
  std::string chave = aNumDoc;
  if (aTipo == vizMDFeUtils::toConsultaRecibo) {
    std::string id;
    ObterGovUtils().XPathSelectSingleNode(ObterGovUtils().LoadLog(log), "(//*[local-name()='infMDFe']/@Id)[1]", id, "",
                                          true);
    chave = id.size() >= 44 ? id.substr(id.size() - 44) : id;
  }
  DoOnProgress("GerarXMLDestinatarioMDFe: Iniciando geração com a chave: " + chave);
  const std::string arquivo =
      DiretorioXmlDestinatario() + rtl::CheckDigitName(chave, {44}, "chave do MDF-e") + "-mdfe.xml";
  const std::string r = GerarXMLDestinatarioMDFe(chave, log, aLogConsulta, arquivo);
  if (!r.empty()) {
    DoOnProgress("GerarXMLDestinatarioMDFe: XML destinatário gerado");
    if (aTipo == vizMDFeUtils::toConsultaRecibo) ApagarChaveTemporaria(aNumDoc);
  }
  return r;
}

// ---- sending and query
std::string TvizMDFe::EnviarMDFeSincrono(const std::string& aXmlMDFe) {
  if (VersaoManual < vizMDFeUtils::vm30a)
    throw EvizMDFeException("Só é possível fazer o envio síncrono de MDF-e com versão manual 3.00a ou superior.");
  if (aXmlMDFe.empty()) throw EvizMDFeCheckParamsException("Favor preencher o parâmetro aXmlMDFe");
  CheckConfig();
  UpdateIniServidores();
  ErroArquivoDestinatario.clear();
  vizGov::TvizGovUtils& u = ObterGovUtils();
  // The key is the Id of infMDFe, wherever the attribute stands in the element.
  std::string id;
  try {
    u.XPathSelectSingleNode(aXmlMDFe, "(//*[local-name()='infMDFe']/@Id)[1]", id, "", true);
  } catch (const std::exception&) {
    id.clear();
  }
  if (id.rfind("MDFe", 0) != 0 || !rtl::IsDigitName(id.substr(4), {44}))
    throw EvizMDFeCheckParamsException::CreateFmt(
        "Id do infMDFe inválido para o envio: \"%s\" (esperado MDFe e 44 dígitos)", {id});
  const std::string chave = id.substr(4);
  DoOnProgress("EnviarMDFeSincrono: Chave = " + chave);
  const std::string semAcentos = u.DynamicRemoveAccents(aXmlMDFe, CaracteresRemoverAcentos);
  DoOnProgress("EnviarMDFeSincrono: Iniciando validação do lote");
  ValidarLoteParaEnvio(semAcentos);
  // Sent before and its answer lost (the key file is still there), or answered with duplicity: the
  // key is queried, and a manifest the state holds is answered by its query (which writes its file).
  return vizCTe::EnviarAssentado(
      {vizPaths::FileExists(DiretorioXmlDestinatario() + chave), [&] { return ConsultarMDFe(chave); },
       [this](const std::string& r) {
         const std::string cStat = StatusProtocolo(r, "retConsSitMDFe");
         return cStat == "100" || cStat == "101" || cStat == "132";
       },
       [&] { return EnviarMDFeSincronoUm(aXmlMDFe, semAcentos, chave); },
       [this](const std::string& r) { return StatusProtocolo(r, "retMDFe") == "204"; }},
      [&](const std::string& m) {
        throw EvizMDFeEnviarMDFeException::CreateFmt(
            "O MDF-e %s já foi enviado e não foi possível consultá-lo antes de reenviar: %s", {chave, m});
      });
}

std::string TvizMDFe::EnviarMDFeSincronoUm(const std::string& aXmlMDFe, const std::string& semAcentos,
                                           const std::string& chave) {
  vizGov::TvizGovUtils& u = ObterGovUtils();
  // A resend's logs are its own (the key, else "<key>_2" ...): the key file then points at the send
  // it was made of.
  const std::string idLog = u.UniqueLogId(chave, {"env-lot", "env-lot-sinc", "ret-env-lot-sinc"}, DiretorioLog());
  const std::string nomeEnvio = u.GetLogFileName("env-lot", idLog);
  u.Log(semAcentos, "env-lot", chave, nomeEnvio, DiretorioLog());
  GravarChavesTemporarias(nomeEnvio);
  try {
    const std::string documento = vizMDFeUtils::ExtrairElementoXml("MDFe", aXmlMDFe);
    const std::string envelope = MontarEnvelope(u.CompressBase64Gz(documento), "envioSinc.soap");
    u.Log(envelope, "env-lot-sinc", chave, u.GetLogFileName("env-lot-sinc", idLog), DiretorioLog());
    DoOnProgress("EnviarMDFeSincrono: Iniciando comunicação");
    const std::string ns = kNsWsdl + "MDFeRecepcaoSinc";
    const std::string resposta = ObterGovX().PostSOAP(ObterUrlServico("MDFeRecepcaoSinc"), envelope,
                                                      ns + "/mdfeRecepcao", "mdfeRecepcaoResult", ns);
    u.Log(resposta, "ret-env-lot-sinc", chave, u.GetLogFileName("ret-env-lot-sinc", idLog), DiretorioLog());
    DoOnProgress("EnviarMDFeSincrono: Comunicação realizada");
    if (StatusProtocolo(resposta, "retMDFe") == "100") {
      // The state authorised the manifest: its file is apart from the answer, which is returned
      // whatever happens to the file.
      DoOnProgress("EnviarMDFeSincrono: Iniciando geração do XML Destinatário");
      try {
        GerarXMLDestinatarioMDFe(chave, vizMDFeUtils::toConsultaSituacao, resposta);
      } catch (const std::exception& e) {
        ErroArquivoDestinatario = e.what();
      }
    }
    return resposta;
  } catch (const std::exception& e) {
    throw EvizMDFeEnviarMDFeException(e.what());
  }
}

std::string TvizMDFe::ConsultarSituacao(const std::string& aChaveMDFe) {
  return ExecutarConsulta({"ConsultarMDFe",
                           "pedido_consultasit",
                           {aChaveMDFe},
                           "ped-sit",
                           aChaveMDFe,
                           "CONSULTAMDFE",
                           "MDFeConsulta",
                           "MDFeConsulta",
                           "/mdfeConsultaMDF",
                           "mdfeConsultaMDFResult",
                           "sit",
                           true});
}

std::string TvizMDFe::ConsultarMDFe(const std::string& aChaveMDFe) {
  DoOnProgress("ConsultarMDFe: aChaveMDFe = " + aChaveMDFe);
  CheckConfig();
  UpdateIniServidores();
  ErroArquivoDestinatario.clear();
  if (!vizMDFeUtils::PossuiSomenteNros(aChaveMDFe) || aChaveMDFe.empty())
    throw EvizMDFeCheckParamsException::CreateFmt("Chave da MDFe deve ter somente números: %s", {aChaveMDFe});
  if (aChaveMDFe.size() != 44)
    throw EvizMDFeCheckParamsException::CreateFmt("ID da MDFe deve conter exatamente 44 dígitos: %s", {aChaveMDFe});
  CheckCertificate();
  const std::string resposta = ConsultarSituacao(aChaveMDFe);
  const std::string cStat = StatusProtocolo(resposta, "retConsSitMDFe");
  if (cStat == "100" || cStat == "101" || cStat == "132") {
    DoOnProgress("ConsultarMDFe: Iniciando geração do XML Destinatário");
    try {
      GerarXMLDestinatarioMDFe(aChaveMDFe, vizMDFeUtils::toConsultaSituacao, resposta);
    } catch (const std::exception& e) {
      ErroArquivoDestinatario = e.what();
    }
  }
  return resposta;
}

}  // namespace vizMDFe

// The asynchronous batch reception and its receipt query (both switched off by the tax authority
// after 30 June 2024), the query of manifests not yet closed and the DF-e distribution to an
// interested party, whose documents are kept under their access keys.
#include <ctime>
#include <vector>

#include "fiscalkit/cte_mdfe/TvizMDFe.h"
#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "platform/net/CurlSession.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace vizMDFe {

namespace {
// Service names are appended directly, so the trailing slash must stay. The result is the
// namespace given to PostSOAP and the start of the SOAP action.
const std::string kNsWsdl = "http://www.portalfiscal.inf.br/mdfe/wsdl/";

// Both sides are upper-cased before a plain substring search, so an empty aTrecho matches any
// text.
bool ContemSemCaixa(const std::string& aTexto, const std::string& aTrecho) {
  return rtl::UpperCase(aTexto).find(rtl::UpperCase(aTrecho)) != std::string::npos;
}
}  // namespace

// The date is packed into one yyyymmdd number so that a single comparison decides. 30 June 2024
// gives 20240630 and still returns false; 1 July gives 20240701 and returns true. The day is taken
// in the machine's local time zone, so the switch falls at local midnight.
bool ServicoAssincronoDesativado(std::chrono::system_clock::time_point aAgora) {
  const std::time_t t = std::chrono::system_clock::to_time_t(aAgora);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_year counts from 1900 and tm_mon from 0: for 1 July 2024 they hold 124 and 6, giving 2024 *
  // 10000 + 7 * 100 + 1.
  const int data = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
  return data > 20240630;
}

// Returns the raw answer of the service. Errors raised before the try block keep their own type,
// while those from building the envelope, sending or recording the receipt come out as
// EvizMDFeEnviarMDFeException.
std::string TvizMDFe::EnviarMDFe(const std::string& aXmlMDFe, const std::string& aNumLote) {
  // Tested before the parameters, so after the cutoff even an empty XML is answered with the
  // deactivation message.
  if (ServicoAssincronoDesativado(Relogio()))
    throw EvizMDFeException("Envio assíncrono desativado pela SEFAZ devido implantação da nota técnica 2024.001");
  if (aXmlMDFe.empty()) throw EvizMDFeCheckParamsException("Favor preencher o parâmetro aXmlMDFe");
  vizGov::TvizGovUtils& u = ObterGovUtils();
  if (!u.IsNumber(aNumLote))
    throw EvizMDFeCheckParamsException::CreateFmt("Número de lote deve ter somente números: %s", {aNumLote});
  CheckConfig();
  UpdateIniServidores();
  ErroArquivoDestinatario.clear();
  DoOnProgress("EnviarMDFe: aNumLote = " + aNumLote);
  // The batch number goes into an idLote left empty or "0".
  std::string lote = aXmlMDFe;
  std::string idLote;
  // local-name() finds the tag whatever namespace or prefix the batch declares. A batch that
  // already carries another number keeps it, and aNumLote then serves just for the logs and
  // progress messages.
  if (u.XPathSelectSingleNode(lote, "/*[local-name()='enviMDFe']/*[local-name()='idLote']", idLote, "", true) &&
      (rtl::Trim(idLote).empty() || rtl::Trim(idLote) == "0")) {
    // The search text is rebuilt from the untrimmed idLote, because a value such as " 0 " has to
    // match the XML exactly as it stands.
    lote =
        rtl::StringReplace(lote, "<idLote>" + idLote + "</idLote>", "<idLote>" + aNumLote + "</idLote>", rtl::rfNone);
    DoOnProgress("EnviarMDFe: Valor atribuido à tag idLote: " + aNumLote);
  }
  // Accents go before validation and logging, so the text that is checked and logged is the same
  // one the envelope is built from.
  lote = u.DynamicRemoveAccents(lote, CaracteresRemoverAcentos);
  DoOnProgress("EnviarMDFe: Iniciando validação do lote");
  ValidarLoteParaEnvio(lote);
  // Computed once because the name ties three things together: the logged batch, the temporary
  // keys recorded for it and, after the answer, the receipt number.
  const std::string nomeEnvio = u.GetLogFileName("env-lot", aNumLote);
  u.Log(lote, "env-lot", aNumLote, nomeEnvio, DiretorioLog());
  GravarChavesTemporarias(nomeEnvio);
  try {
    const std::string envelope = u.CompressXml(MontarEnvelope(lote, "envio.soap"));
    DoOnProgress("EnviarMDFe: Iniciando comunicação");
    const std::string ns = kNsWsdl + "MDFeRecepcao";
    const std::string resposta = ObterGovX().PostSOAP(ObterUrlServico("MDFeRecepcao"), envelope,
                                                      ns + "/mdfeRecepcaoLote", "mdfeRecepcaoLoteResult", ns);
    u.Log(resposta, "rec", aNumLote, "", DiretorioLog());
    DoOnProgress("EnviarMDFe: Comunicação realizada");
    const std::string recibo = rtl::Trim(u.GetValueTag("nRec", resposta));
    // An answer without nRec, such as a rejection, records no receipt but is still returned to the
    // caller.
    if (!recibo.empty()) GravarChaveTemporaria(recibo, nomeEnvio);
    return resposta;
  } catch (const std::exception& e) {
    // Just the message text survives; callers cannot tell the original exception type from here.
    throw EvizMDFeEnviarMDFeException(e.what());
  }
}

std::string TvizMDFe::ConsultarReciboMDFe(const std::string& aNumRecibo) {
  if (ServicoAssincronoDesativado(Relogio()))
    throw EvizMDFeException(
        "Consulta resposta do Lote desativado pela SEFAZ devido implantação da nota técnica 2024.001");
  DoOnProgress("ConsultarReciboMDFe: aNumRecibo = " + aNumRecibo);
  CheckConfig();
  UpdateIniServidores();
  ErroArquivoDestinatario.clear();
  vizGov::TvizGovUtils& u = ObterGovUtils();
  // Length is tested before content: 14 digits fail here, while 15 characters including a letter
  // fail at the digit test below.
  if (aNumRecibo.size() != 15)
    throw EvizMDFeCheckParamsException::CreateFmt("Número do Recibo deve ter exatamente 15 dígitos: %s", {aNumRecibo});
  if (!u.IsNumber(aNumRecibo))
    throw EvizMDFeCheckParamsException::CreateFmt("Número do Recibo deve ter somente números: %s", {aNumRecibo});
  CheckCertificate();
  // The fields are filled by position, and most are strings, so two swapped values would still
  // compile. The receipt number appears twice: as the value put into the request and as the
  // identifier in the log names.
  const std::string resposta = ExecutarConsulta({"ConsultarReciboMDFe",
                                                 "pedido_consultarecibo",
                                                 {aNumRecibo},
                                                 "ped-rec",
                                                 aNumRecibo,
                                                 "CONSULTARECIBO",
                                                 "MDFeRetRecepcao",
                                                 "MDFeRetRecepcao",
                                                 "/mdfeRetRecepcao",
                                                 "mdfeRetRecepcaoResult",
                                                 "pro-rec",
                                                 false});
  // Any other status skips the file and leaves ErroArquivoDestinatario empty, as it was cleared
  // above.
  if (StatusProtocolo(resposta, "retConsReciMDFe") == "100") {
    // Authorised: the file is apart from the answer, which is returned whatever happens to it.
    DoOnProgress("ConsultarReciboMDFe: Iniciando geração do XML Destinatário");
    try {
      GerarXMLDestinatarioMDFe(aNumRecibo, vizMDFeUtils::toConsultaRecibo, resposta);
    } catch (const std::exception& e) {
      // A caller that needs the file must check this text after the call, since the failure is not
      // thrown.
      ErroArquivoDestinatario = e.what();
    }
  }
  return resposta;
}

// Two values go into the template: the service text, with its accented letter as a numeric
// character reference, and the taxpayer's tag built from CNPJ. There is no identifier, so the logs
// get an empty one.
std::string TvizMDFe::ConsultarNaoEncerradas() {
  return ExecutarConsulta(
      {"ConsultarNaoEncerradas",
       "pedido_consultanaoencerradas",
       {"CONSULTAR N&#195;O ENCERRADOS", vizMDFeUtils::MontarTagCNPJCPF(VersaoManual != vizMDFeUtils::vm10, CNPJ)},
       "ped-naoenc",
       "",
       "CONSULTANAOENCERRADAS",
       "MDFeConsultaNaoEncerradas",
       "MDFeConsNaoEnc",
       "/mdfeConsNaoEnc",
       "mdfeConsNaoEncResult",
       "ret-naoenc",
       false});
}

// Common path of the receipt and not-closed queries: fill the template, log, validate, wrap, send,
// log the answer. Exceptions pass through unchanged.
std::string TvizMDFe::ExecutarConsulta(const TConsultaMDFe& q) {
  vizGov::TvizGovUtils& u = ObterGovUtils();
  const std::string modelo = ObterTemplate(q.Modelo + ".xml");
  // One value makes three template arguments, anything else makes four. An empty list throws
  // std::out_of_range at at(0), and values beyond the second are ignored.
  const std::string pedido =
      q.Valores.size() == 1
          ? rtl::Format(modelo, {ObterVersaoLeiaute(), ObterTpAmb(), q.Valores[0]})
          : rtl::Format(modelo, {ObterVersaoLeiaute(), ObterTpAmb(), q.Valores.at(0), q.Valores.at(1)});
  u.Log(pedido, q.SufixoPedido, q.Id, "", DiretorioLog());
  DoOnProgress(q.Nome + ": Iniciando validação do esquema");
  // Validation covers the bare request, so it has to run before the SOAP envelope is put around
  // it.
  ValidarEsquema(pedido, q.Comando);
  std::string envelope = VersaoManual == vizMDFeUtils::vm30b
                             ? rtl::Format(ObterTemplate(q.Modelo + "_300b.soap"), {pedido})
                             : MontarEnvelope(pedido, q.Modelo + "_300a.soap");
  if (q.Comprimir) envelope = u.CompressXml(envelope);
  DoOnProgress(q.Nome + ": Iniciando comunicação");
  const std::string ns = kNsWsdl + q.Wsdl;
  // Servico picks the address while Wsdl builds the namespace, and they can differ: the not-closed
  // query uses MDFeConsultaNaoEncerradas for the first and MDFeConsNaoEnc for the second.
  const std::string resposta = ObterGovX().PostSOAP(ObterUrlServico(q.Servico), envelope, ns + q.Acao, q.Resultado, ns);
  u.Log(resposta, q.SufixoResposta, q.Id, "", DiretorioLog());
  DoOnProgress(q.Nome + ": Comunicação realizada");
  return resposta;
}

// Apart from CheckConfig, everything runs inside the try block, so the specific NSU, CPF and CNPJ
// exceptions also reach the caller as EvizMDFeEventosException, with their text quoted in the
// message.
std::string TvizMDFe::ConsultarDistribuicaoDFe(const std::string& aCNPJCPF, const std::string& aNSU,
                                               TNSUKind aTipoNSU) {
  CheckConfig();
  vizGov::TvizGovUtils& u = ObterGovUtils();
  try {
    // Just the exact text "0" escapes the length rule; "00" is rejected.
    if (aNSU != "0") {
      if (aNSU.size() != 15) throw EvizMDFeDFeNSUInvalidaException("NSU deve conter 15 dígitos.");
      if (!vizMDFeUtils::PossuiSomenteNros(aNSU))
        throw EvizMDFeDFeNSUInvalidaException("NSU deve conter somente números.");
    }
    if (aCNPJCPF.size() != 11 && aCNPJCPF.size() != 14)
      throw EvizMDFeDFeCNPJInvalidoException("Para CNPJ utilize 14 dígitos, para CPF utilize 11 dígitos.");
    if (aCNPJCPF.size() == 11 && !u.ValidateCPF(aCNPJCPF)) throw EvizMDFeDFeCPFInvalidoException("CPF é inválido.");
    if (aCNPJCPF.size() == 14 && !u.ValidateCNPJ(aCNPJCPF)) throw EvizMDFeDFeCNPJInvalidoException("CNPJ é inválido.");
    const std::string emissor = aCNPJCPF.size() == 11 ? "<CPF>" + aCNPJCPF + "</CPF>" : "<CNPJ>" + aCNPJCPF + "</CNPJ>";
    // "0" (from the start) travels as the schema's 15 digits.
    const std::string numero = aNSU == "0" ? std::string(15, '0') : aNSU;
    // nkUltimo sends the number as ultNSU, the last one already known; any other kind asks for
    // that one NSU.
    const std::string nsu = aTipoNSU == TNSUKind::nkUltimo ? "<distNSU><ultNSU>" + numero + "</ultNSU></distNSU>"
                                                           : "<consNSU><NSU>" + numero + "</NSU></consNSU>";
    const std::string pedido =
        rtl::Trim(rtl::Format(ObterTemplate("consulta_distribuicaodfe.xml"), {ObterTpAmb(), emissor, nsu}));
    CheckCertificate();
    ValidarEsquema(pedido, "DISTRIBUICAODFE");
    u.Log(pedido, "env-dfe", "1", u.GetLogFileName("env-dfe", "1"), DiretorioLog());
    const std::string envelope =
        u.CleanXml(rtl::Format(ObterTemplate("consulta_dfe_300a.soap"), {ObterCodigoUFLocal(), "1.00", pedido}));
    const std::string ns = kNsWsdl + "MDFeDistribuicaoDFe";
    // The action here is the namespace alone, unlike the other calls, which append an operation
    // path.
    const std::string resposta =
        ObterGovX().PostSOAP(ObterUrlServico("MDFeConsultaDFe"), envelope, ns, "mdfeDistDFeInteresseResult", ns);
    DoOnProgress("Iniciando a comunicação da consulta DFe");
    u.Log(resposta, "ret-dfe", "", "", DiretorioLog());
    return resposta;
  } catch (const std::exception& e) {
    throw EvizMDFeEventosException(
        std::string("Um problema foi encontrado durante a Consulta de Distribuição DF-e: \"") + e.what() + "\"");
  }
}

// Any status other than 138 returns quietly, before a folder is created.
void TvizMDFe::TratarXMLRetornoDFe(const std::string& aXML, const std::string& aDiretorio) {
  vizGov::TvizGovUtils& u = ObterGovUtils();
  if (rtl::Trim(u.GetValueTag("cStat", aXML)) != "138") return;
  std::string pasta = rtl::Trim(aDiretorio).empty() ? DiretorioXmlDestinatario() + "DFe/" : u.ExpandPath(aDiretorio);
  // File names are joined to pasta by plain concatenation, so it must end in a delimiter.
  pasta = vizPaths::IncludeTrailingDelimiter(pasta);
  if (!vizPaths::vizDirectoryExists(pasta) && !vizPaths::ForceDirectories(pasta))
    throw EvizMDFeDFeException::CreateFmt("Não foi possível criar a pasta %s", {pasta});
  std::vector<std::string> documentos;
  u.XPathSelectNodes(aXML, "//*[local-name()='docZip']", documentos, "", true);
  // Documents are saved one by one: if the third fails, the first two stay on disk and the rest
  // are not processed. Messages count from 1, hence i + 1.
  for (std::size_t i = 0; i < documentos.size(); ++i) {
    std::string documento;
    try {
      // The size limit is handed to the decompression because a small docZip can expand to a very
      // large text.
      documento = u.DecompressBase64Gz(rtl::Trim(documentos[i]), net::kDownloadMaxResponseBytes, "docZip");
    } catch (const std::exception& e) {
      throw EvizMDFeDescompactarXMLException::CreateFmt("Não foi possível descompactar o docZip %s: %s",
                                                        {std::to_string(i + 1), e.what()});
    }
    // Documents without a chMDFe tag are skipped without an error, as there is no key to name them
    // by.
    if (documento.find("<chMDFe>") == std::string::npos) continue;
    // The file is named after the key alone: anything but 44 digits never becomes a path.
    const std::string chave = rtl::Trim(u.GetValueTag("chMDFe", documento));
    if (!rtl::IsDigitName(chave, {44}))
      throw EvizMDFeDFeException::CreateFmt("Chave inválida no docZip %s da distribuição: \"%s\"",
                                            {std::to_string(i + 1), chave});
    std::string terminacao = "-mdfe.xml";
    // The space after the tag name makes this match an opening tag with attributes, not the
    // closing one. Documents without it keep the "-mdfe.xml" ending.
    if (ContemSemCaixa(documento, "<procEventoMDFe ")) {
      const std::string tp = rtl::Trim(u.GetValueTag("tpEvento", documento));
      // An event type that is not listed but has six digits becomes the ending itself: 999999
      // gives "-999999.xml". Anything else throws, because this text goes into the file name.
      if (tp == "110111") terminacao = "-can.xml";
      else if (tp == "110112") terminacao = "-enc.xml";
      else if (tp == "110114") terminacao = "-inccond.xml";
      else if (tp == "110115") terminacao = "-incdfe.xml";
      else if (tp == "110116") terminacao = "-pagtoop.xml";
      else if (tp == "110118") terminacao = "-alteracaopagserv.xml";
      else if (rtl::IsDigitName(tp, {6})) terminacao = "-" + tp + ".xml";
      else
        throw EvizMDFeDFeException::CreateFmt("Tipo de evento inválido no docZip %s da distribuição: \"%s\"",
                                              {std::to_string(i + 1), tp});
    }
    u.SaveToFileUtf8(documento, pasta + chave + terminacao);
  }
}

}  // namespace vizMDFe

// The NFC-e component's recipient side: the check of a finished recipient file (schema, signature
// and the protocol's digest), the recipient files built from logs, and the e-mails (the authorised
// coupon, its XML first and its DANFCE PDF second; its cancellation; given files), from copies in
// a folder only this process reads.
#include <filesystem>

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizEventosXML.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizXMLLogs.h"
#include "fiscalkit/foundation/vizXmlCancelamentoDestinatario.h"
#include "fiscalkit/foundation/vizXmlDestinatario.h"
#include "fiscalkit/nfce/TvizNFCe.h"
#include "fiscalkit/nfe/PastaPrivada.h"
#include "fiscalkit/nfe/TvizNFEInterface.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace vizNFCe {

using namespace vizNFCeUtils;

// Blank text, including text of spaces only, raises instead of returning false. The schema check
// is handed over as a callback, so the shared validator decides when it runs, and aErrorList is
// passed through to it.
bool TvizNFCe::ValidarArquivoXmlDestinatario(const std::string& aXml, rtl::TStringList* aErrorList) {
  if (rtl::Trim(aXml).empty())
    throw EvizNFCeValidarArquivoXmlDestinatarioException("Xml sem conteúdo, informar um xml válido.",
                                                         DiretorioLogErro());
  return vizXmlDestinatario::ValidarArquivoXmlDestinatario(
      aXml, [&] { ValidarEsquema(aXml, "XMLDESTINATARIO"); }, aErrorList);
}

// Builds the recipient file of an event from two logs, both required: the one sent and the one of
// the query. An empty argument raises before anything is loaded, and aIDEvento is passed on
// without a check here.
std::string TvizNFCe::GerarXMLEventoDestinatario(const std::string& aIDEvento, const std::string& aLogEvento,
                                                 const std::string& aLogRetEvento, const std::string& aSalvarComo) {
  const std::string log = DiretorioLogErro();
  if (aLogEvento.empty()) throw EvizNFCeEventoCheckParams("Log de envio do evento não informado", log);
  if (aLogRetEvento.empty()) throw EvizNFCeEventoCheckParams("Log de consulta não informado", log);
  const vizEventosXML::TvizEventosXMLLogs logs(vizEventosXML::TFamiliaEventos::NFCe, log);
  vizEventosXML::TvizEventosXmlDestinatario b(vizEventosXML::TFamiliaEventos::NFCe, log);
  b.Template = LoadTemplate("evento_dest.xml");
  b.IdEvento = aIDEvento;
  b.DiretorioXmlDestinatario = DiretorioXmlDestinatario();
  b.DiretorioLog = DiretorioLog();
  b.LogEnvio = logs.LoadLog(aLogEvento, DiretorioLog());
  // Only the query log has its SOAP envelope removed before it reaches the builder; the sent log
  // is assigned just as it was loaded.
  b.LogConsRec = vizEventosXML::TvizEventosXMLUtils::Eventos_DesenveloparSOAP(logs.LoadLog(aLogRetEvento, DiretorioLog()));
  b.SalvarComo = aSalvarComo;
  return b.GerarXmlDestinatario();
}

std::string TvizNFCe::GerarXMLCancelamentoDestinatario(const std::string& aIDNFCe,
                                                       const std::string& aContentLogPedCanc,
                                                       const std::string& aContentLogRetCanc,
                                                       const std::string& aSalvarComo) {
  // The two logs are forwarded as texts, not looked up here, so a caller that holds log names must
  // load them first, as EnviarNotaCanceladaDestinatario does.
  return vizXmlCancelamentoDestinatario::nfce::MontarXmlCancelamentoDestinatario(
      aIDNFCe, aContentLogPedCanc, aContentLogRetCanc, DiretorioLog(), DiretorioTemplates(), FUF,
      DiretorioXmlDestinatario(), aSalvarComo, fVersaoManual, DiretorioLogErro());
}

std::string TvizNFCe::GerarxmlDestinatarioInutilizacao(const std::string& aRetornoInutilizacao,
                                                       const std::string& aEnvioInutilizacao) {
  using vizXmlCancelamentoDestinatario::LimparLog;
  // The template receives the request first and the reply second, so its placeholders must keep
  // that order. Each text loses its XML header because a declaration is allowed only at the very
  // start of a document, and these two are embedded inside another one.
  return rtl::Format(LoadTemplate("inutxml_dest.xml"), {LimparLog(RemoveHeaderXml(aEnvioInutilizacao)),
                                                        LimparLog(RemoveHeaderXml(aRetornoInutilizacao))});
}

namespace {

// Copies aOrigem over aDestino through a new file renamed into place: a target that cannot be
// replaced is never deleted first, and a missing source leaves it as it was.
void CopiarArquivo(const std::string& aOrigem, const std::string& aDestino, const std::string& aLog) {
  try {
    // The temporary file sits beside the target, which keeps the rename within one folder; a
    // rename across file systems would fail.
    const std::string temp = aDestino + ".copia";
    rtl::SaveFileBytes(temp, vizPaths::LoadFromFile(aOrigem));
    std::filesystem::rename(temp, aDestino);
  } catch (const std::exception&) {
    // The error_code overload keeps a failed clean-up from throwing in place of the exception
    // raised below.
    std::error_code ec;
    std::filesystem::remove(aDestino + ".copia", ec);
    throw EvizNFCeXmlDestinatarioException("A cópia do arquivo no local " + aDestino + " não encontrado", aLog);
  }
}

}  // namespace

// Mails one coupon in three stages: put its XML in the private folder, render the PDF from that
// same copy when the settings ask for it, then send both. With either log given the XML is built
// from the logs; with both empty it must already be in the recipient folder. Any failure on the
// way raises before a mail goes out.
void TvizNFCe::EnviarNotaDestinatario(const std::string& aIDNFCe, const std::string& aLogEnvio,
                                      const std::string& aLogRecibo) {
  const std::string log = DiretorioLogErro();
  // The key names the files: only 44 digits.
  if (!rtl::IsDigitName(aIDNFCe, {44}))
    throw EvizNFCeCheckParamsException::CreateFmt("Chave da NFC-e inválida para o e-mail ao destinatário: %s",
                                                  {aIDNFCe}, log);
  if (rtl::Trim(FEmailSettings.EmailDestinatario).empty())
    throw EvizNFCeCheckParamsException(
        "O endereço de email do destinatário deve ser preenchido antes de executar o envio.", log);
  // Declared at function level so that the folder object is still alive while EnviarEmail reads
  // the attachments.
  vizNFe::TPastaPrivada privada;
  const std::string xml = privada.Caminho(aIDNFCe + "-nfce.xml"), pdf = privada.Caminho(aIDNFCe + ".pdf");
  if (!aLogEnvio.empty() || !aLogRecibo.empty()) {
    // Built from the logs; the copy mailed is written here whatever SalvarLogsEmDisco says, and a
    // text that is not the authorised coupon (the builder's digest message) is an error, not a mail.
    const std::string proc = GerarXMLEnvioDestinatario(aIDNFCe, aLogEnvio, aLogRecibo, "");
    // Both marks are required. "<nfeProc" is searched without its closing bracket because
    // attributes may follow the name, and "</protNFe>" shows that the protocol was included to its
    // end.
    if (proc.find("<nfeProc") == std::string::npos || proc.find("</protNFe>") == std::string::npos)
      throw EvizNFCeXmlDestinatarioException::CreateFmt(
          "O arquivo do destinatário da NFC-e %s não pôde ser montado a partir dos logs: %s", {aIDNFCe, proc}, log);
    rtl::SaveFileBytes(xml, proc);
  } else {
    const std::string pasta = DiretorioXmlDestinatario();
    std::string origem = pasta + aIDNFCe + ".xml";
    // The plain name, key plus ".xml", has priority; the "-nfce.xml" form is tried only when the
    // first is absent. The mailed copy is named "-nfce.xml" in both cases.
    if (!vizPaths::FileExists(origem)) origem = pasta + aIDNFCe + "-nfce.xml";
    if (!vizPaths::FileExists(origem))
      throw EvizNFCeXmlDestinatarioException::CreateFmt("Xml da NFCe: %s na pasta XMLDestinatário não encontrado.",
                                                        {aIDNFCe}, log);
    CopiarArquivo(origem, xml, log);
  }
  std::string anexos = xml;
  if (FEmailSettings.AnexarDanfcePDF) {
    ExportarDanfce("0000", vizPaths::LoadFromFile(xml), "", 1, pdf);
    // The export call gives no result that is tested here, so the presence of the file is what
    // tells whether there is a PDF to attach.
    if (!vizPaths::FileExists(pdf))
      throw EvizFileNotFoundException::CreateFmt("Arquivo não Encontrado: %s ", {pdf}, log);
    // Attachments travel as one string with a line break between paths, so the XML stays first and
    // the PDF follows it.
    anexos += "\r\n" + pdf;
  }
  EnviarEmail(FEmailSettings.EmailDestinatario, anexos);
}

// Common last step of the three mail methods. Any standard exception from the sending object is
// raised again as EvizNFCeException, with the recipient and the original message in the text, so
// callers see one type for a failed delivery.
void TvizNFCe::EnviarEmail(const std::string& aPara, const std::string& aAnexos) {
  try {
    ObterGov().SendEmail(aPara, aAnexos);
  } catch (const std::exception& e) {
    throw EvizNFCeException::CreateFmt("Erro ao enviar e-mail ao destinatário: %s: %s", {aPara, std::string(e.what())},
                                       DiretorioLogErro());
  }
}

// Mails the cancellation of a coupon. Key and recipient are checked before any file is touched;
// then the attachment is built from the logs or taken from the recipient folder. The log branch
// also leaves a file in that folder, which a later call without logs can find.
void TvizNFCe::EnviarNotaCanceladaDestinatario(const std::string& aIDNFCe, const std::string& aLogPedCanc,
                                               const std::string& aLogRetCanc, const std::string& aEmailDestinatario) {
  const std::string log = DiretorioLogErro();
  if (!rtl::IsDigitName(aIDNFCe, {44}))
    throw EvizNFCeCheckParamsException::CreateFmt("Chave da NFC-e inválida para o e-mail ao destinatário: %s",
                                                  {aIDNFCe}, log);
  // A blank argument, even one of spaces only, falls back to the address in the settings. Trimming
  // serves the test alone: the chosen text is passed on unchanged.
  const std::string para =
      rtl::Trim(aEmailDestinatario).empty() ? FEmailSettings.EmailDestinatario : aEmailDestinatario;
  if (rtl::Trim(para).empty())
    throw EvizNFCeCheckParamsException(
        "O endereço de email do destinatário deve ser preenchido antes de executar o envio.", log);
  const std::string pasta = DiretorioXmlDestinatario();
  // When both files are stored and no logs are given, the "-can.xml" file is mailed and the
  // "-caneve.xml" one is ignored.
  const std::string antigo = pasta + aIDNFCe + "-can.xml", evento = pasta + aIDNFCe + "-caneve.xml";
  vizNFe::TPastaPrivada privada;
  std::string anexo;
  // One log is enough to enter this branch, and from then on stored files are not used as a
  // fallback: a request without the event raises instead.
  if (!aLogPedCanc.empty() || !aLogRetCanc.empty()) {
    using Logs = vizXMLLogs::TvizNFCeXMLLogs;
    // Loaded here rather than in the builder, so that the request text can be inspected before
    // anything is assembled from it.
    const std::string pedido = Logs::LoadLog(aLogPedCanc, DiretorioLog(), log);
    const std::string retorno = Logs::LoadLog(aLogRetCanc, DiretorioLog(), log);
    if (pedido.find("<evento") == std::string::npos)
      throw EvizNFCeXmlDestinatarioException::CreateFmt(
          "O log do pedido de cancelamento da NFC-e %s não contém o evento de cancelamento.", {aIDNFCe}, log);
    const std::string texto = GerarXMLCancelamentoDestinatario(aIDNFCe, pedido, retorno, "");
    if (rtl::Trim(texto).empty())
      throw EvizNFCeXmlDestinatarioException::CreateFmt(
          "O arquivo de cancelamento da NFC-e %s não pôde ser montado a partir dos logs.", {aIDNFCe}, log);
    // The file built is kept in the recipient folder as the cancellation file of the key.
    vizPaths::ForceDirectories(pasta);
    anexo = privada.Caminho(aIDNFCe + "-caneve.xml");
    rtl::SaveFileBytes(anexo, texto);
    // This happens before the mail is sent, so the stored cancellation file remains even if
    // delivery fails. The attachment is the private copy, not this one.
    CopiarArquivo(anexo, evento, log);
  } else if (vizPaths::FileExists(antigo)) {
    anexo = privada.Caminho(aIDNFCe + "-can.xml");
    CopiarArquivo(antigo, anexo, log);
  } else if (vizPaths::FileExists(evento)) {
    anexo = privada.Caminho(aIDNFCe + "-caneve.xml");
    CopiarArquivo(evento, anexo, log);
  } else {
    throw EvizNFCeXmlDestinatarioException::CreateFmt(
        "Xml de Cancelamento da NFe: %s não foi encontrado na pasta XMLDestinatário.", {aIDNFCe}, log);
  }
  EnviarEmail(para, anexo);
}

// Mails files chosen by the caller. A PDF or an XML is mandatory, so aOutros alone is refused.
// Every attachment is resolved before the single send at the end, and one missing file stops the
// whole mail.
void TvizNFCe::EnviarNotaDestinatarioAnexos(const std::string& aArquivoPDF, const std::string& aArquivoXML,
                                            const std::string& aOutros) {
  const std::string log = DiretorioLogErro();
  if (aArquivoPDF.empty() && aArquivoXML.empty())
    throw EvizNFCeCheckParamsException("É necessário informar pelo menos um arquivo para anexar no email", log);
  if (rtl::Trim(FEmailSettings.EmailDestinatario).empty())
    throw EvizNFCeCheckParamsException(
        "O endereço de email do destinatário deve ser preenchido antes de executar o envio.", log);
  // A name too long for a path or holding markup is content, never looked up on disk.
  auto arquivo = [](const std::string& aNome) {
    // The cheap tests come first and short-circuit the disk lookup: text such as "<NFe>" stops at
    // the bracket, and 4096 characters or more stop at the size. An empty name is also answered
    // with false.
    return !aNome.empty() && aNome.size() < 4096 && aNome.find('<') == std::string::npos &&
           vizPaths::FileExists(aNome);
  };
  // The PDF has to be an existing file; unlike the XML, its content cannot be passed in the
  // argument.
  if (!aArquivoPDF.empty() && !arquivo(aArquivoPDF))
    throw EvizFileNotFoundException::CreateFmt("Arquivo: [%s] PDF da danfce não foi encontrado", {aArquivoPDF}, log);
  vizNFe::TPastaPrivada privada;
  std::vector<std::string> anexos;
  if (!aArquivoPDF.empty()) anexos.push_back(aArquivoPDF);
  if (!aArquivoXML.empty()) {
    // The argument is tried as a file name first and as XML text second. Text that is neither
    // raises, with the whole argument quoted in the message.
    if (arquivo(aArquivoXML)) {
      anexos.push_back(aArquivoXML);
    } else if (ObterUtils().IsValidXml(aArquivoXML)) {
      // No key is given to this method, so the file is named by the current time: day, month,
      // four-digit year, hour, minute ("nn") and second, 14 digits in all.
      const std::string temp = privada.Caminho(rtl::FormatDateTime("ddmmyyyyhhnnss", Agora()) + ".xml");
      rtl::SaveFileBytes(temp, aArquivoXML);
      anexos.push_back(temp);
    } else {
      throw EvizFileNotFoundException::CreateFmt("Arquivo: [%s] XML da NFCe não foi encontrado", {aArquivoXML}, log);
    }
  }
  if (!aOutros.empty())
    for (const std::string& nome : ObterUtils().ParseString(aOutros, ",")) {
      // Spaces around the commas are dropped, so "a.pdf, b.pdf" gives two usable names. An item
      // that is empty after trimming counts as not found and raises.
      const std::string n = rtl::Trim(nome);
      if (!arquivo(n))
        throw EvizFileNotFoundException::CreateFmt("Arquivo %s não encontrado para anexar ao email.", {n}, log);
      anexos.push_back(n);
    }
  std::string lista;
  // The separator goes before each path except the first, so "a.pdf" and "b.xml" become two lines
  // with no empty one at either end. The order is PDF, XML, then the others.
  for (const auto& a : anexos) lista += (lista.empty() ? "" : "\r\n") + a;
  EnviarEmail(FEmailSettings.EmailDestinatario, lista);
}

}  // namespace vizNFCe

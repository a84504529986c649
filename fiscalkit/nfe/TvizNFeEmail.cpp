// The recipient's e-mail of the NF-e component: files the caller wrote (DANFE PDF, NF-e XML and
// others) mailed with the e-mail settings as they are at the call, and the test of those settings.
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfe/PastaPrivada.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "platform/rtl/StrUtils.h"

namespace vizNFe {

// Throws for the first empty field in the order of the table, so the caller learns of one problem
// at a time. The recipient's address is not among the fields checked.
void TvizNFe::ChecarConfiguracaoEmail() {
  const auto& m = EmailSettings();
  // The emptiness tests are evaluated when the table is built, so it reflects the settings at the
  // moment of the call.
  const std::pair<bool, const char*> campos[] = {
      {m.ServidorSmtp.empty(), "ServidorSmtp"}, {m.Porta == 0, "Porta"},       {m.Usuario.empty(), "Usuário"},
      {m.Senha.empty(), "Senha"},               {m.Assunto.empty(), "Assunto"}, {m.Mensagem.empty(), "Mensagem"},
  };
  for (const auto& [vazio, rotulo] : campos)
    if (vazio)
      throw EvizNFeException::CreateFmt("O campo %s da configuração de e-mail está vazio.", {rotulo},
                                        DiretorioLogErro());
}

namespace {
// Sends through the mailer; its failure becomes the caller's own exception, naming the recipient.
template <class Erro, class Mailer>
void EnviarComErroDe(Mailer& gov, const std::string& destinatario, const std::string& anexos,
                     const std::string& log) {
  try {
    // The attachments travel as one string of paths separated by CRLF; an empty string sends the
    // message without any.
    gov.SendEmail(destinatario, anexos);
  } catch (const std::exception& e) {
    throw Erro::CreateFmt("Erro ao enviar e-mail ao destinatário: %s: %s", {destinatario, std::string(e.what())}, log);
  }
}
}  // namespace

// Sends to the recipient of the e-mail settings. The cancellation mail does not pass through here,
// because it accepts another address and reports its own exception type.
void TvizNFe::EnviarAoDestinatario(const std::string& aAnexos) {
  EnviarComErroDe<EvizNFeEnviarNotaDestinatarioException>(ObterGov(), EmailSettings().EmailDestinatario, aAnexos,
                                                          DiretorioLogErro());
}

// Reports by return value instead of throwing: an empty string means that the test message was
// sent, otherwise the text holds the cause.
std::string TvizNFe::TestarEmailConfig() {
  auto& m = EmailSettings();
  // These must be copies: m refers to the live settings, whose subject and message are overwritten
  // for the test.
  const std::string assunto = m.Assunto, mensagem = m.Mensagem;
  std::string resultado;
  try {
    AtualizarNFeData();
    ChecarConfiguracaoEmail();
    // Replaced only after the check, so that an empty subject or message of the user is still
    // detected.
    m.Assunto = "Teste de configuração de e-mail do Componente NFe";
    m.Mensagem = "Se você recebeu este email é porque suas configurações estão corretas!";
    ObterGov().SendEmail(m.EmailDestinatario, "");
  } catch (const std::exception& e) {
    resultado = std::string("Erro ao testar configurações de email: ") + e.what();
  }
  // Placed after the catch so that the user's texts come back whether the sending worked or
  // failed.
  m.Assunto = assunto;
  m.Mensagem = mensagem;
  return resultado;
}

// Mails files that already exist. The checks are spread over the method but all precede the
// sending, so one missing file means that no message goes out. A missing file from aOutros is
// reported before a missing PDF or XML.
void TvizNFe::EnviarNotaDestinatarioAnexos(const std::string& aArquivoPDF, const std::string& aArquivoXML,
                                           const std::string& aOutros) {
  AtualizarNFeData();
  const std::string log = DiretorioLogErro();
  std::string anexos;
  // Joins the paths with CRLF and no trailing break, giving for instance "a.pdf\r\na.xml".
  auto anexar = [&](const std::string& aArquivo) { anexos += (anexos.empty() ? "" : "\r\n") + aArquivo; };
  if (!aArquivoPDF.empty()) anexar(vizPaths::MapPath(aArquivoPDF));
  if (!aArquivoXML.empty()) anexar(vizPaths::MapPath(aArquivoXML));
  if (!aOutros.empty())
    for (const std::string& nome : vizPaths::SepararPorDelimitadores(aOutros, ",")) {
      // Blanks around the commas are dropped, so "a.txt, b.txt" names two files.
      const std::string arquivo = rtl::Trim(nome);
      if (!vizPaths::FileExists(vizPaths::MapPath(arquivo)))
        throw EvizNFeCheckParams::CreateFmt("Arquivo %s não encontrado para anexar ao email.", {arquivo}, log);
      anexar(vizPaths::MapPath(arquivo));
    }
  // Files in aOutros alone are not enough: the PDF or the XML has to be given.
  if (aArquivoPDF.empty() && aArquivoXML.empty())
    throw EvizCheckParams("É necessário informar pelo menos um arquivo para Anexar no Email", log);
  if (!aArquivoPDF.empty() && !vizPaths::FileExists(vizPaths::MapPath(aArquivoPDF)))
    throw EvizFileNotFoundException::CreateFmt("Arquivo: [%s] PDF da danfe não foi encontrado", {aArquivoPDF}, log);
  if (!aArquivoXML.empty() && !vizPaths::FileExists(vizPaths::MapPath(aArquivoXML)))
    throw EvizFileNotFoundException::CreateFmt("Arquivo: [%s] XML da NFe não foi encontrado", {aArquivoXML}, log);
  EnviarAoDestinatario(anexos);
}

// Obtains the note's XML, from the logs or from the recipient folder, adds the DANFE when
// AnexarDanfePDF is on and mails the result. The settings are checked first, so an incomplete
// configuration stops the call before files are produced.
void TvizNFe::EnviarNotaDestinatario(const std::string& aIDNFe, const std::string& aLogEnvio,
                                     const std::string& aLogRecibo) {
  AtualizarNFeData();
  ChecarConfiguracaoEmail();
  const std::string log = DiretorioLogErro();
  // The key names the files: only 44 digits.
  if (!rtl::IsDigitName(aIDNFe, {44}))
    throw EvizNFeCheckParams::CreateFmt("Chave da NF-e inválida para o e-mail ao destinatário: %s", {aIDNFe}, log);
  // The attachments are created under this folder object, which stays in scope until the mailer
  // has returned.
  TPastaPrivada pasta;
  const std::string xml = pasta.Caminho(aIDNFe + "-nfe.xml"), pdf = pasta.Caminho(aIDNFe + ".pdf");
  // One of the two logs is enough to have the XML generated; the stored copy is looked for when
  // both are empty.
  if (!aLogEnvio.empty() || !aLogRecibo.empty()) {
    GerarXMLEnvioDestinatario(aIDNFe, aLogEnvio, aLogRecibo, xml);
  } else {
    const std::string pastaDest = vizPaths::IncludeTrailingDelimiter(DiretorioXmlDestinatario());
    // The plain name is tried first, then the one ending in -nfe.xml. Whichever is found is
    // copied, so the attachment is named key-nfe.xml in both cases.
    std::string origem = pastaDest + aIDNFe + ".xml";
    if (!vizPaths::FileExists(origem)) origem = pastaDest + aIDNFe + "-nfe.xml";
    if (!vizPaths::FileExists(origem))
      throw EvizNFeException::CreateFmt("Xml da NFe: %s na pasta XMLDestinatário não encontrado.", {aIDNFe}, log);
    rtl::SaveFileBytes(xml, vizPaths::LoadFromFile(origem));
  }
  if (!vizPaths::FileExists(xml))
    throw EvizFileNotFoundException::CreateFmt("Arquivo não Encontrado: %s ", {xml}, log);
  std::string anexos = xml;
  if (AnexarDanfePDF) {
    // The XML goes in as text, and the empty template leaves the choice to the DANFE settings.
    // ExportarDanfe returns no result, which is why the existence of the PDF is tested next.
    ExportarDanfe("0000", ObterUtils().LoadFromFile(xml), "", 1, pdf, false);
    if (!vizPaths::FileExists(pdf))
      throw EvizFileNotFoundException::CreateFmt("Arquivo não Encontrado: %s ", {pdf}, log);
    anexos += "\r\n" + pdf;
  }
  EnviarAoDestinatario(anexos);
}

void TvizNFe::EnviarNotaCanceladaDestinatario(const std::string& aIDNFe, const std::string& aLogPedCanc,
                                              const std::string& aLogRetCanc, const std::string& aEmailDestinatario) {
  AtualizarNFeData();
  const std::string log = DiretorioLogErro();
  // The key names the files: only 44 digits.
  if (!rtl::IsDigitName(aIDNFe, {44}))
    throw EvizNFeEnviarNotaCanceladaDestinatario::CreateFmt(
        "Chave da NF-e inválida para o e-mail ao destinatário: %s", {aIDNFe}, log);
  const std::string pastaDest = vizPaths::IncludeTrailingDelimiter(DiretorioXmlDestinatario());
  const std::string canFile = pastaDest + aIDNFe + "-can.xml", canEveFile = pastaDest + aIDNFe + "-caneve.xml";
  TPastaPrivada pasta;
  const std::string tempCan = pasta.Caminho(aIDNFe + "-can.xml"), tempCanEve = pasta.Caminho(aIDNFe + "-caneve.xml");
  // The attachment is the document made or found by this call, never an older copy of the other kind.
  std::string anexo;
  if (!aLogPedCanc.empty() || !aLogRetCanc.empty()) {
    const std::string pedido = vizPaths::MapPath(aLogPedCanc), retorno = vizPaths::MapPath(aLogRetCanc);
    // Giving either log selects this branch, but the request and the answer are both needed, so
    // one alone is an error and does not fall back to a stored file.
    if (aLogPedCanc.empty() || aLogRetCanc.empty() || !vizPaths::FileExists(pedido) || !vizPaths::FileExists(retorno))
      throw EvizNFeEnviarNotaCanceladaDestinatario("O Log informado está errado ou inválido.", log);
    const std::string conteudoPedido = ObterUtils().LoadFromFile(pedido);
    const std::string conteudoRetorno = ObterUtils().LoadFromFile(retorno);
    std::string evento;
    // An evento element in the request marks a cancellation by event; without it the request is of
    // the older kind. This decides between the -caneve.xml and -can.xml names, for the attachment
    // and the stored copy alike.
    const bool porEvento =
        ObterUtils().XPathSelectSingleNode(conteudoPedido, "//*[local-name()=\"evento\"]", evento, "", false);
    anexo = porEvento ? tempCanEve : tempCan;
    GerarXMLCancelamentoDestinatario(aIDNFe, conteudoPedido, conteudoRetorno, anexo);
    if (!vizPaths::FileExists(anexo))
      throw EvizFileNotFoundException::CreateFmt("Arquivo não Encontrado: %s ", {anexo}, log);
    // Keeps the document in the recipient folder, where a later call without logs will find it.
    rtl::SaveFileBytes(porEvento ? canEveFile : canFile, vizPaths::LoadFromFile(anexo));
  } else if (vizPaths::FileExists(canFile)) {
    anexo = pasta.Copiar(canFile);
  } else if (vizPaths::FileExists(canEveFile)) {
    anexo = pasta.Copiar(canEveFile);
  } else {
    throw EvizNFeException::CreateFmt("Xml de Cancelamento da NFe: %s não foi encontrado na pasta XMLDestinatário.",
                                      {aIDNFe}, log);
  }
  // The address passed by the caller wins over the configured one. It is checked after the
  // document was made, so the stored copy remains even when no address is available.
  const std::string destinatario = aEmailDestinatario.empty() ? EmailSettings().EmailDestinatario : aEmailDestinatario;
  if (destinatario.empty())
    throw EvizNFeEnviarNotaCanceladaDestinatario(
        "O endereço de email do destinatário deve ser preenchido antes de executar o envio.", log);
  EnviarComErroDe<EvizNFeEnviarNotaCanceladaDestinatario>(ObterGov(), destinatario, anexo, log);
}

void TvizNFe::EmailDanfe(const std::string&, const std::string&, const std::string&) {
  throw EvizNFeDeprecatedException(
      "O método EmailDanfe está obsoleto. Utilize: EnviarNotaDestinatario ou EnviarNotaDestinatarioAnexos",
      DiretorioLogErro());
}

}  // namespace vizNFe

// The NFC-e component's recipient side: the check of a finished recipient file (schema, signature
// and the protocol's digest) and the e-mail of the authorised coupon, its XML first and its DANFCE
// PDF second, from copies in a folder only this process reads.
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfce/TvizNFCe.h"
#include "fiscalkit/nfe/PastaPrivada.h"
#include "fiscalkit/nfe/TvizNFEInterface.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"

namespace vizNFCe {

using namespace vizNFCeUtils;

bool TvizNFCe::ValidarArquivoXmlDestinatario(const std::string& aXml, rtl::TStringList* aErrorList) {
  if (rtl::Trim(aXml).empty())
    throw EvizNFCeValidarArquivoXmlDestinatarioException("Xml sem conteúdo, informar um xml válido.",
                                                         DiretorioLogErro());
  rtl::TStringList erros;
  struct Copiar {
    rtl::TStringList& de;
    rtl::TStringList* para;
    ~Copiar() {
      if (para) para->SetText(de.Text());
    }
  } copiar{erros, aErrorList};
  try {
    ValidarEsquema(aXml, "XMLDESTINATARIO");
  } catch (const std::exception& e) {
    erros.Add(e.what());
  }
  // The signature itself, not only its presence: a file whose note is unsigned or altered fails.
  if (!IsSignedXml(aXml)) {
    erros.Add("A nota não possui assinatura");
  } else {
    const crypto::SignatureCheck c = crypto::VerifyXmlSignature(aXml);
    if (!c.valid) erros.Add("A assinatura da nota não confere: " + c.reason);
  }
  const auto ini = aXml.find("<infNFe ");
  const auto fimProt = aXml.find("</protNFe>", ini == std::string::npos ? 0 : ini);
  const std::string nota = ini == std::string::npos || fimProt == std::string::npos
                               ? std::string()
                               : aXml.substr(ini, fimProt + 10 - ini);
  const auto p = aXml.find("<infProt");
  const std::string protocolo =
      p == std::string::npos ? std::string() : aXml.substr(p, aXml.find("</infProt>", p) - p);
  if (!CompareDigValLogs(nota, protocolo))
    erros.Add("O DigestValue da nota assinada, difere do digVal do protocolo processado");
  return erros.Count() == 0;
}

void TvizNFCe::EnviarNotaDestinatario(const std::string& aIDNFCe, const std::string& aLogEnvio,
                                      const std::string& aLogRecibo) {
  const std::string log = DiretorioLogErro();
  if (!aLogEnvio.empty() || !aLogRecibo.empty())
    throw EvizNFCeCheckParamsException(
        "O arquivo do destinatário da NFC-e não é montado a partir de logs: envie o arquivo <chave>-nfce.xml gravado "
        "pelo envio ou pela consulta.",
        log);
  // The key names the files: only 44 digits.
  if (!rtl::IsDigitName(aIDNFCe, {44}))
    throw EvizNFCeCheckParamsException::CreateFmt("Chave da NFC-e inválida para o e-mail ao destinatário: %s",
                                                  {aIDNFCe}, log);
  if (rtl::Trim(FEmailSettings.EmailDestinatario).empty())
    throw EvizNFCeCheckParamsException(
        "O endereço de email do destinatário deve ser preenchido antes de executar o envio.", log);
  const std::string pasta = DiretorioXmlDestinatario();
  std::string origem = pasta + aIDNFCe + ".xml";
  if (!vizPaths::FileExists(origem)) origem = pasta + aIDNFCe + "-nfce.xml";
  if (!vizPaths::FileExists(origem))
    throw EvizNFCeXmlDestinatarioException::CreateFmt("Xml da NFCe: %s na pasta XMLDestinatário não encontrado.",
                                                      {aIDNFCe}, log);
  vizNFe::TPastaPrivada privada;
  const std::string xml = privada.Caminho(aIDNFCe + "-nfce.xml"), pdf = privada.Caminho(aIDNFCe + ".pdf");
  rtl::SaveFileBytes(xml, vizPaths::LoadFromFile(origem));
  std::string anexos = xml;
  if (FEmailSettings.AnexarDanfcePDF) {
    ExportarDanfce("0000", vizPaths::LoadFromFile(xml), "", 1, pdf);
    if (!vizPaths::FileExists(pdf))
      throw EvizFileNotFoundException::CreateFmt("Arquivo não Encontrado: %s ", {pdf}, log);
    anexos += "\r\n" + pdf;
  }
  try {
    ObterGov().SendEmail(FEmailSettings.EmailDestinatario, anexos);
  } catch (const std::exception& e) {
    throw EvizNFCeException::CreateFmt("Erro ao enviar e-mail ao destinatário: %s: %s",
                                       {FEmailSettings.EmailDestinatario, std::string(e.what())}, log);
  }
}

}  // namespace vizNFCe

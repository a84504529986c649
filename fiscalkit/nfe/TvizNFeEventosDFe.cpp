// The national DF-e distribution query: documents of interest by NSU, by one NSU or by access key;
// the document found by key is written to the download folder.
#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizXmlUtils.h"
#include "fiscalkit/nfe/TvizNFEInterface.h"
#include "fiscalkit/nfe/TvizNFeEventos.h"
#include "platform/net/CurlSession.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace vizNFe {

using namespace vizNFeUtils;

// Queries the national environment for documents of interest to a CNPJ or CPF and downloads NF-e
// by key. The queries check their arguments first, fill a request template and pass it to
// PostarNacional, which logs the request, finds the address, posts the SOAP envelope and logs the
// answer. ConsultarDistribuicaoDFe and DownloadNFe then unpack documents found in the answer into
// DiretorioDownloads, while ConsultarNFeDestinadas returns the answer as it came. Argument errors
// keep their own exception types; failures after that are rethrown with the query's name in the
// message.
std::string TvizNFeEventos::PostarNacional(const std::string& aPedido, const std::string& aEnvelope,
                                           const std::string& aOperacao, const std::string& aServico,
                                           const std::string& aSufixoLog, const std::string& aId) {
  FUtils->Log(aPedido, aSufixoLog, aId, FUtils->GetLogFileName(aSufixoLog, aId), DiretorioLog);
  // These queries are always the national environment's.
  const std::string endereco = GetServersIni().ReadString("AN", aOperacao, "");
  // An operation without an entry under AN stops here with the file's name in the message, after
  // the request has already been logged.
  if (endereco.empty())
    throw EvizEventosAddressException::CreateFmt("Servidor para %s não definido no arquivo: %s",
                                                 {aOperacao, GetServersIni().FileName()});
  // The service root is used twice below: as it stands, and with the operation appended. For
  // nfeDistDFeInteresse the action ends in /nfeDistDFeInteresse and the result name is
  // nfeDistDFeInteresseResult.
  const std::string raiz = RaizWsdlNFe() + aServico;
  const std::string resposta = FGov->PostSOAP(endereco, rtl::Format(LoadTemplate(aEnvelope), {aPedido}),
                                              raiz + "/" + aOperacao, aOperacao + "Result", raiz);
  // The answer takes the request's suffix plus -ret, so dist-dfe and dist-dfe-ret form a pair
  // under the same id.
  FUtils->Log(resposta, aSufixoLog + "-ret", aId, FUtils->GetLogFileName(aSufixoLog + "-ret", aId), DiretorioLog);
  return resposta;
}

std::string TvizNFeEventos::ConsultarDistribuicaoDFe(const std::string& aCodigoUF, const std::string& aCNPJCPF,
                                                     const std::string& aNSU, TNSUKind aTipoNSU,
                                                     const std::string& aChaveConsultada) {
  const std::string& log = DiretorioLogErro;
  const std::string uf = rtl::Trim(aCodigoUF);
  if (uf.size() != 2) throw EvizNFeDFeUFInvalidaException("Código da UF deve ter dois digitos.", log);
  if (!rtl::IsDigits(uf)) throw EvizNFeDFeUFInvalidaException("Código da UF deve conter somente números.", log);
  // The value 0 is accepted as it is; any other NSU must be padded to 15 digits, so 123 has to
  // come as 000000000000123. The test ignores aTipoNSU and thus applies to a query by key too.
  if (aNSU != "0") {
    if (aNSU.size() != 15) throw EvizNFeDFeNSUInvalidaException("NSU deve conter 15 dígitos.", log);
    if (!rtl::IsDigits(aNSU)) throw EvizNFeDFeNSUInvalidaException("NSU deve conter somente números.", log);
  }
  if (aCNPJCPF.size() != 11 && aCNPJCPF.size() != 14)
    throw EvizNFeDFeCNPJInvalidoException("Para CNPJ utilize 14 dígitos, para CPF utilize 11 dígitos.", log);
  if (aCNPJCPF.size() == 11 && !FUtils->ValidateCPF(aCNPJCPF))
    throw EvizNFeDFeCPFInvalidoException("CPF é inválido.", log);
  if (aCNPJCPF.size() == 14 && !FUtils->ValidateCNPJ(aCNPJCPF))
    throw EvizNFeDFeCNPJInvalidoException("CNPJ é inválido.", log);
  // An empty key passes, since the NSU queries do not use one. Just the length is tested here; the
  // digits are checked before the key names a file.
  if (!aChaveConsultada.empty() && aChaveConsultada.size() != 44)
    throw EvizNFeDFeChaveInvalidaException("Chave da consulta precisa ter 44 digitos", log);
  try {
    // Length alone picks the element, which is enough because the checks above left only 11 or 14
    // characters.
    const std::string doc = aCNPJCPF.size() == 11 ? "<CPF>" + aCNPJCPF + "</CPF>" : "<CNPJ>" + aCNPJCPF + "</CNPJ>";
    std::string escolha;
    switch (aTipoNSU) {
      case TNSUKind::nkUltimo: escolha = "<distNSU><ultNSU>" + EscapeXml(aNSU) + "</ultNSU></distNSU>"; break;
      case TNSUKind::nkEspecifico: escolha = "<consNSU><NSU>" + EscapeXml(aNSU) + "</NSU></consNSU>"; break;
      case TNSUKind::nkConsChNFe:
        escolha = "<consChNFe><chNFe>" + EscapeXml(aChaveConsultada) + "</chNFe></consChNFe>";
        break;
    }
    const std::string pedido = rtl::Trim(
        rtl::Format(LoadTemplate("consulta_distribuicaodfe.xml"), {AmbienteToStr(Ambiente), uf, doc, escolha}));
    ValidarEsquema(pedido, "CONSULTADFE");
    // The log id is the value searched for: the key in a query by key, otherwise the NSU.
    const std::string id = aTipoNSU == TNSUKind::nkConsChNFe ? aChaveConsultada : aNSU;
    const std::string resposta = PostarNacional(pedido, "consulta_dfe.soap", "nfeDistDFeInteresse",
                                                "NFeDistribuicaoDFe", "dist-dfe", id);
    // Answers to the NSU queries go back untouched; unpacking their documents is left to the
    // caller.
    if (aTipoNSU != TNSUKind::nkConsChNFe) return resposta;
    // The tag is found in a lowered copy, but p is then applied to the original text, which relies
    // on lowering keeping every byte in place. An answer without the tag is returned as it is,
    // with no file written.
    const std::size_t p = rtl::LowerCase(resposta).find("<doczip");
    if (p == std::string::npos) return resposta;
    // Only a key of 44 digits names a file; a folder that cannot be created is an error.
    rtl::CheckDigitName(aChaveConsultada, {44}, "Chave da consulta");
    const std::string pasta = FUtils->ExpandPath(DiretorioDownloads);
    if (pasta.empty()) throw EvizNFeDFeException("A pasta de downloads não foi informada.");
    vizPaths::ForceDirectories(pasta);
    if (!vizPaths::vizDirectoryExists(pasta))
      throw EvizNFeDFeException(rtl::Format("Não foi possível criar a pasta de downloads: %s", {pasta}));
    // Starting after the next closing bracket skips whatever attributes the opening tag carries.
    // Just the first document of the answer is taken.
    const std::size_t ini = resposta.find('>', p) + 1, fim = resposta.find("</docZip>", ini);
    if (fim == std::string::npos) throw EvizNFeDFeException("docZip sem fim na resposta.");
    const std::string documento = FUtils->DecompressBase64Gz(rtl::Trim(resposta.substr(ini, fim - ini)),
                                                             net::kDownloadMaxResponseBytes, "docZip");
    vizPaths::SaveToFile(documento, vizPaths::IncludeTrailingDelimiter(pasta) + aChaveConsultada + "-nfe.xml");
    return resposta;
  } catch (const std::exception& e) {
    throw EvizNFeEventosException(
        rtl::Format("Um problema foi encontrado durante a Consulta de Distribuição DF-e: \"%s\"",
                    {std::string(e.what())}),
        log);
  }
}

}  // namespace vizNFe

namespace vizNFe {

using namespace vizNFeUtils;

std::string TvizNFeEventos::ConsultarNFeDestinadas(int aIndNFe, int aIndEmi, const std::string& aUltNSU) {
  const std::string& log = DiretorioLogErro;
  // A blank last NSU becomes 0. Any other text is kept untrimmed, so surrounding spaces fail the
  // digit test below.
  const std::string ultNSU = rtl::Trim(aUltNSU).empty() ? std::string("0") : aUltNSU;
  const std::string doc = rtl::Trim(CNPJ);
  // A wrong CPF is reported as such; a valid one still ends at the next check, which points to the
  // other query.
  if (doc.size() == 11 && !FUtils->ValidateCPF(doc)) throw EvizNFeEventosCNPJInvalidException("CPF é inválido.", log);
  // The query's layout has room for a CNPJ only.
  if (doc.size() == 11)
    throw EvizNFeEventosCNPJInvalidException(
        "A Consulta de NF Destinadas identifica o destinatário apenas por CNPJ: use a Consulta de Distribuição DF-e.",
        log);
  if (!FUtils->ValidateCNPJ(doc)) throw EvizNFeEventosCNPJInvalidException("CNPJ é inválido.", log);
  if (aIndNFe < 0 || aIndNFe > 2)
    throw EvizNFeEventosIndNFeInvalidException("Indicador de NF-e (indNFe) da Consulta é inválido.", log);
  if (aIndEmi < 0 || aIndEmi > 1)
    throw EvizNFeEventosIndEmiInvalidException("Indicador do Emissor (indEmi) da NF-e é inválido.", log);
  if (!rtl::IsDigits(ultNSU))
    throw EvizNFeEventosUltNSUInvalidException("Último NSU (ultNSU) deve conter apenas números.", log);
  // Unlike the distribution query, up to 15 digits are accepted with no padding, so 123 passes.
  if (ultNSU.size() > 15)
    throw EvizNFeEventosUltNSUInvalidException("Último NSU (ultNSU) deve conter apenas no máximo 15 dígitos.", log);
  try {
    const std::string pedido =
        rtl::Trim(rtl::Format(LoadTemplate("consulta_nfdestinadas.xml"),
                              {AmbienteToStr(Ambiente), MontarTagCNPJCPF(VersaoManual == vm60, doc), aIndNFe, aIndEmi,
                               ultNSU}));
    ValidarEsquema(pedido, "CONSULTADESTINADAS");
    return PostarNacional(pedido, "consulta_dest.soap", "nfeConsultaNFDest", "NfeConsultaDest", "cons", ultNSU);
  } catch (const std::exception& e) {
    throw EvizNFeEventosException(
        rtl::Format("Um problema foi encontrado durante a Consulta de NF Destinadas: \"%s\"", {std::string(e.what())}),
        log);
  }
}

std::string TvizNFeEventos::DownloadNFe(const std::string& aChavesNFe) {
  const std::string& log = DiretorioLogErro;
  const std::string doc = rtl::Trim(CNPJ);
  // A company identified by a valid CPF passes; any other document must be a valid CNPJ.
  const bool cpf = doc.size() == 11 && FUtils->ValidateCPF(doc);
  if (doc.size() == 11 && !cpf) throw EvizNFeEventosCNPJInvalidException("CPF é inválido.", log);
  if (!cpf && !FUtils->ValidateCNPJ(doc)) throw EvizNFeEventosCNPJInvalidException("CNPJ é inválido.", log);
  if (rtl::Trim(aChavesNFe).empty())
    throw EvizNFeEventosChaveInvalidException("Nenhuma Chave de NF-e foi informada.", log);
  std::vector<std::string> chaves;
  // Empty pieces are dropped, so repeated separators do not count toward the limit of 10.
  for (const auto& c : rtl::SplitString(aChavesNFe, ", "))
    if (!c.empty()) chaves.push_back(c);
  if (chaves.size() > 10)
    throw EvizNFeEventoDownloadLimitNotasException("São permitidas no máximo 10 notas por solicitação de download.",
                                                   log);
  std::string elementos;
  for (const auto& c : chaves) {
    if (c.size() != 44)
      throw EvizNFeEventosChaveInvalidException(
          "A Chave \"" + c + "\" é inválida. Deve conter exatamente 44 dígitos", log);
    if (!rtl::IsDigits(c))
      throw EvizNFeEventosChaveInvalidException("A Chave \"" + c + "\" é inválida. Deve conter apenas números", log);
    // Every key is verified before anything is sent, and being digits only it needs no escaping.
    elementos += "<chNFe>" + c + "</chNFe>";
  }
  try {
    const std::string pedido = rtl::Format(LoadTemplate("evento_downloadNFe.xml"),
                                           {AmbienteToStr(Ambiente), MontarTagCNPJCPF(VersaoManual == vm60, doc),
                                            elementos});
    const std::string resposta = PostarNacional(pedido, "evento_downloadnfe.soap", "nfeDownloadNF", "NfeDownloadNF",
                                                "down-nfe", chaves.front());
    // 139 is the one status after which files are written; any other answer goes back for the
    // caller to read.
    if (GetValueTag("cStat", resposta) != "139") return resposta;
    try {
      const std::string pasta = FUtils->ExpandPath(DiretorioDownloads);
      if (pasta.empty()) throw EvizNFeDFeException("A pasta de downloads não foi informada.");
      vizPaths::ForceDirectories(pasta);
      if (!vizPaths::vizDirectoryExists(pasta))
        throw EvizNFeDFeException(rtl::Format("Não foi possível criar a pasta de downloads: %s", {pasta}));
      const std::string modelo = LoadTemplate("resposta_eventoDownloadNFe.xml");
      const auto rets = vizXmlUtils::Selecionar(resposta, "//*[local-name()=\"retNFe\"]");
      // Selecionar can yield nothing, in which case an empty list stands in and the loop does not
      // run.
      for (const auto& ret : rets ? *rets : std::vector<std::string>{}) {
        const std::string chave = GetValueTag("chNFe", ret);
        // A note with another status than 140 is passed over without affecting the rest.
        if (GetValueTag("cStat", ret) != "140") continue;
        // Only a key of 44 digits names a file.
        rtl::CheckDigitName(chave, {44}, "Chave da NF-e baixada");
        std::string nfe, prot;
        if (rtl::LowerCase(ret).find("nfezip") != std::string::npos) {
          // The download answers within the service limit; so does each document it carries.
          nfe = FUtils->DecompressBase64Gz(rtl::Trim(GetValueTag("NFeZip", ret)), net::kServiceMaxResponseBytes,
                                           "NFeZip");
          prot = FUtils->DecompressBase64Gz(rtl::Trim(GetValueTag("protNFeZip", ret)), net::kServiceMaxResponseBytes,
                                            "protNFeZip");
          // The protocol is inserted after the NF-e inside modelo, and an XML declaration is legal
          // only at the start of a document. The 2 added to p skips the two characters found.
          if (const auto p = prot.find("?>"); p != std::string::npos) prot = prot.substr(p + 2);
        } else if (ret.find("procNFe") != std::string::npos) {
          nfe = vizXmlUtils::SelecionarPrimeiro(ret, "//*[local-name()=\"NFe\"]");
          prot = vizXmlUtils::SelecionarPrimeiro(ret, "//*[local-name()=\"protNFe\"]");
        } else {
          // Neither the zipped nor the plain form is present, so there is nothing to save for this
          // key.
          continue;
        }
        const std::string arquivo = vizPaths::IncludeTrailingDelimiter(pasta) + chave + "-NFe.xml";
        vizPaths::SaveToFile(rtl::Format(modelo, {nfe, prot}), arquivo);
        // The handler runs once the file is on disk, so it can open it.
        if (OnDownloadNFe) OnDownloadNFe(arquivo);
      }
    } catch (const std::exception& e) {
      // Files saved by earlier turns of the loop stay on disk, and their handler calls have been
      // made.
      throw EvizNFeEventoDownloadNFeException(
          rtl::Format("Um problema foi encontrado durante da descompactação das NFe: \"%s\"", {std::string(e.what())}),
          log);
    }
    return resposta;
  } catch (const std::exception& e) {
    throw EvizNFeEventoDownloadNFeException(
        rtl::Format("Um problema foi encontrado durante o Download da NFe: \"%s\"", {std::string(e.what())}), log);
  }
}

}  // namespace vizNFe

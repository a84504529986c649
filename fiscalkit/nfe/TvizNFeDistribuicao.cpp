// The NF-e component's national DF-e distribution: the queries and the documents of an answer.
#include "fiscalkit/nfe/TvizNFe.h"

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfe/TvizNFeEventos.h"
#include "platform/net/CurlSession.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"

namespace vizNFe {

using namespace vizNFeUtils;

// Query by NSU. The key argument stays empty because the kind and the number select the documents.
// The component's data is refreshed before the events object is obtained, as in the query by key
// below.
std::string TvizNFe::ConsultarDistribuicaoDFe(const std::string& aCodigoUF, const std::string& aCNPJCPF,
                                              const std::string& aNSU, TvizNFeEventos::TNSUKind aTipoNSU) {
  AtualizarNFeData();
  return ObterEventos().ConsultarDistribuicaoDFe(aCodigoUF, aCNPJCPF, aNSU, aTipoNSU, "");
}

// Ignores its arguments and throws, naming the method to use instead; DownloadNFe does the same.
std::string TvizNFe::ConsultarNFeDestinadas(int, int, const std::string&) {
  throw EvizNFeDeprecatedException("O método ConsultarNFeDestinadas está obsoleto. Utilize: ConsultarDistribuicaoDFe",
                                   DiretorioLogErro());
}

std::string TvizNFe::DownloadNFe(const std::string&, const std::string&) {
  throw EvizNFeDeprecatedException("O método DownloadNFe está obsoleto. Utilize: ConsultarDistribuicaoDFeChave",
                                   DiretorioLogErro());
}

std::string TvizNFe::ConsultarDistribuicaoDFeChave(const std::string& aCodigoUF, const std::string& aCNPJCPF,
                                                   const std::string& aChave) {
  AtualizarNFeData();
  // In a query by access key the NSU has no role, so its 15 digits are filled with zeros and
  // nkConsChNFe selects the key.
  return ObterEventos().ConsultarDistribuicaoDFe(aCodigoUF, aCNPJCPF, "000000000000000",
                                                 TvizNFeEventos::TNSUKind::nkConsChNFe, aChave);
}

// Turns the Base64 and gzip content of one docZip into its XML. A failure, whether in decoding or
// through an empty result, leaves as EvizNFeDescompactarXMLException.
std::string TvizNFe::DescompactarXMLZip(const std::string& aXML) {
  try {
    // A distribution's document, within the answer limit of the distribution.
    const std::string xml = ObterUtils().DecompressBase64Gz(rtl::Trim(aXML), net::kDownloadMaxResponseBytes, "docZip");
    // Thrown inside the try on purpose of control flow: the catch below picks it up, adds the
    // common prefix and supplies the log folder.
    if (xml.empty())
      throw EvizNFeDescompactarXMLException("Verifique se o conteúdo informado é um xml compactado válido");
    return xml;
  } catch (const std::exception& e) {
    throw EvizNFeDescompactarXMLException(std::string("Ocorreu um erro ao descompactar o XML: ") + e.what(),
                                          DiretorioLogErro());
  }
}

// Writes the documents of a distribution answer to disk, summaries under Resumo/ and the rest in
// the base folder. A document that cannot be decompressed ends the loop with an exception, and
// those before it stay written.
void TvizNFe::TratarXMLRetornoDFe(const std::string& aXML, const std::string& aDiretorio) {
  // 138 is the status for documents found. Other answers carry nothing to store and are not
  // treated as an error here.
  if (GetValueTag("cStat", aXML) != "138") return;
  vizGov::TvizGovUtils& u = ObterUtils();
  const std::string base = vizPaths::IncludeTrailingDelimiter(
      rtl::Trim(aDiretorio).empty() ? vizPaths::IncludeTrailingDelimiter(DiretorioXmlDestinatario()) + "DFe"
                                    : u.ExpandPath(aDiretorio));
  const std::string resumo = base + "Resumo/";
  // Resumo/ lies inside the base folder, so creating its whole path creates the base folder as
  // well.
  if (!vizPaths::ForceDirectories(resumo))
    throw EvizNFeDFeException("Não foi possível criar a pasta dos documentos da distribuição: " + resumo,
                              DiretorioLogErro());
  std::vector<std::string> zips;
  u.XPathSelectNodes(aXML, "//*[local-name()=\"docZip\"]", zips, "", true);
  std::string recusadas;
  for (const std::string& zip : zips) {
    const std::string doc = DescompactarXMLZip(zip);
    const std::string chave = rtl::Trim(GetValueTag("chNFe", doc));
    // A document without chNFe has no name to be stored under and is passed over without being
    // reported.
    if (chave.empty()) continue;
    // The key becomes the file name, so anything but 44 digits is refused. The refusal is only
    // noted here, which lets the remaining documents be written before the exception at the end.
    if (!rtl::IsDigitName(chave, {44})) {
      recusadas += (recusadas.empty() ? "" : ", ") + chave;
      continue;
    }
    std::string arquivo;
    // The space after the tag name requires an attribute to follow, such as the namespace or
    // version.
    if (rtl::ContainsText(doc, "<resNFe ")) {
      arquivo = resumo + chave + ".xml";
    } else if (rtl::ContainsText(doc, "<resEvento ") || rtl::ContainsText(doc, "<procEventoNFe ")) {
      const std::string tp = GetValueTag("tpEvento", doc);
      // The suffix tells the events of one note apart. A cancellation, 110111, gives
      // key-caneve.xml; an unlisted six-digit type such as 110140 gives key-110140.xml; a type
      // that is not six digits never enters the name and gives key-evento.xml.
      const std::string sufixo = tp == "110111"              ? "-caneve.xml"
                                 : tp == "110110"            ? "-cce.xml"
                                 : tp == "210200"            ? "-co-mde.xml"
                                 : tp == "210210"            ? "-ci-mde.xml"
                                 : tp == "210220"            ? "-do-mde.xml"
                                 : tp == "210240"            ? "-or-mde.xml"
                                 : rtl::IsDigitName(tp, {6}) ? "-" + tp + ".xml"
                                                             : "-evento.xml";
      arquivo = base + chave + sufixo;
    } else {
      arquivo = base + chave + "-nfe.xml";
    }
    rtl::SaveFileBytes(arquivo, doc);
  }
  if (!recusadas.empty())
    throw EvizNFeDFeException(
        "Documentos da distribuição sem chave de acesso válida (44 dígitos) não foram gravados: " + recusadas,
        DiretorioLogErro());
}

}  // namespace vizNFe

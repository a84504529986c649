#pragma once
// Whole-message XML tools of the fiscal-document families: counting and cutting the documents of a
// batch, reading ids, attributes, keys, receipts and protocols of answers, wrapping and unwrapping
// SOAP envelopes, removing indentation and line breaks, well-formedness and schema checks.
// Nothing here touches the network.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fiscalkit/foundation/VersionTexts.h"
#include "fiscalkit/foundation/vizGovUtils.h"

namespace data {
class TDataSet;
}

namespace vizXmlUtils {

// The namespaces of the published layouts.
inline constexpr const char* kNsNFe = "http://www.portalfiscal.inf.br/nfe";
inline constexpr const char* kNsCTe = "http://www.portalfiscal.inf.br/cte";
inline constexpr const char* kNsMDFe = "http://www.portalfiscal.inf.br/mdfe";
// The XPath declaration that binds the prefix "tec" to the NF-e / CT-e layout.
inline constexpr const char* kTecNFe = "xmlns:tec='http://www.portalfiscal.inf.br/nfe'";
inline constexpr const char* kTecCTe = "xmlns:tec='http://www.portalfiscal.inf.br/cte'";

// The markup (or, with aTexto, the text) of every node the expression selects, in document order;
// nullopt when the text is not XML or the expression is invalid.
std::optional<std::vector<std::string>> Selecionar(const std::string& aXml, const std::string& aXPath,
                                                   const std::string& aNamespace = "", bool aTexto = false);
// The first selected node's markup (or text); empty when nothing is selected or the selection fails.
std::string SelecionarPrimeiro(const std::string& aXml, const std::string& aXPath, const std::string& aNamespace = "",
                               bool aTexto = false);
// Removes the first declaration ` xmlns="<aNamespace>"` from the text.
std::string RemoverNamespacePadrao(const std::string& aXml, const std::string& aNamespace);
// The same, in the text itself (no copy of it).
void TirarNamespacePadrao(std::string& aXml, const std::string& aNamespace);
// Removes from the first start tag of an element taken out of a larger document (a protocol out
// of its SOAP answer) the prefixed namespace declarations ` xmlns:p="..."` that nothing in it uses.
std::string RemoverNamespacesNaoUsados(const std::string& aXml);
// Counts plain occurrences of a start tag: "<" + name followed by a blank, "/" or ">" (so a longer
// tag name that begins with it, as infNFeSupl after infNFe, is not counted).
int ContarTags(const std::string& aTexto, const std::string& aNome);
// The piece of batch number Index (0 first) from its start tag through the end of the first
// aFim at or after it; empty when there are fewer documents or no end.
std::string CortarTag(int Index, const std::string& aTexto, const std::string& aNome, const std::string& aFim);
// Every piece CortarTag cuts, Index 0 first, found in one pass: one for each start tag ContarTags
// counts (an empty one where no aFim follows it); views into aTexto.
std::vector<std::string_view> CortarTags(std::string_view aTexto, const std::string& aNome, std::string_view aFim);

// NF-e batch and answer tools (class operations only).
class TvizNFeXmlUtils {
 public:
  virtual ~TvizNFeXmlUtils() = default;
  // The infNFe Id: "NFe" + 44 digits with aLiteralNFE, else the 44 digits; empty when none.
  static std::string getIDNotaXPath(const std::string& aXmlNota, bool aLiteralNFE);
  // The value of attribute aAttribute of the first element named aTag at any depth; empty when absent;
  // raises EvizNFeException when the text cannot be searched.
  static std::string GetXMLAttribute(const std::string& aXml, const std::string& aTag, const std::string& aAttribute,
                                     const std::string& aPathLog);
  // True when one infEvento of the text cancels (110111) the given key.
  static bool NFeIsCancelado(const std::string& aChaveNFe, const std::string& aXML);
  // The document of position Index (0 first) of the batch: infNFe through </infNFe>, or with
  // bolAprovada through </protNFe>; empty when absent.
  static std::string GetNota(int Index, const std::string& aLote, bool bolAprovada);
  // Every document GetNota cuts, Index 0 first, found in one pass (as many as GetNumNotas counts);
  // views into aLote.
  static std::vector<std::string_view> GetNotas(const std::string& aLote, bool bolAprovada);
  // As GetNota through XPath: the markup of nfeProc (bolAprovada) or infNFe number Index.
  static std::string getNotaXPath(int Index, const std::string& aLote, bool bolAprovada);
  // The number of infNFe start tags of the batch.
  static int GetNumNotas(const std::string& aLote);
  // The number of infNFe elements of the batch (0 when not XML).
  static int GetNumNotasXPath(const std::string& aLote);
};

namespace nfce {
// The number of NFC-e documents ("<infNFe " start tags) of the batch.
int GetNumNotas(const std::string& aLote);
}  // namespace nfce

// CT-e batch and answer tools.
class TvizCTeXmlUtils {
 public:
  TvizCTeXmlUtils() = default;
  virtual ~TvizCTeXmlUtils() = default;
  // The text without its bare declaration and line breaks, with the blanks of KeyInfo and
  // SignatureValue collapsed.
  std::string LimparXML(const std::string& aXMLSujo);
  // The message put into the SOAP template of the service (three fields before manual 4.00, one
  // from 4.00 on), then cleaned with LimparXML.
  std::string Cte_EnveloparSoap(const std::string& aXML, const std::string& aTemplate, const std::string& aCodigoUF,
                                vizCTeUtils::TVersaoManualCTe aVersaoManual);
  // The answer element inside a SOAP envelope; a text that is no envelope comes back unchanged;
  // a text that is not XML raises EvizCTeException.
  std::string Cte_DesenveloparSOAP(const std::string& aXML);
  // The CT-e of position Index of the batch (infCte through </infCte> or </protCTe>).
  std::string GetCT(int Index, const std::string& aLote, bool bolAprovada);
  // The number of CT-e ("<infCte ") of the batch.
  int GetNumCTs(const std::string& aLote);
  // The number of event information elements of a CT-e event batch.
  int GetNumEventosCte(const std::string& aLote);
  // True when one infEvento of the text cancels (110111) the given CT-e key.
  bool CteIsCancelado(const std::string& aChaveCte, const std::string& aXML);
  // The protocol number of the answer (also when carried escaped); raises EvizCTeException.
  std::string GetProtocolo(const std::string& aXML, const std::string& aPathLogErro);
  // The receipt number of the answer (also when carried escaped); raises EvizCTeException.
  std::string GetRecibo(const std::string& aXML, const std::string& aPathLogErro);
  // The CT-e access key of the answer (also when carried escaped); raises EvizCTeException.
  std::string GetChave(const std::string& aXML, const std::string& aPathLogErro);
  // The document on one line: indentation, LF, CR and TAB removed.
  std::string CompressXML(const std::string& aXml);
  // Each line trimmed; a text line (not starting with "<") keeps one leading blank.
  std::string UnindentXml(const std::string& aXml);
  // Validates against the schemas of the folder; answers the error list (one a line, empty when
  // valid) and raises EvizCTeSchemaValidationException when there are errors.
  std::string ValidarEsquemaXML(const std::string& aXML, const std::string& aDiretorioEsquemas,
                                const std::string& aPathLogErro);
  // Validates against the one schema file under the namespace aURI; as the other overload.
  std::string ValidarEsquemaXML(const std::string& aXML, const std::string& aURI, const std::string& aFileNameXSD,
                                const std::string& aPathLogErro);
  // True when the text is well-formed XML.
  bool IsValidXml(const std::string& aXml);
  // The text of the first node of the expression; false (and empty) when not XML or not found.
  bool XmlSelect(const std::string& aXml, const std::string& aComando, std::string& aValor);

 private:
  vizGov::TvizGovUtils fUtils;
};

namespace cte {
// Gives the print dataset's large text fields room beyond their schema sizes (xObs_87,
// infAdFisco_267, infAdFisco_507, qrCodCTe_1500); fields the dataset lacks are skipped. The
// dataset must be closed.
void RedimensionarCamposGrandesCte(data::TDataSet& aDataSet);
// True when the text is well-formed XML.
bool IsValidXml(const std::string& aXml);
// The document on one line (indentation, LF, CR and TAB removed).
std::string CompressXML(const std::string& aXml);
// One element a line for display (serialised again when well-formed).
std::string FormatarXml(const std::string& aXml);
// Raises EvizCTeException naming the NF-e keys carried by the CT-e whose check digit is wrong.
void ValidarChavesNFeTransportadas(const std::string& aXML, const std::string& aPathLogErro);
}  // namespace cte

namespace mdfe {
// As the CT-e routine, for infAdFisco_79, infCpl_80 and qrCodMDFe.
void RedimensionarCamposGrandesMDFe(data::TDataSet& aDataSet);
// True when the text is well-formed XML.
bool IsValidXml(const std::string& aXml);
// The number of infMDFe elements of the batch.
int GetNumMDFe(const std::string& aLote);
// Raises when the batch holds more than one MDF-e or none.
void ValidarQuantidadeMDFeLote(const std::string& aLote);
// The MDF-e of position Index (infMDFe through </infMDFe> or </protMDFe>).
std::string GetMDFe(int Index, const std::string& aLote, bool bolAprovada);
// The answer inside the SOAP envelope (the first child of aElemento in aNamespace, or the SOAP
// fault's faultstring); the text unchanged when neither is there; raises when not XML.
std::string Mdfe_DesenveloparSOAP(const std::string& aXML, const std::string& aNamespace, const std::string& aElemento);
}  // namespace mdfe

}  // namespace vizXmlUtils

#pragma once
// Plain-text readers and escaping of the fiscal XML texts, signature/digest tests, and node
// selections, in each document family's variant.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vizCodes {
// Every XML entity (the five named ones and &#N; / &#xH;) replaced by its character.
std::string Unescape(const std::string& aTexto);
// Each "&" written as "&amp;".
std::string ReplaceAmpersandToEntity(const std::string& aTexto);
// Text content of the first element of that local name (parsed); empty when absent or not XML.
std::string GetValueTagXml(const std::string& aTag, const std::string& aXml);
// Position of aAgulha in the text at or after pos (as std::string::find), searched with memmem: a
// document's text holds a '<' every few bytes, each of which a first-byte search stops at.
std::size_t Buscar(std::string_view aTexto, std::string_view aAgulha, std::size_t pos);
// Position of the next start tag aMarca ("<name") whose name ends there (a blank, ">" or "/"
// follows), at or after pos; npos when none.
std::size_t ProximaMarca(std::string_view aTexto, std::string_view aMarca, std::size_t pos);
}  // namespace vizCodes

namespace vizNFeUtils {
// Text between the first "<tag>" and the first "</tag>" (an NFe start tag declaring the NF-e
// namespace counts as plain); empty when missing.
std::string GetValueTag(const std::string& aTag, const std::string& aXml);
// GetValueTag of the child inside the parent's content.
std::string GetValueTagFilho(const std::string& aTagPai, const std::string& aTagFilho, const std::string& aXml);
// GetValueTag of the element inside the first retEvento of the text (an event batch's answer, a
// procEventoNFe): the authority's own answer to the event, whatever attributes its start tag and its
// infEvento carry (the authority writes infEvento with its Id); empty when there is no retEvento.
std::string ValorDoRetEvento(const std::string& aTag, const std::string& aXml);
// The nRec of an answer.
std::string ObterNumeroRecibo(const std::string& aXml);
// Quotes, apostrophes, ampersands and (outside CDATA texts) angle brackets as entities, without
// escaping an entity twice.
std::string EscapeXml(const std::string& aTexto);
// True when the text holds one of the five entities, in any case.
bool PossuiCaracteresEscapados(const std::string& aTexto);
// True when the text holds an XML-DSig Signature start tag.
bool IsSignedXml(const std::string& aXml);
// True when the document's DigestValue equals the protocol's digVal.
bool CompareDigValLogs(const std::string& aXmlEnvio, const std::string& aXmlInfProt);
// True when the first cStat is 100, 110, 150, 301 or 302.
bool PossuiCStatProcessado(const std::string& aXml);
// The first Id attribute; raises EvizNFeException "Campo Id não encontrado para nota fiscal".
std::string ObterIdNota(const std::string& aXml, const std::string& aPathLog = "");
}  // namespace vizNFeUtils

namespace vizNFCeUtils {
// Text between the first "<tag>" and the first "</tag>"; empty when missing.
std::string GetValueTag(const std::string& aTag, const std::string& aXml);
// GetValueTag of the child inside the parent's content.
std::string GetValueTagFilho(const std::string& aTagPai, const std::string& aTagFilho, const std::string& aXml);
// GetValueTagFilho when aTagPai is given, else GetValueTag.
std::string ObterValorTag(const std::string& aTag, const std::string& aXml, const std::string& aTagPai = "");
// GetValueTag of several tags of one text read in one walk over its '<' (instead of two searches
// of the whole text per tag): the first start and end tag of each name are noted, then each value
// is taken as GetValueTag takes it. The text must outlive the object.
class TValoresTags {
 public:
  TValoresTags(const std::string& aXml, std::initializer_list<std::string_view> aTags);
  // GetValueTag(aTag, aXml) for one of the tags given.
  std::string Valor(std::string_view aTag) const;
  // GetValueTagFilho(aTagPai, aTagFilho, aXml) for a parent among the tags given.
  std::string ValorFilho(std::string_view aTagPai, const std::string& aTagFilho) const;

 private:
  struct Tag {
    std::string_view nome;
    std::size_t abre = std::string::npos, fecha = std::string::npos;
  };
  const std::string& xml_;
  std::vector<Tag> tags_;
};
// The nRec of an answer.
std::string ObterNumeroRecibo(const std::string& aXml);
// Quotes, apostrophes, angle brackets and ampersands as entities, without escaping an entity twice.
std::string EscapeXml(const std::string& aTexto);
// Every "<![CDATA[" and "]]>" removed, in any case.
std::string RemoverCDATA(const std::string& aTexto);
// True when the text holds an XML-DSig Signature start tag.
bool IsSignedXml(const std::string& aXml);
// True when the document's DigestValue equals the protocol's digVal.
bool CompareDigValLogs(const std::string& aXmlEnvio, const std::string& aXmlInfProt);
// The first Id attribute; raises EvizNFCeException "Campo Id não encontrado para nota fiscal".
std::string ObterIdNota(const std::string& aXml, const std::string& aPathLog = "");
// The root element's markup (the text without its declaration); empty when not XML.
std::string RemoveHeaderXml(const std::string& aXml);
// The number of infEvento elements; 0 when not XML.
int ObterNumEventos(const std::string& aXml);
// The markup of infEvento number aIndex (0 first); empty when there is none.
std::string ObterEvento(int aIndex, const std::string& aXml);
// The markup of nfeProc (aProc) or infNFe number Index, in the NF-e namespace when asked.
std::string SelecionarNotasXml(int Index, const std::string& aXml, bool aProc, bool aUsarNamespace);
// The markup of element aTag number Index, in the NF-e namespace when asked.
std::string SelecionarNosXml(int Index, const std::string& aXml, const std::string& aTag, bool aUsarNamespace);
}  // namespace vizNFCeUtils

namespace vizCTeUtils {
// The text from two characters past "<" + tag (so "<tag>" is skipped) to the first "</tag>".
std::string GetValueTag(const std::string& aTag, const std::string& aXml);
// GetValueTag of the child inside the parent's content.
std::string GetValueTagFilho(const std::string& aTagPai, const std::string& aTagFilho, const std::string& aXml);
// From the first "<tag " to the end of the first "</tag>", both included; empty when missing.
std::string ExtrairElementoXml(const std::string& aTag, const std::string& aXml);
// &, <, >, " and ' as entities (an entity already there is escaped again).
std::string EscapeXml(const std::string& aTexto);
// The five entities back to their characters, ampersand first.
std::string UnEscapeXml(const std::string& aTexto);
// "&amp;apos;" and the like (doubly escaped entities) back to single entities.
std::string CorrigirEntidadesDuplicadas(const std::string& aTexto);
// The escaped XML embedded in a text (from the first "&lt;" up to the first real "<"), unescaped.
std::string ExtractEscapedContent(const std::string& aTexto);
// Accented letters and the ordinal signs made plain.
std::string RemoverAcentos(const std::string& aTexto);
// The tag's value with its runs of two blanks removed, replaced everywhere in the text.
std::string RemoverEspacosDuplosTag(const std::string& aTag, const std::string& aXml);

// The CT-e text routines of this unit, as class functions of the CT-e utilities.
class TvizCTEUtilsXml {
 public:
  // As the free GetValueTag; a tag given with its closing ">" is found too.
  static std::string GetValueTag(const std::string& aTag, const std::string& aTxt);
  // True when the document's DigestValue equals the protocol's digVal.
  static bool CompareDigValLogsCTe(const std::string& aXmlEnvio, const std::string& aXmlInfProt);
  // True when the TX2 (file name or text) declares tpCTe_18 as 5 or 6.
  static bool isTx2Simplificado(const std::string& aTX2);
  // True when the XML (file name or text) is a CTeSimp whose tpCTe is 5 or 6.
  static bool isXMlSimplificado(const std::string& aXml);
};
}  // namespace vizCTeUtils

namespace vizMDFeUtils {
// Text between the first "<tag>" and the first "</tag>"; empty when missing.
std::string GetValueTag(const std::string& aTag, const std::string& aXml);
// From the first "<tag " to the end of the first "</tag>", both included; empty when missing.
std::string ExtrairElementoXml(const std::string& aTag, const std::string& aXml);
// As the CT-e repair, and "&amp;#39;" as "&apos;".
std::string CorrigirEntidadesDuplicadas(const std::string& aTexto);
}  // namespace vizMDFeUtils

#pragma once
// Event tools of the NF-e, NFC-e and CT-e event components: batch readers, SOAP unwrapping,
// escaping, text masks, state codes, event date-times, the event log readers and the event
// recipient file (procEventoNFe: the evento joined with its retEvento).
#include <functional>
#include <string>

#include "platform/rtl/StringList.h"

namespace vizEventosXML {

// NF-e event XML tools (class operations).
class TvizEventosXMLUtils {
 public:
  // The number of infEvento elements of the batch (0 when not XML).
  static int ObterNumEventos(const std::string& aLote);
  // The markup of infEvento number aIndex (0 first); empty when outside.
  static std::string ObterEvento(int aIndex, const std::string& aLote);
  // The markup of element aElemento (NF-e layout namespace) number Index of the batch; empty when outside.
  static std::string getNotaXPath(int Index, const std::string& aElemento, const std::string& aLote);
  // The text between the first "<aTag>" (no attributes) and the first "</aTag>"; empty when absent.
  static std::string GetValueTag(const std::string& aTag, const std::string& aTxt);
  // GetValueTag of the child inside the parent's content.
  static std::string GetValueTagFilho(const std::string& aTagPai, const std::string& aTagFilho,
                                      const std::string& aXML);
  // The root element's markup (declaration dropped); empty when the text is not XML.
  static std::string RemoveHeaderXml(const std::string& aXml);
  // The answer inside a SOAP envelope; a text that is no envelope comes back unchanged; a text that
  // is not XML, or an envelope without an answer, raises EvizEventosException.
  static std::string Eventos_DesenveloparSOAP(const std::string& aXML);
  // & < > " ' as entities, ampersand first.
  static std::string EscapeXml(const std::string& aXML);
  // The five entities back to characters, ampersand last.
  static std::string UnEscapeXml(const std::string& aXML);
  // A CDATA section's content, or the escaped XML carried in the text, or the text unchanged.
  static std::string ExtractEscapedContent(const std::string& aXML);
  // True when the text holds a non-empty Signature element.
  static bool IsSignedXml(const std::string& aXml);
  // The template file (made absolute) without accents; raises EvizTemplateNotFoundException.
  static std::string LoadTemplate(const std::string& aXMLFileName);
  // True when the text follows the mask: "#" digit, "&" lower-case, "@" upper-case, other literal.
  static bool SeguePadrao(const std::string& aStr, const std::string& aPadrao);
  // The IBGE code of the state abbreviation ("AN" 91); empty when unknown.
  static std::string GetCodeUF(const std::string& aUF);
};

namespace cte {
// CT-e event XML tools (class operations).
class TvizEventosXMLUtils {
 public:
  // The retEventoCTe inside a SOAP envelope; a text that is no envelope comes back unchanged; a
  // text that is not XML, or an envelope without retEventoCTe, raises EvizCTeEventosException.
  static std::string Eventos_DesenveloparSOAP(const std::string& aXML);
  // "yyyy-mm-ddThh:nn:ss": a text of that form unchanged, now for an empty text, else the text
  // read as a date-time of the locale (rtl::EConvertError when it cannot be read).
  static std::string FormataDataHoraEvento(const std::string& aDataHoraEvento);
  // The trimmed text, which must be "yyyy-mm-ddThh:nn:ss-ff:ff"; raises EvizCTeCCeException.
  static std::string FormataDataHoraEventoV300(const std::string& aDataHoraEvento, const std::string& aPathLogErro);
  // The IBGE code of the state abbreviation ("AN" 91); empty when unknown.
  static std::string GetCodeUF(const std::string& aUF) { return vizEventosXML::TvizEventosXMLUtils::GetCodeUF(aUF); }
  // The text between the first "<aTag>" and the first "</aTag>"; empty when absent.
  static std::string GetValueTag(const std::string& aTag, const std::string& aTxt);
  // True when the text is well-formed XML.
  static bool IsValidXml(const std::string& aXml);
  // The root element's markup; raises EvizCTeException for a text that is not XML.
  static std::string RemoveHeaderXml(const std::string& aXml);
  // As the NF-e mask test.
  static bool SeguePadrao(const std::string& aStr, const std::string& aPadrao) {
    return vizEventosXML::TvizEventosXMLUtils::SeguePadrao(aStr, aPadrao);
  }
};
// True when every character is 0-9 (true for an empty text).
bool PossuiSomenteNros(const std::string& aTexto);
}  // namespace cte

// The family whose event logs and exceptions a reader or builder uses.
enum class TFamiliaEventos { NFe, NFCe };

// Readers of the event send and answer logs (a log reference is a full path, a file of the log
// folder or the XML itself).
class TvizEventosXMLLogs {
 public:
  explicit TvizEventosXMLLogs(TFamiliaEventos aFamilia = TFamiliaEventos::NFe, std::string aPathLogErro = "")
      : fFamilia(aFamilia), fPathLogErro(std::move(aPathLogErro)) {}
  // The log's XML (the family's log loader).
  std::string LoadLog(const std::string& aLog, const std::string& aLogDir) const;
  // The evento of the send log whose infEvento Id contains aIdEvento (with or without "ID"); the
  // first evento when aIdEvento is empty; empty when none.
  std::string ObterEventoLogEnvio(const std::string& aLogEnvio, const std::string& aLogDir,
                                  const std::string& aIdEvento = "") const;
  // The first retEnvEvento of the answer log whose markup contains aIdEvento (any case); empty when none.
  std::string AchaInfChaveLogConsRec(const std::string& aIdEvento, const std::string& aLogConsRecibo,
                                     const std::string& aLogDir) const;
  // The infNFe Id of the text ("NFe" + key with aLiteralNFE, else the key); empty when none.
  std::string getIDNotaXPath(const std::string& aXmlNota, bool aLiteralNFE) const;
  // Appends the key (chNFe) of every event of the send log file; raises when the file or the list
  // is missing.
  void ListaChavesLogEnv(const std::string& aLogEnv, rtl::TStringList* aListOut, const std::string& aLogDir) const;

 private:
  TFamiliaEventos fFamilia;
  std::string fPathLogErro;
};

// Called with the file name and the text after the event recipient file is written.
using TOnGenerateXMLDestinatario = std::function<void(const std::string& aFileName, const std::string& aXML)>;

// Builds the event recipient file from the send log (reference or XML) and the answer XML.
class TvizEventosXmlDestinatario {
 public:
  explicit TvizEventosXmlDestinatario(TFamiliaEventos aFamilia = TFamiliaEventos::NFe,
                                      std::string aDiretorioLogErro = "")
      : DiretorioLogErro(std::move(aDiretorioLogErro)), fFamilia(aFamilia) {}
  std::string LogEnvio, LogConsRec, LogConsChave, SalvarComo, DiretorioXmlDestinatario, DiretorioLog, IdEvento,
      Template;
  // Error-log folder of the exceptions (NFC-e).
  std::string DiretorioLogErro;
  TOnGenerateXMLDestinatario OnGenerateXMLDestinatario;
  // The template filled with the evento of IdEvento and the retEvento answering it (same key, type
  // and sequence); written when SalvarComo is set. Raises the family's EvizEventoXmlDestinatario
  // when the event or its answer is missing.
  std::string GerarXmlDestinatario();

 private:
  // Raises the family's exception with the message filled with IdEvento and aLog.
  [[noreturn]] void Falha(const std::string& aMsg, const std::string& aLog) const;
  TFamiliaEventos fFamilia;
};

}  // namespace vizEventosXML

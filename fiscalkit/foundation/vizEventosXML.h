#pragma once
// Event tools of the NF-e, NFC-e and CT-e event components: batch readers, escaping, text masks,
// state codes, and the event recipient file (procEventoNFe: the evento joined with its retEvento).
#include <functional>
#include <string>

namespace vizEventosXML {

// NF-e event XML tools (class operations).
class TvizEventosXMLUtils {
 public:
  // The number of infEvento elements of the batch (0 when not XML).
  static int ObterNumEventos(const std::string& aLote);
  // The markup of infEvento number aIndex (0 first); empty when outside.
  static std::string ObterEvento(int aIndex, const std::string& aLote);
  // & < > " ' as entities, ampersand first.
  static std::string EscapeXml(const std::string& aXML);
  // The five entities back to characters, ampersand last.
  static std::string UnEscapeXml(const std::string& aXML);
  // A CDATA section's content, or the escaped XML carried in the text, or the text unchanged.
  static std::string ExtractEscapedContent(const std::string& aXML);
  // True when the text follows the mask: "#" digit, "&" lower-case, "@" upper-case, other literal.
  static bool SeguePadrao(const std::string& aStr, const std::string& aPadrao);
  // The IBGE code of the state abbreviation ("AN" 91); empty when unknown.
  static std::string GetCodeUF(const std::string& aUF);
};

// Called with the file name and the text after the event recipient file is written.
using TOnGenerateXMLDestinatario = std::function<void(const std::string& aFileName, const std::string& aXML)>;

// Builds the event recipient file from the send log (reference or XML) and the answer XML.
class TvizEventosXmlDestinatario {
 public:
  std::string LogEnvio, LogConsRec, LogConsChave, SalvarComo, DiretorioXmlDestinatario, DiretorioLog, IdEvento,
      Template;
  TOnGenerateXMLDestinatario OnGenerateXMLDestinatario;
  // The template filled with the evento and its retEvento; written when SalvarComo is set.
  std::string GerarXmlDestinatario();
};

}  // namespace vizEventosXML

/*
 * Builds the consumer QR code address of an NFC-e in two parameter layouts and supplies the
 * helpers around it. Both builders pick the address and hash token by environment, lay the
 * parameters out once with the token to hash them, then lay them out again with only the CSC id
 * for the printed address. The homologation CSC can be generated instead of supplied, and then
 * depends on a process-wide suffix and the current year. Field errors are raised as exceptions,
 * while the XML extractor returns empty text for a document that cannot be parsed.
 */
#include "fiscalkit/foundation/QrCode.h"

#include <functional>
#include <mutex>

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "platform/crypto/Digest.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/Document.h"
#include "platform/xml/XmlError.h"

namespace vizNFCeUtils {
using namespace vizNFCe;

namespace {

// Guards gSufixo, which every caller in the process shares; read or write it only under this lock.
std::mutex gSufixoMutex;
std::string gSufixo = "0000";

// The environment's address and the hash token (CSC id + CSC) of the QR code.
struct Destino {
  std::string url;
  // Goes into the hash input only; the finished address carries the id without the CSC.
  std::string token;
};

// Only "2" selects homologation; any other tpAmb takes the production branch. The id arrives
// already formatted by the caller, since the two layouts write it differently.
Destino EscolherDestino(const std::string& tpAmb, const std::string& aURLHomologacao, const std::string& aURLProducao,
                        const std::string& idCSC, const std::string& aCSC, const std::string& aCNPJEmitente) {
  if (tpAmb == "2") return {aURLHomologacao, idCSC + (aCSC.empty() ? GerarCSCHomologacao(aCNPJEmitente) : aCSC)};
  // In production a hash without the CSC can never be checked by the consumer: refuse it.
  if (aCSC.empty())
    throw EvizNFCeCheckParamsException(
        "O CSC (Token) da NFC-e não foi informado; ele é obrigatório para gerar o QRCode em produção.");
  return {aURLProducao, idCSC + aCSC};
}

// SHA-1 of the hash input as 40 upper-case hex characters, as the published QR codes carry it.
std::string Hash(const std::string& entrada) {
  const std::string hash = rtl::UpperCase(crypto::Sha1Hex(entrada));
  ValidarTamanhoCampoQRCode("cHashQRCode", hash, 40);
  return hash;
}

}  // namespace

// The length must match exactly and is counted in characters, not UTF-8 bytes, so an accented
// letter counts once.
void ValidarTamanhoCampoQRCode(const std::string& aCampo, const std::string& aValor, int aTamanho) {
  if (static_cast<int>(rtl::Utf8Length(aValor)) != aTamanho)
    throw EvizNFCeCheckParamsException::CreateFmt("Campo %s deve conter %d caracteres para geração do QRCode.",
                                                  {aCampo, aTamanho});
}

// A comma marks Brazilian notation: "1.234,56" becomes "1234.56". Without one the value is
// returned unchanged, so "1234.56" keeps its point. The dots must go before the comma is turned
// into one, or the decimal point would be removed too.
std::string FormatarValorQRCode(const std::string& aValor) {
  if (aValor.find(',') == std::string::npos) return aValor;
  return rtl::StringReplace(rtl::StringReplace(aValor, ".", "", rtl::rfReplaceAll), ",", ".", rtl::rfReplaceAll);
}

void SetSufixoCSCHomologacao(const std::string& aSufixo) {
  std::lock_guard lock(gSufixoMutex);
  gSufixo = aSufixo;
}

std::string GetSufixoCSCHomologacao() {
  std::lock_guard lock(gSufixoMutex);
  return gSufixo;
}

// First eight characters of the CNPJ, the current year and the suffix: "12345678" in 2024 with
// suffix "0000" gives "1234567820240000". The result changes with the year and with
// SetSufixoCSCHomologacao.
std::string GerarCSCHomologacao(const std::string& aCNPJEmitente) {
  return rtl::Copy(aCNPJEmitente, 1, 8) + rtl::FormatDateTime("yyyy", rtl::Now()) + GetSufixoCSCHomologacao();
}

std::string TextoParaHexa(const std::string& aTexto, const std::string& aPathLog) {
  try {
    // Encoding to CP1252 first gives one byte, hence two hex digits, per character. A character
    // outside that code page raises an error, reported below as EvizNFCeReportException.
    const std::string ansi = rtl::Utf8ToCp1252(aTexto, rtl::TUnmappable::Error);
    return crypto::ToHex(ansi);
  } catch (const std::exception&) {
    throw EvizNFCeReportException("Erro ao calcular valor hexadecimal para URL QRCODE", aPathLog);
  }
}

std::string MontarUrlQRCodeNFCeV1(const std::string& chNFe, const std::string& nVersao, const std::string& cDest,
                                  const std::string& aCNPJEmitente, const std::string& dhEmi, const std::string& vNF,
                                  const std::string& vICMS, const std::string& digVal, const std::string& tpAmb,
                                  const std::string& aURLHomologacao, const std::string& aIdToken,
                                  const std::string& aCSC, const std::string& aURLProducao) {
  const std::string idCSC = aIdToken.empty() ? "000001" : aIdToken;
  Destino d = EscolherDestino(tpAmb, aURLHomologacao, aURLProducao, idCSC, aCSC, aCNPJEmitente);
  if (d.url.find('?') == std::string::npos) d.url += "?";
  // The digest is optional here: an empty one skips the check and leaves "digVal=" without a
  // value.
  if (!digVal.empty()) ValidarTamanhoCampoQRCode("digestValue", digVal, 56);
  ValidarTamanhoCampoQRCode("chNFe", chNFe, 44);
  ValidarTamanhoCampoQRCode("nVersao", nVersao, 3);
  ValidarTamanhoCampoQRCode("tpAmb", tpAmb, 1);
  const std::string valorNF = FormatarValorQRCode(vNF), valorICMS = FormatarValorQRCode(vICMS);
  // Shared by the hash and the address so both keep the same fields in the same order; only the
  // last value differs. cDest is left out entirely when empty.
  auto parametros = [&](const std::string& ultimo) {
    if (!cDest.empty())
      return rtl::Format("chNFe=%s&nVersao=%s&tpAmb=%s&cDest=%s&dhEmi=%s&vNF=%s&vICMS=%s&digVal=%s&cIdToken=%s",
                         {chNFe, nVersao, tpAmb, cDest, dhEmi, valorNF, valorICMS, digVal, ultimo});
    return rtl::Format("chNFe=%s&nVersao=%s&tpAmb=%s&dhEmi=%s&vNF=%s&vICMS=%s&digVal=%s&cIdToken=%s",
                       {chNFe, nVersao, tpAmb, dhEmi, valorNF, valorICMS, digVal, ultimo});
  };
  // With id "000001" and CSC "ABC" the hashed text ends in "cIdToken=000001ABC", while the address
  // shows "cIdToken=000001".
  const std::string hash = Hash(parametros(d.token));
  return rtl::Format("%s%s&cHashQRCode=%s", {d.url, parametros(idCSC), hash});
}

std::string MontarUrlQRCodeNFCeV2(const std::string& chNFe, const std::string& nVersao, const std::string&,
                                  const std::string& aCNPJEmitente, const std::string& dhEmi, const std::string& vNF,
                                  const std::string&, const std::string& digVal, const std::string& tpAmb,
                                  const std::string& aURLHomologacao, const std::string& aIdToken,
                                  const std::string& aCSC, const std::string& aURLProducao, const std::string& tpEmis) {
  // The CSC id is printed as a plain number ("000002" -> "2"); a non-number counts as 0.
  const std::string idCSC = aIdToken.empty() ? "1" : std::to_string(rtl::StrToInt64Def(aIdToken, 0));
  Destino d = EscolherDestino(tpAmb, aURLHomologacao, aURLProducao, idCSC, aCSC, aCNPJEmitente);
  // An address ending in "qr" or in "qr?" ends up as "qr?p=" either way, ready for the first
  // field.
  if (d.url.find('?') != std::string::npos)
    d.url = rtl::StringReplace(d.url, "?", "?p=", rtl::rfReplaceAll | rtl::rfIgnoreCase);
  else d.url += "?p=";
  std::function<std::string(const std::string&)> parametros;
  // The official layout gives the online form to every coupon issued with its key at hand: normal (1),
  // SCAN (3) and EPEC (4); only the offline contingency (9) carries the day, the amount and the digest.
  if (tpEmis == "1" || tpEmis == "3" || tpEmis == "4") {
    parametros = [&](const std::string& ultimo) { return rtl::Format("%s|%s|%s|%s", {chNFe, nVersao, tpAmb, ultimo}); };
  } else if (tpEmis == "9") {
    // Copy counts from 1, so "2024-05-17T10:00:00" yields "17".
    const std::string dia = rtl::Copy(dhEmi, 9, 2), valorNF = FormatarValorQRCode(vNF);
    // dia and valorNF are captured by value because they go out of scope before the function is
    // called below; the remaining captures outlive it.
    parametros = [&, dia, valorNF](const std::string& ultimo) {
      return rtl::Format("%s|%s|%s|%s|%s|%s|%s", {chNFe, nVersao, tpAmb, dia, valorNF, digVal, ultimo});
    };
  } else {
    // Any other emission type has no text of its own: the address and the hash of the empty text.
    parametros = [](const std::string&) { return std::string(); };
  }
  const std::string hash = Hash(parametros(d.token));
  return rtl::Format("%s%s|%s", {d.url, parametros(idCSC), hash});
}

std::string ExtrairNoXmlNFCe(const std::string& aTag, const std::string& aXml, const std::string& aDelimitadorLinha,
                             bool aSubstituirQuebra) {
  std::string markup;
  try {
    xml::Document doc = xml::Document::Parse(aXml);
    if (xml::Node n = doc.Root() ? doc.Root().Find(aTag) : xml::Node{}) markup = n.Markup();
  } catch (const xml::EXmlError&) {
    return {};
  }
  // The match is on this exact text, leading space included; a declaration written otherwise stays
  // in the result.
  markup = rtl::StringReplace(markup, " xmlns=\"http://www.portalfiscal.inf.br/nfe\"", "", rtl::rfReplaceAll);
  if (aSubstituirQuebra && !aDelimitadorLinha.empty())
    markup = rtl::StringReplace(markup, aDelimitadorLinha, "&#xD;", rtl::rfReplaceAll);
  return vizCodes::Unescape(markup);
}

}  // namespace vizNFCeUtils

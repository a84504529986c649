/*
 * Assembles XML fragments and printf-style patterns by plain string concatenation. El is the base
 * that Ph and Phs build on, and the namespace constants feed the envelope and signature texts.
 * Nothing here escapes its input, so content must already be valid XML.
 */
#include "fiscalkit/foundation/vizTemplateForms.h"

namespace vizTemplateForms {

const std::string kNsSoap12 = "http://www.w3.org/2003/05/soap-envelope";
const std::string kNsSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";
const std::string kNsXsi = "http://www.w3.org/2001/XMLSchema-instance";
const std::string kNsXsd = "http://www.w3.org/2001/XMLSchema";
const std::string kNsDsig = "http://www.w3.org/2000/09/xmldsig#";
const std::string kNsNFe = "http://www.portalfiscal.inf.br/nfe";
const std::string kNsCTe = "http://www.portalfiscal.inf.br/cte";
const std::string kNsMDFe = "http://www.portalfiscal.inf.br/mdfe";

std::string Decl(std::string_view encoding) {
  std::string s = "<?xml version=\"1.0\"";
  if (!encoding.empty()) s.append(" encoding=\"").append(encoding).append("\"");
  return s + "?>";
}

std::string El(std::string_view tag, std::string_view content) {
  std::string s;
  // The 5 counts the markup characters around the two tags: "<", ">", "</" and ">".
  s.reserve(tag.size() * 2 + content.size() + 5);
  s.append("<").append(tag).append(">").append(content).append("</").append(tag).append(">");
  return s;
}

std::string Ph(std::string_view tag) { return El(tag, kPh); }

std::string Phs(std::initializer_list<std::string_view> tags) {
  std::string s;
  for (auto t : tags) s += Ph(t);
  return s;
}

std::string ServiceNs(std::string_view familyNs, std::string_view service) {
  return std::string(familyNs).append("/wsdl/").append(service);
}

std::string XsiXsdSoap12() {
  return " xmlns:xsi=\"" + kNsXsi + "\" xmlns:xsd=\"" + kNsXsd + "\" xmlns:soap12=\"" + kNsSoap12 + "\"";
}

// DigestValue, SignatureValue and X509Certificate stay empty and hold no placeholder, so a caller
// formatting this pattern passes one argument only. The enveloped-signature transform comes before
// canonicalization, so the digest leaves out the Signature element itself.
std::string SignatureSkeleton() {
  const std::string c14n = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
  return "<Signature xmlns=\"" + kNsDsig +
         "\"><SignedInfo>"
         "<CanonicalizationMethod Algorithm=\"" +
         c14n +
         "\"/>"
         "<SignatureMethod Algorithm=\"" +
         kNsDsig +
         "rsa-sha1\"/>"
         "<Reference URI=\"%s\"><Transforms>"
         "<Transform Algorithm=\"" +
         kNsDsig +
         "enveloped-signature\"/>"
         "<Transform Algorithm=\"" +
         c14n +
         "\"/></Transforms>"
         "<DigestMethod Algorithm=\"" +
         kNsDsig +
         "sha1\"/><DigestValue></DigestValue></Reference>"
         "</SignedInfo><SignatureValue></SignatureValue>"
         "<KeyInfo><X509Data><X509Certificate></X509Certificate></X509Data></KeyInfo></Signature>";
}

std::string Indented(const std::vector<std::pair<int, std::string>>& lines) {
  std::string s;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) s += "\r\n";
    // Level 2 gives four blanks. Levels must not be negative, since the cast to size_t would turn
    // -1 into an enormous count.
    s.append(static_cast<size_t>(lines[i].first) * 2, ' ').append(lines[i].second);
  }
  return s;
}

}  // namespace vizTemplateForms

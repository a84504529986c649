#pragma once
// Enveloped XML signatures as the Brazilian fiscal documents carry them: one Reference to the
// signed element's Id, enveloped-signature + C14N transforms, SHA-1 digest, RSA-SHA1 and the
// signer's certificate in KeyInfo/X509Data; <Signature xmlns="http://www.w3.org/2000/09/xmldsig#">
// is the last child of the signed element's parent.
#include "platform/crypto/Certificate.h"
#include "platform/xml/Document.h"

#include <string>

namespace crypto {

// What verifying a signed document found.
struct SignatureCheck {
  bool valid = false;             // every signature in the document checks
  std::string reason;             // why not, in Portuguese; empty when valid
  std::string referenceUri;       // "#NFe3517..." of the (first failing, or last) signature
  std::string signerSubject;      // subject of the certificate in KeyInfo
  std::string signerCertificate;  // that certificate's base64 DER
  int signatures = 0;             // how many signatures were checked
};

// Signs the element named by elementTagOrId (the first element with that local name, else the
// element whose Id has that value) and answers the document text. A declaration in the input is
// kept; a previous signature of the same element is replaced. A plain text (see SigningScan.h) keeps
// its own bytes around the added Signature; other texts are written again by the parser. Raises
// ECryptoError on failure.
std::string SignXml(const std::string& xmlText, const std::string& elementTagOrId, const Certificate& certificate);

// Signs the element inside a loaded document (the element must carry an Id attribute).
void SignElement(xml::Document& document, xml::Node element, const Certificate& certificate);

// Verifies every ds:Signature in the text with the certificate found in its KeyInfo. The
// certificate's trust is not judged here (see Certificate::VerifyChain); a malformed text is
// reported as invalid with the parser's reason.
SignatureCheck VerifyXmlSignature(const std::string& xmlText);

}  // namespace crypto

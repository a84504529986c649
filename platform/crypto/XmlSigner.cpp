#include "platform/crypto/XmlSigner.h"

#include "platform/crypto/Base64.h"
#include "platform/crypto/CryptoError.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/OpenSsl.h"
#include "platform/crypto/SigningScan.h"
#include "platform/xml/XmlError.h"

#include <libxml/tree.h>
#include <cctype>

#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/keys.h>
#include <xmlsec/keysmngr.h>
#include <xmlsec/openssl/evp.h>
#include <xmlsec/openssl/x509.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <mutex>

namespace crypto {

namespace {

const char* kDsigNs = "http://www.w3.org/2000/09/xmldsig#";

thread_local std::string tLastXmlsecError;

void CollectXmlsecError(const char* file, int line, const char* func, const char* errorObject, const char* errorSubject,
                        int reason, const char* msg) {
  std::string text =
      xmlSecErrorsGetMsg(static_cast<xmlSecSize>(reason)) ? xmlSecErrorsGetMsg(static_cast<xmlSecSize>(reason)) : "";
  if (msg && *msg) text += std::string(text.empty() ? "" : ": ") + msg;
  if (tLastXmlsecError.empty()) tLastXmlsecError = text;
}

xmlSecKeysMngrPtr gVerifyManager = nullptr;

void EnsureXmlsec() {
  static std::once_flag once;
  std::call_once(once, [] {
    xml::Document warmUp;  // sets libxml2 up with our safe entity loader first
    if (xmlSecInit() < 0) throw ECryptoError("Falha ao iniciar a biblioteca de assinatura XML");
    if (xmlSecCheckVersion() != 1) throw ECryptoError("Versão incompatível da biblioteca de assinatura XML");
    if (xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0)
      throw ECryptoError("Falha ao iniciar o motor criptográfico da assinatura XML");
    xmlSecErrorsSetCallback(CollectXmlsecError);
    gVerifyManager = xmlSecKeysMngrCreate();
    if (!gVerifyManager || xmlSecCryptoAppDefaultKeysMngrInit(gVerifyManager) < 0)
      throw ECryptoError("Falha ao criar o gerenciador de chaves");
  });
}

std::string TakeXmlsecError() {
  std::string e = tLastXmlsecError;
  tLastXmlsecError.clear();
  return e.empty() ? "erro desconhecido" : e;
}

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

std::string S(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

std::string ReferenceUriOf(xmlNodePtr signature) {
  xmlNodePtr signedInfo = xmlSecFindChild(signature, xmlSecNodeSignedInfo, xmlSecDSigNs);
  xmlNodePtr ref = signedInfo ? xmlSecFindChild(signedInfo, xmlSecNodeReference, xmlSecDSigNs) : nullptr;
  if (!ref) return {};
  xmlChar* uri = xmlGetProp(ref, X("URI"));
  std::string out = S(uri);
  xmlFree(uri);
  return out;
}

// Only the document itself is signed: "" (the whole document) or "#id" (an element of it).
bool SameDocumentUri(const std::string& uri) {
  if (uri.empty()) return true;
  if (uri.size() < 2 || uri[0] != '#') return false;
  for (size_t i = 1; i < uri.size(); ++i) {
    const unsigned char c = uri[i];
    if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.' || c >= 0x80)) return false;
  }
  return true;
}

// Why a signature refers to something outside its document (empty when every Reference is inside).
std::string ForeignReference(xmlNodePtr signature) {
  xmlNodePtr signedInfo = xmlSecFindChild(signature, xmlSecNodeSignedInfo, xmlSecDSigNs);
  for (xmlNodePtr n = signedInfo ? signedInfo->children : nullptr; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE || !xmlSecCheckNodeName(n, xmlSecNodeReference, xmlSecDSigNs)) continue;
    xmlChar* raw = xmlGetProp(n, X("URI"));
    const std::string uri = S(raw);
    xmlFree(raw);
    if (!raw) return "Assinatura com referência (Reference) sem URI";
    if (!SameDocumentUri(uri)) return "Referência fora do documento não é aceita: " + uri;
  }
  return {};
}

std::vector<xmlNodePtr> Signatures(xmlNodePtr node) {
  std::vector<xmlNodePtr> out;
  for (; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) continue;
    if (xmlSecCheckNodeName(node, xmlSecNodeSignature, xmlSecDSigNs)) {
      out.push_back(node);
      continue;
    }
    auto inner = Signatures(node->children);
    out.insert(out.end(), inner.begin(), inner.end());
  }
  return out;
}

xml::Node FindTarget(const xml::Document& doc, const std::string& tagOrId) {
  if (xml::Node byTag = doc.Root().Find(tagOrId)) return byTag;
  std::vector<xml::Node> stack{doc.Root()};
  while (!stack.empty()) {
    xml::Node n = stack.back();
    stack.pop_back();
    if (n.Attribute("Id") == tagOrId) return n;
    for (xml::Node c : n.Children()) stack.push_back(c);
  }
  return {};
}

const char* kC14n = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";

// SignedInfo for a scanned document, appended as text: the layout is fixed, so both its serialised
// form and its canonical form (empty elements spelled out, and under inclusive canonicalisation
// every namespace in scope carried onto it) are known without building a tree. Both match what the
// tree path writes and canonicalises, byte for byte.
void AppendSignedInfo(std::string& out, bool canonical, const SigningScan& scan, std::string_view digestValue) {
  const std::string_view ds = kDsigNs;
  auto empty = [&](std::string_view name, std::string_view algorithm, std::string_view suffix = {}) {
    out += '<';
    out += name;
    out += " Algorithm=\"";
    out += algorithm;
    out += suffix;
    if (canonical) {
      out += "\"></";
      out += name;
      out += '>';
    } else {
      out += "\"/>";
    }
  };
  out += "<SignedInfo";
  if (canonical) {
    out += " xmlns=\"";
    out += ds;
    out += '"';
    for (const auto& [prefix, uri] : scan.prefixes) {
      out += " xmlns:";
      out += prefix;
      out += "=\"";
      out += uri;
      out += '"';
    }
  }
  out += '>';
  empty("CanonicalizationMethod", kC14n);
  empty("SignatureMethod", ds, "rsa-sha1");
  out += "<Reference URI=\"#";
  out += scan.id;
  out += "\"><Transforms>";
  empty("Transform", ds, "enveloped-signature");
  empty("Transform", kC14n);
  out += "</Transforms>";
  empty("DigestMethod", ds, "sha1");
  out += "<DigestValue>";
  out += digestValue;
  out += "</DigestValue></Reference></SignedInfo>";
}

// The Signature for a scanned document, appended to out; certificateBase64 is the certificate's.
void AppendSignature(std::string& out, const SigningScan& scan, const Certificate& certificate,
                     std::string_view certificateBase64) {
  const std::string digestValue = Base64Encode(scan.digest);
  std::string canonical;
  canonical.reserve(1024);
  AppendSignedInfo(canonical, true, scan, digestValue);
  const std::string signatureValue = Base64Encode(certificate.Sign(canonical, "SHA1"));
  out += "<Signature xmlns=\"";
  out += kDsigNs;
  out += "\">";
  AppendSignedInfo(out, false, scan, digestValue);
  out += "<SignatureValue>";
  out += signatureValue;
  out += "</SignatureValue><KeyInfo><X509Data><X509Certificate>";
  out += certificateBase64;
  out += "</X509Certificate></X509Data></KeyInfo></Signature>";
}

}  // namespace

void SignElement(xml::Document& document, xml::Node element, const Certificate& certificate) {
  if (!element) throw ECryptoError("Elemento a assinar não informado");
  const std::string id = element.Attribute("Id");
  if (id.empty()) throw ECryptoError("O elemento " + element.Name() + " não tem o atributo Id para a assinatura");
  if (!certificate.HasPrivateKey()) throw ECryptoError("O certificado não tem chave privada para assinar");

  xmlNodePtr target = element.Raw();
  xml::Node parent = (target->parent && target->parent->type == XML_ELEMENT_NODE) ? element.Parent() : element;
  // Signing again (after an edit) replaces the element's earlier signature.
  for (xml::Node c : parent.Children()) {
    if (c.Name() == "Signature" && c.NamespaceUri() == kDsigNs && ReferenceUriOf(c.Raw()) == "#" + id) c.Remove();
  }

  // The layout is fixed, so the signature is built here rather than through a generic template
  // engine: with the Signature outside the signed element (or not yet added, when the element is
  // the root) the enveloped-signature transform leaves the element as it is, and its digest is the
  // SHA-1 of its inclusive canonical form.
  const std::string digest = Digest("SHA1", document.Canonicalize(xml::C14NMode::Inclusive, element));

  const std::string c14n = kC14n;
  xml::Node sig = parent.AddElement("Signature", kDsigNs, "");
  if (sig.Prefix() != "" || !sig.Raw()->nsDef) sig.Raw()->ns = xmlNewNs(sig.Raw(), X(kDsigNs), nullptr);
  xml::Node signedInfo = sig.AddElement("SignedInfo");
  signedInfo.AddElement("CanonicalizationMethod").SetAttribute("Algorithm", c14n);
  signedInfo.AddElement("SignatureMethod").SetAttribute("Algorithm", std::string(kDsigNs) + "rsa-sha1");
  xml::Node reference = signedInfo.AddElement("Reference");
  reference.SetAttribute("URI", "#" + id);
  xml::Node transforms = reference.AddElement("Transforms");
  transforms.AddElement("Transform").SetAttribute("Algorithm", std::string(kDsigNs) + "enveloped-signature");
  transforms.AddElement("Transform").SetAttribute("Algorithm", c14n);
  reference.AddElement("DigestMethod").SetAttribute("Algorithm", std::string(kDsigNs) + "sha1");
  reference.AddElement("DigestValue").SetText(Base64Encode(digest));

  const std::string signedInfoC14n = document.Canonicalize(xml::C14NMode::Inclusive, signedInfo);
  sig.AddElement("SignatureValue").SetText(Base64Encode(certificate.Sign(signedInfoC14n, "SHA1")));
  sig.AddElement("KeyInfo").AddElement("X509Data").AddElement("X509Certificate").SetText(certificate.Base64());
}

std::string SignXml(const std::string& xmlText, const std::string& elementTagOrId, const Certificate& certificate) {
  // Plain documents (what the fiscal layouts produce) are signed in one pass over their text and
  // the Signature is put into it as it stands; anything else goes through the parsed tree.
  const SigningScan scan = ScanForSigning(xmlText, elementTagOrId);
  if (scan.handled) {
    if (!certificate.HasPrivateKey()) throw ECryptoError("O certificado não tem chave privada para assinar");
    constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The Signature's own text is some 1.1 KB beside the certificate's base64.
    constexpr size_t kSignatureRoom = 1536;
    const std::string certificateBase64 = certificate.Base64();
    std::string out;
    out.reserve(kDeclaration.size() + (scan.rootEnd - scan.rootStart) + kSignatureRoom + certificateBase64.size());
    if (scan.declaration) out += kDeclaration;
    out.append(xmlText, scan.rootStart, scan.insertAt - scan.rootStart);
    AppendSignature(out, scan, certificate, certificateBase64);
    out.append(xmlText, scan.insertAt, scan.rootEnd - scan.insertAt);
    return out;
  }
  xml::Document doc;
  try {
    doc = xml::Document::Parse(xmlText);
  } catch (const xml::EXmlError& e) {
    throw ECryptoError(std::string("XML a assinar inválido: ") + e.what());
  }
  xml::Node target = FindTarget(doc, elementTagOrId);
  if (!target) throw ECryptoError("Elemento a assinar não encontrado: " + elementTagOrId);
  SignElement(doc, target, certificate);
  size_t start = xmlText.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
  const bool declaration = start != std::string::npos && xmlText.compare(start, 5, "<?xml") == 0;
  std::string out = doc.ToString(declaration);
  return out;
}

SignatureCheck VerifyXmlSignature(const std::string& xmlText) {
  EnsureXmlsec();
  SignatureCheck check;
  xml::Document doc;
  try {
    doc = xml::Document::Parse(xmlText);
  } catch (const xml::EXmlError& e) {
    check.reason = e.what();
    return check;
  }
  doc.RegisterIdAttribute("Id");
  const auto signatures = Signatures(xmlDocGetRootElement(doc.Raw()));
  if (signatures.empty()) {
    check.reason = "Documento sem assinatura digital";
    return check;
  }
  for (xmlNodePtr sig : signatures) {
    ++check.signatures;
    check.referenceUri = ReferenceUriOf(sig);
    check.reason = ForeignReference(sig);
    if (!check.reason.empty()) return check;
    tLastXmlsecError.clear();
    xmlSecDSigCtxPtr ctx = xmlSecDSigCtxCreate(gVerifyManager);
    // Nothing outside the document is ever read: not by a Reference, nor by a RetrievalMethod.
    ctx->enabledReferenceUris = xmlSecTransformUriTypeEmpty | xmlSecTransformUriTypeSameDocument;
    ctx->keyInfoReadCtx.retrievalMethodCtx.enabledUris =
        xmlSecTransformUriTypeEmpty | xmlSecTransformUriTypeSameDocument;
    // A Reference may only cut the signature out, canonicalise and digest: no XPath or XSLT runs.
    for (xmlSecTransformId id : {xmlSecTransformEnvelopedId, xmlSecTransformInclC14NId,
                                 xmlSecTransformInclC14NWithCommentsId, xmlSecTransformExclC14NId,
                                 xmlSecTransformExclC14NWithCommentsId, xmlSecTransformSha1Id, xmlSecTransformSha256Id})
      xmlSecDSigCtxEnableReferenceTransform(ctx, id);
    // The signer's certificate travels in KeyInfo; its trust is a separate question for the caller.
    ctx->keyInfoReadCtx.flags |= XMLSEC_KEYINFO_FLAGS_X509DATA_DONT_VERIFY_CERTS;
    ctx->flags |= XMLSEC_DSIG_FLAGS_STORE_SIGNEDINFO_REFERENCES;
    const int rc = xmlSecDSigCtxVerify(ctx, sig);
    std::string reason;
    if (rc < 0) {
      reason = "Assinatura digital ilegível: " + TakeXmlsecError();
    } else if (ctx->status != xmlSecDSigStatusSucceeded) {
      reason = "Valor da assinatura (SignatureValue) não confere";
      for (xmlSecSize i = 0; i < xmlSecPtrListGetSize(&ctx->signedInfoReferences); ++i) {
        auto* r = static_cast<xmlSecDSigReferenceCtxPtr>(xmlSecPtrListGetItem(&ctx->signedInfoReferences, i));
        if (r && r->status != xmlSecDSigStatusSucceeded)
          reason = "Valor do resumo (DigestValue) não confere: documento alterado após a assinatura";
      }
    }
    if (ctx->signKey) {
      if (xmlSecKeyDataPtr x509 = xmlSecKeyGetData(ctx->signKey, xmlSecOpenSSLKeyDataX509Id)) {
        X509* cert = xmlSecOpenSSLKeyDataX509GetKeyCert(x509);
        if (!cert && xmlSecOpenSSLKeyDataX509GetCertsSize(x509) > 0) cert = xmlSecOpenSSLKeyDataX509GetCert(x509, 0);
        if (cert) {
          Certificate signer = Certificate::FromPem(ossl::CertificatePem(cert));
          check.signerSubject = signer.Subject();
          check.signerCertificate = signer.Base64();
        }
      }
    }
    xmlSecDSigCtxDestroy(ctx);
    if (reason.empty()) {
      // The fiscal layout signs a sibling of the signature (infNFe beside Signature, inside NFe);
      // a reference to anything else would let a signed part be moved under an unsigned document.
      const std::string& uri = check.referenceUri;
      xmlAttrPtr idAttr = uri.size() > 1 && uri[0] == '#' ? xmlGetID(doc.Raw(), X(uri.c_str() + 1)) : nullptr;
      xmlNodePtr referenced = uri.empty() ? xmlDocGetRootElement(doc.Raw()) : idAttr ? idAttr->parent : nullptr;
      if (!referenced || (referenced != sig->parent && referenced->parent != sig->parent))
        reason = "A assinatura não se refere a um elemento do documento que a contém";
    }
    if (!reason.empty()) {
      check.reason = reason;
      check.valid = false;
      return check;
    }
  }
  check.valid = true;
  return check;
}

}  // namespace crypto

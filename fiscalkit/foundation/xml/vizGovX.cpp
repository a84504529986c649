#include "fiscalkit/foundation/vizGovX.h"

#include <optional>

#include <cstdio>
#include <filesystem>

#include "fiscalkit/foundation/vizEsquemas.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/CertificateStore.h"
#include "platform/crypto/CryptoError.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/RevocationList.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/net/CurlSession.h"
#include "platform/net/IdSMTP.h"
#include "platform/net/NetExceptions.h"
#include "platform/net/SoapClient.h"
#include "platform/report/OutputDevice.h"
#include "platform/report/PrintJobs.h"
#include "platform/report/Report.h"
#include "platform/report/ReportData.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/xml/Document.h"
#include "platform/xml/SchemaValidator.h"
#include "platform/xml/XmlError.h"

namespace vizGov {

namespace {

std::string Mapped(const std::string& p) { return p.empty() ? p : vizPaths::MapPath(p); }

// Raises the server's exception for any failure of the layers below, keeping their message.
template <class F>
auto Guard(const char* what, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const EvizGovXException&) {
    throw;
  } catch (const std::exception& e) {
    throw EvizGovXException(std::string(what) + ": " + e.what());
  }
}

std::vector<std::string> SplitAddresses(const std::string& s) {
  std::vector<std::string> out;
  for (auto& a : vizPaths::SepararPorDelimitadores(s, ";,")) {
    std::string t = rtl::Trim(a);
    if (!t.empty()) out.push_back(t);
  }
  return out;
}

// Where the authorities of the signer's certificate are configured, checks its chain and, with a
// revocation list, whether it was revoked.
void CheckIssuer(const crypto::Certificate& aCert, const TvizSignerSettings& aSigner) {
  if (aSigner.IssuerCAFile.empty()) {
    if (!aSigner.CRLFile.empty())
      throw EvizGovXException(
          "A lista de revogação de certificados exige o arquivo das autoridades certificadoras do certificado.");
    return;
  }
  const std::string caminhoCa = Mapped(aSigner.IssuerCAFile);
  if (!std::filesystem::is_regular_file(caminhoCa))
    throw EvizGovXException("Arquivo das autoridades certificadoras não encontrado: " + caminhoCa);
  const std::string ca = vizPaths::LoadFromFile(caminhoCa);
  // A configured list that is empty or no list is refused naming the file, never read as "no list".
  std::optional<crypto::RevocationList> crl;
  if (!aSigner.CRLFile.empty()) {
    try {
      crl = crypto::RevocationList::LoadFile(Mapped(aSigner.CRLFile));
    } catch (const crypto::ECryptoError& e) {
      throw EvizGovXException(e.what());
    }
  }
  std::string motivo;
  try {
    motivo = crl ? aCert.VerifyChain(ca, *crl) : aCert.VerifyChain(ca);
  } catch (const std::exception& e) {
    motivo = e.what();
  }
  if (motivo == "certificate revoked") throw EvizGovXException("O certificado digital foi revogado.");
  if (!motivo.empty()) throw EvizGovXException("O certificado digital não é confiável: " + motivo);
}

// The services ask the company's certificate for client authentication: one whose extended key
// usage leaves it out is refused here, before the send, instead of by the service's dropped handshake.
void CheckClientAuthentication(const crypto::Certificate& aCert) {
  if (!aCert.AllowsClientAuthentication())
    throw EvizGovXException(
        "O certificado digital não permite a autenticação de cliente (uso estendido da chave sem "
        "\"Autenticação de cliente\"): o serviço recusaria a conexão.");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
crypto::Certificate TvizGovX::LoadSigner() {
  crypto::Certificate cert = LoadCertificate(Signer);
  // A revoked certificate signs nothing: with a revocation list configured every signature checks it.
  if (!Signer.CRLFile.empty()) CheckIssuer(cert, Signer);
  return cert;
}

namespace {
bool SameSource(const TvizCertificateSettings& a, const TvizCertificateSettings& b) {
  return a.Kind == b.Kind && a.CertificateName == b.CertificateName && a.CertificateFile == b.CertificateFile &&
         a.CertificatePassword == b.CertificatePassword && a.StoreFolder == b.StoreFolder &&
         a.StorePassword == b.StorePassword;
}
}  // namespace

crypto::Certificate TvizGovX::LoadCertificate(const TvizCertificateSettings& s) {
  // Within a signing operation the signer's certificate opened first serves again.
  const bool operation = fCertificateOperations > 0 && &s == &Signer;
  if (operation && fOperationCertificate && SameSource(fOperationCertificate->settings, s))
    return fOperationCertificate->certificate;
  crypto::Certificate cert = OpenCertificate(s);
  if (operation) fOperationCertificate = TOperationCertificate{s, cert};
  return cert;
}

crypto::Certificate TvizGovX::OpenCertificate(const TvizCertificateSettings& s) {
  return Guard("Certificado digital", [&]() -> crypto::Certificate {
    if (s.Kind == TvizCertSource::File) {
      if (s.CertificateFile.empty()) throw EvizGovXException("Certificado digital não configurado.");
      return crypto::Certificate::OpenPkcs12File(Mapped(s.CertificateFile), s.CertificatePassword);
    }
    crypto::CertificateStore store(Mapped(s.StoreFolder), s.StorePassword);
    for (const auto& sc : store.List()) {
      const std::string wanted = rtl::UpperCase(rtl::StringReplace(s.CertificateName, ":", "", rtl::rfReplaceAll));
      if (sc.certificate.SerialHex() == wanted || rtl::ContainsText(sc.certificate.Subject(), s.CertificateName)) {
        return sc.certificate;
      }
    }
    throw EvizGovXException("Certificado digital não encontrado: " + s.CertificateName);
  });
}

std::string TvizGovX::SignXmlById(const std::string& aXml, const std::string& aId) {
  const crypto::Certificate cert = LoadSigner();
  return Guard("Falha ao assinar o XML", [&] { return crypto::SignXml(aXml, aId, cert); });
}

std::string TvizGovX::SignXmlDocument(const std::string& aXml) {
  const crypto::Certificate cert = LoadSigner();
  return Guard("Falha ao assinar o XML", [&] {
    if (!cert.HasPrivateKey()) throw EvizGovXException("O certificado não tem chave privada para assinar");
    static const std::string ds = "http://www.w3.org/2000/09/xmldsig#";
    static const std::string c14n = "http://www.w3.org/TR/2001/REC-xml-c14n-20010315";
    const std::string texto = aXml.rfind("<?xml", 0) == 0 ? aXml.substr(aXml.find("?>") + 2) : aXml;
    // The reference is the whole document: its canonical form before the Signature is added is what
    // the enveloped-signature transform gives back when it is verified.
    const std::string digest =
        crypto::Base64Encode(crypto::Digest("SHA1", xml::Document::Parse(texto).Canonicalize(xml::C14NMode::Inclusive)));
    const std::string assinatura =
        "<Signature xmlns=\"" + ds + "\"><SignedInfo><CanonicalizationMethod Algorithm=\"" + c14n +
        "\"/><SignatureMethod Algorithm=\"" + ds + "rsa-sha1\"/><Reference URI=\"\"><Transforms><Transform Algorithm=\"" + ds +
        "enveloped-signature\"/><Transform Algorithm=\"" + c14n + "\"/></Transforms><DigestMethod Algorithm=\"" + ds +
        "sha1\"/><DigestValue>" + digest + "</DigestValue></Reference></SignedInfo><SignatureValue></SignatureValue>"
        "<KeyInfo><X509Data><X509Certificate>" + cert.Base64() + "</X509Certificate></X509Data></KeyInfo></Signature>";
    const auto fim = texto.rfind("</");
    if (fim == std::string::npos) throw EvizGovXException("XML a assinar inválido: sem elemento raiz.");
    std::string assinado = texto.substr(0, fim) + assinatura + texto.substr(fim);
    xml::Document doc = xml::Document::Parse(assinado);
    doc.AddSelectionNamespace("ds", ds);
    const std::string info = doc.Canonicalize(xml::C14NMode::Inclusive, doc.SelectSingleNode("//ds:SignedInfo"));
    const std::string valor = "<SignatureValue></SignatureValue>";
    assinado.replace(assinado.rfind(valor), valor.size(),
                     "<SignatureValue>" + crypto::Base64Encode(cert.Sign(info, "SHA1")) + "</SignatureValue>");
    return assinado;
  });
}

std::string TvizGovX::SignXml(const std::string& aXml) {
  if (Signer.ElementToSign.empty()) throw EvizGovXException("Elemento a assinar não configurado.");
  return SignXmlById(aXml, Signer.ElementToSign);
}

std::string TvizGovX::SignMessageRsaSha1Base64(const std::string& aText) {
  const crypto::Certificate cert = LoadSigner();
  return Guard("Falha ao assinar a mensagem", [&] { return crypto::Base64Encode(cert.Sign(aText, "SHA1")); });
}

void TvizGovX::CheckCertificate() {
  const crypto::Certificate cert = LoadCertificate(Signer);
  if (!cert.HasPrivateKey()) throw EvizGovXException("O certificado digital não possui chave privada.");
  if (cert.IsExpired())
    throw EvizGovXException(
        rtl::Format("Certificado digital vencido em %s.", {rtl::FormatDateTime("dd/mm/yyyy", cert.NotAfter())}));
  CheckClientAuthentication(cert);
  CheckIssuer(cert, Signer);
}

rtl::TDateTime TvizGovX::CertificateExpiration() { return LoadCertificate(Signer).NotAfter(); }
rtl::TDateTime TvizGovX::CertificateValidFrom() { return LoadCertificate(Signer).NotBefore(); }

std::vector<std::string> TvizGovX::ListCertificates() {
  return Guard("Repositório de certificados", [&] {
    std::vector<std::string> out;
    crypto::CertificateStore store(Mapped(Signer.StoreFolder), Signer.StorePassword);
    for (const auto& sc : store.List()) out.push_back(sc.certificate.SerialHex() + " - " + sc.certificate.Subject());
    return out;
  });
}

void TvizGovX::RemoveCertificate(const std::string& aSerial) {
  Guard("Repositório de certificados", [&] {
    crypto::CertificateStore store(Mapped(Signer.StoreFolder), Signer.StorePassword);
    for (const auto& sc : store.List()) {
      if (sc.certificate.SerialHex() == rtl::UpperCase(aSerial)) {
        std::filesystem::remove(sc.path);
        return;
      }
    }
    throw EvizGovXException("Certificado digital não encontrado: " + aSerial);
  });
}

std::string TvizGovX::CertificateNameByPath(const std::string& aPath, const std::string& aPassword) {
  return Guard("Certificado digital",
               [&] { return crypto::Certificate::LoadPkcs12File(Mapped(aPath), aPassword).CommonName(); });
}

// ---------------------------------------------------------------------------------------------
std::string TvizGovX::PostSOAP(const std::string& aURL, const std::string& aContent, const std::string& aSoapAction,
                               const std::string& aResultTag, const std::string& aTargetNamespace) {
  std::string envelope = aContent;
  {
    bool isEnvelope = false;
    try {
      isEnvelope = xml::Document::Parse(aContent).Root().Name() == "Envelope";
    } catch (const xml::EXmlError& e) {
      throw EvizGovXException(std::string("Conteúdo SOAP inválido: ") + e.what());
    }
    if (!isEnvelope) envelope = net::BuildSoapEnvelope(net::TSOAPVersion::SOAP12, aContent);
  }
  net::HttpRequest req;
  req.Method = "POST";
  req.Url = aURL;
  req.Body = envelope;
  req.HasBody = true;
  std::string contentType = Http.ContentType.empty() ? "application/soap+xml; charset=utf-8" : Http.ContentType;
  if (!aSoapAction.empty() && rtl::ContainsText(contentType, "soap+xml"))
    contentType += "; action=\"" + aSoapAction + "\"";
  req.Headers.push_back({"Content-Type", contentType});
  if (!aSoapAction.empty() && !rtl::ContainsText(contentType, "soap+xml"))
    req.Headers.push_back({"SOAPAction", "\"" + aSoapAction + "\""});
  req.ConnectTimeoutMs = Http.TimeOut > 0 ? Http.TimeOut : 60000;
  req.ReadTimeoutMs = req.ConnectTimeoutMs;
  // A distribution service hands over up to 50 documents an answer; every other answers one reply.
  req.MaxResponseBytes = rtl::ContainsText(aSoapAction, "DistribuicaoDFe") ? net::kDownloadMaxResponseBytes
                                                                            : net::kServiceMaxResponseBytes;
  req.Tls.VerifyPeer = Http.VerifyPeer;
  req.Tls.CAFile = Mapped(Http.CAFile);
  req.Tls.CRLFile = Mapped(Http.CRLFile);
  if (!Http.CertificateFile.empty() || !Http.CertificateName.empty()) {
    const crypto::Certificate cert = LoadCertificate(Http);  // raises for a certificate that does not open
    CheckClientAuthentication(cert);
    if (!Signer.CRLFile.empty()) CheckIssuer(cert, Signer);
    // The connection shows the certificate just opened instead of opening its file again.
    req.Tls.UseClientCertificate = [cert](void* sslContext) { return cert.UseInTlsContext(sslContext); };
  }
  net::HttpResponse resp = Guard("Falha na comunicação", [&] {
    net::CurlSession session;
    return session.Perform(req);
  });
  if (resp.StatusCode == 404) throw EvizGovXException("Not Found (404)");
  if (resp.StatusCode >= 400 && resp.Body.find("Envelope") == std::string::npos)
    throw EvizGovXException(
        rtl::Format("%s (%d)", {resp.StatusText.empty() ? std::string("HTTP") : resp.StatusText, resp.StatusCode}));
  // Where the component asks for it, what comes back must be a SOAP envelope: an HTML error page,
  // the empty answer of a redirect (never followed: the service is the configured host) or an
  // answer cut short is no answer, and is reported as the communication failure it is, never handed
  // on as the service's reply.
  std::optional<xml::Document> doc;
  try {
    doc = xml::Document::Parse(resp.Body);
  } catch (const xml::EXmlError&) {
  }
  const bool respostaSoap = doc && doc->Root().Name() == "Envelope";
  if (Http.SomenteRespostaSoap && !respostaSoap)
    throw EvizGovXException(rtl::Format("Falha na comunicação: o serviço não devolveu uma resposta SOAP (HTTP %d%s).",
                                        {resp.StatusCode, resp.Body.empty() ? std::string(", sem conteúdo")
                                                                            : std::string()}));
  if (aResultTag.empty() || !doc) return resp.Body;
  std::string path = "//*[local-name()='" + aResultTag + "'";
  if (!aTargetNamespace.empty()) path += " and namespace-uri()='" + aTargetNamespace + "'";
  path += "]";
  xml::Node n = doc->SelectSingleNode(path);
  if (!n) return resp.Body;
  std::string inner;
  for (const auto& c : n.Children()) inner += c.Markup();
  return inner.empty() ? n.Text() : inner;
}

// ---------------------------------------------------------------------------------------------
void TvizGovX::RunValidation(const std::string& aXml, const std::vector<std::string>& schemaFiles,
                             const std::string& aURI) {
  fErrors.clear();
  std::vector<xml::ValidationError> errors = Guard("Falha ao carregar o esquema", [&] {
    xml::SchemaValidator v;
    for (const auto& f : schemaFiles) v.AddSchema(aURI, f);
    return v.ValidateText(aXml);
  });
  for (const auto& e : errors) fErrors.push_back(e.text);
  if (!fErrors.empty()) {
    std::string msg;
    for (const auto& e : fErrors) msg += (msg.empty() ? "" : "\r\n") + e;
    throw EvizGovXException(msg);
  }
}

void TvizGovX::ValidateSchema(const std::string& aXml, const std::string& aURI, const std::string& aXsdFileName) {
  const std::string file = Mapped(aXsdFileName);
  if (!vizPaths::FileExists(file)) throw EvizGovXException("Arquivo de esquema não encontrado: " + aXsdFileName);
  RunValidation(aXml, {file}, aURI);
}

void TvizGovX::ValidateSchemaByDirectory(const std::string& aXml, const std::string& aDirectory) {
  const std::string folder = vizPaths::IncludeTrailingDelimiter(Mapped(aDirectory));
  std::string root, ns;
  std::vector<std::string> files;
  try {
    xml::Document doc = xml::Document::Parse(aXml);
    root = doc.Root().Name();
    ns = doc.Root().NamespaceUri();
    if (!vizPaths::vizDirectoryExists(folder))
      throw EvizGovXException("Diretório de esquemas não encontrado: " + aDirectory);
    files = SchemaFilesForDocument(folder, doc.Root());
  } catch (const xml::EXmlError& e) {
    fErrors = {e.what()};
    throw EvizGovXException(e.what());
  }
  // Only files that declare an element of the root's name are compiled.
  for (const auto& f : files) {
    const std::string text = vizPaths::LoadFromFile(f);
    if (text.find("name=\"" + root + "\"") == std::string::npos) continue;
    std::shared_ptr<xml::CompiledSchema> compiled;
    try {
      compiled = xml::SchemaValidator::Compile(f);
    } catch (const std::exception&) {
      continue;
    }
    if (compiled->DeclaresElement(root, ns)) {
      RunValidation(aXml, {f}, ns);
      return;
    }
  }
  throw EvizGovXException(rtl::Format("Nenhum esquema de %s declara o elemento %s.", {aDirectory, root}));
}

// ---------------------------------------------------------------------------------------------
void TvizGovX::RenderReport(const std::string& device, const std::string& fileName) {
  Guard("Falha ao imprimir o relatório", [&] {
    const std::string tpl = Mapped(Print.Template);
    if (!vizPaths::FileExists(tpl)) throw EvizGovXException("Modelo de relatório não encontrado: " + Print.Template);
    report::Report rep(report::ReportDefinition::LoadFile(tpl));
    const report::ReportData data = Print.ReportData.Dados();
    std::string table = rep.Definition().pipeline;
    const auto names = data.TableNames();
    if (table.empty() && !names.empty()) table = names.front();
    std::unique_ptr<report::Pipeline> pipe = table.empty() ? nullptr : data.Open(table);
    if (pipe) rep.SetPipeline(pipe.get());
    // Each name=value parameter fills the report element of that name (phrases, logo, footers).
    for (const auto& line : vizPaths::SepararPorDelimitadores(Print.Params, "\r\n")) {
      const auto eq = line.find('=');
      if (eq == std::string::npos) continue;
      report::Element* el = rep.FindElement(line.substr(0, eq));
      if (!el) continue;
      // A picture element takes the named file (the issuer's logo); empty leaves it blank.
      if (el->kind == report::ElementKind::Image) el->file = Mapped(line.substr(eq + 1));
      else el->text = line.substr(eq + 1);
    }
    if (device == "HTML") {
      rep.RenderHtml(fileName);
      return 0;
    }
    if (device.rfind("Texto:", 0) == 0) {
      rep.RenderText(fileName, std::stoi(device.substr(6)));
      return 0;
    }
    report::ReportJob job(rep);
    report::PrintSettings ps;
    ps.device = device;
    ps.fileName = fileName;
    ps.printerName = Print.PrinterName;
    ps.copies = Print.Copies > 0 ? Print.Copies : 1;
    ps.duplex = Print.Duplex;
    ps.outputFolder = Mapped(Print.OutputFolder);
    ps.showPrintDialog = false;
    report::Print(job, ps);
    return 0;
  });
}

void TvizGovX::PrintReport() { RenderReport("Printer", ""); }
void TvizGovX::PreviewReport() { RenderReport("Screen", ""); }
void TvizGovX::ExportReport(const std::string& aFileName, int aFormato, int aColunas) {
  if (aFileName.empty()) throw EvizGovXException("Arquivo de exportação não informado.");
  if (aFormato == 2) RenderReport("HTML", Mapped(aFileName));
  else if (aFormato == 3) RenderReport("Texto:" + std::to_string(aColunas), Mapped(aFileName));
  else RenderReport("PDF", Mapped(aFileName));
}
void TvizGovX::EditReport() {
  throw EvizGovXException(
      "O editor visual de relatórios não faz parte deste módulo: os modelos (.rtm) são arquivos de definição "
      "editados fora dele. Imprimir, visualizar e exportar funcionam.");
}

// ---------------------------------------------------------------------------------------------
void TvizGovX::SendEmail(const std::string& aEmailAddress, const std::string& aAttachments) {
  net::TIdMessage msg;
  msg.From.Address = Email.EmailRemetente;
  for (const auto& a : SplitAddresses(aEmailAddress)) msg.Recipients.push_back({a, ""});
  for (const auto& a : SplitAddresses(Email.CC)) msg.CCList.push_back({a, ""});
  for (const auto& a : SplitAddresses(Email.CCo)) msg.BccList.push_back({a, ""});
  if (msg.Recipients.empty()) throw EvizGovXException("Nenhum destinatário de e-mail informado.");
  msg.Subject = Email.Assunto;
  msg.Body = Email.Mensagem;
  msg.ContentType = Email.ConteudoHtml ? "text/html" : "text/plain";
  Guard("Falha ao anexar arquivo", [&] {
    for (const auto& line : vizPaths::SepararPorDelimitadores(aAttachments, "\r\n")) {
      const std::string f = rtl::Trim(line);
      if (!f.empty()) msg.AddAttachmentFile(Mapped(f));
    }
    return 0;
  });
  net::TIdSMTP smtp;
  smtp.Host = Email.ServidorSmtp;
  smtp.Port = Email.Porta;
  if (Email.Autenticacao) {
    smtp.Username = Email.Usuario;
    smtp.Password = Email.Senha;
  }
  smtp.UseTLS = static_cast<net::TIdUseTLS>(std::clamp(Email.UseTLS, 0, 3));
  smtp.SSLOptions.CAFile = Mapped(Email.CAFile);
  smtp.SSLOptions.VerifyPeer = Email.VerifyPeer;
  smtp.AllowCleartextLogin = Email.AllowCleartextLogin;
  smtp.ConnectTimeout = Email.TimeOut > 0 ? Email.TimeOut : 60000;
  smtp.ReadTimeout = smtp.ConnectTimeout;
  const int attempts = Email.QtdeTentativas > 0 ? Email.QtdeTentativas : 1;
  for (int i = 1;; ++i) {
    try {
      smtp.Send(msg);
      return;
    } catch (const std::exception& e) {
      if (i >= attempts) throw EvizGovXException(std::string("Falha ao enviar o e-mail: ") + e.what());
    }
  }
}

bool TvizGovX::Configure(const std::string& aName, const std::string& aValue) {
  return TvizGovUtils::Configure(aName, aValue);
}

std::string DocumentLayoutVersion(const xml::Node& aRoot) {
  std::string versao = aRoot.Attribute("versao");
  for (const auto& child : aRoot.Children())
    if (versao.empty() && child.IsElement()) versao = child.Attribute("versao");
  return versao;
}

std::vector<std::string> SchemaFilesForVersion(const std::string& aFolder, const std::string& aVersao) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(aFolder, ec))
    if (entry.is_regular_file(ec) && rtl::SameText(entry.path().extension().string(), ".xsd"))
      files.push_back(entry.path().string());
  std::sort(files.rbegin(), files.rend());
  if (!aVersao.empty())
    std::stable_partition(files.begin(), files.end(),
                          [&](const std::string& f) { return f.find("_v" + aVersao + ".xsd") != std::string::npos; });
  return files;
}

std::vector<std::string> SchemaFilesForDocument(const std::string& aFolder, const xml::Node& aRoot) {
  const std::string raiz = aRoot.Name();
  const bool evento = raiz == "envEvento" || raiz == "procEventoNFe" || raiz == "retEnvEvento";
  if (!evento || aRoot.NamespaceUri() != "http://www.portalfiscal.inf.br/nfe")
    return SchemaFilesForVersion(aFolder, DocumentLayoutVersion(aRoot));
  // The answer carries the type in its retEvento, and may leave it out (a refused batch): the
  // generic answer's schema then.
  const xml::Node tipo =
      aRoot.Child(raiz == "retEnvEvento" ? "retEvento" : "evento").Child("infEvento").Child("tpEvento");
  const vizEsquemas::TEsquemasEventoNFe esquemas = vizEsquemas::EsquemasEventoNFe(tipo ? tipo.Text() : "");
  const std::string& nome = raiz == "envEvento"       ? esquemas.Envio
                            : raiz == "procEventoNFe" ? esquemas.Processado
                                                      : esquemas.Retorno;
  const std::filesystem::path arquivo = std::filesystem::path(aFolder) / nome;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(arquivo, ec)) return {};
  return {arquivo.string()};
}

}  // namespace vizGov

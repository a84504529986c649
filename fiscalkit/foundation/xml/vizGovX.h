#pragma once
// The fiscal kit's server: signs documents with the configured certificate, posts SOAP envelopes
// over HTTPS with the client certificate, validates against the official schemas, prints reports
// from template files with JSON data, sends e-mail and manages the certificate store. The NF-e,
// NFC-e, CT-e and MDF-e components fill its settings and call it; failures raise EvizGovXException.
#include <algorithm>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fiscalkit/foundation/vizGovUtils.h"
#include "fiscalkit/foundation/vizReportData.h"
#include "platform/crypto/Certificate.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/Node.h"

namespace vizGov {

// A failure of the server (signing, transport, certificate, validation, printing, e-mail).
class EvizGovXException : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
  const char* ClassName() const override { return "EvizGovXException"; }
};

// Where the certificate comes from.
enum class TvizCertSource {
  File,  // a PKCS#12 file (CertificateFile, CertificatePassword)
  Store  // the certificate store folder, by serial number or subject text (CertificateName)
};

// The certificate of the signer and of the HTTPS client.
struct TvizCertificateSettings {
  TvizCertSource Kind = TvizCertSource::File;
  std::string CertificateName;      // serial (hex) or part of the subject, for the store
  std::string CertificateFile;      // PKCS#12 file, for File
  std::string CertificatePassword;  // never logged nor shown
  std::string StoreFolder;          // the certificate store folder
  std::string StorePassword;        // the store's PKCS#12 password; never logged
};

// What SignXml signs.
struct TvizSignerSettings : TvizCertificateSettings {
  std::string ElementToSign;  // "infNFe", "infCte", "infEvento"...
  // PEM of the authorities that issue the signer's certificate: when set, CheckCertificate also
  // checks its chain, and against CRLFile (their revocation lists, PEM or DER, which need
  // IssuerCAFile) whether it was revoked. A CRLFile set that is missing, unreadable, empty or holds
  // no list is an error naming it.
  std::string IssuerCAFile;
  std::string CRLFile;
};

// How PostSOAP reaches the service.
struct TvizHttpSettings : TvizCertificateSettings {
  int TimeOut = 60000;  // milliseconds
  std::string ContentType = "application/soap+xml; charset=utf-8";
  std::string CAFile;      // PEM of CAs to trust instead of the system's
  // Revocation lists of the service's authority (read as Signer's): a server certificate they list
  // is refused.
  std::string CRLFile;
  bool VerifyPeer = true;  // off only for a test peer
  // An answer that is no SOAP envelope (an HTML page, an empty or cut answer) raises the
  // communication failure instead of being handed on to the caller's own reading.
  bool SomenteRespostaSoap = false;
};

// The e-mail server and message defaults.
struct TvizEmailServerSettings {
  std::string EmailRemetente, ServidorSmtp, Usuario, Senha, Assunto, Mensagem, CC, CCo;
  int Porta = 25;
  bool Autenticacao = false;
  int TimeOut = 60000;
  bool ConteudoHtml = false;
  int QtdeTentativas = 1;
  int UseTLS = 0;      // 0 none, 1 implicit, 2 STARTTLS required, 3 STARTTLS when offered
  std::string CAFile;  // PEM of CAs to trust instead of the system's
  bool VerifyPeer = true;
  bool AllowCleartextLogin = false;  // a login without TLS to a host other than this machine
};

// What the report operations render.
struct TvizPrintSettings {
  std::string Params;       // name=value lines (the settings' GetParams)
  std::string Xml;          // the document XML
  vizReportData::TDadosRelatorio ReportData;  // the report data: the tables filled, or a JSON text
  std::string Template;     // the report definition file
  std::string PrinterName;  // empty: the default printer
  int Copies = 1;
  int Duplex = 0;  // 0 one side, 1 both turned vertically (long edge), 2 horizontally (short edge)
  std::string OutputFolder = ".";  // where files go when there is no spooler or nobody previews
};

class TvizGovX : public TvizGovUtils {
 public:
  TvizSignerSettings Signer;
  TvizHttpSettings Http;
  TvizEmailServerSettings Email;
  TvizPrintSettings Print;

  // --- signing and certificates ---
  // The XML with an enveloped signature of the element with that Id (or of that element name).
  std::string SignXmlById(const std::string& aXml, const std::string& aId);
  // The XML (a root without Id) with an enveloped signature of the whole document (Reference URI "").
  std::string SignXmlDocument(const std::string& aXml);
  // The XML with the signer's ElementToSign signed.
  std::string SignXml(const std::string& aXml);
  // Base64 of the RSA-SHA1 signature of the text.
  std::string SignMessageRsaSha1Base64(const std::string& aText);
  // Raises when the signer's certificate cannot be used (missing, no private key, expired, without
  // the client-authentication usage, not issued by IssuerCAFile's authorities, listed in CRLFile).
  void CheckCertificate();
  // End and start of validity of the signer's certificate.
  rtl::TDateTime CertificateExpiration();
  rtl::TDateTime CertificateValidFrom();
  // The subjects of the store's certificates, "serial - subject", in file order.
  std::vector<std::string> ListCertificates();
  // Removes the store's certificate with that serial; raises when absent.
  void RemoveCertificate(const std::string& aSerial);
  // The common name of the certificate in the PKCS#12 file.
  std::string CertificateNameByPath(const std::string& aPath, const std::string& aPassword);
  // One signing operation (a batch checked and its documents signed): while one lives, the
  // signer's certificate is read and opened once, at its first use, and that certificate serves
  // every later use with the same signer settings. The next operation reads the file again, so a
  // certificate replaced between two operations is the one the next uses. Operations may nest.
  class TCertificateOperation {
   public:
    explicit TCertificateOperation(TvizGovX& aGov) : fGov(aGov) { ++fGov.fCertificateOperations; }
    ~TCertificateOperation() {
      if (--fGov.fCertificateOperations == 0) fGov.fOperationCertificate.reset();
    }
    TCertificateOperation(const TCertificateOperation&) = delete;
    TCertificateOperation& operator=(const TCertificateOperation&) = delete;

   private:
    TvizGovX& fGov;
  };

  // --- transport ---
  // Posts the envelope (a body alone is wrapped in a SOAP 1.2 envelope) over HTTPS with the client
  // certificate; answers the content of aResultTag (the whole answer when absent). HTTP errors
  // raise ("Not Found (404)" for 404). A client certificate without the client-authentication usage,
  // or listed in Signer.CRLFile, is refused before anything is sent. An answer over 4 MiB (32 MiB
  // for a distribution service, whose action names "DistribuicaoDFe") is refused unread.
  std::string PostSOAP(const std::string& aURL, const std::string& aContent, const std::string& aSoapAction,
                       const std::string& aResultTag = "", const std::string& aTargetNamespace = "");

  // --- schemas ---
  // Validates against the schema file (for the namespace); raises with the first error, all of them
  // in GetValidatorErrors.
  void ValidateSchema(const std::string& aXml, const std::string& aURI, const std::string& aXsdFileName);
  // Validates against the schema in the folder that declares the document's root element.
  void ValidateSchemaByDirectory(const std::string& aXml, const std::string& aDirectory);
  // The errors of the last validation, one a line.
  std::vector<std::string> GetValidatorErrors() const { return fErrors; }

  // --- reports ---
  // Prints the template with the report data on the printer.
  void PrintReport();
  // Renders the pages for the preview.
  void PreviewReport();
  // The visual report designer is not part of this module: raises, saying so.
  void EditReport();
  // Writes the report to the file. aFormato 1: PDF; 2: HTML (a sheet per page, bar codes and pictures as images); 3: plain text
  // as a text printer of aColunas columns lays the report out.
  void ExportReport(const std::string& aFileName, int aFormato = 1, int aColunas = 48);

  // --- e-mail ---
  // Sends the configured message to the addresses (";" or "," separated) with the attachment files
  // (one a line); retries QtdeTentativas times; raises on failure.
  void SendEmail(const std::string& aEmailAddress, const std::string& aAttachments);

  bool Configure(const std::string& aName, const std::string& aValue) override;

 private:
  crypto::Certificate LoadCertificate(const TvizCertificateSettings& s);
  // The certificate of the settings read and opened (the PKCS#12 file's opening is kept by its bytes).
  crypto::Certificate OpenCertificate(const TvizCertificateSettings& s);
  // The signer's certificate, checked against CRLFile when one is configured.
  crypto::Certificate LoadSigner();
  void RunValidation(const std::string& aXml, const std::vector<std::string>& schemaFiles, const std::string& aURI);
  void RenderReport(const std::string& device, const std::string& fileName);
  std::vector<std::string> fErrors;
  // The signer's certificate of the open operation, with the settings it was opened under.
  struct TOperationCertificate {
    TvizCertificateSettings settings;
    crypto::Certificate certificate;
  };
  int fCertificateOperations = 0;
  std::optional<TOperationCertificate> fOperationCertificate;
};

// The certificate checks the NF-e, NFC-e, CT-e and MDF-e components configure alike, each stored
// in the component's section under the member's name (the rows of
// vizConfigStore::ChaveArquivoCACertificado and the next two; empty: not checked).
struct TvizVerificacaoCertificados {
  // PEM of the authorities that issue the company's certificate: when set, the certificate check
  // also checks its chain and, with ArquivoListaRevogacao (their revocation lists, PEM or DER), whether
  // the certificate was revoked; a revoked certificate then neither signs nor sends.
  std::string ArquivoCACertificado;
  std::string ArquivoListaRevogacao;
  // Revocation list of the authority of the servers' certificates: a server certificate it
  // lists is refused. It is not ArquivoListaRevogacao, the list of the company certificate's
  // authority: given a list that does not cover the server's authority, the TLS check refuses
  // every connection.
  std::string ArquivoListaRevogacaoServidor;

  // Into the HTTPS settings of the kit's server.
  void AplicarVerificacaoServidor(TvizHttpSettings& aHttp) const { aHttp.CRLFile = ArquivoListaRevogacaoServidor; }
};

// The schema files (.xsd) of a folder in the order a document of layout aVersao looks for its
// root's declaration: the files of that version ("..._v<aVersao>.xsd") first, then the newest
// name first.
std::vector<std::string> SchemaFilesForVersion(const std::string& aFolder, const std::string& aVersao);
// The schema files of a folder a document is looked for in, in order: for an NF-e event document
// (envEvento, procEventoNFe, retEnvEvento: the published packages declare each of them in some
// twenty files, one package per event type) only the schema of its first event's type, as the
// authority checks it (vizEsquemas::EsquemasEventoNFe), none when the folder lacks it; for any
// other document the files in the order of its layout version (SchemaFilesForVersion). Every
// check that picks a schema by folder uses this order.
std::vector<std::string> SchemaFilesForDocument(const std::string& aFolder, const xml::Node& aRoot);
// The layout version of a document: the root's versao, else that of its first child element
// carrying one (the NF-e keeps it on infNFe).
std::string DocumentLayoutVersion(const xml::Node& aRoot);

}  // namespace vizGov

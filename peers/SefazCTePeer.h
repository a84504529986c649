#pragma once
// The tax authority's CT-e 4.00 web services as a loopback HTTPS peer that requires a client
// certificate, in SOAP 1.2: service status, protocol query (with the key's registered events),
// synchronous reception, event reception (each event once per key, type and sequence, on an
// authorised CT-e not cancelled, its detail checked against its type's schema) and the EPEC
// reception (136, once per key of a CT-e issued in contingency and not yet authorised); the DF-e
// distribution in SOAP 1.1 (each authorised CT-e, or a published document, as a docZip); and the
// services closed in 2023 (3.00 batch and receipt, voiding), checked by signature and shape only.
// Requests are validated against the official CT-e schemas, the distribution request by its
// shape (cStat 215 when invalid). Faults are injected per request as in SefazPeer.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "peers/HttpPeer.h"
#include "peers/SefazPeer.h"

namespace peers {

struct SefazCTePeerOptions {
  std::string CertFile, KeyFile, ClientCAFile;  // PEM files of the server and of the CA of clients
  std::string SchemaDir;                        // the CT-e v4.00 schema folder
  int AtrasoMs = 1500;
  int MaxLifetimeMs = 600000;
};

class SefazCTePeer {
 public:
  explicit SefazCTePeer(SefazCTePeerOptions options);
  ~SefazCTePeer();
  SefazCTePeer(const SefazCTePeer&) = delete;
  SefazCTePeer& operator=(const SefazCTePeer&) = delete;

  std::string Url(const std::string& path = "") const { return http_->Url(path); }
  // A server list of the environment whose every state, SVC-RS and SVC-SP point here.
  std::string ListaServidores(bool aProducao) const;
  // The next requests get these faults, in order.
  void FalharProximos(std::vector<SefazFalhaPedido> aFalhas);
  // Adds a document to the DF-e distribution (after those of the authorisations so far).
  void PublicarDocumentoDFe(const std::string& aXml);
  // Adds a document already packed (Base64 of gzip), handed over as given: the answer of a service
  // that serves a damaged or oversize document.
  void PublicarDocZipDFe(std::string aEmpacotado);
  // Every exchange (request message, answer message, schema files of both).
  std::vector<SefazTroca> Trocas() const;
  // The last request as received (headers, client certificate).
  RecordedRequest UltimoPedido() const { return http_->LastRequest(); }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::unique_ptr<HttpPeer> http_;
};

}  // namespace peers

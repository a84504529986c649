#pragma once
// The tax authority's MDF-e 3.00 web services as a loopback HTTPS peer that requires a client
// certificate, in SOAP 1.2: service status, synchronous reception (the manifest gzipped in base64),
// the batch reception and its receipt, the query by key, the query of manifests not closed, the
// DF-e distribution (each authorised manifest and registered event as a docZip) and the events
// (cancellation, closing, driver and DF-e inclusion, payments, service confirmation). Requests are validated
// against the official MDF-e schemas (an event's detail against its own) and signatures verified;
// each key is authorised once (a second send is a duplicate); the query by key answers the
// manifest's protocol and every event registered on it; events are refused on unknown keys,
// registered once per type and sequence, and a cancelled or closed manifest takes no cancellation, inclusion
// or closing. Faults are injected per request as in SefazPeer.
#include <memory>
#include <string>
#include <vector>

#include "peers/HttpPeer.h"
#include "peers/SefazPeer.h"

namespace peers {

struct SefazMDFePeerOptions {
  std::string CertFile, KeyFile, ClientCAFile;  // PEM files of the server and of the CA of clients
  std::string SchemaDir;                        // the MDF-e v3.00 schema folder
  int AtrasoMs = 1500;
  int MaxLifetimeMs = 600000;
};

class SefazMDFePeer {
 public:
  explicit SefazMDFePeer(SefazMDFePeerOptions options);
  ~SefazMDFePeer();
  SefazMDFePeer(const SefazMDFePeer&) = delete;
  SefazMDFePeer& operator=(const SefazMDFePeer&) = delete;

  std::string Url(const std::string& path = "") const { return http_->Url(path); }
  // The next requests get these faults, in order.
  void FalharProximos(std::vector<SefazFalhaPedido> aFalhas);
  // Every exchange (request message, answer message, schema files of both).
  std::vector<SefazTroca> Trocas() const;
  // The last request as received (headers, client certificate).
  RecordedRequest UltimoPedido() const { return http_->LastRequest(); }
  // Adds a document to the DF-e distribution (after the manifests and events so far).
  void PublicarDocumentoDFe(const std::string& aXml);
  // Adds a document already packed (Base64 of gzip), handed over as given: the answer of a service
  // that serves a damaged or oversize document.
  void PublicarDocZipDFe(std::string aEmpacotado);
  // How many manifests were authorised.
  int Autorizados() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::unique_ptr<HttpPeer> http_;
};

}  // namespace peers

#pragma once
// The tax authority's NF-e 4.00 web services as a loopback HTTPS peer that requires a client
// certificate: authorisation (asynchronous, synchronous, zipped), receipt, protocol query, status,
// voiding, events (cancellation, correction letter and the others: one registration per key,
// type and sequence, a repeat answers 573), registry and GTIN, in SOAP 1.2. Requests are validated against
// the official schemas (cStat 225 when invalid; an event batch against its event type's) and their
// signatures checked (297); a GTIN with a wrong check digit is refused (the query's 9491, an item's
// cEAN 611 and cEANTrib 612); what it authorises, voids and registers is kept, so a resend of an
// authorised key answers duplicity with the stored protocol and a query answers the stored
// protNFe; an NF-e issued in EPEC is taken only once its EPEC is registered (468) and with the data
// that EPEC declared (467). Faults are injected per request or at a seeded rate.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "peers/HttpPeer.h"
#include "peers/SefazTipos.h"

namespace peers {

struct SefazPeerOptions {
  std::string CertFile, KeyFile, ClientCAFile;  // PEM files of the server and of the CA of clients
  std::string SchemaDir;                        // the PL_009_V4 schema folder
  std::uint32_t Semente = 1;
  double TaxaFalhas = 0;  // share of requests that get a random fault
  std::vector<SefazFalha> FalhasSorteadas = {SefazFalha::Atraso, SefazFalha::QuedaAposGravar, SefazFalha::Erro5xx,
                                             SefazFalha::XmlMalformado};
  int AtrasoMs = 1500;
  // The consumer invoices' security codes (CSC) by their id ("1", "2" ...): when set, an NFC-e
  // (model 65) whose QR-code hash does not match its parameters and the CSC is refused (464).
  std::map<std::string, std::string> CSCs;
  // Recipients (CPF or CNPJ) in an irregular fiscal situation: a note to one of them is denied
  // (302) and the denial is kept; a resend answers 205 and a query the stored denial.
  std::vector<std::string> DestinatariosIrregulares;
  int MaxLifetimeMs = 600000;
};

class SefazPeer {
 public:
  explicit SefazPeer(SefazPeerOptions options);
  ~SefazPeer();
  SefazPeer(const SefazPeer&) = delete;
  SefazPeer& operator=(const SefazPeer&) = delete;

  std::string Url(const std::string& path = "") const { return http_->Url(path); }
  // A server list of the environment whose every state, SVC-AN, SVC-RS and AN point here.
  std::string ListaServidores(bool aProducao) const;
  // The next requests get these faults, in order.
  void FalharProximos(std::vector<SefazFalhaPedido> aFalhas);
  void DefinirTaxaFalhas(double aTaxa);
  // From now on the download and the distribution by key hand over aEmpacotado, as given (Base64
  // of gzip), in the element aCampo ("docZip", "NFeZip" or "protNFeZip") of the authorised key:
  // the answer of a service that serves a damaged or oversize document.
  void EntregarEmpacotado(const std::string& aChave, const std::string& aCampo, std::string aEmpacotado);

  // ---- what it kept
  // Protocols issued for each key (more than one would be a duplicate authorisation).
  std::map<std::string, int> AutorizacoesPorChave() const;
  // The stored protNFe of an authorised key; empty when not authorised.
  std::string ProtNFe(const std::string& aChave) const;
  bool Cancelada(const std::string& aChave) const;
  // The number ranges voided ("serie:ini-fim").
  std::vector<std::string> Inutilizacoes() const;
  std::vector<SefazTroca> Trocas() const;
  // Events registered per key and type ("<key>:<tpEvento>" -> how many sequences).
  std::map<std::string, int> EventosRegistrados() const;
  int FalhasInjetadas() const;
  int Pedidos() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::unique_ptr<HttpPeer> http_;
};

}  // namespace peers

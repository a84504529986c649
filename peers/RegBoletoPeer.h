#pragma once
// A loopback stand-in of the slip registration service on its two hosts (HTTPS): inclusion, situation
// query, discard and print request on the main host, the PDFs by protocol on the second.
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "peers/HttpPeer.h"

namespace peers {

// A fault the next inclusion meets.
enum class RegBoletoFalha {
  Nenhuma,
  Derruba,   // registers the slip, then drops the connection without the answer
  Atrasa,    // registers the slip and answers after the delay
  Erro500,   // answers 500 without registering anything
  JsonRuim,  // registers the slip and answers a body that is not JSON
};

class RegBoletoPeer {
 public:
  struct Registro {
    std::string conta, nossoNumero;
    std::string situacao = "SALVO";
    std::string motivo;
    std::string corpo;  // the slip's JSON object as received (UTF-8)
    bool descartado = false;
  };
  RegBoletoPeer(const std::string& certFile, const std::string& keyFile);
  // Scheme and host of the main host and of the PDF host.
  std::string UrlPrincipal() const { return principal_.Url(); }
  std::string UrlSecundario() const { return secundario_.Url(); }
  // The fault the next inclusion meets (then none again); the delay of Atrasa in milliseconds.
  void Falha(RegBoletoFalha f, int atrasoMs = 0);
  // Inclusions for this account are refused with 403.
  void ContaProibida(const std::string& conta);
  // Changes a registered slip's situation (and the reason of a failure).
  void Situacao(const std::string& id, const std::string& situacao, const std::string& motivo = "");
  // Print requests answer PROCESSANDO while on.
  void ImpressaoProcessando(bool on);
  // Every slip registered so far, by integration id.
  std::map<std::string, Registro> Registros() const;
  HttpPeer& Principal() { return principal_; }
  HttpPeer& Secundario() { return secundario_; }
  // The PDF the service hands out for a slip.
  static std::string Pdf(const std::string& id);

 private:
  PeerReply Atende(const RecordedRequest& r);
  PeerReply Inclui(const RecordedRequest& r);
  PeerReply Imprime(const RecordedRequest& r);
  PeerReply Baixa(const RecordedRequest& r);
  HttpPeer principal_, secundario_;
  mutable std::mutex m_;
  RegBoletoFalha falha_ = RegBoletoFalha::Nenhuma;
  int atraso_ = 0;
  bool processando_ = false;
  int proximo_ = 1;
  std::set<std::string> proibidas_;
  std::map<std::string, Registro> registros_;
  std::map<std::string, std::string> protocolos_;  // protocol -> id
};

}  // namespace peers

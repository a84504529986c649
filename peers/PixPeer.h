#pragma once
// A loopback stand-in of a PIX provider (bank 341): OAuth2 token, immediate and due-date charges by
// transaction id, query and revision, answering over HTTPS with a client certificate required.
#include <map>
#include <mutex>
#include <string>

#include "peers/HttpPeer.h"

namespace peers {

// A fault the next charge creation meets.
enum class PixFalha {
  Nenhuma,
  Derruba,      // creates the charge, then drops the connection without the answer
  Erro500,      // answers 500 without creating anything
  JsonRuim,     // creates the charge and answers a body that is not JSON
  Atrasa,       // creates the charge and answers after the delay
};

class PixPeer {
 public:
  struct Cobranca {
    std::string recurso;  // "cob" or "cobv"
    std::string status = "ATIVA";
    std::string location;
    std::string pixCopiaECola;
    std::string corpo;    // the JSON body received
  };
  // Listens over TLS with the server certificate and key; requires a client certificate of the CA.
  PixPeer(const std::string& certFile, const std::string& keyFile, const std::string& clientCA);
  // Base address of the charge API and of the token endpoint.
  std::string UrlApi() const { return peer_.Url("/pix/v2"); }
  std::string UrlToken() const { return peer_.Url("/oauth/token"); }
  // The client credentials the token endpoint accepts.
  void Credenciais(const std::string& id, const std::string& secret);
  // The fault the next creation meets (then none again); the delay of Atrasa in milliseconds.
  void Falha(PixFalha f, int atrasoMs = 0);
  // Changes a charge's status (paid, removed).
  void MudaStatus(const std::string& txid, const std::string& status);
  // The charges created so far, by transaction id.
  std::map<std::string, Cobranca> Cobrancas() const;
  HttpPeer& Http() { return peer_; }

 private:
  PeerReply Atende(const RecordedRequest& r);
  HttpPeer peer_;
  mutable std::mutex m_;
  std::string id_, secret_, token_ = "tk-9f8e7d6c5b4a";
  PixFalha falha_ = PixFalha::Nenhuma;
  int atraso_ = 0;
  std::map<std::string, Cobranca> cobrancas_;
};

}  // namespace peers

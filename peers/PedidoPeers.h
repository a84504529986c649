#pragma once
// Loopback stand-ins of the order integrations: the webhook API (reclassifications, Basic checked
// against its registry row) and the card checkout service (token resource behind Basic, Bearer
// elsewhere, payment links, payments, capture and void with an amount). Both answer over HTTPS.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "peers/HttpPeer.h"

namespace peers {

// A fault the next request meets (then none again).
enum class FalhaPedido {
  Nenhuma,
  Atrasa,      // does the work and answers after the delay
  Derruba,     // does the work, then drops the connection without the answer
  Erro500,     // answers 500 without doing anything
  Malformado,  // does the work and answers a body that is not JSON
  Recusa,      // answers the given status without doing anything
};

struct FalhaAgendada {
  FalhaPedido tipo = FalhaPedido::Nenhuma;
  int valor = 0;  // the delay in milliseconds (Atrasa) or the status (Recusa)
};

// A peer that takes documents by POST under any path, behind Basic credentials (anything else is
// answered 401), keeping what it took.
class PeerDeDocumentos {
 public:
  PeerDeDocumentos(const std::string& certFile, const std::string& keyFile);
  virtual ~PeerDeDocumentos() = default;
  PeerDeDocumentos(const PeerDeDocumentos&) = delete;
  PeerDeDocumentos& operator=(const PeerDeDocumentos&) = delete;
  void Credenciais(const std::string& usuario, const std::string& senha);
  void Falha(FalhaPedido f, int valor = 0);
  // The bodies taken in, in order.
  std::vector<std::string> Recebidos() const;
  HttpPeer& Http() { return peer_; }

 protected:
  // The answer to a body taken in (called under the lock).
  virtual PeerReply Recebe(const RecordedRequest& r) = 0;
  // The answer to wrong credentials.
  virtual PeerReply NaoAutorizado() const = 0;
  HttpPeer peer_;
  mutable std::mutex m_;

 private:
  PeerReply Atende(const RecordedRequest& r);
  std::string usuario_, senha_;
  FalhaAgendada falha_;
  std::vector<std::string> recebidos_;
};

// The webhook API: reclassification messages (JSON) under any path.
class WebhookPeer : public PeerDeDocumentos {
 public:
  WebhookPeer(const std::string& certFile, const std::string& keyFile) : PeerDeDocumentos(certFile, keyFile) {}
  std::string Url() const { return peer_.Url("/"); }
  // The answer's "status" and the key of its text ("message" or "mensagem").
  void Resposta(const std::string& status, const std::string& texto, const std::string& chave = "message");

 private:
  PeerReply Recebe(const RecordedRequest& r) override;
  PeerReply NaoAutorizado() const override;
  std::string status_ = "OK", texto_ = "Reclassificação recebida", chave_ = "message";
};

// The card checkout service. Paths under the base address: "oauth/token", "links" and
// "links/<id>", "links/<id>/payments", "orders/<number>", "orders/<number>/capture|void".
class CheckoutPeer {
 public:
  struct Link {
    std::string id, shortUrl;
    long price = 0;
    bool gone = false;  // answered 404 without content
  };
  struct Pedido {
    std::string orderNumber, linkId;
    long unitPrice = 0;
    std::string status = "Authorized";  // the payment word of the queries
    int codigoCaptura = 2;               // the "status" answered by a capture
    int codigoCancelamento = 5;          // the "status" answered by a void
    std::vector<std::string> operacoes;  // "capture", "capture?amount=900", "void", ...
  };
  CheckoutPeer(const std::string& certFile, const std::string& keyFile);
  std::string Url() const { return peer_.Url("/api"); }
  // The Basic credentials of the token resource and the lifetime of the tokens it gives.
  void Credenciais(const std::string& clientId, const std::string& secret, int expiresIn = 3600);
  void NovoLink(const Link& l);
  void NovoPedido(const Pedido& p);
  Pedido PedidoDe(const std::string& orderNumber) const;
  std::map<std::string, Link> Links() const;
  // Tokens given so far, in order.
  std::vector<std::string> Tokens() const;
  void Falha(FalhaPedido f, int valor = 0);
  HttpPeer& Http() { return peer_; }

 private:
  PeerReply Atende(const RecordedRequest& r);
  PeerReply Trata(const RecordedRequest& r, const std::string& caminho);
  HttpPeer peer_;
  mutable std::mutex m_;
  std::string clientId_, secret_;
  int expiresIn_ = 3600;
  std::vector<std::string> tokens_;
  std::map<std::string, Link> links_;
  std::map<std::string, Pedido> pedidos_;
  FalhaAgendada falha_;
  int proximo_ = 1;
};

// The traceability service behind the test library: an order's document under any path; answers
// a text ("Sucesso" unless told otherwise).
class SafeTracePeer : public PeerDeDocumentos {
 public:
  SafeTracePeer(const std::string& certFile, const std::string& keyFile) : PeerDeDocumentos(certFile, keyFile) {}
  std::string Url() const { return peer_.Url("/safetrace/envio"); }
  void Resposta(const std::string& texto);

 private:
  PeerReply Recebe(const RecordedRequest& r) override;
  PeerReply NaoAutorizado() const override;
  std::string resposta_ = "Sucesso";
};

}  // namespace peers

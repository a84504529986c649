#pragma once
// A loopback stand-in of the insurer's cargo registration service: SOAP 1.1, RPC style, texts in
// ISO-8859-1. It checks the SOAP action, the charset, the operation's arguments in order and the
// credentials; registers each CT-e once (a second registration of the same key answers error "001"
// with the first protocol, as the insurer does), and answers on demand a test registration, an
// error, a marker in lower case, a fault, late, without the body, 5xx or text that is not XML.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "peers/HttpPeer.h"

namespace peers {

enum class SeguradoraModo { Averba, Teste, Erro, MarcadorMinusculo, Falha, Atrasa, Derruba, Status503, Malformada };

struct SeguradoraRequisicao {
  std::string SoapAction, ContentType, Operacao, Usuario, Senha, CodAtm, Xml;
  std::vector<std::string> Problemas;  // what did not match the service's contract
};

class SeguradoraPeer {
 public:
  SeguradoraPeer(std::string usuario, std::string senha, HttpPeerOptions options = {});
  // "http(s)://127.0.0.1:<port>": the registration service's host.
  std::string Host() const;
  void Modo(SeguradoraModo m, int atrasoMs = 0);
  std::vector<SeguradoraRequisicao> Requisicoes() const;
  // Keys registered, each with its protocol.
  std::map<std::string, std::string> Averbados() const;

 private:
  PeerReply Atende(const RecordedRequest& r);
  std::string usuario_, senha_;
  mutable std::mutex mu_;
  SeguradoraModo modo_ = SeguradoraModo::Averba;
  int atrasoMs_ = 0;
  std::vector<SeguradoraRequisicao> requisicoes_;
  std::map<std::string, std::string> averbados_;
  int protocolo_ = 0;
  std::unique_ptr<HttpPeer> http_;
};

}  // namespace peers

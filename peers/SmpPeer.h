#pragma once
// A loopback stand-in of the SMP trip-request service (SOAP 1.1 over HTTPS): it checks the token
// argument, keeps the SMPs it accepted with their carrier, tractor and trip start (listed and searched), and can answer late, drop the connection after doing the
// work, answer 5xx, malformed, a SOAP fault, or refuse with a given status.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "peers/HttpPeer.h"
#include "peers/XmlPeer.h"

namespace peers {

using FalhaSmp = FalhaSoap;

struct SmpPeerOptions {
  HttpPeerOptions Http;
  int Token = 0;               // the access code every call must carry
  int PrimeiroNumero = 4711;   // the number of the first SMP accepted
  int Ano = 2024;
  bool MensagemSucesso = true;  // an accepted SMP answered with a success message
  bool SemNumero = false;       // an accepted SMP answered without its number and year
  std::string DataContrato = "http://schemas.datacontract.org";
  std::string Servico = "http://tempuri.org/";
};

class SmpPeer {
 public:
  explicit SmpPeer(SmpPeerOptions options);
  ~SmpPeer();

  // The service's base address ("https://127.0.0.1:<port>"), the endpoint being its path.
  std::string Host() const { return http_.Url(""); }
  // The next request (any operation) fails this way once.
  void Falhar(FalhaSmp falha, int status = 400, int atrasoMs = 0);
  // Refusals the next InsereSMP answers with TransacaoOk false (code, message).
  void RecusaInsercao(std::vector<std::pair<int, std::string>> erros);
  // The SMPs kept, by "number/year": their status.
  std::map<std::string, std::string> Smps() const;
  void DefineStatus(const std::string& numeroAno, const std::string& status);
  // Whether the next CancelaSMP answers SMPCancelada false.
  void NaoCancela() { naoCancela_ = true; }
  std::vector<RecordedRequest> Requests() const { return http_.Requests(); }
  void Stop() { http_.Stop(); }

 private:
  PeerReply Atende(const RecordedRequest& r);
  std::string Resposta(const std::string& operacao, const std::string& conteudo) const;
  SmpPeerOptions o_;
  HttpPeer http_;
  mutable std::mutex mutex_;
  FalhasSoap falhas_;
  std::vector<std::pair<int, std::string>> recusas_;
  std::map<std::string, std::string> smps_;
  // What each accepted SMP was sent with: its carrier, trip start and tractor (the list shows them).
  struct Dados {
    std::string transportadora, inicio, placa;
  };
  std::map<std::string, Dados> dados_;
  int proximo_ = 0;
  bool naoCancela_ = false;
};

}  // namespace peers

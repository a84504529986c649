#pragma once
// A loopback stand-in of the legacy trip service (SOAP 1.1 over HTTPS, path
// "/sivirafull/Service.asmx"): it checks the login and password of every call, keeps the trips it
// imported keyed by their identifier (a trip sent again under the same identifier keeps its id),
// cancels them, and can answer late, drop the connection after doing the work, answer 5xx,
// malformed, a SOAP fault, or refuse with a given status.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "peers/HttpPeer.h"
#include "peers/XmlPeer.h"

namespace peers {

using FalhaSivira = FalhaSoap;

struct SiviraPeerOptions {
  HttpPeerOptions Http;
  std::string Login, Senha;
  // The namespace the service declares (its own host, not the address it is reached at).
  std::string Namespace = "http://localhost/sivirafull/Service.asmx";
  int PrimeiroId = 88001;
};

class SiviraPeer {
 public:
  explicit SiviraPeer(SiviraPeerOptions options);
  ~SiviraPeer();

  // The service's address ("https://127.0.0.1:<port>/sivirafull/Service.asmx").
  std::string Url() const { return http_.Url("/sivirafull/Service.asmx"); }
  // The next request fails this way once (faults queue up).
  void Falhar(FalhaSivira falha, int status = 400, int atrasoMs = 0);
  // The next ImportarViagem is refused with Id 0 and this text.
  void RecusaImportacao(const std::string& mensagem);

  struct Viagem {
    int id = 0;
    bool cancelada = false;
    std::string anomalia;  // the reason code of the cancellation
    int importacoes = 0;   // how many times it was sent
  };
  // The trips kept, by identifier.
  std::map<std::string, Viagem> Viagens() const;
  std::vector<RecordedRequest> Requests() const { return http_.Requests(); }
  void Stop() { http_.Stop(); }

 private:
  PeerReply Atende(const RecordedRequest& r);
  std::string Resposta(const std::string& operacao, int id, const std::string& mensagem,
                       const std::string& identificador) const;
  SiviraPeerOptions o_;
  HttpPeer http_;
  mutable std::mutex mutex_;
  FalhasSoap falhas_;
  std::string recusa_;
  std::map<std::string, Viagem> viagens_;
  int proximo_ = 0;
};

}  // namespace peers

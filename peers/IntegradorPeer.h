#pragma once
// The state integrator as the tests play it: a program that watches its input folder, relays each
// request (the SOAP request in Base64 inside the integrator message) to the tax authority's peer
// over HTTPS with the client certificate, and writes the answer into its output folder as the
// integrator does: "retorno" with the session number at characters 3 to 8 and the authority's
// answer in Base64 as its seventh "|" field. Faults are given per request.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace peers {

enum class IntegradorFalha {
  Nenhuma,
  ErroServidor,  // the seventh field says "Internal Server Error"
  SemResposta,   // the request is taken and never answered
  OutraSessao,   // an answer for another session comes first, then the right one
  SoValor        // an error of its own: no retorno, the session in Identificador/Valor
};

struct IntegradorPeerOptions {
  std::string Entrada, Saida;          // the two folders
  std::string UrlSefaz;                // the tax authority peer's address (no path)
  std::string CertPfx, SenhaPfx, CAFile;  // the client certificate and the CA of the peer
};

class IntegradorPeer {
 public:
  explicit IntegradorPeer(IntegradorPeerOptions aOpcoes);
  ~IntegradorPeer();
  IntegradorPeer(const IntegradorPeer&) = delete;
  IntegradorPeer& operator=(const IntegradorPeer&) = delete;

  void FalharProximos(std::vector<IntegradorFalha> aFalhas);
  // The methods of the requests taken, in order.
  std::vector<std::string> Metodos() const;

 private:
  void Atender(const std::string& aArquivo);
  void Laco();
  IntegradorPeerOptions o_;
  mutable std::mutex mu_;
  std::vector<IntegradorFalha> falhas_;
  std::vector<std::string> metodos_;
  std::atomic<bool> parar_{false};
  std::thread thread_;
};

}  // namespace peers

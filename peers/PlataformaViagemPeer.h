#pragma once
// Loopback stand-ins of the REST trip-monitoring platforms (Pathfind and Trafegus): they check the
// credentials, keep what they registered, and can answer late, drop the connection after doing the
// work, answer 5xx, malformed, or refuse with a given status.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "peers/HttpPeer.h"

namespace peers {

enum class TipoFalha {
  Atraso,         // answers normally after AtrasoMs
  DerrubaDepois,  // does the work, then drops the connection without the answer
  Erro5xx,        // 503 with a JSON message, nothing done
  Malformado,     // 200 with a body that is not JSON, nothing done
  Recusa          // Status with {"error":["Recusado pelo teste"]}, nothing done
};

// One fault, used once by the next request whose method and path start match.
struct FalhaPlataforma {
  std::string Metodo;   // "" any
  std::string Caminho;  // path prefix, "" any
  TipoFalha Tipo = TipoFalha::Erro5xx;
  int Status = 400;
  int AtrasoMs = 0;
};

struct PlataformaViagemOptions {
  HttpPeerOptions Http;
  std::string Usuario, Senha;
  std::string Dominio;     // Pathfind: the operation code of the token request
  std::string Aplicacao;   // Trafegus: the "X-App-Trafegus" header
};

class PlataformaViagemPeer {
 public:
  enum class Layout { Pathfind, Trafegus, Ravex };
  PlataformaViagemPeer(Layout layout, PlataformaViagemOptions options);
  ~PlataformaViagemPeer();

  // The base address of the platform's resources ("https://127.0.0.1:<port>/pf/", "/ws/" or "/rx/").
  std::string Base() const;
  void Falhar(FalhaPlataforma falha);
  std::vector<RecordedRequest> Requests() const { return http_.Requests(); }
  void Stop() { http_.Stop(); }

  // Trafegus: what it registered (document -> code) and its trips (code -> status, external code).
  struct Viagem {
    std::string CodigoExterno;
    int Status = 0;  // 0 inserted, 1 active, 2 cancelled
    std::string Corpo;
  };
  std::map<std::string, int> Cadastros(const std::string& tipo) const;
  void Cadastra(const std::string& tipo, const std::string& documento, int codigo);
  std::map<int, Viagem> Viagens() const;
  // Trafegus: the status of its refusal of a second trip under an external code it holds (the
  // reason in "error"): 200, or a client error.
  void StatusViagemDuplicada(int status);
  // Ravex: the routes it answers for any window, each with its plate, distance and stops
  // (order number, sequence).
  struct RotaRavex {
    std::string Id, Placa;
    std::string Distancia;  // the member as written (a JSON number text, or a quoted text)
    std::vector<std::pair<long long, int>> Paradas;
  };
  void DefineRotas(std::vector<RotaRavex> rotas);
  // Ravex: the windows (start, end) of the route queries it answered.
  std::vector<std::pair<std::string, std::string>> Janelas() const;
  // Ravex: the routings cancelled, and those whose orders were cancelled.
  std::vector<std::string> Cancelamentos() const;
  // Ravex: what it registered for routing. Products are keyed by their code and orders by their
  // number (a second create of the same code or number answers the id it already gave); items are
  // kept per order id.
  struct RegistroRavex {
    std::string Id, Corpo;
  };
  std::map<std::string, RegistroRavex> ProdutosRavex() const;
  std::map<std::string, RegistroRavex> PedidosRavex() const;
  // Reference groups keyed by their name, delivery points by the client's code (a second create
  // answers the id already given). States and cities are fixed: GO, MG, MS and a city of each.
  std::map<std::string, RegistroRavex> GruposRavex() const;
  std::map<std::string, RegistroRavex> PontosRavex() const;
  // Vehicle types keyed by their name, vehicles by their plate. Carriers are fixed: the CNPJ
  // 11222333000181 (TR-5301) and 44555666000172 (TR-901).
  std::map<std::string, RegistroRavex> TiposVeiculoRavex() const;
  std::map<std::string, RegistroRavex> VeiculosRavex() const;
  std::vector<std::pair<std::string, RegistroRavex>> ItensRavex() const;
  // Ravex: the billed trips it holds, each with its deliveries (keyed by their delivery point),
  // the invoices of each delivery and their items. A cancelled trip is kept, marked.
  struct ParteViagem {
    std::string Id, Pai, Chave, Corpo;  // Pai: the trip, delivery or invoice it belongs to
  };
  struct ViagemFaturada {
    std::string Id, Identificador, Corpo;
    bool Cancelada = false;
    std::vector<ParteViagem> Entregas, Notas, Itens;
  };
  std::vector<ViagemFaturada> ViagensFaturadas() const;
  // Pathfind and Ravex: tokens issued, the loading confirmations received, the route states.
  int TokensEmitidos() const;
  std::vector<std::string> Carregamentos() const;
  std::map<std::string, std::string> Rotas() const;
  // Pathfind: the release query answers "DONE" once this is set (else "PENDING").
  void LiberacaoConcluida(bool sim);
  // Pathfind: the reversal answers this status member.
  void RespostaReversao(const std::string& status);

 private:
  PeerReply Atende(const RecordedRequest& r);
  PeerReply Pathfind(const RecordedRequest& r);
  PeerReply Trafegus(const RecordedRequest& r);
  PeerReply Ravex(const RecordedRequest& r);

  Layout layout_;
  PlataformaViagemOptions options_;
  mutable std::mutex mutex_;
  std::vector<FalhaPlataforma> falhas_;
  std::map<std::string, std::map<std::string, int>> cadastros_;
  std::map<int, Viagem> viagens_;
  int proximo_ = 700;
  int statusDuplicada_ = 200;
  int tokens_ = 0;
  std::string token_;
  std::vector<std::string> carregamentos_;
  std::map<std::string, std::string> rotas_;
  bool concluida_ = false;
  std::string reversao_ = "REVERTED";
  std::vector<RotaRavex> rotasRavex_;
  std::vector<std::string> cancelamentos_;
  std::vector<std::pair<std::string, std::string>> janelas_;
  std::map<std::string, RegistroRavex> produtosRavex_, pedidosRavex_, gruposRavex_, pontosRavex_,
      tiposVeiculoRavex_, veiculosRavex_;
  std::vector<std::pair<std::string, RegistroRavex>> itensRavex_;
  int proximoRavex_ = 0;
  std::vector<ViagemFaturada> viagensFaturadas_;
  PeerReply ViagemRavex(const RecordedRequest& r);
  HttpPeer http_;
};

}  // namespace peers

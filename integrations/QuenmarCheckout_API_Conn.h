#pragma once
// The integration API connection that finds its API by id and talks through the REST client with
// Basic or OAuth2 Bearer authentication; it never raises and logs every exchange it can.
#include <memory>
#include <string>

#include "platform/db/Database.h"

enum class TAutenticacao { BASIC, OAUTH2 };

class TQuenmarCheckoutConn {
 public:
  TQuenmarCheckoutConn();
  ~TQuenmarCheckoutConn();
  TQuenmarCheckoutConn(const TQuenmarCheckoutConn&) = delete;
  TQuenmarCheckoutConn& operator=(const TQuenmarCheckoutConn&) = delete;

  // Sends the JSON text to AServico (+ "/" + AParametro when given) of the API with id AIdAPI and
  // logs under the resource ARecurso. Returns "OK" or the error JSON; AJsonRetorno gets the answer
  // and AStatusCode the HTTP status (500 for an API without an address).
  std::string RequestJson(const std::string& AIdAPI, const std::string& AOperacao, const std::string& AServico,
                          const std::string& ARecurso, const std::string& Aid_integracao, const std::string& AJson,
                          const std::string& AParametro, int& AStatusCode, std::string& AJsonRetorno,
                          const std::string& AMetodoLog, TAutenticacao AAutenticacao, bool AVerificaVigencia,
                          bool ADataVigente);
  bool RecursoHabilitado(const std::string& AIdAPI, const std::string& ANomeRecurso);
  // The path of the resource; ANomeRecurso when there is none. AIdAPI must be an integer.
  std::string RetornaNomeServico(const std::string& AIdAPI, const std::string& ANomeRecurso);
  std::string RetornaOperacao(const std::string& AOperacao);
  std::string RetornaHeadJson(const std::string& ADocumento, const std::string& AOperacao,
                              const std::string& Aid_integracao);
  // The alias of the module's connection (opened on first use), for the caller's own queries.
  const std::string& NomeConexao() { return Alias(); }
  // Closes the module's connection (it opens again on the next query).
  void Desconectar() { FDConnection.reset(); }

 private:
  // The answer of a payment query whose link is gone.
  static std::string RetornaJsonLinkExpirado();
  // Writes one log row and stamps the resource; a failure leaves the exchange unlogged.
  void GravaLogIntegracao(const std::string& AIdAPI, const std::string& ARecurso, const std::string& AOperacaoLog,
                          const std::string& ARetorno, const std::string& AEnvio, const std::string& AChave,
                          int AStatus) noexcept;
  // The module's connection, opened on first use.
  const std::string& Alias();

  std::unique_ptr<db::TDatabase> FDConnection;
};

#pragma once
// The integration API connection that finds its API by name and talks plain HTTP(S) with Basic
// authentication; every exchange is logged in the integration registry.
#include <memory>
#include <string>

#include "platform/db/Database.h"

class TConexao {
 public:
  // Opens the module's own connection to the host's database (raises when there is none).
  TConexao();
  ~TConexao();
  TConexao(const TConexao&) = delete;
  TConexao& operator=(const TConexao&) = delete;

  // Sends the JSON text to the path AServico of the API named ANomeApi with the method of
  // AOperacao and logs the exchange under the word of AMetodoLog and the key Aid_integracao.
  // AJsonRetorno "N" asks for the answer's "status" ("OK") instead of the whole answer.
  // Returns the error JSON for an API without an address (nothing sent or logged) and the error
  // body for an HTTP error status; any other failure is logged and raised with its text.
  std::string RequestJson(const std::string& ANomeApi, const std::string& AOperacao, const std::string& AServico,
                          const std::string& Aid_integracao, const std::string& AJson, int& AStatusCode,
                          const std::string& AMetodoLog, const std::string& AJsonRetorno);
  // A resource of that name belongs to an API whose name contains ANomeApi and has an address.
  bool RecursoHabilitado(const std::string& ANomeApi, const std::string& ANomeRecurso);
  // The path of that resource; ANomeRecurso itself when there is none.
  std::string RetornaNomeServico(const std::string& ANomeApi, const std::string& ANomeRecurso);
  std::string RetornaOperacao(const std::string& AOperacao);
  std::string RetornaHeadJson(const std::string& ADocumento, const std::string& AOperacao,
                              const std::string& Aid_integracao);

 private:
  // Writes one log row; rows of the same exchange that still need attention are resolved by it.
  void GravaLogIntegracao(const std::string& APath, const std::string& AOperacaoLog,
                          const std::string& AMensagemOverride, const std::string& ANomeApi,
                          const std::string& APrefixo, const std::string& ARetorno, const std::string& AEnvio,
                          const std::string& AChave, int AStatus);
  // The name of the resource whose path is APath, or the path itself.
  std::string RetornaNomeRecurso(const std::string& ANomeApi, const std::string& APath);

  std::unique_ptr<db::TDatabase> Conexao;
};

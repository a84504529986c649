#pragma once
// What every REST operation of the trip-monitoring form shares: the registry look-up of its
// resource, the HTTP status check, the JSON member search and the form's integration-log writer.
#include <optional>
#include <string>

#include "platform/rtl/Types.h"

namespace integracoes {

// The registry row of a platform's resource (API id and resource name, compared upper-cased).
struct ParametrosIntegracao {
  double idIntegracaoApi = 0;
  std::string integracao;      // the API's name
  std::string operador;        // the API's domain, trimmed
  std::string usuario, senha;  // trimmed; the password read in clear
  std::string token;           // the stored token, read in clear
  std::string nomeRecurso;     // upper case
  std::string recurso;         // url + stored_procedure: the full request address
  double idIntegracaoRecurso = 0;
  std::string dataInicial;  // the resource's stamp as "dd/mm/yyyy hh:nn:ss" (empty when none)
  std::string dataFinal;    // tomorrow, same form
};
// The row, or nothing when the API has no such resource; on the host's connection.
std::optional<ParametrosIntegracao> AbreParametrosIntegracao(double idApi, const std::string& nomeRecurso);

// Raises for the client-error statuses (400 to 499) with the message the user acts on; any other
// status passes.
void VerificaStatusHTTP(int status);

// The value (as text) of the first member called `value` (trimmed name, any case) in the JSON
// object text: objects searched depth-first, arrays in their first element; a match with an empty
// value goes on in the enclosing objects. Empty when none or the text is not a JSON object.
std::string getCamposJsonString(const std::string& json, const std::string& value);

// A stamp "dd/mm/yyyy hh:nn:ss" as the registry writes it; false for anything else.
bool LeCarimbo(const std::string& s, rtl::TDateTime& out);

// The first `n` characters of a UTF-8 text (never cutting one in half).
std::string Primeiros(const std::string& s, size_t n);

// The next value of a sequence on the host's connection ("Sequence <name> não existe!" otherwise).
double Sequence(const std::string& ANome_Sequence);

// One row of the trip form's exchanges.
struct LogViagem {
  std::string recurso;        // the resource name
  int tipo = 0;               // 0 inclusion, 1 change, 2 query, 3 deletion, 4 patch
  std::string identificador;  // extended with the kind's word
  std::string retorno;        // cut to 2,000 characters in the row
  std::string envio;          // kept whole
  std::string chave;
  int status = 0;  // 999: the registry check failed before any exchange
  double idApi = 0;
  std::optional<std::string> mensagem;  // the message column when given (Trafegus: "Sucesso"/"Falha")
  bool carimba = true;                  // false: the resource's stamp stays (a failed token request)
};
// Writes the row when the API has the resource (nothing otherwise) and stamps the resource,
// except for "obterRotas". Database failures propagate.
void GravaLogViagem(const LogViagem& log);

}  // namespace integracoes

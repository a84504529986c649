#pragma once
// The integration registry shared by the API connections: operation letters, the situation of an
// exchange from its status, the error JSON, the module's own connection and the stored secrets.
#include <memory>
#include <string>

#include "fiscalkit/foundation/Segredos.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/net/TlsSettings.h"

namespace integracoes {

// Only the first letter counts: "I" POST, "U" PUT, "G" GET, "D" DELETE, any other PATCH.
std::string MetodoHttp(const std::string& AOperacao);
// The log word of a letter: "INCLUSÃO", "ALTERAÇÃO", "CONSULTA", "EXCLUSÃO" or "PATCH".
std::string PalavraLog(const std::string& AOperacao);
// "delete" for "D", "insert" for "I", "update" for anything else.
std::string RetornaOperacao(const std::string& AOperacao);

// How an exchange ended, from its HTTP status or the pseudo status of a failure.
struct Situacao {
  std::string situacao;        // the log row's situation
  std::string ultimaMensagem;  // the resource's last message
  int resolve = 1;             // 1: the exchange still needs attention
};
Situacao SituacaoDoStatus(int status);

// {"errorCode":"404","status":"Erro","message":<text>}
std::string RetornaJsonErro(const std::string& mensagem);
// {"documento":..,"operacao":..,"id_integracao":<number>}; the id must be a number.
std::string RetornaHeadJson(const std::string& ADocumento, const std::string& AOperacao,
                            const std::string& Aid_integracao);

// Now in the module's date format (day/month/year, then the time).
std::string AgoraTexto();

// The TLS settings of every call: the peer always verified; the CA file of the setting
// KORDA_INTEGRACAO_CA (a private or test CA) trusted besides the system's when set.
net::TlsSettings TlsIntegracao();

// A connection of the module's own to the host's database under a new alias, with the session's
// user and the application role; fails with "Não foi possível conectar ao banco de dados." when the
// host has no connection.
std::unique_ptr<db::TDatabase> ConexaoPropria();

// A whole number written as text; "'<text>' não é um número inteiro válido (<oque>)." otherwise.
int InteiroTexto(const std::string& s, const std::string& oque);
// A decimal as the services read it: the shortest text with a point, whatever the locale.
std::string DecimalPonto(double v);
// A text as XML content or attribute value (&, <, > and " escaped).
std::string EscapaXml(const std::string& s);

// A field of the current row as text; empty for null.
std::string TextoCampo(db::TQuery& q, const char* campo);

// The next value of a sequence on a connection; "Sequence <name> não existe!" when it cannot be read.
double ProximoValorSequencia(const std::string& alias, const std::string& sequencia);

// One row of the integration log.
struct LinhaLog {
  double id = 0, idRecurso = 0;
  std::string timestamp, identificador, chave;
  Situacao situacao;
  std::string envio, retorno, mensagem;
};
// Inserts the row on the connection of the alias (written at once).
void InsereLog(const std::string& alias, const LinhaLog& linha);
// Stamps the row's resource with its time and last message.
void CarimbaRecurso(const std::string& alias, const LinhaLog& linha);

// Passwords and tokens of the registry are kept as the fiscal kit keeps every stored secret.
using vizGov::SegredoGuardado;
using vizGov::SegredoLido;
using vizGov::SemSegredo;

}  // namespace integracoes

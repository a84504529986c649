#pragma once
// What the transport-document builders share around the TX2 writer: a group query opened with its
// key, and each row of a query written as one group between its opening and closing lines.
#include <memory>
#include <string>

#include "platform/rtl/StringList.h"

namespace data {
class TDataSet;
}
namespace db {
class TQuery;
}

namespace Edoc {

class TLogProgresso;

// A new query on the connection `alias` with the SQL and one numeric parameter, opened.
std::unique_ptr<db::TQuery> abrirConsultaTx2(const std::string& alias, const std::string& sql,
                                             const std::string& parametro, double valor);
// Each row of the query as `abertura`, its field lines (adicionarCamposTx2) and `fechamento`.
void adicionarGruposTx2(rtl::TStringList& linhas, data::TDataSet& query, const std::string& abertura,
                        const std::string& fechamento);
// Runs `sqlUpdate` (parameters :tx2 and :id) storing the text with its document. A failure, or no
// row updated, is logged in red as `falha` and the message, and the caller goes on: false then.
bool gravarTextoTx2(const std::string& alias, const std::string& sqlUpdate, double id, const std::string& texto,
                    TLogProgresso& log, const std::string& falha);
// The text of a field of the current row; empty when the query has no such field or it is null.
std::string textoCampoTx2(data::TDataSet& query, const char* campo);

}  // namespace Edoc

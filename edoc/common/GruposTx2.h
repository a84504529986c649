#pragma once
// What the transport-document builders share around the TX2 writer: a group query opened with its
// key, and each row of a query written as one group between its opening and closing lines.
#include <map>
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

// The queries of one builder, each prepared once and opened again for every document it builds (as
// the screens' own queries are).
class TConsultasTx2 {
 public:
  explicit TConsultasTx2(std::string alias);
  ~TConsultasTx2();
  // The query of that SQL text, closed, for its parameters to be set and opened.
  db::TQuery& Consulta(const std::string& sql);
  // The query of that SQL text opened with one numeric parameter.
  db::TQuery& Abrir(const std::string& sql, const std::string& parametro, double valor);
  // Closes every query (they stay prepared).
  void Fechar();
  // Closes the queries when it goes out of scope, also when the build fails.
  struct TFecha {
    TConsultasTx2& consultas;
    explicit TFecha(TConsultasTx2& c) : consultas(c) {}
    ~TFecha() {
      try {
        consultas.Fechar();
      } catch (...) {
        // The build's own failure is the one the caller must see.
      }
    }
  };

 private:
  std::string alias_;
  std::map<std::string, std::unique_ptr<db::TQuery>> consultas_;
};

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

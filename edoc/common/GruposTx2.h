#pragma once
// What the transport-document builders share around the TX2 writer: a group query opened with its
// key, and each row of a query written as one group between its opening and closing lines.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/StringList.h"
#include "platform/rtl/Variant.h"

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

// One row of a group query read for a batch of documents: its field lines as adicionarCamposTx2
// writes them, and the values of the columns the builder asks for (in the order it named them).
struct TLinhaGrupoTx2 {
  std::vector<std::string> campos;
  std::vector<rtl::Variant> valores;
};

// A group query run once for a batch of documents instead of once per document. Its text names
// the batch as "(:ids)", each id bound as a parameter of its own; its last column is the row's
// document (never written), the one before it the row's key as in a query of one document. The
// rows of each document are kept in the order the query gives them.
class TGrupoLoteTx2 {
 public:
  // `valores`: the columns whose values each row keeps. `parametros` binds the query's other
  // parameters (the same for every document of the batch).
  TGrupoLoteTx2(const std::string& alias, const std::string& sql, const std::vector<double>& ids,
                const std::vector<std::string>& valores = {},
                const std::function<void(db::TQuery&)>& parametros = {});
  // The rows of that document, in the query's order (none for a document without rows).
  const std::vector<TLinhaGrupoTx2>& Linhas(double id) const;

 private:
  std::map<double, std::vector<TLinhaGrupoTx2>> linhas_;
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

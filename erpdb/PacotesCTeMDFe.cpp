#include "erpdb/PacotesCTeMDFe.h"

#include "platform/db/DbError.h"

namespace erpdb {

void RegisterPacotesCTeMDFe(db::Catalog& c) {
  using db::ParamDir;
  // What has been received of a receivable (0 when nothing, or when it does not exist).
  c.Register(db::Routine{"KORDA_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS",
                         {{"P_SEQUENCIAL_TITULO_RECEBER", ParamDir::In}},
                         true,
                         false,
                         [](db::CallContext& x) {
                           auto rows = x.sql.Select(
                               "SELECT NVL(VALOR_RECEBIDO, 0) FROM KORDA_FIN.TITULO_RECEBER WHERE "
                               "SEQUENCIAL_TITULO_RECEBER = :1",
                               {x.Arg(0)});
                           return rows.empty() ? rtl::Variant(0) : rows[0][0];
                         }});
}

}  // namespace erpdb

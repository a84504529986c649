#include "erpdb/PacotesCTeMDFe.h"

#include "platform/db/DbError.h"

namespace erpdb {

void RegisterPacotesCTeMDFe(db::Catalog& c) {
  using db::ParamDir;
  // Undoes a CT-e that will not travel (cancelled or denied): its state and the date, and its
  // receivables leave it.
  c.Register(db::Routine{"KORDA_FIS.PKG_CTE.CANCELAR_CTE",
                         {{"P_ID_CTE", ParamDir::In}, {"P_DATA", ParamDir::In}, {"P_SITUACAO", ParamDir::In}},
                         false,
                         false,
                         [](db::CallContext& x) {
                           auto rows = x.sql.Select("SELECT COUNT(*) FROM KORDA_FIS.CTE WHERE ID_CTE = :1", {x.Arg(0)});
                           if (rows.empty() || rows[0][0].AsInteger() == 0) db::RaiseOra(20001, "CTe não encontrado.");
                           x.sql.Exec("UPDATE KORDA_FIS.CTE SET SITUACAO = :1 WHERE ID_CTE = :2", {x.Arg(2), x.Arg(0)});
                           x.sql.Exec("DELETE FROM KORDA_FIS.CTE_TITULO_RECEBER WHERE ID_CTE = :1", {x.Arg(0)});
                           return rtl::Variant::Null();
                         }});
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

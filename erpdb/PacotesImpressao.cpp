#include "erpdb/PacotesImpressao.h"

#include "platform/db/DbError.h"
#include "platform/db/SessionContext.h"

namespace erpdb {

void RegisterPacotesImpressao(db::Catalog& c) {
  c.Register(db::Routine{"KORDA_NFE.PKG_NOTA_FISCAL.CANCELAR_NFE",
                         {{"P_ID_NOTA_FISCAL", db::ParamDir::In},
                          {"P_DATA_CANCELAMENTO", db::ParamDir::In},
                          {"P_JUSTIFICATIVA", db::ParamDir::In}},
                         false,
                         false,
                         [](db::CallContext& x) {
                           if (x.sql.Exec("UPDATE KORDA_NFE.NOTA_FISCAL SET SITUACAO = 'C', DATA_CANCELAMENTO = :1, "
                                          "JUSTIFICATIVA_CANCELAMENTO = :2, USUARIO_CANCELAMENTO = USER "
                                          "WHERE ID_NOTA_FISCAL = :3 AND SITUACAO <> 'C'",
                                          {x.Arg(1), x.Arg(2), x.Arg(0)}) == 0)
                             db::RaiseOra(20001, "Nota fiscal inexistente ou já cancelada.");
                           return rtl::Variant::Null();
                         }});
}

}  // namespace erpdb

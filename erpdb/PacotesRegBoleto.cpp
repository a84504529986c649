/*
 * Puts the slip registration service's request log behind one emulated package procedure: a call
 * to INSERIR_LOG becomes a single INSERT into KORDA_FIN.HISTORICO_REGBOLETO on the calling
 * session.
 */
#include "erpdb/PacotesRegBoleto.h"

namespace erpdb {

using db::CallContext;
using db::ParamDir;
using db::Routine;

void RegisterPacotesRegBoleto(db::Catalog& c) {
  // One log row per request: the receivable, what was sent, the answer, the result and a message.
  c.Register(Routine{"KORDA_FIN.PKG_HISTORICO_REGBOLETO.INSERIR_LOG",
                     {{"P_SEQUENCIAL_TITULO_RECEBER", ParamDir::In},
                      {"P_JSON", ParamDir::In},
                      {"P_JSON_RETORNO", ParamDir::In},
                      {"P_RESULTADO", ParamDir::In},
                      {"P_MENSAGEM", ParamDir::In}},
                     false,
                     false,
                     [](CallContext& x) {
                       // The arguments bind by position, so x.Arg(0) to x.Arg(4) must keep the
                       // order of the parameter list; the row's id, date and user come from the
                       // database itself.
                       x.sql.Exec(
                           "INSERT INTO KORDA_FIN.HISTORICO_REGBOLETO (ID_HISTORICO_REGBOLETO, "
                           "SEQUENCIAL_TITULO_RECEBER, DATA_CRIACAO, USUARIO_CRIACAO, JSON, JSON_RETORNO, RESULTADO, "
                           "MENSAGEM) VALUES (KORDA_FIN.SQ_HISTORICO_REGBOLETO.NEXTVAL, :1, SYSDATE, USER, :2, :3, :4, :5)",
                           {x.Arg(0), x.Arg(1), x.Arg(2), x.Arg(3), x.Arg(4)});
                       return rtl::Variant::Null();
                     }});
}

}  // namespace erpdb

#include "erpdb/PacotesPedido.h"

namespace erpdb {

using db::CallContext;
using db::ParamDir;
using db::Routine;
using rtl::Variant;

void RegisterPacotesPedido(db::Catalog& c) {
  // The amount pre-authorized on the card: the order's value raised by its pre-authorization
  // percentage, rounded to cents; NULL for an order without value.
  c.Register(Routine{"KORDA_VEN.PKG_PEDIDO.BUSCA_VALOR_PRE_AUTORIZACAO",
                     {{"P_SEQUENCIAL_PEDIDO", ParamDir::In}},
                     true,
                     false,
                     [](CallContext& x) {
                       auto rows = x.sql.Select(
                           "SELECT ROUND(VALOR * (1 + NVL(PERC_PRE_AUTORIZACAO, 0) / 100), 2) FROM KORDA_VEN.PEDIDO "
                           "WHERE SEQUENCIAL_PEDIDO = :1",
                           {x.Arg(0)});
                       return rows.empty() ? Variant::Null() : rows[0][0];
                     }});
  // Copies the charge species' pre-authorization percentage onto the order.
  c.Register(Routine{"KORDA_VEN.PKG_PEDIDO.ATUALIZA_PERC_PRE_AUTORIZACAO",
                     {{"P_SEQUENCIAL_PEDIDO", ParamDir::In}},
                     false,
                     false,
                     [](CallContext& x) {
                       x.sql.Exec("UPDATE KORDA_VEN.PEDIDO SET PERC_PRE_AUTORIZACAO = (SELECT "
                                  "E.PREC_ACRESC_PRE_AUTORIZADO FROM KORDA_FIN.ESPECIE_COBRANCA E WHERE "
                                  "E.ID_ESPECIE_COBRANCA = KORDA_VEN.PEDIDO.ID_ESPECIE_COBRANCA) WHERE SEQUENCIAL_PEDIDO = :1",
                                  {x.Arg(0)});
                       return Variant::Null();
                     }});
  // Queues the notice that sends the payment link to the customer.
  c.Register(Routine{"KORDA_VEN.PKG_PEDIDO.INSERIR_NOTIFICACAO_LINK_PGTO",
                     {{"P_SEQUENCIAL_PEDIDO", ParamDir::In}},
                     false,
                     false,
                     [](CallContext& x) {
                       x.sql.Exec("INSERT INTO KORDA_VEN.NOTIFICACAO_LINK_PGTO (ID_NOTIFICACAO_LINK_PGTO, "
                                  "SEQUENCIAL_PEDIDO, URL_LINK, DATA) SELECT "
                                  "KORDA_VEN.SQ_NOTIFICACAO_LINK_PGTO.NEXTVAL, SEQUENCIAL_PEDIDO, URL_LINK, SYSDATE "
                                  "FROM KORDA_VEN.PEDIDO WHERE SEQUENCIAL_PEDIDO = :1",
                                  {x.Arg(0)});
                       return Variant::Null();
                     }});
}

}  // namespace erpdb

/*
 * Registers catalog routines that keep shipped-box data in step and log calls, each a lambda
 * running SQL through the calling context. The replication and box routines first ask which link
 * they were called over and append it to the names of the tables they use, so one body serves the
 * local database and a remote one. Both replication switches share a helper that sets a session
 * variable and writes a log row. The box routines recompute stored values from the current rows
 * instead of adjusting them, so they belong after the box or its item has changed.
 */
#include "erpdb/PacotesExpedicao.h"

#include "platform/db/SessionContext.h"

namespace erpdb {
namespace {

using db::CallContext;
using db::ParamDir;
using db::Routine;
using rtl::Variant;

// "@LINK" while the routine runs over a link, else empty.
std::string Link(const CallContext& x) {
  const Variant v = x.session.Var(db::kDbLinkVar);
  return v.IsNullOrEmpty() ? std::string() : "@" + v.AsString();
}

// The link is part of the session variable's name, so switching the mode over one link leaves the
// local mode and that of other links as they were.
Variant Replicacao(CallContext& x, const char* chamada, int modo) {
  const std::string l = Link(x);
  x.session.vars[std::string("KORDA.PKG_RPL.REPLICATION_MODE") + l] = Variant(modo);
  // The suffix goes on the sequence as well as the table, so the new id is drawn from the same
  // database that receives the row.
  x.sql.Exec("INSERT INTO KORDA.LOG_REPLICACAO" + l + " (ID_LOG_REPLICACAO, CHAMADA, USUARIO, DATA) VALUES (" +
                 "KORDA.SQ_LOG_REPLICACAO.NEXTVAL" + l + ", :1, USER, SYSDATE)",
             {Variant(std::string(chamada))});
  return Variant::Null();
}

}  // namespace

void RegisterPacotesExpedicao(db::Catalog& c) {
  c.Register(Routine{"KORDA.PKG_RPL.ENABLE_REPLICATION_MODE", {}, false, false,
                     [](CallContext& x) { return Replicacao(x, "ENABLE_REPLICATION_MODE", 1); }});
  c.Register(Routine{"KORDA.PKG_RPL.DISABLE_REPLICATION_MODE", {}, false, false,
                     [](CallContext& x) { return Replicacao(x, "DISABLE_REPLICATION_MODE", 0); }});
  // The box's entry-consistency rows follow the order the box hangs on now.
  c.Register(Routine{"KORDA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_CONSIST_ITEM_RECEPCAO",
                     {{"P_ID_ITEM_PEDIDO_LOTE", ParamDir::In}},
                     false,
                     false,
                     [](CallContext& x) {
                       const std::string l = Link(x);
                       // With box 7 on item 40, and item 40 in order 12, the rows of box 7 get
                       // order 12. The box id is passed twice because the statement has two
                       // placeholders for it. When the box or its item is not found, the subquery
                       // gives null and the column becomes null.
                       x.sql.Exec("UPDATE KORDA_VEN.CONSISTENCIA_ITEM_RECEPCAO" + l +
                                      " SET SEQUENCIAL_PEDIDO = (SELECT IP.SEQUENCIAL_PEDIDO FROM "
                                      "KORDA_VEN.ITEM_PEDIDO_LOTE" + l + " IPL, KORDA_VEN.ITEM_PEDIDO" + l +
                                      " IP WHERE IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO AND "
                                      "IPL.ID_ITEM_PEDIDO_LOTE = :1) WHERE ID_ITEM_PEDIDO_LOTE = :2",
                                  {x.Arg(0), x.Arg(0)});
                       return Variant::Null();
                     }});
  // 1 when the material's product is sold as a composition of other products (it has parts).
  c.Register(Routine{"KORDA_MAT.COMPOSICAO_VIRTUAL", {{"P_CODIGO_MATERIAL", ParamDir::In}}, true, false,
                     [](CallContext& x) {
                       // A material without a product, or whose product has no composition rows,
                       // counts 0.
                       auto r = x.sql.Select("SELECT COUNT(*) FROM KORDA_VEN.PRODUTO P JOIN KORDA_VEN.COMPOSICAO C ON "
                                             "C.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO WHERE P.CODIGO_MATERIAL = :1",
                                             {x.Arg(0)});
                       return Variant(!r.empty() && r[0][0].AsInteger() > 0 ? 1 : 0);
                     }});
  // Shipped quantity and weight of an order item: the sums of its boxes.
  c.Register(Routine{"KORDA_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_ITEM_PEDIDO",
                     {{"P_SEQUENCIAL_ITEM_PEDIDO", ParamDir::In}},
                     false,
                     false,
                     [](CallContext& x) {
                       const std::string l = Link(x);
                       // Boxes of 10 and 15 units give a shipped quantity of 25, and calling it
                       // again gives 25 again. NVL turns the null sum of an item without boxes
                       // into 0.
                       x.sql.Exec("UPDATE KORDA_VEN.ITEM_PEDIDO" + l +
                                      " SET QUANTIDADE_EXPEDIDA = (SELECT NVL(SUM(QUANTIDADE), 0) FROM "
                                      "KORDA_VEN.ITEM_PEDIDO_LOTE" + l +
                                      " WHERE SEQUENCIAL_ITEM_PEDIDO = :1), PESO_EXPEDIDO = (SELECT NVL(SUM(PESO), 0) "
                                      "FROM KORDA_VEN.ITEM_PEDIDO_LOTE" + l +
                                      " WHERE SEQUENCIAL_ITEM_PEDIDO = :2) WHERE SEQUENCIAL_ITEM_PEDIDO = :3",
                                  {x.Arg(0), x.Arg(0), x.Arg(0)});
                       return Variant::Null();
                     }});
  // The NF-e data of an invoice and of one of its items are built again from the invoice (the
  // stand-in keeps a trace of each call).
  for (const char* nome : {"KORDA_NFE.PKG_NOTA_FISCAL.GERAR_NFE", "KORDA_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE"})
    c.Register(Routine{nome,
                       {{"P_CHAVE", ParamDir::In}, {"P_ORIGEM", ParamDir::In}, {"P_GERAR", ParamDir::In}},
                       false,
                       false,
                       [nome = std::string(nome)](CallContext& x) {
                         // The log keeps what follows the last dot, so
                         // KORDA_NFE.PKG_NOTA_FISCAL.GERAR_NFE is recorded as GERAR_NFE; this
                         // tells apart the two routines that share this body.
                         x.sql.Exec("INSERT INTO KORDA_NFE.LOG_GERACAO_NFE (ID_LOG_GERACAO_NFE, ROTINA, CHAVE, ORIGEM) "
                                    "VALUES (KORDA_NFE.SQ_LOG_GERACAO_NFE.NEXTVAL, :1, :2, :3)",
                                    {Variant(nome.substr(nome.rfind('.') + 1)), x.Arg(0), x.Arg(1)});
                         return Variant::Null();
                       }});
}

}  // namespace erpdb

/*
 * Registers routines that create the entry invoice of a freight letter, carry a payment
 * transaction through its states and number receivables. The four payment routines share one
 * wrapper, which loads the transaction by invoice id, runs the routine's own step and then logs
 * it. Their state lives in the tables: billing sets 'F', the slip request needs 'F' or 'B' and
 * sets 'B', and cancelling sets 'C'. Refusals leave through RaiseOra, so the statements after a
 * failed check do not run.
 */
#include "erpdb/PacotesPosFaturamento.h"

#include "platform/db/DbError.h"
#include "platform/rtl/Variant.h"

namespace erpdb {

using db::CallContext;
using db::ParamDir;
using db::Routine;
using rtl::Variant;

namespace {

// The platform transaction of the invoice's order: code, pre-authorised value, validity, state,
// refusal text, and the invoice's total and state.
std::vector<Variant> Transacao(CallContext& x) {
  // The payment steps read this row by position, t[0] to t[7], with the document number last; a
  // new column belongs at the end. The inner joins yield no row when the invoice has no order or
  // the order no transaction, and both cases raise 20301.
  auto rows = x.sql.Select(
      "SELECT T.SUPPLIER_CODIGO_TRANSACAO, T.VALOR_PRE_AUTORIZADO, T.VALIDADE_PRE_AUTORIZACAO, T.SITUACAO, "
      "T.RECUSA_FATURAMENTO, N.VALOR_TOTAL, N.SITUACAO, N.NUMERO_DOCUMENTO "
      "FROM KORDA_NFE.NOTA_FISCAL N JOIN KORDA_MAT.NOTA_SAIDA S ON S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL "
      "JOIN KORDA_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO "
      "JOIN KORDA_VEN.SUPPLIER_PAY_TRANSACAO T ON T.SUPPLIER_CODIGO_TRANSACAO = P.SUPPLIER_CODIGO_TRANSACAO "
      "WHERE N.ID_NOTA_FISCAL = :1",
      {x.Arg(0)});
  if (rows.empty())
    db::RaiseOra(20301, "A nota fiscal " + rtl::VarToStr(x.Arg(0)) + " não possui transação Supplier Pay.");
  return rows[0];
}

// Takes the invoice id from the running call's first argument, so it suits only routines whose
// first parameter is that id.
void Historico(CallContext& x, const std::string& operacao, const std::string& resultado) {
  x.sql.Exec(
      "INSERT INTO KORDA_VEN.SUPPLIER_PAY_HISTORICO (ID_SUPPLIER_PAY_HISTORICO, ID_NOTA_FISCAL, OPERACAO, "
      "RESULTADO, DATA) VALUES (KORDA_VEN.SQ_SUPPLIER_PAY_HISTORICO.NEXTVAL, :1, :2, :3, SYSDATE)",
      {x.Arg(0), Variant(operacao), Variant(resultado)});
}

// Wraps a payment step as a one-parameter procedure. The step receives the call and the row read
// by Transacao before any update, so the states it tests are those from before the call.
void Supplier(db::Catalog& c, const char* nome, std::function<void(CallContext&, const std::vector<Variant>&)> f) {
  // Keeps what follows the last dot: "KORDA_VEN.PKG_SUPPLIER_PAY.ENVIARFATURAMENTO" is logged as
  // "ENVIARFATURAMENTO".
  const std::string operacao = std::string(nome).substr(std::string(nome).rfind('.') + 1);
  // f and operacao are captured by value because the routine runs after this function has
  // returned, when references to them would dangle.
  c.Register(Routine{nome, {{"P_ID_NOTA_FISCAL", ParamDir::In}}, false, false, [f, operacao](CallContext& x) {
                       const auto t = Transacao(x);
                       f(x, t);
                       // Reached only when the step did not raise, so a refused operation gets no
                       // "OK" row.
                       Historico(x, operacao, "OK");
                       return Variant::Null();
                     }});
}

}  // namespace

void RegisterPacotesPosFaturamento(db::Catalog& c) {
  // The entry invoice of the freight letter of a CT-e: one per letter (a letter that has one keeps it).
  c.Register(Routine{"KORDA_FIS.PKG_CTE.GERAR_NOTA_ENTRADA_CARTA_FRETE",
                     {{"P_ID_CTE", ParamDir::In}},
                     false,
                     false,
                     [](CallContext& x) {
                       auto carta = x.sql.Select(
                           "SELECT CF.SEQUENCIAL_CARTA_FRETE, C.NUMERO_DOCUMENTO FROM KORDA_FIS.CTE_CARTA_FRETE CF "
                           "JOIN KORDA_FIS.CTE C ON C.ID_CTE = CF.ID_CTE WHERE CF.ID_CTE = :1",
                           {x.Arg(0)});
                       if (carta.empty())
                         db::RaiseOra(20311, "O CT-e " + rtl::VarToStr(x.Arg(0)) + " não possui carta frete.");
                       // A second call for the same letter ends here without inserting or raising.
                       if (!x.sql.Select("SELECT 1 FROM KORDA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_CARTA_FRETE = :1",
                                         {carta[0][0]})
                                .empty())
                         return Variant::Null();
                       // MAX without GROUP BY returns one row even from an empty table, so the
                       // first invoice gets number 0 + 1 = 1. The invoice takes the CT-e's
                       // document number as its own.
                       x.sql.Exec("INSERT INTO KORDA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, "
                                  "SEQUENCIAL_CARTA_FRETE) SELECT NVL(MAX(SEQUENCIAL_NOTA_ENTRADA), 0) + 1, :1, :2 "
                                  "FROM KORDA_MAT.NOTA_ENTRADA",
                                  {carta[0][1], carta[0][0]});
                       return Variant::Null();
                     }});
  // The pre-authorisation must still be valid and cover the invoice.
  Supplier(c, "KORDA_VEN.PKG_SUPPLIER_PAY.REVALIDARPREAUTORIZACAO", [](CallContext& x, const std::vector<Variant>& t) {
    // The time comes from the database, the same clock that stamps the transaction's dates. A
    // transaction without a validity does not expire.
    auto agora = x.sql.Select("SELECT SYSDATE FROM DUAL", {});
    if (!t[2].IsNullOrEmpty() && t[2].AsFloat() < agora[0][0].AsFloat())
      db::RaiseOra(20302, "A pré-autorização Supplier Pay da transação " + rtl::VarToStr(t[0]) + " expirou.");
    // The 0.004 margin absorbs floating-point noise but stays under one cent: against 100.00
    // pre-authorised, 100.00 passes and 100.01 raises. If either value is missing, the comparison
    // is skipped.
    if (!t[1].IsNullOrEmpty() && !t[5].IsNullOrEmpty() && t[5].AsFloat() > t[1].AsFloat() + 0.004)
      db::RaiseOra(20303, "O valor da nota " + rtl::VarToStr(t[7]) + " ultrapassa a pré-autorização Supplier Pay.");
  });
  // The billing of an authorised invoice; the platform may refuse it (its text is raised).
  Supplier(c, "KORDA_VEN.PKG_SUPPLIER_PAY.ENVIARFATURAMENTO", [](CallContext& x, const std::vector<Variant>& t) {
    if (rtl::VarToStr(t[6]) != "A" && rtl::VarToStr(t[6]) != "P")
      db::RaiseOra(20304, "A nota fiscal " + rtl::VarToStr(t[7]) + " não está autorizada.");
    // Raised before the update, so a refused transaction keeps its state and billing date.
    if (!t[4].IsNullOrEmpty()) db::RaiseOra(20305, rtl::VarToStr(t[4]));
    // Accepting 'F' lets billing be sent again, which renews its date. The filter keeps a
    // transaction already in 'B' or 'C' from going back to 'F'.
    x.sql.Exec("UPDATE KORDA_VEN.SUPPLIER_PAY_TRANSACAO SET SITUACAO = 'F', DATA_FATURAMENTO = SYSDATE "
               "WHERE SUPPLIER_CODIGO_TRANSACAO = :1 AND SITUACAO IN ('P', 'F')",
               {t[0]});
  });
  Supplier(c, "KORDA_VEN.PKG_SUPPLIER_PAY.SOLICITARBOLETOS", [](CallContext& x, const std::vector<Variant>& t) {
    const std::string s = rtl::VarToStr(t[3]);
    // 'B' is accepted so that slips can be requested again; a transaction still in 'P' raises
    // 20306.
    if (s != "F" && s != "B") db::RaiseOra(20306, "O faturamento Supplier Pay da transação " + rtl::VarToStr(t[0]) + " não foi enviado.");
    x.sql.Exec("UPDATE KORDA_VEN.SUPPLIER_PAY_TRANSACAO SET SITUACAO = 'B', DATA_BOLETOS = SYSDATE "
               "WHERE SUPPLIER_CODIGO_TRANSACAO = :1",
               {t[0]});
  });
  Supplier(c, "KORDA_VEN.PKG_SUPPLIER_PAY.CANCELARFATURAMENTO", [](CallContext& x, const std::vector<Variant>& t) {
    // Cancelling does not test the current state. Once in 'C', the transaction fails the state
    // test of SOLICITARBOLETOS and is no longer matched by the update of ENVIARFATURAMENTO.
    x.sql.Exec("UPDATE KORDA_VEN.SUPPLIER_PAY_TRANSACAO SET SITUACAO = 'C', DATA_CANCELAMENTO = SYSDATE "
               "WHERE SUPPLIER_CODIGO_TRANSACAO = :1",
               {t[0]});
    // The invoice carries its own cancellation date, found by the invoice id and not by the
    // transaction code.
    x.sql.Exec("UPDATE KORDA_NFE.NOTA_FISCAL SET SUPPLIER_PAY_DATA_CANCELADA = SYSDATE WHERE ID_NOTA_FISCAL = :1",
               {x.Arg(0)});
  });
  // The next our-number of the receivable's account (its slip counter within the account's range).
  c.Register(Routine{"KORDA_FIN.PKG_TITULO_RECEBER.GERANOSSONUMERO",
                     {{"P_SEQUENCIAL_TITULO_RECEBER", ParamDir::In}},
                     false,
                     false,
                     [](CallContext& x) {
                       // The second column is the last number used: the account's counter or,
                       // before its first slip, the start of the range minus one. With a start of
                       // 1000 and no counter it is 999, so the first number issued is 1000; with
                       // neither, numbering begins at 1.
                       auto rows = x.sql.Select(
                           "SELECT C.SEQUENCIAL_CONTA_CORRENTE, NVL(C.NUMERO_BOLETO, NVL(C.NOSSO_NUMERO_INI, 1) - 1), "
                           "C.NOSSO_NUMERO_FIM FROM KORDA_FIN.TITULO_RECEBER_COBRANCA T "
                           "JOIN KORDA_FIN.CONTA_CORRENTE C ON C.SEQUENCIAL_CONTA_CORRENTE = T.SEQUENCIAL_CONTA_CORRENTE "
                           "WHERE T.SEQUENCIAL_TITULO_RECEBER = :1",
                           {x.Arg(0)});
                       if (rows.empty())
                         db::RaiseOra(20311, "O título " + rtl::VarToStr(x.Arg(0)) + " não possui conta de cobrança.");
                       const double proximo = rows[0][1].AsFloat() + 1;
                       // The end of the range is itself usable: with an end of 1999, 1999 is
                       // issued and the next call raises 20312. An account without an end has no
                       // upper limit.
                       if (!rows[0][2].IsNullOrEmpty() && proximo > rows[0][2].AsFloat())
                         db::RaiseOra(20312, "A faixa de Nosso Número da conta " + rtl::VarToStr(rows[0][0]) +
                                                 " está esgotada.");
                       // Stored only after the range check, so an exhausted account keeps its
                       // counter unchanged.
                       x.sql.Exec("UPDATE KORDA_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = :1 WHERE SEQUENCIAL_CONTA_CORRENTE = :2",
                                  {Variant(proximo), rows[0][0]});
                       // The cast to an integer makes the text plain digits, without a decimal
                       // part or exponent: 1000.0 is stored as "1000".
                       x.sql.Exec("UPDATE KORDA_FIN.TITULO_RECEBER_COBRANCA SET NOSSO_NUMERO = :1 WHERE "
                                  "SEQUENCIAL_TITULO_RECEBER = :2",
                                  {Variant(rtl::VarToStr(Variant(static_cast<std::int64_t>(proximo)))), x.Arg(0)});
                       return Variant::Null();
                     }});
}

}  // namespace erpdb

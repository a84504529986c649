// The item routines of the stand-in database: the ICMS of an item, the weights of method B inside
// the caller's transaction, and the incoming DIFAL base and value by form.
#include <gtest/gtest.h>

#include <optional>

#include "erpdb/Fixture.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/StoredProc.h"

namespace {

// Runs stored routines of the test database and compares their results with figures worked out by
// hand. Each test creates its own Fixture first, since the queries and procedures name no
// connection, and then inserts the rows it needs. The ICMS cases go through CalculoIcms, which
// turns an EntradaIcms into named parameters and reads a SaidaIcms back from the same procedure
// object. The weight and tax line tests call their routines from PL/SQL blocks and check the
// stored rows afterwards. Both also expect an engine error for an invoice number that was not
// inserted.
struct EntradaIcms {
  double descontos, mercadoria, total, despesas, frete, ipi, tipo, atualizaBase, atualizaValor;
  double aliquota, reducao, base;
};
// Filled by position, both in the case table and in the return of CalculoIcms, so reordering these
// members silently swaps expected figures.
struct SaidaIcms {
  double aliquota, reducao, base, desconto, despesas, valor;
};

SaidaIcms CalculoIcms(const EntradaIcms& e) {
  db::TStoredProc sp;
  sp.StoredProcName = "KORDA_MAT.PKG_NOTA_ENTRADA.CALCULOICMS";
  sp.Prepare();
  sp.ParamByName("P_DESCONTOS").SetAsFloat(e.descontos);
  sp.ParamByName("P_VALOR_MERCADORIA").SetAsFloat(e.mercadoria);
  sp.ParamByName("P_TOTAL_PRODUTOS").SetAsFloat(e.total);
  sp.ParamByName("P_DESPESAS_ACESSORIAS_NOTA").SetAsFloat(e.despesas);
  sp.ParamByName("P_VALOR_FRETE").SetAsFloat(e.frete);
  sp.ParamByName("P_VALOR_IPI").SetAsFloat(e.ipi);
  sp.ParamByName("P_TIPO_TRIBUTACAO_ICMS").SetAsFloat(e.tipo);
  sp.ParamByName("P_ATUALIZA_BASE").SetAsFloat(e.atualizaBase);
  sp.ParamByName("P_ATUALIZA_VALOR_IMPOSTO").SetAsFloat(e.atualizaValor);
  // Held at 0 in all cases, so the table does not cover any other setting.
  sp.ParamByName("P_TRANSFERENCIA_ICMS").SetAsFloat(0);
  sp.ParamByName("P_ALIQUOTA_ICMS").SetAsFloat(e.aliquota);
  sp.ParamByName("P_REDUCAO_ICMS").SetAsFloat(e.reducao);
  sp.ParamByName("P_BASE_CALCULO_ICMS").SetAsFloat(e.base);
  sp.ParamByName("P_VALOR_DESCONTO").SetAsFloat(0);
  sp.ParamByName("P_DESPESAS_ACESSORIAS_ITEM").SetAsFloat(0);
  // A marker rather than a real tax value: 7 coming back shows that the procedure left the value
  // alone, as in the case that updates only the base.
  sp.ParamByName("P_VALOR_ICMS_NFE").SetAsFloat(7);
  sp.ExecProc();
  auto v = [&sp](const char* n) { return sp.ParamByName(n).AsFloat(); };
  // These six parameters are both set before the call and read after it, so they carry the results
  // out. The order must match the members of SaidaIcms.
  return {v("P_ALIQUOTA_ICMS"),
          v("P_REDUCAO_ICMS"),
          v("P_BASE_CALCULO_ICMS"),
          v("P_VALOR_DESCONTO"),
          v("P_DESPESAS_ACESSORIAS_ITEM"),
          v("P_VALOR_ICMS_NFE")};
}

// In the first case the item is 1000 of 2000, so it takes half of the invoice's discount (50) and
// expenses (25), while the freight of 10 enters whole. The base is 1000 - 50 + 25 + 10 = 985, and
// 12% of it is 118.2.
TEST(PacotesItens, IcmsOfAnItemWithItsShareOfTheInvoice) {
  erpdb::Fixture fx;
  // IPI joins the base before the reduction: (1000 + 100) x 0.60 = 660, and 12% gives 79.2. A
  // products total of zero gives shares of 0 instead of a division by zero.
  struct Caso {
    const char* nome;
    EntradaIcms e;
    // Type 2 clears all six outputs, even the given base of 900 and the initial tax value of 7,
    // although both update flags are on.
    SaidaIcms s;
  } casos[] = {
      {"half of the invoice", {100, 1000, 2000, 50, 10, 0, 1, 1, 1, 12, 0, 0}, {12, 0, 985, 50, 25, 118.2}},
      {"reduced base with IPI", {0, 1000, 1000, 0, 0, 100, 1, 1, 1, 12, 40, 0}, {12, 40, 660, 0, 0, 79.2}},
      {"a cent's half rounds up", {0, 0.125, 0, 0, 0, 0, 1, 1, 1, 100, 0, 0}, {100, 0, 0.13, 0, 0, 0.13}},
      {"no products total: no share", {100, 1000, 0, 50, 0, 0, 1, 1, 1, 10, 0, 0}, {10, 0, 1000, 0, 0, 100}},
      {"reduction of 100 leaves no base", {0, 1000, 1000, 0, 0, 0, 1, 1, 1, 12, 100, 0}, {12, 100, 0, 0, 0, 0}},
      {"value only, on the given base", {0, 1000, 1000, 0, 0, 0, 1, 0, 1, 12, 0, 500}, {12, 0, 500, 0, 0, 60}},
      {"base only keeps the value", {0, 1000, 1000, 0, 0, 0, 1, 1, 0, 12, 0, 0}, {12, 0, 1000, 0, 0, 7}},
      {"not taxed", {0, 1000, 1000, 0, 0, 0, 2, 1, 1, 12, 10, 900}, {0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : casos) {
    SaidaIcms s = CalculoIcms(c.e);
    EXPECT_DOUBLE_EQ(s.aliquota, c.s.aliquota) << c.nome;
    EXPECT_DOUBLE_EQ(s.reducao, c.s.reducao) << c.nome;
    EXPECT_DOUBLE_EQ(s.base, c.s.base) << c.nome;
    EXPECT_DOUBLE_EQ(s.desconto, c.s.desconto) << c.nome;
    EXPECT_DOUBLE_EQ(s.despesas, c.s.despesas) << c.nome;
    EXPECT_DOUBLE_EQ(s.valor, c.s.valor) << c.nome;
  }
}

// Item 91 has lots, so their 10 + 20 + 30 = 60 replaces its own 75; item 92 has none and counts
// its 12.25. Net becomes 72.25, with quantity not multiplied in. Gross keeps the earlier
// difference of 112.5 - 100 = 12.5 and becomes 84.75.
TEST(PacotesItens, WeightsOfMethodBFollowTheWeighingsInsideTheCallersTransaction) {
  erpdb::Fixture fx;
  fx.Exec({
      "INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, PESO_LIQUIDO, PESO_BRUTO) "
      "VALUES (900, 1, 9000, 100, 112.5)",
      "INSERT INTO KORDA_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_ITEM_SAIDA, ID_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA, "
      "SEQUENCIAL_PRODUTO, QUANTIDADE, PESO) VALUES (91, 91, 900, 1, 3, 75)",
      "INSERT INTO KORDA_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_ITEM_SAIDA, ID_ITEM_SAIDA_PRODUTO, SEQUENCIAL_NOTA_SAIDA, "
      "SEQUENCIAL_PRODUTO, QUANTIDADE, PESO) VALUES (92, 92, 900, 2, 1, 12.25)",
      "INSERT INTO KORDA_VEN.ITEM_SAIDA_PRODUTO_LOTE (ID_ITEM_SAIDA_PRODUTO_LOTE, ID_ITEM_SAIDA_PRODUTO, PESO) "
      "VALUES (1, 91, 10)",
      "INSERT INTO KORDA_VEN.ITEM_SAIDA_PRODUTO_LOTE (ID_ITEM_SAIDA_PRODUTO_LOTE, ID_ITEM_SAIDA_PRODUTO, PESO) "
      "VALUES (2, 91, 20)",
      "INSERT INTO KORDA_VEN.ITEM_SAIDA_PRODUTO_LOTE (ID_ITEM_SAIDA_PRODUTO_LOTE, ID_ITEM_SAIDA_PRODUTO, PESO) "
      "VALUES (3, 91, 30)",
  });
  // Reads through the fixture, whose transaction is the one under test, so it sees weights not yet
  // committed. The exact pair comparison works because these values have exact binary forms.
  auto pesos = [&fx] {
    auto r = fx.Rows("SELECT PESO_LIQUIDO, PESO_BRUTO FROM KORDA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 900");
    return std::make_pair(r[0][0].AsFloat(), r[0][1].AsFloat());
  };
  // Neither starts nor ends a transaction; the caller decides whether the weights stay.
  auto calcula = [] {
    db::TQuery q;
    q.SQL.Add("Begin ");
    q.SQL.Add("KORDA_VEN.PKG_NOTA_SAIDA.CALCULA_PESO_B(:SEQUENCIAL); ");
    q.SQL.Add("End; ");
    q.ParamByName("SEQUENCIAL").SetAsFloat(900);
    q.ExecSQL();
  };
  // A save that fails after the weights were computed takes them back with it.
  fx.Db().StartTransaction();
  calcula();
  EXPECT_EQ(pesos(), std::make_pair(72.25, 84.75));
  fx.Db().Rollback();
  // Had the routine committed by itself, the rollback would leave 72.25 and 84.75 here.
  EXPECT_EQ(pesos(), std::make_pair(100.0, 112.5));
  fx.Db().StartTransaction();
  calcula();
  fx.Db().Commit();
  EXPECT_EQ(pesos(), std::make_pair(72.25, 84.75));

  db::TQuery q;
  q.SQL.Add("Begin KORDA_VEN.PKG_NOTA_SAIDA.CALCULA_PESO_B(:SEQUENCIAL); End; ");
  q.ParamByName("SEQUENCIAL").SetAsFloat(901);
  EXPECT_THROW(q.ExecSQL(), db::EDBEngineError);
}

}  // namespace

namespace {

// Invoice 900 has two product items and one service item, plus an old tax line with base 999 that
// must disappear. Invoice 901 has only such a line and no items, so its line must survive.
TEST(PacotesItens, TaxLinesRebuiltFromTheItemsOrKeptWithoutThem) {
  erpdb::Fixture fx;
  fx.Exec({
      "INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA) VALUES (900, 1, 9000)",
      "INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA) VALUES (901, 1, 9001)",
      "INSERT INTO KORDA_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO) VALUES ('000', "
      "1)",
      "INSERT INTO KORDA_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO) VALUES ('040', "
      "2)",
      "INSERT INTO KORDA_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_ITEM_SAIDA, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO, "
      "CODIGO_NATUREZA_OPERACAO, SITUACAO_TRIBUTARIA_ICMS, BASE_CALCULO_ICMS, ALIQUOTA_ICMS_NFE, VALOR_ICMS_NFE, "
      "BASE_CALCULO_PIS, ALIQUOTA_PERCENTUAL_PIS, VALOR_PIS_NFE) VALUES (1, 900, 1, 6.101, '000', 100, 12, 12, 100, "
      "1.65, 1.65)",
      "INSERT INTO KORDA_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_ITEM_SAIDA, SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO, "
      "CODIGO_NATUREZA_OPERACAO, SITUACAO_TRIBUTARIA_ICMS, BASE_CALCULO_ICMS, ALIQUOTA_ICMS_NFE, VALOR_ICMS_NFE) "
      "VALUES (2, 900, 1, 6.101, '000', 50.005, 12, 6.0006)",
      "INSERT INTO KORDA_MAT.ITEM_NOTA_SERVICO (SEQUENCIAL_ITEM_NOTA_SERVICO, SEQUENCIAL_NOTA_SAIDA, "
      "CODIGO_NATUREZA_OPERACAO, SITUACAO_TRIBUTARIA_ICMS, BASE_CALCULO_ICMS, ALIQUOTA_ICMS_NFE, VALOR_ICMS_NFE) "
      "VALUES (3, 900, 5.933, '040', 80, 0, 0)",
      "INSERT INTO KORDA_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_TRIBUTACAO_SAIDA, SEQUENCIAL_NOTA_SAIDA, "
      "CODIGO_TIPO_IMPOSTO, BASE_CALCULO) VALUES (1, 900, 2, 999)",
      "INSERT INTO KORDA_FIS.TRIBUTACAO_SAIDA (SEQUENCIAL_TRIBUTACAO_SAIDA, SEQUENCIAL_NOTA_SAIDA, "
      "CODIGO_TIPO_IMPOSTO, BASE_CALCULO) VALUES (2, 901, 2, 999)",
  });
  for (double nota : {900.0, 901.0}) {
    db::TQuery b;
    b.SQL.Add("begin korda_fis.pkg_tributacao_saida.gera_tributacao_resumida(:p); end;");
    b.ParamByName("p").SetAsFloat(nota);
    b.ExecSQL();
  }
  // Sorting by operation code and then tax type fixes the row positions that the checks below
  // index.
  auto linhas = fx.Rows(
      "SELECT CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, "
      "IMPOSTO_DEBITADO FROM KORDA_FIS.TRIBUTACAO_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 900 ORDER BY 1, 2");
  // Stops the test on a wrong count, before the indexing below could run past the end.
  ASSERT_EQ(linhas.size(), 3u);
  EXPECT_DOUBLE_EQ(linhas[0][0].AsFloat(), 5.933);
  // The 2 comes from the SITUACAO_TRIBUTARIA row for '040'; the item itself holds only the code.
  EXPECT_EQ(linhas[0][2].AsInteger(), 2);
  EXPECT_DOUBLE_EQ(linhas[0][3].AsFloat(), 80);
  EXPECT_EQ(linhas[1][1].AsInteger(), 1);
  // The two 6.101 items merge into one line: 100 + 50.005 = 150.005, rounded to 150.01. Their tax,
  // 12 + 6.0006 = 18.0006, becomes 18.
  EXPECT_DOUBLE_EQ(linhas[1][3].AsFloat(), 150.01);
  EXPECT_DOUBLE_EQ(linhas[1][5].AsFloat(), 18);
  // Only the first item carries PIS figures, so this line holds its 1.65 alone.
  EXPECT_EQ(linhas[2][1].AsInteger(), 3);
  EXPECT_DOUBLE_EQ(linhas[2][5].AsFloat(), 1.65);
  EXPECT_EQ(
      fx.Scalar("SELECT BASE_CALCULO FROM KORDA_FIS.TRIBUTACAO_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 901").AsFloat(),
      999);
  db::TQuery b;
  b.SQL.Add("begin korda_fis.pkg_tributacao_saida.gera_tributacao_resumida(:p); end;");
  // Having no items is accepted for 901, but an invoice that does not exist is an error.
  b.ParamByName("p").SetAsFloat(902);
  EXPECT_THROW(b.ExecSQL(), db::EDBEngineError);
}

}  // namespace

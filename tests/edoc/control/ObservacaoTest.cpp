// The observations dialog: one text written into every selected document of its kind, the question
// before several, nothing written on No, a cancelled document's text read-only, a failed write rolled
// back with its message, a manifest's text written into the manifest of the observation row, and a
// kind without a writer refused.
#include <gtest/gtest.h>

#include <string>

#include "edoc/control/U_eDocObservacao.h"
#include "tests/edoc/GerenteNulo.h"
#include "tests/forms/BaseForms.h"

namespace {

using U_eDocObservacao::TF_eDocObservacao;

// Two outgoing invoices with their NF-e, an incoming one on the first NF-e, a CT-e, a manifest; every
// text "anterior".
void Documentos(BaseTelas& b) {
  b.Db().Exec({"INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA) VALUES (9521, 1)",
               "INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA) VALUES (9522, 1)",
               "INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, "
               "OBSERVACOES_CORPO) VALUES (9521, 1, 9521, 'anterior')",
               "INSERT INTO KORDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, ID_NOTA_FISCAL, "
               "OBSERVACOES_CORPO) VALUES (9522, 1, 9522, 'anterior')",
               "INSERT INTO KORDA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, ID_NOTA_FISCAL, "
               "OBSERVACOES_ADICIONAIS) VALUES (1, 77, 9521, 'anterior')",
               "INSERT INTO KORDA_FIS.CTE (ID_CTE, OBSERVACOES_GERAIS) VALUES (9531, 'anterior')",
               "INSERT INTO KORDA_FIS.MDFE (ID_MDFE, CODIGO_EMPRESA, INFORMACAO_COMPLEMENTAR) VALUES (9521, 1, 'anterior')"});
}

// The manager: its selections are queries of the rows the test chose.
class Gerente : public testes::GerenteNulo {
 public:
  db::TQuery nfe{"Data_Base"}, cte{"Data_Base"};
  db::TQuery* selecionarNFe() override { return &nfe; }
  db::TQuery* selecionarCTe() override { return &cte; }
};

// The dialog as a manager opens it.
TF_eDocObservacao* Abre(BaseTelas& b, Gerente& g, data::TDataSource& ds, const char* tipo, const char* situacao) {
  auto* f = ui::Create<TF_eDocObservacao>(ui::Application());
  f->prc_set_tipoObservacao(tipo);
  f->prc_set_situacaoDocumento(situacao);
  f->prc_set_database(&b.Db().Db());
  f->prc_set_telaEdoc(&g);
  f->prc_set_dsObservacoes(&ds);
  return f;
}

struct Caso {
  const char* nome;
  const char* tipo;
  const char* nfe;  // the selected invoices' keys
  const char* script;
  const char* esperado;  // the text each selected row holds afterwards
};

TEST(eDocObservacao, WritesTheTextIntoEverySelectedDocumentOfItsKind) {
  const Caso casos[] = {
      {"duas NF-e de saída, Sim", "ns", "9521, 9522",
       "type DBMemo1 \"Entregar pela doca 3\"\nclick B_Grava\nexpect-message \"Atenção! Existe mais de uma NFe "
       "selecionada. Esta observação será aplicada em todas NFe´s selecionadas.\rCofirma a operação?\"\nanswer Sim\n",
       "Entregar pela doca 3"},
      {"duas NF-e de saída, Não", "ns", "9521, 9522",
       "type DBMemo1 \"Entregar pela doca 3\"\nclick B_Grava\nanswer Não\n", "anterior"},
      {"uma NF-e de entrada, sem pergunta", "ne", "9521", "type DBMemo1 \"Lote 77\"\nclick B_Grava\n", "Lote 77"},
      {"um CT-e, sem pergunta", "ct", "", "type DBMemo1 \"Frete FOB\"\nclick B_Grava\n", "Frete FOB"},
      {"um MDF-e: o da linha, sem pergunta", "mdf", "9521, 9522", "type DBMemo1 \"Lacre 991\"\nclick B_Grava\n",
       "Lacre 991"},
      {"tipo sem gravação: recusado", "xx", "9521, 9522",
       "type DBMemo1 \"Lacre 991\"\nclick B_Grava\nexpect-contains \"Nada foi gravado\"\nanswer OK\n", "anterior"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    BaseTelas b;
    Documentos(b);
    Gerente g;
    g.nfe.SQL.Add(std::string("select id_nota_fiscal from korda_nfe.nota_fiscal where id_nota_fiscal in (") +
                  (*c.nfe ? c.nfe : "0") + ") order by 1");
    g.nfe.Open();
    g.cte.SQL.Add("select id_cte from korda_fis.cte where id_cte = 9531");
    g.cte.Open();
    db::TQuery obs("Data_Base");
    obs.SQL.Add("select id_nota_fiscal id, observacoes_corpo observacoes from korda_mat.nota_saida "
                "where id_nota_fiscal = 9521");
    obs.CachedUpdates = true;
    obs.Open();
    data::TDataSource ds(&obs);
    auto* f = Abre(b, g, ds, c.tipo, "A");
    b.Usuario(c.script);
    f->ShowModal();
    f->Free();
    EXPECT_TRUE(b.Driver().Finished());
    const std::string tipo = c.tipo;
    const std::string sql =
        tipo == "ct"    ? "select observacoes_gerais from korda_fis.cte where id_cte = 9531"
        : tipo == "ne"  ? "select observacoes_adicionais from korda_mat.nota_entrada where id_nota_fiscal = 9521"
        : tipo == "mdf" ? "select informacao_complementar from korda_fis.mdfe where id_mdfe = 9521"
                       : "select min(observacoes_corpo) || '|' || max(observacoes_corpo) from korda_mat.nota_saida "
                         "where id_nota_fiscal in (9521, 9522)";
    const std::string dado = b.Db().Scalar(sql).AsString();
    EXPECT_EQ(dado, tipo == "ns" || tipo == "xx" ? std::string(c.esperado) + "|" + c.esperado : c.esperado);
    // Another kind's rows never get the text.
    if (tipo != "ns") {
      EXPECT_EQ(b.Db().Scalar("select max(observacoes_corpo) from korda_mat.nota_saida where id_nota_fiscal in "
                              "(9521, 9522)")
                    .AsString(),
                "anterior");
    }
    EXPECT_FALSE(b.Db().Db().InTransaction());
  }
}

TEST(eDocObservacao, CancelledDocumentIsReadOnlyAndAFailedWriteRollsBack) {
  BaseTelas b;
  Documentos(b);
  Gerente g;
  g.nfe.SQL.Add("select id_nota_fiscal from korda_nfe.nota_fiscal where id_nota_fiscal in (9521, 9522) order by 1");
  g.nfe.Open();
  db::TQuery obs("Data_Base");
  obs.SQL.Add("select id_nota_fiscal, observacoes_corpo observacoes from korda_mat.nota_saida where id_nota_fiscal = 9521");
  obs.CachedUpdates = true;
  obs.Open();
  data::TDataSource ds(&obs);
  {
    auto* f = Abre(b, g, ds, "ns", "C");
    b.Usuario("expect-value DBMemo1 anterior\nclose\n");
    f->ShowModal();
    EXPECT_TRUE(f->DBMemo1->ReadOnly);
    f->Free();
  }
  // The second update fails (a trigger refuses it): the first is rolled back, the error is shown.
  b.Db().Exec(
      {"CREATE TRIGGER KORDA_MAT.TG_RECUSA BEFORE UPDATE OF OBSERVACOES_CORPO ON KORDA_MAT.NOTA_SAIDA "
       "FOR EACH ROW WHEN (NEW.ID_NOTA_FISCAL = 9522) BEGIN RAISE_APPLICATION_ERROR(-20001, 'nota bloqueada'); END;"});
  auto* f = Abre(b, g, ds, "ns", "A");
  b.Usuario("type DBMemo1 \"nova\"\nclick B_Grava\nanswer Sim\nexpect-contains \"Problemas ao gravar Observações!\"\n"
            "expect-contains \"nota bloqueada\"\nanswer OK\n");
  f->ShowModal();
  f->Free();
  EXPECT_TRUE(b.Driver().Finished());
  EXPECT_EQ(b.Db().Scalar("select count(*) from korda_mat.nota_saida where observacoes_corpo = 'anterior' and "
                          "id_nota_fiscal in (9521, 9522)")
                .AsInteger(),
            2);
  EXPECT_FALSE(b.Db().Db().InTransaction());
}

}  // namespace

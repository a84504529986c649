// The EPEC contingency list: which invoices it lists and ticks, "Resolver" regenerating the ticked
// ones before the manager that opened the list walks them, the processed invoices kept in the
// list afterwards, and no run without a manager.
#include <gtest/gtest.h>

#include <string>

#include "edoc/common/GerenteEventos.h"
#include "edoc/control/U_eDocContingenciaEPEC.h"
#include "forms/Componentes.h"
#include "platform/ui/ComCtrls.h"
#include "tests/forms/BaseForms.h"

namespace {

using U_eDocContingenciaEPEC::TF_eDocContingenciaEPEC;

// Four EPEC invoices: 9601 in processing (origin F, one item), 9602 rejected (origin FE, one item of
// each livestock kind), 9603 typing and 9604 authorised (not listed before a run takes them).
void Notas(BaseTelas& b) {
  b.Db().Exec({"INSERT INTO KORDA_VEN.ENTIDADE (ID_ENTIDADE, NOME, CODIGO_ENTIDADE) VALUES (9600, 'Açougue Central', "
               "9600)"});
  const char* notas[][3] = {{"9601", "P", "F"}, {"9602", "R", "FE"}, {"9603", "D", "F"}, {"9604", "A", "F"}};
  for (auto& n : notas)
    b.Db().Exec({std::string("INSERT INTO KORDA_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, CODIGO_EMPRESA, SITUACAO, "
                             "FORMA_EMISSAO, NUMERO_DOCUMENTO, SERIE, ID_ENTIDADE_DEST, NOME_DEST, SEQUENCIAL_NOTA, "
                             "ORIGEM) VALUES (") +
                 n[0] + ", 1, '" + n[1] + "', 4, " + n[0] + ", 1, 9600, 'Açougue Central', " + n[0] + ", '" + n[2] +
                 "')"});
  b.Db().Exec({"INSERT INTO KORDA_VEN.ITEM_SAIDA_PRODUTO (SEQUENCIAL_ITEM_SAIDA, SEQUENCIAL_NOTA_SAIDA, "
               "SEQUENCIAL_PRODUTO, ID_ITEM_SAIDA_PRODUTO) VALUES (96011, 9601, 1, 96011)",
               "INSERT INTO KORDA_PEC.ITEM_ESPECIE_NOTA (ID_ITEM_ESPECIE_NOTA, SEQUENCIAL_NOTA_SAIDA) VALUES (96021, "
               "9602)",
               "INSERT INTO KORDA_PEC.ITEM_DESCRICAO_NOTA (ID_ITEM_DESCRICAO_NOTA, SEQUENCIAL_NOTA_SAIDA) VALUES "
               "(96022, 9602)"});
}

// A manager that walks the list as the real ones do, from the current row to the end, logging each
// invoice and authorising it.
class Gerente : public Edoc::IGerenteEventos {
 public:
  explicit Gerente(ui::TComponent* dono) : log(ui::Create<ui::TRichEdit>(dono)) {}
  db::TQuery sel{"Data_Base"};
  ui::TRichEdit* log;
  std::string andou;
  db::TQuery* Q_NFeSelecionada() override { return &sel; }
  db::TQuery* Q_ParametrosVendas() override { return nullptr; }
  bool TabSheetRomaneioVisivel() const override { return false; }
  void dadosCancelamento(const std::string&, const std::string&, int, int, int, bool) override {}
  void resolverNFeFacade(db::TQuery& Q_Notas) override {
    log->Clear();
    for (; !Q_Notas.Eof(); Q_Notas.Next()) {
      const std::string id = Q_Notas.FieldByName("id_nota_fiscal")->AsString();
      andou += id + ";";
      if (Q_Notas.FieldByName("sel")->AsInteger() != 1) continue;
      db::TQuery q("Data_Base");
      q.SQL.Add("update korda_nfe.nota_fiscal set situacao = 'A' where id_nota_fiscal = " + id);
      q.ExecSQL();
      log->AddLine("NF-e " + id + " autorizada", ui::clGreen, false);
    }
  }
  ui::TRichEdit* RichProgresso() override { return log; }
};

TEST(eDocContingenciaEPEC, ResolveRegeneratesTheTickedInvoicesForTheManagerThatOpenedTheList) {
  BaseTelas b;
  Notas(b);
  Gerente nativo(ui::Application());
  nativo.sel.SQL.Add("select numero from korda.clausula_in where chave = 1");
  ASSERT_EQ(Edoc::F_eDoc(), nullptr);  // a native run has no document-server manager
  auto* f = new TF_eDocContingenciaEPEC(ui::Application(), &nativo);
  b.Usuario("expect-rows cxGridNFeTB 2\n"
            "click b_InverterSelecao\nclick b_InverterSelecao\n"  // twice gives the first selection back
            "untick cxGridNFeTB 2\n"
            "click b_Resolver\n"
            "expect-value lblTransmQTD \"2 / 2\"\n"
            "click b_localiza\n"
            "expect-rows cxGridNFeTB 2\n"
            "expect-value lblAutorizadosQTD \"1\"\n"
            "click SpeedButton2\n");
  f->ShowModal();
  EXPECT_TRUE(b.Driver().Finished());
  // Only 9601 was ticked: only its invoice and its item were regenerated.
  std::string geradas;
  for (auto& r : b.Db().Rows("select rotina || ':' || chave || ':' || origem from korda_nfe.log_geracao_nfe order by "
                             "id_log_geracao_nfe"))
    geradas += r[0].AsString() + ";";
  EXPECT_EQ(geradas, "GERAR_NFE:9601:F;GERAR_ITEM_NFE:96011:F;");
  EXPECT_EQ(nativo.andou, "9601;9602;");
  EXPECT_EQ(nativo.sel.RecordCount(), 1);  // the manager's selection reopened on key 1
  EXPECT_EQ(f->RichProgresso->PlainText(), "NF-e 9601 autorizada\r\nProcesso Concluído\r\n");
  f->Free();
}

TEST(eDocContingenciaEPEC, LivestockInvoicesRegenerateBothItemKinds) {
  BaseTelas b;
  Notas(b);
  Gerente nativo(ui::Application());
  auto* f = new TF_eDocContingenciaEPEC(ui::Application(), &nativo);
  f->regerarNFe(9602);
  std::string geradas;
  for (auto& r : b.Db().Rows("select rotina || ':' || chave from korda_nfe.log_geracao_nfe order by 1"))
    geradas += r[0].AsString() + ";";
  EXPECT_EQ(geradas, "GERAR_ITEM_NFE:96021;GERAR_ITEM_NFE:96022;GERAR_NFE:9602;");
  f->Free();
}

TEST(eDocContingenciaEPEC, WithoutAManagerNothingIsSent) {
  BaseTelas b;
  Notas(b);
  auto* f = new TF_eDocContingenciaEPEC(ui::Application());
  f->Q_Nota.Open();
  EXPECT_THROW(f->processarNotas(true), rtl::Exception);
  EXPECT_EQ(b.Db().Scalar("select count(*) from korda_nfe.log_geracao_nfe").AsInteger(), 0);
  EXPECT_TRUE(f->b_Resolver->Enabled);
  f->Free();
}

}  // namespace

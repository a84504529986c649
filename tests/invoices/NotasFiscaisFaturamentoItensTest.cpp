// The billing item editor driven as a user would: a new CFOP and ICMS situation saved rebuild the
// invoice's tax lines; a CFOP of the wrong kind is refused only while the invoice validates CFOPs;
// a monophasic situation cannot become another; weighings that do not add up (counted for a unit
// item, weighed for a weight item) keep the editor open, except on close under billing method C;
// leaving "Percentual Partilha" reads the product's description again.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TelasNotas.h"
#include "erpdb/SeedItens.h"
#include "invoices/U_NotasFiscaisFaturamentoItensDetalhe.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/UiDriver.h"

namespace {

// The header of invoice 1005 opened on its item tab, the editor opened on the item of `linha`.
std::string AbreItem(int linha) {
  return "expect-form F_NotasFiscaisDetalhe\nselect PageControl1 tbItensFaturamento\nrow DBGrid1 " +
         std::to_string(linha) + "\nclick B_Modifica\nexpect-form F_NotasFiscaisFaturamentoItensDetalhe\n";
}

struct Faturamento {
  TelasNotas t;
  Faturamento() { erpdb::SeedItens(t.Db().Db()); }
  void Roda(const std::string& roteiro) {
    EditorNota e(1005);
    t.Usuario(roteiro);
    e.f->B_Altera->Click();
    EXPECT_TRUE(t.Driver().Finished());
  }
  rtl::Variant Item(const std::string& coluna) {
    return t.Db().Scalar("SELECT " + coluna + " FROM KORDA_VEN.ITEM_SAIDA_PRODUTO WHERE ID_ITEM_SAIDA_PRODUTO = 52");
  }
};

}  // namespace

TEST(NotasFiscaisFaturamentoItens, NewCfopAndSituationSavedRebuildTheTaxLines) {
  Faturamento f;
  f.Roda(AbreItem(2) +
         "expect-value DBEdit5 \"6,101\"\n"
         // An in-state CFOP on an invoice to another state.
         "type DBEdit5 \"5,101\"\nfocus DBEdit47\n"
         "expect-message \"Não pode utilizar esta Natureza de Operação, pois não é Fora do Estado!\"\nanswer OK\n"
         "type DBEdit5 \"6,101\"\n"
         "type DBEdit47 040\nfocus DBEdit21\n"
         "expect-disabled DBEdit21\n"
         "click B_Grava\n"
         "close\n");
  EXPECT_EQ(f.Item("SITUACAO_TRIBUTARIA_ICMS").AsString(), "040");
  EXPECT_EQ(f.Item("CODIGO_SITUACAO_TRIBUTARIA").AsString(), "040");
  EXPECT_DOUBLE_EQ(f.Item("ALIQUOTA_ICMS_NFE").AsFloat(), 0);
  EXPECT_DOUBLE_EQ(f.Item("CODIGO_NATUREZA_OPERACAO").AsFloat(), 6.101);
  auto linhas = f.t.Db().Rows(
      "SELECT CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO FROM KORDA_FIS.TRIBUTACAO_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = 5 AND "
      "CODIGO_TIPO_IMPOSTO = 1 ORDER BY 1");
  ASSERT_EQ(linhas.size(), 2u);
  EXPECT_EQ(linhas[1][0].AsInteger(), 2);
  EXPECT_DOUBLE_EQ(linhas[1][1].AsFloat(), 375);
}

TEST(NotasFiscaisFaturamentoItens, CfopOfTheWrongKindIsAcceptedWhenTheInvoiceDoesNotValidateCfops) {
  Faturamento f;
  f.t.Db().Exec({"UPDATE KORDA_FIS.MODELO_DOCUMENTO_EFD SET VALIDA_CFOP = 0"});
  f.Roda(AbreItem(2) + "type DBEdit5 \"5,101\"\nfocus DBEdit47\nexpect-disabled TabDIFAL\nclick B_Grava\nclose\n");
  EXPECT_DOUBLE_EQ(f.Item("CODIGO_NATUREZA_OPERACAO").AsFloat(), 5.101);
  // A CFOP that is no outgoing nature is refused all the same.
  f.Roda(AbreItem(2) +
         "type DBEdit5 \"1,101\"\nfocus DBEdit47\nexpect-message \"Natureza de Operação inexistente !\"\nanswer OK\n"
         "type DBEdit5 \"5,101\"\nclose\nclose\n");
  EXPECT_DOUBLE_EQ(f.Item("CODIGO_NATUREZA_OPERACAO").AsFloat(), 5.101);
}

TEST(NotasFiscaisFaturamentoItens, MonophasicSituationStaysMonophasic) {
  Faturamento f;
  f.t.Db().Exec(
      {"UPDATE KORDA_VEN.ITEM_SAIDA_PRODUTO SET SITUACAO_TRIBUTARIA_ICMS = '002' WHERE "
       "ID_ITEM_SAIDA_PRODUTO = 52"});
  // The ICMS captions follow the item's monophasic situation from the opening (they were blank until
  // a change of situation), and the plain ones after a change to a plain situation.
  f.Roda(AbreItem(2) +
         "expect-value Label_Aliquota \"Valor ad rem\"\nexpect-value Label_Base \"Base ICMS Monofásico\"\n"
         "expect-value Label_Valor \"Valor ICMS\"\n"
         "type DBEdit47 000\nfocus DBEdit21\n"
         "expect-message \"Não é possível gravar! A Situação Tributária de ICMS deste item é de Tributação Monofásica "
         "e não pode ser modificada para outra que não seja do mesmo tipo!\"\nanswer OK\n"
         "type DBEdit47 015\nfocus DBEdit21\n"
         "expect-message \"Não é permitido alterar a situação Tributária do item quando ela reflete no Valor Total da "
         "Nota!.\"\nanswer OK\n"
         "type DBEdit47 002\nfocus DBEdit21\nclose\nclose\n");
  EXPECT_EQ(f.Item("SITUACAO_TRIBUTARIA_ICMS").AsString(), "002");
}

// The weighing check on closing: a unit item counts its weighings (COUNT(1)) against its quantity
// rounded half to even, whatever they weigh; a weight item adds their weights. A refused close shows
// the check's message and keeps the editor in front (the script runs out while it still waits);
// under billing method C the close skips the check.
TEST(NotasFiscaisFaturamentoItens, WeighingCheckOnClosing) {
  struct Caso {
    const char* nome;
    std::vector<std::string> preparo;
    int linha;
    const char* mensagem;  // null: the editor closes
  };
  auto lotes = [](const std::string& item, std::initializer_list<const char*> pesos) {
    std::vector<std::string> v;
    int id = 10;
    for (const char* p : pesos)
      v.push_back(
          "INSERT INTO KORDA_VEN.ITEM_SAIDA_PRODUTO_LOTE (ID_ITEM_SAIDA_PRODUTO_LOTE, ID_ITEM_SAIDA_PRODUTO, "
          "PESO) VALUES (" +
          std::to_string(++id) + ", " + item + ", " + p + ")");
    return v;
  };
  auto mais = [](std::vector<std::string> a, std::initializer_list<std::string> b) {
    a.insert(a.end(), b);
    return a;
  };
  const Caso casos[] = {
      // Two weighings against a quantity of 20 (their weights): the count decides.
      {"unit item, count below the quantity", lotes("52", {"12", "8"}), 2,
       "O total de pesagens ( 2 ), não confere com a quantidade do item ( 20 ) !"},
      // Two weighings of 2.5 kg in all: the quantity 2.5 rounds to 2 (half to even), as many as they are.
      {"unit item, as many weighings as the rounded quantity", lotes("52", {"1.25", "1.25"}), 2, nullptr},
      // 3.5 rounds to 4: two weighings do not make it; the quantity shows as its text.
      {"unit item, quantity rounding up", lotes("52", {"1.25", "2.25"}), 2,
       "O total de pesagens ( 2 ), não confere com a quantidade do item ( 3,5 ) !"},
      // A "FRIG" company lists the quantity as stored: 58 kg against weighings of 60 kg.
      {"weight item, weights off the stored quantity",
       {"UPDATE KORDA_FIS.EMPRESA SET RAMO_ATIVIDADE = 'FRIG' WHERE CODIGO_EMPRESA = 1",
        "UPDATE KORDA_VEN.ITEM_SAIDA_PRODUTO SET QUANTIDADE = 58 WHERE ID_ITEM_SAIDA_PRODUTO = 51"},
       1,
       "O total de pesagens ( 60,000 ), não confere com a quantidade do item ( 58,000 ) !"},
      {"method C skips the check on closing",
       mais(lotes("52", {"12", "8"}), {"UPDATE KORDA.CONFIG_KORDA SET CALCULO_FATURAMENTO = 'METODO_C'"}), 2, nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    Faturamento f;
    f.t.Db().Exec(c.preparo);
    EditorNota e(1005);
    if (!c.mensagem) {
      f.t.Usuario(AbreItem(c.linha) + "close\nclose\n");
      e.f->B_Altera->Click();
      EXPECT_TRUE(f.t.Driver().Finished());
      EXPECT_TRUE(f.t.Driver().Messages().empty());
      continue;
    }
    // Refused, the editor stays on the item; the close box at the end of the script is refused too.
    f.t.Usuario(AbreItem(c.linha) + "close\nexpect-message \"" + c.mensagem +
                "\"\nanswer OK\nexpect-value DBEdit5 \"6,101\"\n");
    try {
      e.f->B_Altera->Click();
      ADD_FAILURE() << "the editor closed";
    } catch (const ui::EUiScriptError& x) {
      EXPECT_STREQ(x.what(),
                   "O formulário F_NotasFiscaisFaturamentoItensDetalhe recusou o fechamento e não há mais ações do "
                   "usuário");
    }
    EXPECT_TRUE(f.t.Driver().Finished());
    EXPECT_EQ(f.t.Driver().Messages(), std::vector<std::string>(2, c.mensagem));
  }
}

// An item sold by weight whose weighings add up saves and closes, and its save leaves the audit row
// (a second connection used to wait for the save's lock and drop it, freezing the screen meanwhile).
TEST(NotasFiscaisFaturamentoItens, WeighingsThatAddUpSaveTheItemWithItsAuditRow) {
  Faturamento f;
  f.t.Db().Exec(
      {"UPDATE KORDA_VEN.ITEM_SAIDA_PRODUTO SET TIPO_UNIDADE_MEDIDA = 'P' WHERE ID_ITEM_SAIDA_PRODUTO = 52",
       "INSERT INTO KORDA_VEN.ITEM_SAIDA_PRODUTO_LOTE (ID_ITEM_SAIDA_PRODUTO_LOTE, ID_ITEM_SAIDA_PRODUTO, "
       "PESO) VALUES (11, 52, 12.5)",
       "INSERT INTO KORDA_VEN.ITEM_SAIDA_PRODUTO_LOTE (ID_ITEM_SAIDA_PRODUTO_LOTE, ID_ITEM_SAIDA_PRODUTO, "
       "PESO) VALUES (12, 52, 7.5)"});
  f.Roda(AbreItem(2) + "type DBEdit47 040\nfocus DBEdit21\nclick B_Grava\nclose\n");
  EXPECT_EQ(f.Item("SITUACAO_TRIBUTARIA_ICMS").AsString(), "040");
  auto log = f.t.Db().Rows("SELECT USUARIO, FORM, ACTION, OBSERVACAO FROM KORDA.LOG_KORDA");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0][0].AsString(), "DEMO");
  EXPECT_EQ(log[0][1].AsString(), "F_Faturamento_Nota_Saida");
  EXPECT_EQ(log[0][2].AsString(), "update");
  EXPECT_EQ(log[0][3].AsString().rfind("(Alteração - Itens NF [Gravação]) - ID Item Saida Produto: 52 - ", 0), 0u)
      << log[0][3].AsString();
}

TEST(NotasFiscaisFaturamentoItens, RevenueNatureOfThePisSituationIsTakenAndAnUnknownOneCleared) {
  Faturamento f;
  f.t.Db().Exec({"UPDATE KORDA_VEN.ITEM_SAIDA_PRODUTO SET SITUACAO_TRIBUTARIA_PIS = '06' WHERE "
                 "ID_ITEM_SAIDA_PRODUTO = 52"});
  f.Roda(AbreItem(2) +
         "select PageControl2 TabPISCOFINS\ntype edtNaturezaReceita 105\nfocus DBEdit31\n"
         "expect-value DBText_NaturezaReceita \"Carnes bovinas, frescas, refrigeradas ou congeladas\"\n"
         "click B_Grava\nclose\n");
  EXPECT_EQ(f.Item("ID_NATUREZA_RECEITA_PIS_COFINS").AsInteger(), 1);
  f.Roda(AbreItem(2) + "select PageControl2 TabPISCOFINS\ntype edtNaturezaReceita 999\nfocus DBEdit31\n"
                       "expect-value edtNaturezaReceita \"\"\nclick B_Grava\nclose\n");
  EXPECT_TRUE(f.Item("ID_NATUREZA_RECEITA_PIS_COFINS").IsNull());
}

// The relief follows the plant's billing method when the ICMS situation changes: under the state
// resolution a deferred situation grosses the invoice price up, a reduced one takes the group's
// reduction first; a situation the company holds no benefit for clears it; another method, or an
// item without the resolution, keeps what the item had (30).
TEST(NotasFiscaisFaturamentoItens, SituationChangeComputesTheReliefOfTheBillingMethod) {
  struct Caso {
    const char* metodo;
    int resolucao;
    const char* cst;
    const char* valor;
    const char* reducao;
  };
  // Invoice price 375, relief rate 25; the group's reduction for the south-east is 40.
  const Caso casos[] = {
      {"METODO_E", 1, "051", "125", "0"},  // 375 / 0.75 × 0.25
      {"METODO_E", 1, "020", "50", "40"},  // (1 − 0.25 × 0.60) × 375 / 0.75 − 375
      {"METODO_E", 1, "040", "0", "0"},    // no benefit of the company for 040
      {"METODO_E", 0, "051", "30", "0"},   // without the resolution: kept
      {"METODO_A", 1, "051", "30", "0"},   // a method without relief rules
  };
  Faturamento f;
  f.t.Db().Exec({"UPDATE KORDA_FIS.EMPRESA SET EXIGE_BENEFICIO_FISCAL_ICMS = 1",
                 "UPDATE KORDA_VEN.ITEM_SAIDA_PRODUTO SET ALIQUOTA_DESONERACAO = 25, VALOR_DESONERACAO_ICMS = 30, "
                 "MOTIVO_DESONERACAO_ICMS = 7 WHERE ID_ITEM_SAIDA_PRODUTO = 52"});
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.metodo) + " " + c.cst);
    f.t.Db().Exec({"UPDATE KORDA.CONFIG_KORDA SET CALCULO_FATURAMENTO = '" + std::string(c.metodo) + "'",
                   "UPDATE KORDA_VEN.ITEM_SAIDA_PRODUTO SET POSSUI_RESOLUCAO_ICMS_SEFAZ = " +
                       std::to_string(c.resolucao) + " WHERE ID_ITEM_SAIDA_PRODUTO = 52"});
    f.Roda(AbreItem(2) + "type DBEdit47 " + c.cst + "\nfocus DBEdit7\nexpect-value edtValorDesoneracao \"" +
           c.valor + "\"\nexpect-value DBEdit30 \"" + c.reducao +
           "\"\nclose\nexpect-message \"Dados alterados. Deseja gravar o registro?\"\nanswer No\n");
  }
  // Kept unsaved: the item is as it was.
  EXPECT_DOUBLE_EQ(f.Item("VALOR_DESONERACAO_ICMS").AsFloat(), 30);
}

// A new relief rate recomputes the relief on leaving its edit; the reason and the group benefit's
// adjustment code are saved with it.
TEST(NotasFiscaisFaturamentoItens, NewReliefRateRecomputesTheRelief) {
  Faturamento f;
  f.t.Db().Exec({"UPDATE KORDA.CONFIG_KORDA SET CALCULO_FATURAMENTO = 'METODO_E'",
                 "UPDATE KORDA_FIS.EMPRESA SET EXIGE_BENEFICIO_FISCAL_ICMS = 1",
                 "UPDATE KORDA_VEN.ITEM_SAIDA_PRODUTO SET POSSUI_RESOLUCAO_ICMS_SEFAZ = 1, "
                 "SITUACAO_TRIBUTARIA_ICMS = '051' WHERE ID_ITEM_SAIDA_PRODUTO = 52"});
  f.Roda(AbreItem(2) + "type edtAliquotaDesoneracao 25\nfocus DBEdit7\nexpect-value edtValorDesoneracao \"125\"\n"
                       "click B_Grava\nclose\n");
  EXPECT_DOUBLE_EQ(f.Item("VALOR_DESONERACAO_ICMS").AsFloat(), 125);
  EXPECT_EQ(f.Item("MOTIVO_DESONERACAO_ICMS").AsInteger(), 9);
  EXPECT_EQ(f.Item("COD_AJUSTE_ICMS_DESONERADO").AsString(), "SP000207");
}

// F3 in the revenue-nature edit lists only the natures of the item's PIS situation; the one chosen
// is taken with its description and saved.
TEST(NotasFiscaisFaturamentoItens, RevenueNatureLookUpListsThoseOfThePisSituation) {
  Faturamento f;
  f.t.Db().Exec({"UPDATE KORDA_VEN.ITEM_SAIDA_PRODUTO SET SITUACAO_TRIBUTARIA_PIS = '06' WHERE "
                 "ID_ITEM_SAIDA_PRODUTO = 52",
                 "INSERT INTO KORDA_FIS.NATUREZA_RECEITA_PIS_COFINS (ID_NATUREZA_RECEITA_PIS_COFINS, "
                 "CODIGO_SITUACAO_PIS_COFINS, CODIGO_NATUREZA_RECEITA, DESCRICAO) VALUES (2, '06', '106', 'Carnes "
                 "suínas')",
                 "INSERT INTO KORDA_FIS.NATUREZA_RECEITA_PIS_COFINS (ID_NATUREZA_RECEITA_PIS_COFINS, "
                 "CODIGO_SITUACAO_PIS_COFINS, CODIGO_NATUREZA_RECEITA, DESCRICAO) VALUES (3, '07', '201', 'Isenta')"});
  f.Roda(AbreItem(2) +
         "select PageControl2 TabPISCOFINS\nfocus edtNaturezaReceita\nkey F3\nexpect-form TF_PesquisaGlobal5\n"
         "expect-rows DBGrid1 2\nrow DBGrid1 2\nclick B_OK\n"
         "expect-value edtNaturezaReceita \"106\"\nexpect-value DBText_NaturezaReceita \"Carnes suínas\"\n"
         "click B_Grava\nclose\n");
  EXPECT_EQ(f.Item("ID_NATUREZA_RECEITA_PIS_COFINS").AsInteger(), 2);
}

// A save that fails, refused by the item's checks or by the database while the invoice's tax lines
// are rebuilt, shows why and keeps the editor open on the item, nothing saved.
TEST(NotasFiscaisFaturamentoItens, RefusedSaveShowsItsMessageAndKeepsTheEditorOpen) {
  struct Caso {
    const char* preparo;
    const char* mensagem;
  } casos[] = {
      {nullptr,
       "expect-message \"NCM desconhecido! Favor informar um NCM que já esteja no cadastro de Classificação "
       "Fiscal!\"\n"},
      {"CREATE TRIGGER KORDA_FIS.TG_BLOQUEIA BEFORE INSERT ON KORDA_FIS.TRIBUTACAO_SAIDA FOR EACH ROW BEGIN "
       "RAISE_APPLICATION_ERROR(-20001, 'Tributação bloqueada'); END;",
       "expect-contains \"Tributação bloqueada\"\n"},
  };
  Faturamento f;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.mensagem);
    if (c.preparo) f.t.Db().Exec({c.preparo});
    f.Roda(AbreItem(2) + "type DBEdit7 \"" + (c.preparo ? "0201.30.00" : "9999.99.99") +
           "\"\nselect PageControl2 TabPISCOFINS\ntype DBEdit31 500\nclick B_Grava\n" + c.mensagem +
           "answer OK\nexpect-value DBEdit31 \"500\"\n"
           "close\nexpect-message \"Dados alterados. Deseja gravar o registro?\"\nanswer No\n");
    EXPECT_DOUBLE_EQ(f.Item("BASE_CALCULO_PIS").AsFloat(), 375);
  }
}

// The unit-type group shows the item's unit type and cannot be changed.
TEST(NotasFiscaisFaturamentoItens, UnitTypeGroupShowsTheUnitType) {
  for (auto [tipo, legenda] : {std::pair{"P", "Peso"}, {"U", "Unidade"}}) {
    SCOPED_TRACE(tipo);
    Faturamento f;
    f.t.Db().Exec({std::string("UPDATE KORDA_VEN.ITEM_SAIDA_PRODUTO SET TIPO_UNIDADE_MEDIDA = '") + tipo +
                   "' WHERE ID_ITEM_SAIDA_PRODUTO = 52"});
    f.Roda(AbreItem(2) + "expect-value RG_TipoUnidade " + legenda + "\nexpect-disabled RG_TipoUnidade\nclose\n");
    EXPECT_EQ(f.Item("TIPO_UNIDADE_MEDIDA").AsString(), tipo);
  }
}

// The pricing-mode groups: the ICMS one is shown only; the ST one opens for a taxed ST situation and
// stores the choice, recomputing nothing; a situation without ST closes it and keeps the stored mode.
TEST(NotasFiscaisFaturamentoItens, PricingModeGroupsFollowTheSituation) {
  struct Caso {
    const char *situacao, *roteiroSt;
    int modalidadeSt;
  };
  const Caso casos[] = {
      {"010", "expect-enabled RdG_ModalidadeIcmsSt\nexpect-value RdG_ModalidadeIcmsSt Não\n"
              "select RdG_ModalidadeIcmsSt Sim\n", 1},
      {"040", "expect-disabled RdG_ModalidadeIcmsSt\n", 3},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.situacao);
    Faturamento f;
    f.t.Db().Exec({"UPDATE KORDA_VEN.ITEM_SAIDA_PRODUTO SET MODALIDADE_ICMS = 3, MODALIDADE_ICMS_ST = 3 "
                   "WHERE ID_ITEM_SAIDA_PRODUTO = 52"});
    f.Roda(AbreItem(2) + "expect-disabled RdG_ModalidadeIcms\nexpect-value RdG_ModalidadeIcms Não\ntype DBEdit47 " +
           c.situacao + "\nfocus DBEdit21\nselect PageControl2 TabICMSST\n" + c.roteiroSt + "click B_Grava\nclose\n");
    EXPECT_EQ(f.Item("SITUACAO_TRIBUTARIA_ICMS").AsString(), c.situacao);
    EXPECT_EQ(f.Item("MODALIDADE_ICMS").AsInteger(), 3);
    EXPECT_EQ(f.Item("MODALIDADE_ICMS_ST").AsInteger(), c.modalidadeSt);
  }
}

// Leaving "Percentual Partilha" reads the product's description again while the item is edited (the
// edit had no exit handler): a description changed since the items were listed shows at once, and
// the share typed is saved.
TEST(NotasFiscaisFaturamentoItens, LeavingTheSharePercentReadsTheProductDescriptionAgain) {
  Faturamento f;
  EditorNota e(1005);
  ui::Chain(e.d()->F_Faturamento->OnShow, [&f](ui::TComponent*) {
    f.t.Db().Exec(
        {"UPDATE KORDA_VEN.PRODUTO SET DESCRICAO = 'Acém bovino congelado em caixa' WHERE "
         "SEQUENCIAL_PRODUTO = 702"});
  });
  f.t.Usuario(AbreItem(2) +
              "expect-value DBText2 \"Acém bovino congelado\"\nselect PageControl2 TabDIFAL\n"
              "type DB_PercentualPartilha 80\nfocus DB_PercentualPobreza\n"
              "expect-value DBText2 \"Acém bovino congelado em caixa\"\nclick B_Grava\nclose\n");
  e.f->B_Altera->Click();
  EXPECT_TRUE(f.t.Driver().Finished());
  EXPECT_DOUBLE_EQ(f.Item("PERCENTUAL_ICMS_INTER_PART").AsFloat(), 80);
}

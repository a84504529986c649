// The stand-alone item editor driven as a user would, from the "&Modifica" of the header's item
// tab: a service item takes a new ICMS and PIS/COFINS situation (COFINS follows PIS) and is saved;
// a fuel product with a typed base keeps it and gets its ICMS from the ad-rem rate; a service
// never shows the monophasic panel.
#include <gtest/gtest.h>

#include <string>

#include "TelasNotas.h"
#include "erpdb/SeedItens.h"
#include "invoices/U_NotasFiscaisAvulsasItensDetalhe.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/UiDriver.h"

namespace {

struct Avulsa {
  TelasNotas t;
  Avulsa() {
    erpdb::SeedItens(t.Db().Db());
    // Invoice 1004 goes to a customer in another state with out-of-state CFOPs: its items save as
    // seeded while the invoice validates CFOPs (the service's in-state CFOP was refused).
  }
  // Opens invoice 1004 on its item tab, the editor on the item of `linha`, runs `roteiro` in it;
  // the header's close asks about the coupon.
  bool Roda(int linha, const std::string& roteiro) {
    EditorNota e(1004);
    t.Usuario("expect-form F_NotasFiscaisDetalhe\nselect PageControl1 tbItensAvulsa\nrow DBGrid4 " +
              std::to_string(linha) + "\nclick b_modifica_item\nexpect-form F_NotasFiscaisAvulsasItensDetalhe\n" +
              roteiro);
    e.f->B_Altera->Click();
    std::string resto;
    for (const auto& l : t.Driver().Remaining()) resto += l + "|";
    EXPECT_TRUE(t.Driver().Finished()) << resto;
    return e.d()->F_Avulsa && e.d()->F_Avulsa->Pn_TributacaoMonofasica->Visible;
  }
  rtl::Variant Item(int item, const std::string& coluna) {
    return t.Db().Scalar("SELECT " + coluna + " FROM KORDA_MAT.ITEM_NOTA_SERVICO WHERE SEQUENCIAL_ITEM_NOTA_SERVICO = " +
                         std::to_string(item));
  }
};

}  // namespace

TEST(NotasFiscaisAvulsasItens, ServiceItemTakesNewSituationsAndIsSaved) {
  Avulsa a;
  bool monofasico = a.Roda(1,
                           "expect-value DBMemo1 \"Transporte de gado\"\nexpect-disabled DBEdit3\n"
                           "expect-disabled DBEdit8\n"
                           "type DBEdit47 000\nfocus edtAliquotaDesoneracao\nexpect-enabled DBEdit21\n"
                           "select PageControl2 TabPISCOFINS\nexpect-enabled edtNaturezaReceita\n"
                           "type DBEdit29 01\nfocus DBEdit31\nexpect-enabled DBEdit32\n"
                           "expect-disabled edtNaturezaReceita\n"
                           "click B_Grava\nclose\n");
  EXPECT_FALSE(monofasico);
  EXPECT_EQ(a.Item(41, "SITUACAO_TRIBUTARIA_ICMS").AsString(), "000");
  EXPECT_EQ(a.Item(41, "SITUACAO_TRIBUTARIA_PIS").AsString(), "01");
  EXPECT_EQ(a.Item(41, "SITUACAO_TRIBUTARIA_COFINS").AsString(), "01");
  EXPECT_DOUBLE_EQ(a.Item(41, "ISS").AsFloat(), 5);
  // A service with a monophasic situation is not calculated as monophasic.
  a.t.Db().Exec({"UPDATE KORDA_MAT.ITEM_NOTA_SERVICO SET SITUACAO_TRIBUTARIA_ICMS = '002', BASE_CALCULO_ICMS = 400 "
                 "WHERE SEQUENCIAL_ITEM_NOTA_SERVICO = 41"});
  EXPECT_FALSE(a.Roda(1, "type DBEdit21 \"1,2\"\nfocus DBEdit47\nclick B_Grava\nclose\n"));
  EXPECT_DOUBLE_EQ(a.Item(41, "VALOR_ICMS_NFE").AsFloat(), 4.8);
}

TEST(NotasFiscaisAvulsasItens, FuelProductWithTypedBaseKeepsItsBase) {
  Avulsa a;
  a.t.Db().Exec({"UPDATE KORDA_MAT.ITEM_NOTA_SERVICO SET TIPO = 'P', SITUACAO_TRIBUTARIA_ICMS = '002', "
                 "BASE_ICMS_MANUAL = 1, BASE_CALCULO_ICMS = 400, ALIQUOTA_ICMS_NFE = 1 "
                 "WHERE SEQUENCIAL_ITEM_NOTA_SERVICO = 42"});
  EXPECT_TRUE(a.Roda(2, "type DBEdit21 \"1,2\"\nfocus DBEdit47\nexpect-value DBEdit20 \"480\"\n"
                        "click B_Grava\nclose\n"));
  EXPECT_DOUBLE_EQ(a.Item(42, "BASE_CALCULO_ICMS").AsFloat(), 400);
  EXPECT_DOUBLE_EQ(a.Item(42, "VALOR_ICMS_NFE").AsFloat(), 480);
  EXPECT_DOUBLE_EQ(a.Item(42, "ALIQUOTA_ICMS_NFE").AsFloat(), 1.2);
}

// The stand-alone relief on a product of the cuts' group sold to the centre-west under the state
// resolution: price base 880 (the point-of-sale total), relief rate 12; the group's reduction 50
// comes in once the reduced situation opens the reduction edit.
TEST(NotasFiscaisAvulsasItens, SituationChangeComputesTheStandAloneRelief) {
  struct Caso {
    const char* cst;
    double valor, reducao;
    int motivo;  // 0: none
  };
  const Caso casos[] = {
      {"020", 60, 50, 9},   // 880 × (1 − 0.12 × 0.5) / 0.88 − 880
      {"051", 120, 0, 9},   // 880 / 0.88 × 0.12
      {"040", 0, 0, 0},     // no benefit of the company for 040: cleared
  };
  Avulsa a;
  a.t.Db().Exec({"UPDATE KORDA_FIS.EMPRESA SET EXIGE_BENEFICIO_FISCAL_ICMS = 1"});
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.cst);
    a.t.Db().Exec({"UPDATE KORDA_MAT.ITEM_NOTA_SERVICO SET TIPO = 'P', CODIGO_PRODUTO = 702, SEQUENCIAL_PRODUTO = 702, "
                   "SITUACAO_TRIBUTARIA_ICMS = '000', REDUCAO_BASE_ICMS = 0, VALOR_UNITARIO = 880, VALOR_TOTAL = 880, "
                   "POSSUI_RESOLUCAO_ICMS_SEFAZ = 1, ALIQUOTA_DESONERACAO = 12, VALOR_DESONERACAO = 30, "
                   "MOTIVO_DESONERACAO_ICMS = 7 WHERE SEQUENCIAL_ITEM_NOTA_SERVICO = 41"});
    EXPECT_FALSE(a.Roda(1, "type DBEdit47 " + std::string(c.cst) + "\nfocus DBEdit7\nclick B_Grava\nclose\n"));
    EXPECT_NEAR(a.Item(41, "VALOR_DESONERACAO").AsFloat(), c.valor, 1e-9);
    EXPECT_DOUBLE_EQ(a.Item(41, "REDUCAO_BASE_ICMS").AsFloat(), c.reducao);
    if (c.motivo == 0) {
      EXPECT_TRUE(a.Item(41, "MOTIVO_DESONERACAO_ICMS").IsNull());
      EXPECT_TRUE(a.Item(41, "COD_AJUSTE_ICMS_DESONERADO").IsNull());
    } else {
      EXPECT_EQ(a.Item(41, "MOTIVO_DESONERACAO_ICMS").AsInteger(), c.motivo);
      EXPECT_EQ(a.Item(41, "COD_AJUSTE_ICMS_DESONERADO").AsString(), "MT000050");
    }
  }
}

// A fuel product moved to another monophasic situation takes that situation's rates from the
// diesel group and is recalculated on 400 litres.
TEST(NotasFiscaisAvulsasItens, FuelSituationChangeLoadsTheGroupsMonophasicRates) {
  struct Caso {
    const char* de;
    const char* para;
    double aliquota, base, valor, adRemAnterior, quantidadeAnterior, valorAnterior;
  };
  const Caso casos[] = {
      {"061", "002", 1.47, 400, 588, 0, 0, 0},          // 1.47 × 400
      {"002", "061", 0, 0, 0, 1.0635, 400, 425.4},      // 1.0635 × 400 charged earlier
  };
  Avulsa a;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.para);
    a.t.Db().Exec({"UPDATE KORDA_MAT.ITEM_NOTA_SERVICO SET TIPO = 'P', SITUACAO_TRIBUTARIA_ICMS = '" +
                   std::string(c.de) + "' WHERE SEQUENCIAL_ITEM_NOTA_SERVICO = 42"});
    EXPECT_TRUE(a.Roda(2, "type DBEdit47 " + std::string(c.para) + "\nfocus DBEdit7\nclick B_Grava\nclose\n"));
    EXPECT_DOUBLE_EQ(a.Item(42, "ALIQUOTA_ICMS_NFE").AsFloat(), c.aliquota);
    EXPECT_DOUBLE_EQ(a.Item(42, "BASE_CALCULO_ICMS").AsFloat(), c.base);
    EXPECT_DOUBLE_EQ(a.Item(42, "VALOR_ICMS_NFE").AsFloat(), c.valor);
    EXPECT_DOUBLE_EQ(a.Item(42, "ADREMICMSRET").AsFloat(), c.adRemAnterior);
    EXPECT_DOUBLE_EQ(a.Item(42, "QBCMONORET").AsFloat(), c.quantidadeAnterior);
    EXPECT_DOUBLE_EQ(a.Item(42, "VICMSMONORET").AsFloat(), c.valorAnterior);
  }
}

// The radio groups: the item kind is shown only and showing it changes nothing; the ST pricing mode
// opens for a taxed ST situation (an empty one takes the ICMS mode) and stores the choice; the ICMS
// mode opens with the base only for a complement category; a situation without ST closes the ST
// group and keeps the stored mode.
TEST(NotasFiscaisAvulsasItens, RadioGroupsFollowTheKindTheSituationAndTheCategory) {
  Avulsa a;
  EXPECT_FALSE(a.Roda(1, "expect-value RG_Tipo Serviço\nexpect-disabled RG_Tipo\nexpect-value Label_Codigo Serviço\n"
                         "close\n"));
  EXPECT_EQ(a.Item(41, "TIPO").AsString(), "S");
  struct Caso {
    int categoria;
    const char *situacao, *modalidadeSt, *roteiro;
    int modalidadeStGravada;
  };
  const Caso casos[] = {
      {2, "010", "3",
       "expect-enabled RdG_ModalidadeIcms\nexpect-enabled DBEdit19\nselect PageControl2 TabICMSST\n"
       "expect-enabled RdG_ModalidadeIcmsSt\nexpect-value RdG_ModalidadeIcmsSt Não\nselect RdG_ModalidadeIcmsSt Sim\n",
       1},
      {1, "010", "NULL",
       "expect-disabled RdG_ModalidadeIcms\nexpect-disabled DBEdit19\nselect PageControl2 TabICMSST\n"
       "expect-enabled RdG_ModalidadeIcmsSt\nexpect-value RdG_ModalidadeIcmsSt Sim\n",
       1},
      {1, "040", "3",
       "expect-disabled RdG_ModalidadeIcms\nselect PageControl2 TabICMSST\nexpect-disabled RdG_ModalidadeIcmsSt\n", 3},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::to_string(c.categoria) + " " + c.situacao);
    a.t.Db().Exec({"UPDATE KORDA_MAT.NOTA_SAIDA SET SEQUENCIAL_CATEGORIA_PEDIDO = " + std::to_string(c.categoria) +
                       " WHERE SEQUENCIAL_NOTA_SAIDA = 4",
                   "UPDATE KORDA_MAT.ITEM_NOTA_SERVICO SET SITUACAO_TRIBUTARIA_ICMS = '000', MODALIDADE_ICMS = 1, "
                   "MODALIDADE_ICMS_ST = " + std::string(c.modalidadeSt) + " WHERE SEQUENCIAL_ITEM_NOTA_SERVICO = 41"});
    a.Roda(1, "type DBEdit47 " + std::string(c.situacao) + "\nfocus DBEdit7\nexpect-value RdG_ModalidadeIcms Sim\n" +
                  c.roteiro + "click B_Grava\nclose\n");
    EXPECT_EQ(a.Item(41, "SITUACAO_TRIBUTARIA_ICMS").AsString(), c.situacao);
    EXPECT_EQ(a.Item(41, "MODALIDADE_ICMS").AsInteger(), 1);
    EXPECT_EQ(a.Item(41, "MODALIDADE_ICMS_ST").AsInteger(), c.modalidadeStGravada);
  }
}

// The return item's calculations: the two roundings kept apart, the PIS/COFINS bases of an
// injunction supplier, the returned share, the monophasic ICMS rounded by the database, the
// incoming DIFAL, and the cattle item's total.
#include <gtest/gtest.h>

#include "TelasNotas.h"
#include "invoices/CalculoItemDevolucao.h"
#include "invoices/CalculoItemSaida.h"
#include "invoices/RegrasImpostoEntrada.h"
#include "invoices/U_NotasFiscaisDetalhe.h"
#include "platform/db/DbError.h"
#include "platform/rtl/SysUtils.h"

using namespace CalculoItemDevolucao;
using CalculoItemSaida::TIcmsMonofasico;
using U_NotasFiscaisDetalhe::TF_NotasFiscaisDetalhe;

namespace {
constexpr double kEps = 1e-9;
}

TEST(CalculoItemDevolucao, ProgramAndDatabaseRoundingsDiffer) {
  TelasNotas t;
  struct Caso {
    double valor;
    int casas;
    // `programa` rounds a tie to the even digit and `banco` rounds it away from zero: 0.125 gives
    // 0.12 against 0.13, while 0.375 meets at 0.38 because 8 is even. 2.675 is stored slightly
    // below the tie, yet both must return 2.68, so neither may round on the raw binary digits.
    double programa, banco;
  } casos[] = {
      {0.125, 2, 0.12, 0.13}, {0.375, 2, 0.38, 0.38}, {2.675, 2, 2.68, 2.68},       {-0.125, 2, -0.12, -0.13},
      {2.5, 0, 2, 3},         {3.5, 0, 4, 4},         {120.006, 2, 120.01, 120.01},
  };
  for (const auto& c : casos) {
    EXPECT_DOUBLE_EQ(TF_NotasFiscaisDetalhe::ArredondaValores(c.valor, static_cast<unsigned char>(c.casas)), c.programa)
        << c.valor;
    EXPECT_DOUBLE_EQ(ArredondaBanco(c.casas, c.valor), c.banco) << c.valor;
  }
}

TEST(CalculoItemDevolucao, PisCofinsBasesWithoutTheHighlightedIcms) {
  struct Caso {
    const char* nome;
    bool icmsPis, fecpPis, icmsCofins;
    double destacado, pobreza;
    // First row: 1000 − 120 = 880, and 1.65% of it is 14.52; the COFINS flag is off, so that base
    // stays 1000 and gives 76. Second row: 1000 − 120 − 20 = 860, giving 14.19 and 65.36. Third
    // row: 1000 − 1500 would be negative, so the base stops at 0.
    double basePis, baseCofins, valorPis, valorCofins;
  } casos[] = {
      {"ICMS off the PIS base", true, false, false, 120, 0, 880, 1000, 14.52, 76},
      {"ICMS and poverty fund off both", true, true, true, 120, 20, 860, 860, 14.19, 65.36},
      {"highlighted above the base", true, false, true, 1500, 0, 0, 0, 9, 9},
  };
  for (const auto& c : casos) {
    TBasePisCofins p;
    p.BaseCalculoIcms = 1000;
    p.ValorIcmsDestacadoNfe = c.destacado;
    p.DifalValorCombatePobreza = c.pobreza;
    p.DeduzIcmsPis = c.icmsPis;
    p.DeduzFecpPis = c.fecpPis;
    p.DeduzIcmsCofins = c.icmsCofins;
    p.DeduzFecpCofins = c.fecpPis;
    p.AliquotaPis = 1.65;
    p.AliquotaCofins = 7.6;
    // 9 stands for tax values already on the item. A positive base must overwrite them; the row
    // whose base falls to 0 expects them unchanged, not zeroed.
    p.ValorPis = p.ValorCofins = 9;
    RecalculaBasePisCofins(p);
    EXPECT_NEAR(p.BasePis, c.basePis, kEps) << c.nome;
    EXPECT_NEAR(p.BaseCofins, c.baseCofins, kEps) << c.nome;
    EXPECT_NEAR(p.ValorPis, c.valorPis, kEps) << c.nome;
    EXPECT_NEAR(p.ValorCofins, c.valorCofins, kEps) << c.nome;
  }
}

TEST(CalculoItemDevolucao, ReturnedShareAndCattleTotal) {
  TelasNotas t;
  // 40 / 120 is 33.333…%, and the function itself rounds to two places, which is why an exact
  // comparison holds.
  EXPECT_EQ(PercentualDevolvido(40, 120, 5), 33.33);
  EXPECT_EQ(PercentualDevolvido(1, 8, 5), 12.5);
  // A zero in any of the three arguments yields an empty optional rather than 0%; the next line
  // also covers the division by zero.
  EXPECT_EQ(PercentualDevolvido(40, 120, 0), std::nullopt);
  EXPECT_EQ(PercentualDevolvido(40, 0, 5), std::nullopt);
  EXPECT_EQ(PercentualDevolvido(0, 120, 5), std::nullopt);
  EXPECT_DOUBLE_EQ(ValorTotalItemGado(12, 3250.5), 39006.0);
}

TEST(CalculoItemDevolucao, MonophasicIcmsRoundedByTheDatabase) {
  TelasNotas t;
  struct Caso {
    const char* cst;
    double aliquota, indice, reten, destino, anp, diferido, q;
    CalculoItemSaida::TArredonda arredonda;
    // For 015, a blend of 12 splits 1000 into 880 and 120: 880 × 1.47 = 1293.6 and 120 × 1.47 =
    // 176.4. With the ANP code set, the destination share halves the latter to 88.2, whether it is
    // given as 50 or as 0.5. For 053, a deferral of 40 splits 1000 into 400 deferred and 600 due.
    double base, valor, qbcReten, vReten, vDif;
  } casos[] = {
      {"002", 1.47, 0, 0, 0, 0, 0, 1000, ArredondaBanco, 1000, 1470, 0, 0, 0},
      {"015", 1.47, 12, 1.47, 0, 0, 0, 1000, ArredondaBanco, 880, 1293.6, 120, 176.4, 0},
      {"015", 1.47, 12, 1.47, 50, 420105001, 0, 1000, ArredondaBanco, 880, 1293.6, 120, 88.2, 0},
      {"015", 1.47, 12, 1.47, 0.5, 420105001, 0, 1000, ArredondaBanco, 880, 1293.6, 120, 88.2, 0},
      {"053", 1, 0, 0, 0, 0, 40, 1000, ArredondaBanco, 1000, 600, 0, 0, 400},
      // A half cent: the database rounds it up, the billing editors to the even cent.
      {"002", 0.125, 0, 0, 0, 0, 0, 1, ArredondaBanco, 1, 0.13, 0, 0, 0},
      {"002", 0.125, 0, 0, 0, 0, 0, 1, CalculoItemSaida::ArredondaPar, 1, 0.12, 0, 0, 0},
  };
  for (const auto& c : casos) {
    TIcmsMonofasico m;
    m.CodigoSituacaoTributaria = c.cst;
    m.AliquotaIcmsNfe = c.aliquota;
    m.PercentualIndiceMistura = c.indice;
    m.AdRemIcmsReten = c.reten;
    m.PercentualDestino = c.destino;
    m.CodigoProdutoAnp = c.anp;
    m.IcmsDiferido = c.diferido;
    CalculoItemSaida::CalculaIcmsMonofasico(m, c.q, c.arredonda);
    EXPECT_NEAR(m.BaseCalculoIcms, c.base, kEps) << c.cst << " " << c.destino;
    EXPECT_NEAR(m.ValorIcmsNfe, c.valor, kEps) << c.cst << " " << c.destino;
    EXPECT_NEAR(m.QBCMonoReten, c.qbcReten, kEps) << c.cst << " " << c.destino;
    EXPECT_NEAR(m.VICMSMonoReten, c.vReten, kEps) << c.cst << " " << c.destino;
    EXPECT_NEAR(m.VICMSMonoDif, c.vDif, kEps) << c.cst << " " << c.destino;
  }
}

TEST(CalculoItemDevolucao, IncomingDifal) {
  TelasNotas t;
  auto item = [](const char* forma, double dest, double pob, double red, std::optional<double> part) {
    TDifalEntrada d;
    d.Forma = forma;
    d.BaseCalculoIcms = d.ValorMercadoria = 1000;
    d.AliquotaInterestadual = 12;
    d.AliquotaIcmsDestino = dest;
    d.PercentualPobreza = pob;
    d.AliquotaReducaoDestino = red;
    d.PercentualPartilha = part;
    // The 7s make both outcomes visible: a calculation that runs must replace them, even with 0,
    // and one that stops early must leave them.
    d.ValorIcmsInicio = d.ValorIcmsDestino = d.ValorCombatePobreza = 7;
    return d;
  };
  struct Caso {
    const char* nome;
    TDifalEntrada d;
    // The figures the caller brings in. With neither reduction nor fund, form D shares the 60 as
    // it stands, 30 and 30. The reduced row replaces it: 18 less a tenth is 16.2, so 162 − 120 =
    // 42.
    double basePacote, valorPacote;
    // Row one: (1000 − 120) / (1 − 0.20) = 1100, and 220 − 120 − 20 leaves 80. Row two: 99 + 2
    // would pass 100, so 0.99 is used: 880 / 0.01 = 88000, and 87120 − 120 − 20 = 86980. The fund
    // is 2% of 1000 in both, not of the grossed-up base.
    double base, destino, inicio, pobreza;
  } casos[] = {
      {"other form 18 + 2", item("D", 18, 2, 0, 100), 0, 0, 1100, 80, 0, 20},
      {"rate 0.99 for destination 99", item("D", 99, 2, 0, 100), 0, 0, 88000, 86980, 0, 20},
      {"other form without reduction or fund", item("D", 18, 0, 0, 50), 1000, 60, 1000, 30, 30, 0},
      {"form U reduced", item("U", 18, 2, 10, 100), 1000, 60, 1000, 42, 0, 20},
      {"form U shared 60", item("U", 18, 0, 0, 60), 1000, 60, 1000, 36, 24, 0},
      {"sharing empty goes to the destination", item("U", 18, 0, 0, std::nullopt), 1000, 60, 1000, 60, 0, 0},
      {"interstate rate 0",
       [&] {
         auto d = item("U", 18, 2, 0, 100);
         // A zero interstate rate clears the base and the values although 1000 and 60 were passed
         // in; the form is still stored.
         d.AliquotaInterestadual = 0;
         return d;
       }(),
       1000, 60, 0, 0, 0, 0},
  };
  for (auto& c : casos) {
    CalculaDifal(c.d, c.basePacote, c.valorPacote);
    EXPECT_NEAR(c.d.BaseIcmsDestino, c.base, kEps) << c.nome;
    EXPECT_NEAR(c.d.ValorIcmsDestino, c.destino, kEps) << c.nome;
    EXPECT_NEAR(c.d.ValorIcmsInicio, c.inicio, kEps) << c.nome;
    EXPECT_NEAR(c.d.ValorCombatePobreza, c.pobreza, kEps) << c.nome;
    EXPECT_EQ(c.d.FormaCalculoDifal, c.d.Forma) << c.nome;
  }
  // No goods value: nothing changes.
  TDifalEntrada semValor = item("D", 18, 2, 0, 100);
  semValor.ValorMercadoria = 0;
  CalculaDifal(semValor, 0, 0);
  EXPECT_EQ(semValor.ValorIcmsDestino, 7);

  // The script must be in place before the call, because the refusal shows its message and then
  // raises EAbort, leaving the item's values as they were.
  t.Usuario("expect-message \"A Alíquota UF Término deve ser menor que 100!\"\nanswer OK\n");
  TDifalEntrada cem = item("D", 100, 2, 0, 100);
  EXPECT_THROW(CalculaDifal(cem, 0, 0), rtl::EAbort);
  EXPECT_EQ(cem.ValorIcmsDestino, 7);
  EXPECT_TRUE(t.Driver().Finished());
}

TEST(CalculoItemDevolucao, IncomingDifalFormByRuleRankThenClassificationThenSupplier) {
  TelasNotas t;
  // Each source carries its own letter (D for the classification, B for the supplier, E, C and G
  // for the rules), so the returned form alone shows which one decided.
  t.Db().Exec({
      "INSERT INTO KORDA_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CODIGO_NCM, FORMA_CALCULO_DIFAL, "
      "POSSUI_EXCECAO_REGRA_DIFAL) VALUES (9901, '02013000', 'D', 1)",
      "UPDATE KORDA_MAT.MATERIAL SET ID_CLASSIFICACAO_FISCAL = 9901 WHERE CODIGO_MATERIAL = 501",
      "UPDATE KORDA_MAT.FORNECEDOR SET FORMA_CALCULO_DIFAL = 'B' WHERE CODIGO_FORNECEDOR = 201",
      // Framing only (rank 6) stands first in the table, the fiscal classification only (rank 5) after it.
      "INSERT INTO KORDA_FIS.PARAMETRO_IMP_ENT_ICMS (ID_PARAMETRO_IMP_ENT_ICMS, DIFAL_FORMA_CALCULO, "
      "ENQUADRAMENTO_ESTABELECIMENTO, UF_ORIGEM, UF_DESTINO, SEQUENCIAL_CATEGORIA_ENTRADA) VALUES (1, 'E', 3, 'SP', "
      "'MS', 1)",
      "INSERT INTO KORDA_FIS.PARAMETRO_IMP_ENT_ICMS (ID_PARAMETRO_IMP_ENT_ICMS, DIFAL_FORMA_CALCULO, "
      "ID_CLASSIFICACAO_FISCAL, UF_ORIGEM, UF_DESTINO, SEQUENCIAL_CATEGORIA_ENTRADA) VALUES (2, 'C', 9901, 'SP', 'MS', "
      "1)",
      "INSERT INTO KORDA_FIS.PARAMETRO_IMP_ENT_ICMS (ID_PARAMETRO_IMP_ENT_ICMS, DIFAL_FORMA_CALCULO, "
      "CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, DATA_INICIAL, DATA_FINAL, UF_ORIGEM, UF_DESTINO, "
      "SEQUENCIAL_CATEGORIA_ENTRADA) VALUES (3, 'G', 2202, '090', TO_DATE('01/01/2026','DD/MM/YYYY'), "
      "TO_DATE('31/03/2026','DD/MM/YYYY'), 'SP', 'MS', 1)",
  });
  struct Caso {
    const char* nome;
    bool automatica;
    const char *cst, *ufOrigem;
    // A criterion set in a rule rejects a different value but accepts 0 from the item: 9901 and 0
    // both reach C, while 7777 falls to E. Framing 4 with 7777 shuts out both, leaving G to be
    // tested by CFOP, CST and date. Where no rule fits, the classification's exception gives D.
    // The second row passes 9901 with material 502 and still gets B, so the exception is found
    // through the material, not through this argument.
    double fornecedor, material, enquadramento, classificacao, cfop;
    rtl::TDateTime data;
    const char* forma;
  };
  // 0.75 is 18:00, so the first date lies within the rule's last day although DATA_FINAL holds
  // midnight: the time of day must not end the rule early.
  rtl::TDateTime marco = rtl::EncodeDate(2026, 3, 31) + 0.75, abril = rtl::EncodeDate(2026, 4, 1);
  Caso casos[] = {
      {"switch off: the classification's exception", false, "090", "SP", 201, 501, 3, 9901, 0, marco, "D"},
      {"switch off, no exception: the supplier's", false, "090", "SP", 201, 502, 3, 9901, 0, marco, "B"},
      {"nothing: single base", false, "090", "SP", 999, 502, 3, 9901, 0, marco, "U"},
      {"rank 5 over rank 6", true, "090", "SP", 201, 501, 3, 9901, 0, marco, "C"},
      {"an empty argument matches a set rule", true, "090", "SP", 201, 501, 3, 0, 0, marco, "C"},
      {"other classification: rank 6", true, "090", "SP", 201, 501, 3, 7777, 0, marco, "E"},
      {"rule with a CFOP, item without one", true, "090", "SP", 201, 501, 4, 7777, 0, marco, "G"},
      {"rule's CFOP against another", true, "090", "SP", 201, 501, 4, 7777, 1202, marco, "D"},
      {"rule's CST against another", true, "000", "SP", 201, 501, 4, 7777, 0, marco, "D"},
      {"after the rule's last day", true, "090", "SP", 201, 501, 4, 7777, 0, abril, "D"},
      {"other origin state", true, "090", "PR", 201, 501, 3, 9901, 0, marco, "D"},
  };
  for (const auto& c : casos) {
    // The start month acts as the switch: blanks around it are tolerated, and blanks alone mean
    // off. It is set again for each row because the rows share one database.
    t.Db().Exec({c.automatica ? "UPDATE KORDA.CONFIG_KORDA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 1, "
                                "INICIO_IMPOSTO_ENTRADA_AUTO = ' 01/2026 '"
                              : "UPDATE KORDA.CONFIG_KORDA SET ATIVA_NOTA_ENTRADA_UNIFICADA = 1, "
                                "INICIO_IMPOSTO_ENTRADA_AUTO = '   '"});
    EXPECT_EQ(RegrasImpostoEntrada::FormaCalculoDifalEntrada(c.cst, c.ufOrigem, "MS", c.fornecedor, c.material, 1, 0,
                                                             c.enquadramento, c.classificacao, c.cfop, c.data),
              c.forma)
        << c.nome;
  }
  // The result does not depend on which rate is larger: 12 and 18 give 6, and 18 and 0 give 18,
  // both positive.
  EXPECT_DOUBLE_EQ(RegrasImpostoEntrada::DiferencaAliquotaIcms(12, 18), 6);
  EXPECT_DOUBLE_EQ(RegrasImpostoEntrada::DiferencaAliquotaIcms(18, 0), 18);
}

TEST(CalculoItemDevolucao, IcmsSituationChangesStayWithinTheirTaxation) {
  TelasNotas t;
  const std::string paraOutra =
      "Não é possível gravar! A Situação Tributária de ICMS deste item é de Tributação Monofásica e não pode ser "
      "modificada para outra que não seja do mesmo tipo!";
  const std::string paraMonofasica =
      "Não é possível gravar! A Situação Tributária de ICMS deste item NÃO é de Tributação Monofásica e não pode ser "
      "modificada para uma que seja do tipo Monofásico. A alteração deve ser feita para uma situação tributária do "
      "mesmo tipo.";
  const std::string total =
      "Não é permitido alterar a situação Tributária do item quando ela reflete no Valor Total da Nota!.";
  struct Caso {
    const char *anterior, *nova;
    // The validation learns of the old code just whether it was monophasic, so this flag adds
    // whether it was 015. Moving from 015 to 002 stays monophasic yet is refused, because it
    // alters the invoice total; 015 to 015 passes.
    bool mostrada015;
    std::string erro;
  } casos[] = {
      {"002", "000", false, paraOutra}, {"000", "002", false, paraMonofasica},
      {"015", "002", true, total},      {"002", "015", false, total},
      {"002", "053", false, ""},        {"000", "020", false, ""},
      {"015", "015", true, ""},         {"061", "040", false, paraOutra},
  };
  for (const auto& c : casos) {
    // Counts the focus callback: a refusal must call it exactly once, an accepted change not at
    // all.
    int focos = 0;
    auto valida = [&] { ValidaTrocaSituacaoIcms(CstMonofasica(c.anterior), c.mostrada015, c.nova, [&] { ++focos; }); };
    if (c.erro.empty()) {
      EXPECT_NO_THROW(valida()) << c.anterior << "->" << c.nova;
    } else {
      t.Usuario("expect-message \"" + c.erro + "\"\nanswer OK\n");
      EXPECT_THROW(valida(), rtl::EAbort) << c.anterior << "->" << c.nova;
      EXPECT_TRUE(t.Driver().Finished()) << c.anterior << "->" << c.nova;
    }
    EXPECT_EQ(focos, c.erro.empty() ? 0 : 1) << c.anterior << "->" << c.nova;
  }
}

TEST(CalculoItemDevolucao, IncomingDifalWithTheDatabasesBaseAndValueByForm) {
  TelasNotas t;
  using RegrasImpostoEntrada::BaseDifalEntrada;
  using RegrasImpostoEntrada::DiferencaAliquotaIcms;
  using RegrasImpostoEntrada::ValorDifalEntrada;
  struct Caso {
    const char* forma;
    double mercadoria, origem, interna, libera, dada;
    // Form U: 1000 × 6% = 60. Form D: 880 / 0.82 = 1073.17, and 18% of that less 120 is 73.17.
    // With `libera` at 1 the given 950 replaces the computed base: 171 − 120 = 51. Zero goods or
    // equal rates give 0 for both.
    double base, valor;
  } casos[] = {
      {"U", 1000, 12, 18, 0, 0, 1000, 60},
      {"D", 1000, 12, 18, 0, 0, 1073.17, 73.17},
      {"D", 1000, 12, 18, 1, 950, 950, 51},
      {"U", 0, 12, 18, 0, 0, 0, 0},
      {"U", 1000, 12, 12, 0, 0, 0, 0},
  };
  for (const auto& c : casos) {
    double diff = DiferencaAliquotaIcms(c.interna, c.origem);
    double b = BaseDifalEntrada(c.forma, c.mercadoria, diff, c.origem, c.interna, c.libera, c.dada);
    EXPECT_DOUBLE_EQ(b, c.base) << c.forma << " " << c.mercadoria;
    EXPECT_DOUBLE_EQ(ValorDifalEntrada(c.forma, c.mercadoria, diff, c.origem, c.interna, b), c.valor) << c.forma;
  }
  // The worked example of the single base with a reduction, from the package's figures on.
  TDifalEntrada d;
  d.Forma = "U";
  d.BaseCalculoIcms = d.ValorMercadoria = 1000;
  d.AliquotaInterestadual = 12;
  d.AliquotaIcmsDestino = 18;
  d.AliquotaReducaoDestino = 10;
  d.PercentualPobreza = 2;
  d.PercentualPartilha = 100;
  double diff = DiferencaAliquotaIcms(18, 12);
  double b = BaseDifalEntrada("U", 1000, diff, 12, 18, 0, 0);
  // The order matters: the base feeds the value, and both feed CalculaDifal. The first two give
  // 1000 and 60; the reduced rate of 16.2 then makes it 162 − 120 = 42. The fund's 20 is not taken
  // out of the 42.
  CalculaDifal(d, b, ValorDifalEntrada("U", 1000, diff, 12, 18, b));
  EXPECT_DOUBLE_EQ(d.BaseIcmsDestino, 1000);
  EXPECT_DOUBLE_EQ(d.ValorIcmsDestino, 42);
  EXPECT_DOUBLE_EQ(d.ValorCombatePobreza, 20);
  // A double base grossed up by an internal rate of 100 is the database's division by zero.
  EXPECT_THROW(BaseDifalEntrada("D", 1000, 88, 12, 100, 0, 0), db::EDBEngineError);
}

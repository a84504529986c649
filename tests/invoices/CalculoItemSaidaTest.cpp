// The tax calculations of the billing and stand-alone item editors: ICMS with deferral, the taxable
// quantity, monophasic fuel ICMS, DIFAL and the ICMS relief, each as a table of worked examples.
#include <gtest/gtest.h>

#include <memory>

#include "invoices/CalculoItemSaida.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"

using namespace CalculoItemSaida;

namespace {

// A scripted user for the messages a calculation shows.
struct Usuario {
  std::shared_ptr<ui::ScriptedUiDriver> driver;
  std::shared_ptr<ui::UiDriver> anterior;
  explicit Usuario(const std::string& script) : driver(ui::ScriptedUiDriver::FromText(script)) {
    // SetDriver returns the driver it replaces, which is kept for the destructor. An object of
    // this type must therefore exist before the calculation that shows a message, and it must
    // outlive that calculation.
    anterior = ui::Application()->SetDriver(driver);
  }
  // Runs even when an exception or a fatal assertion leaves the test early, so a later test does
  // not inherit this script.
  ~Usuario() { ui::Application()->SetDriver(anterior); }
};

constexpr double kEps = 1e-9;

}  // namespace

TEST(CalculoItemSaida, IcmsValueWithDeferralAndSt) {
  struct Caso {
    // Deferral is the percentage not charged: 180 × (1 − 0.3333) = 120.006, and 100 leaves 0. The
    // third and fourth decimals are expected, so the function must not round to cents.
    double base, aliquota, diferido, esperado;
  } casos[] = {{1000, 18, 100, 0}, {1000, 18, 0, 180}, {1000, 18, 33.33, 120.006}, {333.33, 7, 0, 23.3331}};
  for (const auto& c : casos) EXPECT_NEAR(calculaICMS(c.base, c.aliquota, c.diferido), c.esperado, kEps) << c.diferido;
  // ST less the own ICMS, of which the annulled share is taken off; the stand-alone rule reduces the ST base.
  EXPECT_NEAR(ValorIcmsSt(18, 1200, 12, 1000, 0), 216 - 120, kEps);
  // 18% of 1200 is 216. The own ICMS is 12% of 1000 = 120, and an annulled share of 50 leaves 60
  // of it to subtract.
  EXPECT_NEAR(ValorIcmsSt(18, 1200, 12, 1000, 50), 216 - 60, kEps);
  // Here 50 reduces the ST base to 600, so 18% gives 108, and the own ICMS arrives as a ready
  // amount, 40, instead of a rate and a base.
  EXPECT_NEAR(ValorIcmsStAvulsa(18, 1200, 50, 40), 108 - 40, kEps);
}

TEST(CalculoItemSaida, TaxableQuantityByUnitPair) {
  struct Caso {
    double q;
    const char *item, *tributavel;
    // The editors part on negative quantities and on MC to KG. A converted pair such as −3 KG to
    // TON stays −3 in billing but becomes 0 in the other two. For MC to KG, billing turns 5 into 0
    // and keeps −5, the stand-alone editor gives 0 for both, and the return editor keeps 5 and
    // zeroes −5. Equal units, a pair without a conversion and an empty unit pass the quantity
    // through.
    double faturamento, avulsa, devolucao;
  } casos[] = {
      {25000, "KG", "TON", 25, 25, 25}, {25000, "kg", "TON", 25, 25, 25}, {2.5, "KG", "G", 2500, 2500, 2500},
      {5, "MC", "KG", 0, 0, 5},         {-5, "MC", "KG", -5, 0, 0},       {0, "KG", "TON", 0, 0, 0},
      {-3, "KG", "TON", -3, 0, 0},      {-3, "KG", "G", -3, 0, 0},        {7, "L", "L", 7, 7, 7},
      {-7, "L", "L", -7, -7, -7},       {7, "UN", "KG", 7, 7, 7},         {7, "KG", "", 7, 7, 7},
  };
  for (const auto& c : casos) {
    // Leaving out the fourth argument selects the billing behaviour, which this column checks.
    EXPECT_DOUBLE_EQ(QuantidadeUnidadeTributavel(c.q, c.item, c.tributavel), c.faturamento)
        << c.item << c.tributavel << c.q;
    EXPECT_DOUBLE_EQ(QuantidadeUnidadeTributavel(c.q, c.item, c.tributavel, TEditorItem::Avulsa), c.avulsa)
        << c.item << c.tributavel << c.q;
    EXPECT_DOUBLE_EQ(QuantidadeUnidadeTributavel(c.q, c.item, c.tributavel, TEditorItem::Devolucao), c.devolucao)
        << c.item << c.tributavel << c.q;
  }
}

TEST(CalculoItemSaida, MonophasicIcmsByCst) {
  struct Caso {
    const char* nome;
    TIcmsMonofasico m;
    double q;
    // For 015, a blend of 12 gives 880 and 120, and a blend of 0 leaves the whole 1000 as base
    // with nothing retained, even though a retention rate is set. For 053, the operation's value
    // is the full 1000 × 1; a deferral of 40 moves 400 of it to `vDif` and leaves 600 in `valor`.
    // Without deferral `vOp` equals `valor`.
    double base, valor, qbcReten, vReten, vOp, vDif, qbcRet, vRet;
  };
  auto item = [](const char* cst, double aliquota) {
    TIcmsMonofasico m;
    m.CodigoSituacaoTributaria = cst;
    m.AliquotaIcmsNfe = aliquota;
    return m;
  };
  // Takes the item by value and returns the changed copy, so a row can adjust fields inside the
  // table's initialiser.
  auto com = [](TIcmsMonofasico m, auto f) {
    f(m);
    return m;
  };
  Caso casos[] = {
      {"002", item("002", 1.47), 1000, 1000, 1470, 0, 0, 0, 0, 0, 0},
      {"015 blend 12",
       com(item("015", 1.47),
           [](auto& m) {
             m.PercentualIndiceMistura = 12;
             m.AdRemIcmsReten = 1.47;
           }),
       1000, 880, 1293.6, 120, 176.4, 0, 0, 0, 0},
      {"015 ANP destination 50",
       com(item("015", 1.47),
           [](auto& m) {
             m.PercentualIndiceMistura = 12;
             m.AdRemIcmsReten = 1.47;
             m.CodigoProdutoAnp = 420105001;
             m.PercentualDestino = 50;
           }),
       1000, 880, 1293.6, 120, 88.2, 0, 0, 0, 0},
      {"015 ANP destination 0.5",
       com(item("015", 1.47),
           [](auto& m) {
             m.PercentualIndiceMistura = 12;
             m.AdRemIcmsReten = 1.47;
             m.CodigoProdutoAnp = 420102004;
             // A share below 1 is taken as a fraction: 0.5 gives the same 88.2 as 50 does in the
             // row before.
             m.PercentualDestino = 0.5;
           }),
       1000, 880, 1293.6, 120, 88.2, 0, 0, 0, 0},
      {"015 ANP outside the three",
       com(item("015", 1.47),
           [](auto& m) {
             m.PercentualIndiceMistura = 12;
             m.AdRemIcmsReten = 1.47;
             // For this code the destination share is ignored: the retained value stays at 120 ×
             // 1.47 = 176.4 instead of being halved.
             m.CodigoProdutoAnp = 420101001;
             m.PercentualDestino = 50;
           }),
       1000, 880, 1293.6, 120, 176.4, 0, 0, 0, 0},
      {"015 blend 0", com(item("015", 1.47), [](auto& m) { m.AdRemIcmsReten = 1.47; }), 1000, 1000, 1470, 0, 0, 0, 0, 0,
       0},
      {"053 deferral 40", com(item("053", 1), [](auto& m) { m.IcmsDiferido = 40; }), 1000, 1000, 600, 0, 0, 1000, 400,
       0, 0},
      {"053 no deferral", item("053", 1.2345), 100, 100, 123.45, 0, 0, 123.45, 0, 0, 0},
      {"061",
       com(item("061", 0),
           [](auto& m) {
             m.AdRemIcmsRet = 1.2;
             // The 9s stand for an earlier result. CST 061 must clear base and value to 0 and fill
             // just the previously retained pair: 500 and 500 × 1.2 = 600.
             m.BaseCalculoIcms = 9;
             m.ValorIcmsNfe = 9;
           }),
       500, 0, 0, 0, 0, 0, 0, 500, 600},
      {"002 typed base kept",
       com(item("002", 1.47),
           [](auto& m) {
             // With a typed base the quantity of 1000 no longer sets it: 800 × 1.47 = 1176.
             m.BaseManual = true;
             m.BaseCalculoIcms = 800;
           }),
       1000, 800, 1176, 0, 0, 0, 0, 0, 0},
  };
  for (auto& c : casos) {
    CalculaIcmsMonofasico(c.m, c.q);
    EXPECT_NEAR(c.m.BaseCalculoIcms, c.base, kEps) << c.nome;
    EXPECT_NEAR(c.m.ValorIcmsNfe, c.valor, kEps) << c.nome;
    EXPECT_NEAR(c.m.BaseCalculo, c.base, kEps) << c.nome;
    EXPECT_NEAR(c.m.QBCMonoReten, c.qbcReten, kEps) << c.nome;
    EXPECT_NEAR(c.m.VICMSMonoReten, c.vReten, kEps) << c.nome;
    EXPECT_NEAR(c.m.VICMSMonoOp, c.vOp, kEps) << c.nome;
    EXPECT_NEAR(c.m.VICMSMonoDif, c.vDif, kEps) << c.nome;
    EXPECT_NEAR(c.m.QBCMonoRet, c.qbcRet, kEps) << c.nome;
    EXPECT_NEAR(c.m.VICMSMonoRet, c.vRet, kEps) << c.nome;
  }
}

TEST(CalculoItemSaida, BlendIndexOfHundredIsRefusedAndNothingIsStored) {
  Usuario u("expect-message \"O Percentual do Índice de Mistura deve ser menor que 100!\"\nanswer OK\n");
  TIcmsMonofasico m;
  m.CodigoSituacaoTributaria = "015";
  m.AliquotaIcmsNfe = 1.47;
  m.PercentualIndiceMistura = 100;
  // A marker: the refusal must come before the first field is written, so 7 has to survive.
  m.BaseCalculoIcms = 7;
  EXPECT_THROW(CalculaIcmsMonofasico(m, 1000), rtl::EAbort);
  EXPECT_TRUE(u.driver->Finished());
  EXPECT_EQ(m.BaseCalculoIcms, 7);
  EXPECT_EQ(m.QBCMonoReten, 0);
}

TEST(CalculoItemSaida, Difal) {
  auto item = [](const char* forma, double destino, double pobreza, std::optional<double> partilha) {
    TDifal d;
    d.FormaGrupo = forma;
    d.AliqIcmsInternaUfDestino = destino;
    d.AliquotaIcmsNfe = 12;
    d.PercentualIcmsInterPart = partilha;
    d.PercentualCombatePobreza = pobreza;
    d.BaseCalculoIcms = d.ValorTotal = 1000;
    d.ValorIcmsNfe = 120;
    d.Indicador = d.ConsumidorFinal = 1;
    d.ValorIcmsInterUfDestino = d.ValorIcmsInterUfRem = d.ValorCombatePobreza = 5;  // an earlier calculation
    return d;
  };
  struct Caso {
    const char* nome;
    TDifal d;
    // The fund is 2% of 1000, not of the grossed-up 1100. On the single base the difference is
    // 1000 × (18% − 12%) = 60, and the fund stands beside it rather than reducing it. Sharing at
    // 60 splits 80 into 48 and 32, and 60 into 36 and 24; an empty share leaves the whole amount
    // at the destination. A destination rate of 0 clears the earlier 5s.
    double base, destino, remetente, pobreza;
    const char* forma;
  } casos[] = {
      // Double base: (1,000 − 120) / (1 − 0.20) = 1,100; 220 − 120 − 20 goes to the destination.
      {"double base 18 + 2", item("D", 18, 2, 100), 1100, 80, 0, 20, "D"},
      {"double base shared 60", item("D", 18, 2, 60), 1100, 48, 32, 20, "D"},
      {"single base", item("U", 18, 2, std::nullopt), 1000, 60, 0, 20, "U"},
      {"single base shared 60", item("U", 18, 0, 60), 1000, 36, 24, 0, "U"},
      {"destination rate 0 keeps the group's form", item("U", 0, 2, 100), 0, 0, 0, 0, "U"},
  };
  for (auto& c : casos) {
    CalcularDIFAL(c.d);
    EXPECT_NEAR(c.d.BaseCalculoIcmsUfDestino, c.base, kEps) << c.nome;
    EXPECT_NEAR(c.d.ValorIcmsInterUfDestino, c.destino, kEps) << c.nome;
    EXPECT_NEAR(c.d.ValorIcmsInterUfRem, c.remetente, kEps) << c.nome;
    EXPECT_NEAR(c.d.ValorCombatePobreza, c.pobreza, kEps) << c.nome;
    EXPECT_EQ(c.d.FormaCalculoDifal, c.forma) << c.nome;
  }
  // A non-taxpayer recipient takes the single base whatever the group says.
  TDifal n = item("D", 18, 0, 100);
  // This flag overrides the group's "D": 1000 × 6% = 60 on the plain base, with no gross-up.
  n.NaoContribuinteIcms = 1;
  n.Indicador = 9;
  CalcularDIFAL(n);
  EXPECT_EQ(n.FormaCalculoDifal, "U");
  EXPECT_NEAR(n.ValorIcmsInterUfDestino, 60, kEps);
}

TEST(CalculoItemSaida, IcmsGroupDefaultsByCustomerKind) {
  TGrupoIcms g;
  g.Aliquota = 12;
  g.AliquotaConsumidorFinal = 17;
  g.AliquotaSimplesNacional = 7;
  g.Reducao = 10;
  g.ReducaoSimplesNacional = 20;  // no final-consumer reduction: the general one stands in
  g.IcmsDiferido = 100;
  g.IcmsDiferidoConsumidorFinal = 50;
  g.IcmsDiferidoSimplesNacional = 30;
  // The copy has to be taken before the next line sets the exception, or both groups would carry
  // it.
  TGrupoIcms semExcecao = g;
  g.PossuiExcecSimplesNacional = 1;
  TGrupoIcms vazio;
  vazio.IcmsDiferido = 40;
  struct Caso {
    const char* nome;
    const TGrupoIcms& grupo;
    int simples, consumidor;
    // With the exception, the simplified regime's values win even for a final consumer; without it
    // they are ignored. An empty final-consumer reduction falls back to the general 10, and an
    // empty final-consumer deferral to the general 40. A `simples` value of 2 still gets the
    // general rate and reduction, but its deferral is 0 rather than 100.
    double aliquota, reducao, diferido;
  } casos[] = {
      {"simplified, exception", g, 1, 0, 7, 20, 30},
      {"simplified final consumer, exception", g, 1, 1, 7, 20, 30},
      {"simplified, no exception", semExcecao, 1, 0, 12, 10, 100},
      {"simplified final consumer, no exception", semExcecao, 1, 1, 17, 10, 50},
      {"final consumer", g, 0, 1, 17, 10, 50},
      {"neither", g, 0, 0, 12, 10, 100},
      {"unknown flag", g, 2, 0, 12, 10, 0},
      {"empty group values", vazio, 0, 1, 0, 0, 40},
  };
  for (const auto& c : casos) {
    TPadroesGrupoIcms p = PadroesGrupoIcms(c.grupo, c.simples, c.consumidor);
    EXPECT_EQ(p.Aliquota, c.aliquota) << c.nome;
    EXPECT_EQ(p.Reducao, c.reducao) << c.nome;
    EXPECT_EQ(p.IcmsDiferido, c.diferido) << c.nome;
  }
}

TEST(CalculoItemSaida, DifalTabFollowsTheCfop) {
  struct Caso {
    const char* cfop;
    // The first character decides: 6 or 7 shows the tab, whatever separator follows. An empty
    // text, or one starting with a comma, hides it.
    bool visivel;
  } casos[] = {{"5102", false}, {"5.102", false}, {"6202", true},  {"6,101", true},
               {"7101", true},  {"", false},      {",101", false}, {"1202", false}};
  for (const auto& c : casos) EXPECT_EQ(AbaDifalVisivel(c.cfop), c.visivel) << c.cfop;
}

TEST(CalculoItemSaida, DifalOfAGroupWithoutItAndADestinationRateOfHundred) {
  Usuario u(
      "expect-message \"Não é possível realizar esta operação porque o Grupo de ICMS está configurado para não "
      "calcular DIFAL para cliente Consumidor Final Contribuinte de ICMS!\"\nanswer OK\n"
      "expect-message \"A Alíquota ICMS Interna UF Destino deve ser menor que 100!\"\nanswer OK\n");
  TDifal d;
  d.FormaGrupo = "N";
  d.AliqIcmsInternaUfDestino = 18;
  d.AliquotaIcmsNfe = 12;
  d.Indicador = d.ConsumidorFinal = 1;
  // Values from an earlier calculation: form "N" shows its message without raising an exception,
  // but it still has to clear them.
  d.ValorIcmsInterUfDestino = d.ValorCombatePobreza = 3;
  CalcularDIFAL(d);
  EXPECT_EQ(d.FormaCalculoDifal, "N");
  EXPECT_EQ(d.ValorIcmsInterUfDestino, 0);
  EXPECT_EQ(d.ValorCombatePobreza, 0);

  TDifal cem;
  cem.FormaGrupo = "D";
  cem.AliqIcmsInternaUfDestino = 100;
  cem.AliquotaIcmsNfe = 12;
  cem.ValorTotal = 1000;
  cem.Indicador = cem.ConsumidorFinal = 1;
  EXPECT_THROW(CalcularDIFAL(cem), rtl::EAbort);
  EXPECT_EQ(cem.BaseCalculoIcmsUfDestino, 0);
  EXPECT_TRUE(u.driver->Finished());
}

TEST(CalculoItemSaida, ReliefByBillingMethod) {
  auto item = [](auto f) {
    TDesoneracao d;
    d.AD = 12;
    d.BC = 1000;
    d.PNF = 880;
    d.TT = 1;
    d.DIF = 1;
    d.RS = 1;
    d.CODE = "SP800001";
    d.EB = d.BEN = true;
    f(d);
    return d;
  };
  // Marks an earlier relief, so a row can tell three outcomes apart: recalculated, cleared to 0
  // and empty, or left at 50, 7 and "X".
  auto anterior = [](TDesoneracao& d) {
    d.Valor = 50;
    d.Motivo = 7;
    d.CodigoAjuste = "X";
  };
  struct Caso {
    const char* metodo;
    TDesoneracao d;
    // 120 comes from grossing up the net price: 880 / (1 − 0.12) = 1000, of which 12% is 120. With
    // PUB set under METODO_M the 1000 is used directly, so 18% gives 180; grossing up 880 would
    // give 193.17. The 60 is 120 halved by the reduction of 50.
    double valor;
    std::optional<int> motivo;
    std::optional<std::string> codigo;
  } casos[] = {
      {"METODO_M", item([](auto& d) {
         d.PUB = true;
         d.AD = 18;
       }),
       180, 8, std::nullopt},
      {"METODO_M", item([&](auto& d) {
         d.PUB = true;
         d.SuframaPreenchido = true;
         d.AD = 18;
         anterior(d);
       }),
       180, 7, "X"},
      {"METODO_H", item([](auto& d) {
         d.SUF = true;
         d.SuframaPreenchido = true;
       }),
       120, 7, std::nullopt},
      {"METODO_M", item([](auto& d) { d.RS = 0; }), 120, 9, std::nullopt},
      {"METODO_M", item([](auto& d) {
         d.TT = 2;
         d.RS = 2;
       }),
       120, 9, "SP800001"},
      {"METODO_M", item([&](auto& d) {
         d.BEN = false;
         anterior(d);
       }),
       0, std::nullopt, std::nullopt},
      {"METODO_E", item([](auto& d) { d.RED = 1; }), 120, 9, "SP800001"},
      {"METODO_E", item([](auto& d) {
         d.DIF = 0;
         d.RED = 1;
         d.AR = 50;
       }),
       60, 9, "SP800001"},
      {"METODO_E", item([&](auto& d) {
         d.DIF = 0;
         anterior(d);
       }),
       0, std::nullopt, std::nullopt},
      {"METODO_E", item([&](auto& d) {
         // An empty value is not treated as 0: with 0 and the same RED the relief is calculated,
         // whereas here the earlier one is cleared.
         d.DIF = std::nullopt;
         d.RED = 1;
         anterior(d);
       }),
       0, std::nullopt, std::nullopt},
      {"METODO_E", item([&](auto& d) {
         d.RS = 0;
         anterior(d);
       }),
       50, 7, "X"},
      {"METODO_E", item([&](auto& d) {
         d.SUF = true;
         d.BEN = false;
         anterior(d);
       }),
       0, std::nullopt, std::nullopt},
      {"METODO_H", item([&](auto& d) {
         // A mixed outcome: the value of 50 stays, while the motive and the adjustment code are
         // rewritten.
         d.DIF = 0;
         anterior(d);
       }),
       50, 9, "SP800001"},
      {"METODO_O", item([&](auto& d) {
         d.SuframaPreenchido = true;
         anterior(d);
       }),
       50, 7, "X"},
      {"METODO_P", item([](auto& d) { d.TT = 0; }), 120, 9, "SP800001"},
      {"METODO_A", item([&](auto& d) { anterior(d); }), 50, 7, "X"},
      {"METODO_C", item([](auto&) {}), 0, std::nullopt, std::nullopt},
  };
  // The last two rows cover methods that do not calculate: METODO_A leaves an earlier relief as it
  // was, and METODO_C leaves an empty item empty.
  for (auto& c : casos) {
    CalculaDesoneracaoIcms(c.metodo, c.d);
    EXPECT_NEAR(c.d.Valor, c.valor, kEps) << c.metodo;
    EXPECT_EQ(c.d.Motivo, c.motivo) << c.metodo << " " << c.valor;
    EXPECT_EQ(c.d.CodigoAjuste, c.codigo) << c.metodo << " " << c.valor;
  }
}

TEST(CalculoItemSaida, StandAloneRelief) {
  auto item = [](auto f) {
    TDesoneracao d;
    d.AD = 12;
    d.AR = 50;
    d.PNF = 880;
    d.VT = 1000;
    d.TT = 1;
    d.DIF = 0;
    d.RED = 1;
    d.RS = 1;
    d.CODE = "SP800001";
    d.EB = d.BEN = true;
    f(d);
    return d;
  };
  struct Caso {
    const char* nome;
    TDesoneracao d;
    // The public body takes 18% of 1000 directly, 180. The others start from 880 / 0.88 × 12% =
    // 120: the reduction of 50 halves it to 60, while deferral keeps it whole. RED at 0 clears an
    // earlier relief.
    double valor;
    std::optional<int> motivo;
  } casos[] = {
      {"public body", item([](auto& d) {
         d.PUB = true;
         d.RS = 0;
         d.AD = 18;
       }),
       180, std::nullopt},
      {"reduced", item([](auto&) {}), 60, 9},
      {"deferred", item([](auto& d) { d.DIF = 1; }), 120, 9},
      {"no reduction type", item([](auto& d) {
         d.RED = 0;
         d.Valor = 60;
         d.Motivo = 9;
         d.CodigoAjuste = "SP800001";
       }),
       0, std::nullopt},
      {"resolution 0", item([](auto& d) { d.RS = 0; }), 120, std::nullopt},
  };
  for (auto& c : casos) {
    CalculaDesoneracaoIcmsAvulsa(c.d);
    EXPECT_NEAR(c.d.Valor, c.valor, kEps) << c.nome;
    EXPECT_EQ(c.d.Motivo, c.motivo) << c.nome;
  }
}

TEST(CalculoItemSaida, ReliefRateOfHundredIsRefused) {
  // One message for each of the two calculations. Grossing up at 100 would divide by 1 − 1 = 0, so
  // both must refuse before changing the 5.
  Usuario u(
      "expect-message \"A Alíquota de Desoneração deve ser menor que 100!\"\nanswer OK\n"
      "expect-message \"A Alíquota de Desoneração deve ser menor que 100!\"\nanswer OK\n");
  TDesoneracao d;
  d.AD = 100;
  d.PNF = 880;
  d.VT = 1000;
  d.TT = 2;
  d.RS = 1;
  d.EB = d.BEN = true;
  d.Valor = 5;
  EXPECT_THROW(CalculaDesoneracaoIcms("METODO_E", d), rtl::EAbort);
  EXPECT_THROW(CalculaDesoneracaoIcmsAvulsa(d), rtl::EAbort);
  EXPECT_EQ(d.Valor, 5);
  EXPECT_TRUE(u.driver->Finished());
  // On the invoice's base the full rate is sound.
  d.PUB = true;
  // With PUB set the rate is applied to this 1000 without a division, so 100% gives 1000.
  d.BC = 1000;
  CalculaDesoneracaoIcms("METODO_M", d);
  EXPECT_EQ(d.Valor, 1000);
}

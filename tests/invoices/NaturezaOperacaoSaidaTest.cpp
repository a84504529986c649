// The outgoing CFOP check of the item editors and its look-up, against the demo natures
// (5.101 in-state, 6.101 out-of-state, 7.101 export).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TelasNotas.h"
#include "invoices/NaturezaOperacaoSaida.h"
#include "platform/rtl/SysUtils.h"

using namespace NaturezaOperacaoSaida;

TEST(NaturezaOperacaoSaida, CfopOfTheInvoicesKindOrAnyWithoutValidation) {
  TelasNotas t;
  const std::string dentro = "Não pode utilizar esta Natureza de Operação, pois não é de Dentro do Estado!";
  const std::string exportacao = "Não pode utilizar esta Natureza de Operação, pois não é Exportação/Importação !";
  const std::string fora = "Não pode utilizar esta Natureza de Operação, pois não é Fora do Estado!";
  struct Caso {
    double cfop;
    // With 1 the CFOP must suit the destination, with 0 it need only exist: 6.101 to MS is refused
    // under 1 and accepted under 0, while 9.999 is refused even under 0.
    int valida;
    // The origin is MS in each call, so MS means in-state, SP out-of-state and EX abroad. The
    // destination picks the message: 7.101 to SP gets the out-of-state one.
    const char* ufDestino;
    std::string erro;  // empty: accepted
  } casos[] = {
      {5.101, 1, "MS", ""}, {6.101, 1, "MS", dentro},     {6.101, 0, "MS", ""},
      {6.101, 1, "SP", ""}, {5.101, 1, "SP", fora},       {7.101, 1, "SP", fora},
      {7.101, 1, "EX", ""}, {6.101, 1, "EX", exportacao}, {9.999, 0, "MS", "Natureza de Operação inexistente !"},
  };
  for (const auto& c : casos) {
    int focos = 0;
    if (c.erro.empty()) {
      TNaturezaSaida n = ValidaNaturezaSaida("/*PRG #6754*/", c.cfop, c.valida, "MS", c.ufDestino, [&] { ++focos; });
      EXPECT_EQ(n.Operacao, "S") << c.cfop;
      EXPECT_FALSE(n.Nome.empty()) << c.cfop;
    } else {
      // Queued before the call, because the message is answered while the check is still running.
      t.Usuario("expect-message \"" + c.erro + "\"\nanswer OK\n");
      EXPECT_THROW(ValidaNaturezaSaida("/*PRG #6754*/", c.cfop, c.valida, "MS", c.ufDestino, [&] { ++focos; }),
                   rtl::EAbort)
          << c.cfop << " " << c.ufDestino;
      EXPECT_TRUE(t.Driver().Finished()) << c.cfop << " " << c.ufDestino;
    }
    // A refusal runs the focus callback exactly once before aborting; an accepted CFOP leaves the
    // focus alone.
    EXPECT_EQ(focos, c.erro.empty() ? 0 : 1) << c.cfop << " " << c.ufDestino;
  }
}

TEST(NaturezaOperacaoSaida, LookUpOffersTheNaturesOfTheInvoicesKind) {
  TelasNotas t;
  struct Caso {
    int valida;
    const char* ufDestino;
    // The column title expected in the SQL: "Nome" for the validated in-state look-up, "Descrição"
    // in the other cases.
    const char* coluna;
    std::vector<std::string> codigos;
  } casos[] = {
      {1, "MS", "Nome", {"5,101", "5,202"}},
      {1, "SP", "Descrição", {"6,101"}},
      {1, "EX", "Descrição", {"7,101"}},
      {0, "EX", "Descrição", {"5,101", "5,202", "6,101", "7,101"}},
  };
  for (const auto& c : casos) {
    std::string sql = SqlPesquisaNaturezas("/*PRG #6752*/", c.valida, "MS", c.ufDestino);
    EXPECT_NE(sql.find(std::string("\"") + c.coluna + "\""), std::string::npos) << sql;
    auto linhas = t.Db().Rows(sql);
    std::vector<std::string> codigos;
    // The code is read by position, so it must stay the second column of the look-up.
    for (const auto& l : linhas) codigos.push_back(rtl::VarToStr(l[1]));
    // Sorting makes the row order irrelevant, but the expected lists must be in ascending text
    // order.
    std::sort(codigos.begin(), codigos.end());
    EXPECT_EQ(codigos, c.codigos) << sql;
  }
}

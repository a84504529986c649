// What the payment and intermediary groups decide from the header text and the card descriptions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "edoc/common/PagamentosTx2.h"

namespace {

// Keeps the order of the given lines, so a case can compare the whole list with Lines() after the
// call and notice a line that moved as well as one that went.
rtl::TStringList Texto(const std::vector<std::string>& linhas) {
  rtl::TStringList l;
  for (const auto& s : linhas) l.Add(s);
  return l;
}

// One call has two results, and each case checks both: the returned flag and the list, which the
// function edits in place. While vigente is false the INDINTERMED_B25C line is removed whatever
// its letter case, and the flag is "0" even when the line said 1. While it is true the list stays
// as it was and the value alone decides: "1.00" counts as 1, "1x" does not.
TEST(PagamentosTx2, IntermediaryIndicatorGoesWhileTheNoteIsNotInForce) {
  struct Caso {
    std::vector<std::string> linhas;
    bool vigente;
    const char* flag;
    std::vector<std::string> depois;
  } casos[] = {
      {{"INCLUIR", "INDINTERMED_B25C=1", "PROCEMI_B26=0"}, true, "1", {"INCLUIR", "INDINTERMED_B25C=1", "PROCEMI_B26=0"}},
      {{"INCLUIR", "indIntermed_B25c=1", "PROCEMI_B26=0"}, false, "0", {"INCLUIR", "PROCEMI_B26=0"}},
      {{"INCLUIR", "INDINTERMED_B25C=1.00"}, true, "1", {"INCLUIR", "INDINTERMED_B25C=1.00"}},
      // Only the number 1 is an intermediary sale.
      {{"INCLUIR", "INDINTERMED_B25C=0"}, true, "0", {"INCLUIR", "INDINTERMED_B25C=0"}},
      {{"INCLUIR", "INDINTERMED_B25C="}, true, "0", {"INCLUIR", "INDINTERMED_B25C="}},
      {{"INCLUIR", "INDINTERMED_B25C=1x"}, true, "0", {"INCLUIR", "INDINTERMED_B25C=1x"}},
      {{"INCLUIR", "PROCEMI_B26=0"}, false, "0", {"INCLUIR", "PROCEMI_B26=0"}},
  };
  for (const auto& c : casos) {
    rtl::TStringList l = Texto(c.linhas);
    // The second line labels a failure, so a new case needs at least two lines.
    EXPECT_EQ(Edoc::ajustarIndicadorIntermediador(l, c.vigente), c.flag) << c.linhas[1];
    EXPECT_EQ(l.Lines(), c.depois) << c.linhas[1];
  }
}

TEST(PagamentosTx2, TechnicalNoteInForce) {
  // Dates are day numbers with the time as the fraction: 44197 is 01/01/2021, 44291 is 05/04/2021
  // and 46374 is 18/12/2026.
  constexpr double k01012021 = 44197, kHoje = 46374;
  // Two values mean "not in force" although they lie before today: 0, which
  // dataVigenciaNotaTecnica gives when it finds no date, and 01/01/2021 itself. Otherwise the
  // start day is included, and a start half a day ahead is still too early.
  EXPECT_FALSE(Edoc::notaTecnicaEmVigor(0, kHoje));
  EXPECT_FALSE(Edoc::notaTecnicaEmVigor(k01012021, kHoje));
  EXPECT_TRUE(Edoc::notaTecnicaEmVigor(44291, kHoje));
  EXPECT_TRUE(Edoc::notaTecnicaEmVigor(kHoje, kHoje));
  EXPECT_FALSE(Edoc::notaTecnicaEmVigor(kHoje + 0.5, kHoje));
}

// The first table is free text, searched for whole words without regard to case: "ALELO" must give
// 10 and not the 06 of the ELO inside it, and a two-word brand needs both words, so "AMERICAN"
// alone falls to 99.
TEST(PagamentosTx2, CardBrandsByWholeWords) {
  struct Caso {
    const char* descricao;
    const char* codigo;
  } casos[] = {
      {"ALELO", "10"},
      {"ELO", "06"},
      {"Cartão Elo Débito", "06"},
      {"American Express", "03"},
      {"AMERICAN EXPRESS CORPORATE", "03"},
      {"Diners Club International", "05"},
      {"HIPERCARD", "07"},
      {"HIPER", "17"},
      {"BANES CARD", "11"},
      {"VR Benefícios", "26"},
      // A brand inside another word is no brand.
      {"LIVRE ESCOLHA", "99"},
      {"CIELO", "99"},
      {"VISAO", "99"},
      {"AMERICAN", "99"},
      {"", "99"},
  };
  for (const auto& c : casos) EXPECT_EQ(Edoc::codigoBandeiraCartao(c.descricao), c.codigo) << c.descricao;

  // Here the whole name has to match, still ignoring case. "VISA ELECTRON" therefore gives 99,
  // although it contains a known brand as a word.
  struct Exato {
    const char* bandeira;
    const char* codigo;
  } exatos[] = {{"visa", "01"}, {"AMERICAN EXPRESS", "03"}, {"DINERS CLUB", "05"}, {"ELO", "06"},
                {"ALELO", "10"}, {"TICKET", "27"},           {"VISA ELECTRON", "99"}, {"AMEX", "99"}};
  for (const auto& c : exatos) EXPECT_EQ(Edoc::codigoBandeiraTransacao(c.bandeira), c.codigo) << c.bandeira;
}

}  // namespace

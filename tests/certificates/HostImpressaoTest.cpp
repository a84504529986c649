// korda-host prints the demo load through each built edition: text and PDF, the PDF checked by
// qpdf and read back word by word at the form's rows and columns, and the lots it stamped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>

#include "tests/support/Command.h"

namespace fs = std::filesystem;

namespace {

struct Palavra {
  int pagina, linha, coluna;
};

// Where pdftotext finds a word: page, and row and column of the text printer (5 mm margin, rows
// and columns of the form's spacing and default pitch).
std::vector<Palavra> Procura(const fs::path& pdf, const std::string& palavra, double cpp, double lpi) {
  auto r = test_support::RunCommand("pdftotext -bbox " + pdf.string() + " - 2>&1");
  std::vector<Palavra> achadas;
  const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">([^<]*)</word>)re");
  int pagina = 0;
  std::istringstream in(r.out);
  for (std::string l; std::getline(in, l);) {
    if (l.find("<page ") != std::string::npos) ++pagina;
    std::smatch m;
    if (!std::regex_search(l, m, word) || m[4] != palavra) continue;
    // pdftotext writes its coordinates with a point whatever the locale: read them the same way.
    auto numero = [](const std::string& t) {
      double v = 0;
      std::from_chars(t.data(), t.data() + t.size(), v);
      return v;
    };
    const double x = numero(m[1]) * 25.4 / 72, yMeio = (numero(m[2]) + numero(m[3])) / 2 * 25.4 / 72;
    const double colMm = 25.4 / cpp, rowMm = 25.4 / lpi;
    achadas.push_back({pagina, static_cast<int>(std::floor((yMeio - 5) / rowMm)) + 1,
                       static_cast<int>(std::lround((x - 5) / colMm)) + 1});
  }
  return achadas;
}

TEST(HostImpressao, EveryBuiltEditionPrintsTextAndPdfAtItsRowsAndColumns) {
  struct Caso {
    const char* exportacao;
    int linhaItem, colunaItem;    // the first item's description
    int linhaTotal, colunaTotal;  // where the page's weight total (1.863,250) starts
    double cpp = 17, lpi = 6;
  };
  const Caso casos[] = {
      {"ex_impressao_certificado_sanitario_ostrel", 16, 8, 35, 86},
      {"ex_impressao_certificado_sanitario_ostrel_venro", 17, 8, 29, 91},
      {"ex_impressao_certificado_sanitario_ostrel_calmira", 20, 8, 38, 83},
      {"ex_ImpressaoCertificadoSanitarioOstrelDertu", 16, 8, 35, 86},
      {"ex_impressao_certificado_sanitario_kelvora", 18, 12, 35, 90},
      // Epsira sets 20 cpp and eight lines per inch: the total's six leading blanks of 17 cpp end at 87.
      {"ex_impressao_certificado_sanitario_epsira", 20, 8, 37, 87, 20, 8},
      {"ex_impressao_certificado_sanitario_ardemo", 14, 5, 24, 84},
      {"ex_impressao_certificado_sanitario_gustrel", 12, 7, 24, 81},
      {"ex_impressao_certificado_sanitario_pradex", 15, 4, 25, 78},
      {"ex_impressao_certificado_sanitario_yorfen", 15, 7, 38, 99},
      {"ex_impressao_certificado_sanitario_nuvelo", 12, 20, 0, 0},
  };
  const fs::path base = fs::temp_directory_path() / ("korda-certificados-" + std::to_string(getpid()));
  fs::remove_all(base);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.exportacao);
    const fs::path out = base / c.exportacao;
    auto r = test_support::RunCommand(std::string(HOST_EXE) + " demo --sem-camadas --out " + out.string() +
                                      " --pedidos 7001 --print " + c.exportacao +
                                      " --field NumeroDocumento=4711 --field AdrockRadioGroup1=0 2>&1");
    ASSERT_EQ(r.rc, 0) << r.out;
    const fs::path txt = out / (std::string(c.exportacao) + ".txt"), pdf = out / (std::string(c.exportacao) + ".pdf");
    ASSERT_TRUE(fs::exists(txt) && fs::exists(pdf)) << r.out;
    EXPECT_EQ(test_support::RunCommand("qpdf --check " + pdf.string() + " >/dev/null 2>&1").rc, 0);
    auto item = Procura(pdf, "CARNE", c.cpp, c.lpi);
    ASSERT_FALSE(item.empty());
    EXPECT_EQ(item[0].pagina, 1);
    EXPECT_EQ(item[0].linha, c.linhaItem);
    EXPECT_EQ(item[0].coluna, c.colunaItem);
    if (c.linhaTotal) {
      auto total = Procura(pdf, "1.863,250", c.cpp, c.lpi);
      ASSERT_FALSE(total.empty());
      EXPECT_EQ(total.back().linha, c.linhaTotal);
      EXPECT_EQ(total.back().coluna, c.colunaTotal);
    }
    // Only the lots of the order company's SIF carry the kind and the form's number.
    auto lotes = test_support::RunCommand(std::string(HOST_EXE) +
                                          " sql \"SELECT ID_LOTE_ENTRADA, CODIGO_SIF, "
                                          "TIPO_DOCUMENTO, NUMERO_DOCUMENTO FROM KORDA_PCP.LOTE_ENTRADA WHERE "
                                          "TIPO_DOCUMENTO IS NOT NULL ORDER BY 1\" --out " +
                                          out.string());
    ASSERT_EQ(lotes.rc, 0) << lotes.out;
    EXPECT_NE(lotes.out.find("11"), std::string::npos) << lotes.out;
    EXPECT_NE(lotes.out.find("21"), std::string::npos) << lotes.out;
    EXPECT_EQ(lotes.out.find("5678"), std::string::npos) << lotes.out;
    EXPECT_NE(lotes.out.find("G"), std::string::npos) << lotes.out;
    EXPECT_NE(lotes.out.find("4711"), std::string::npos) << lotes.out;
  }
  fs::remove_all(base);
}

// The medium editions, which stamp no lots. The Marquel editions on RDprint2 (10 cpp, six lines per
// inch): Marquel prints the host's report of order 7001; Marquel-norte builds its own over both
// invoices of the load, one certificate each, the invoice number at row 24, column 22 of its page.
// The weight total starts at column 76 with six blanks of the condensed font, so its digits stand at
// column 80 of the 10 cpp grid. Zentor prints on RDprint1 and Zentor_Norvi on RDprint2 at 17 cpp;
// Hexaro sets RDprint1 to 10 cpp and prints the company's billing date (24 November 2026); Tolvane
// builds its own report like Marquel-norte and closes each invoice with the observation block.
TEST(HostImpressao, MediumEditionsPrintAtTheirRowsAndColumns) {
  struct Caso {
    const char* exportacao;
    const char* pedidos;
    double cpp;
    std::vector<std::pair<std::string, Palavra>> palavras;
  };
  const Caso casos[] = {
      {"ex_impressao_certificado_sanitario_marquel", "7001", 10, {{"CARNE", {1, 11, 9}}, {"1.863,250", {1, 24, 80}}}},
      {"ex_impressao_certificado_sanitario_marquelnorte",
       "7001,7002",
       10,
       {{"1003", {1, 24, 22}}, {"1.863,250", {1, 24, 80}}, {"1005", {2, 24, 22}}, {"FARINHA", {2, 11, 9}}}},
      {"ex_impressao_certificado_sanitario_zentor",
       "7001",
       17,
       {{"CARNE", {1, 15, 6}}, {"1.863,250", {1, 25, 74}}, {"Temp.:", {1, 19, 6}}, {"1003", {1, 25, 22}}}},
      {"ex_impressao_certificado_sanitario_zentor_norvi",
       "7001",
       17,
       {{"CARNE", {1, 15, 4}}, {"1.863,250", {1, 30, 72}}, {"Temp.:", {1, 19, 4}}, {"1003", {1, 30, 23}}}},
      {"ex_impressao_certificado_sanitario_tolvane",
       "7001,7002",
       10,
       {{"1003", {1, 24, 22}}, {"Obs:MANTER", {1, 15, 9}}, {"1005", {2, 24, 22}}, {"FARINHA", {2, 11, 9}}}},
      {"ex_impressao_certificado_sanitario_hexaro",
       "7001",
       10,
       {{"CARNE", {1, 12, 4}}, {"1.250,500", {1, 12, 56}}, {"1003", {1, 24, 12}}, {"HEXARO", {1, 27, 17}},
        {"Novembro", {1, 34, 71}}}},
  };
  const fs::path base = fs::temp_directory_path() / ("korda-certificados-medios-" + std::to_string(getpid()));
  fs::remove_all(base);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.exportacao);
    const fs::path out = base / c.exportacao;
    auto r = test_support::RunCommand(std::string(HOST_EXE) + " demo --sem-camadas --out " + out.string() +
                                      " --pedidos " + c.pedidos + " --print " + c.exportacao + " 2>&1");
    ASSERT_EQ(r.rc, 0) << r.out;
    const fs::path pdf = out / (std::string(c.exportacao) + ".pdf");
    ASSERT_TRUE(fs::exists(pdf)) << r.out;
    EXPECT_EQ(test_support::RunCommand("qpdf --check " + pdf.string() + " >/dev/null 2>&1").rc, 0);
    for (const auto& [palavra, onde] : c.palavras) {
      SCOPED_TRACE(palavra);
      auto achadas = Procura(pdf, palavra, c.cpp, 6);
      ASSERT_FALSE(achadas.empty());
      EXPECT_EQ(achadas[0].pagina, onde.pagina);
      EXPECT_EQ(achadas[0].linha, onde.linha);
      EXPECT_EQ(achadas[0].coluna, onde.coluna);
    }
  }
  fs::remove_all(base);
}

// The stand-alone certificate typed on the host's stand-alone form: its products from row 11,
// column 9 of RDprint1 (17 cpp), its page's weight total at row 24 (six blanks, then the digits at
// column 82), the seal number and the establishment at row 30.
TEST(HostImpressao, StandAloneCertificateFilledByTheHost) {
  const fs::path out = fs::temp_directory_path() / ("korda-certificado-avulso-" + std::to_string(getpid()));
  fs::remove_all(out);
  const std::string exportacao = "ex_impressao_certificado_sanitario_avulso_tolvane";
  auto r = test_support::RunCommand(std::string(HOST_EXE) + " demo --sem-camadas --out " + out.string() +
                                    " --print " + exportacao +
                                    " --field Edit8=2207 --field Edit6=LACRE --field Edit14=SIF-1234 --field "
                                    "Memo1=OBSERVADO --produto 'COSTELA;480,5;16;CAIXA' --produto "
                                    "'ACEM;1.020;34;CAIXA' 2>&1");
  ASSERT_EQ(r.rc, 0) << r.out;
  const fs::path pdf = out / (exportacao + ".pdf");
  ASSERT_TRUE(fs::exists(pdf)) << r.out;
  EXPECT_EQ(test_support::RunCommand("qpdf --check " + pdf.string() + " >/dev/null 2>&1").rc, 0);
  const std::pair<std::string, Palavra> palavras[] = {
      {"COSTELA", {1, 11, 9}}, {"ACEM", {1, 12, 9}},   {"OBSERVADO" + std::string(117, 'X'), {1, 14, 9}},
      {"2207", {1, 24, 22}},   {"1.500,500", {1, 24, 82}}, {"SIF-1234", {1, 28, 36}}};
  for (const auto& [palavra, onde] : palavras) {
    SCOPED_TRACE(palavra);
    auto achadas = Procura(pdf, palavra, 17, 6);
    ASSERT_FALSE(achadas.empty());
    EXPECT_EQ(achadas[0].pagina, onde.pagina);
    EXPECT_EQ(achadas[0].linha, onde.linha);
    EXPECT_EQ(achadas[0].coluna, onde.coluna);
  }
  // A weight that is not a number as the screen writes it is refused before anything prints.
  for (const char* peso : {"muito", "1020.5", "1.02,5"}) {
    auto ruim = test_support::RunCommand(std::string(HOST_EXE) + " demo --sem-camadas --out " + out.string() +
                                         "/ruim --print " + exportacao + " --produto 'ACEM;" + peso + ";1;CX' 2>&1");
    EXPECT_NE(ruim.out.find(std::string("\"") + peso + "\" não é um número"), std::string::npos) << ruim.out;
    EXPECT_FALSE(fs::exists(out / "ruim" / (exportacao + ".txt")));
  }
  fs::remove_all(out);
}

// Orders without invoiced products: the message, then the silent abort reaches the host; nothing
// is printed or stamped.
TEST(HostImpressao, NoProductsShowsTheMessageAndTheAbortReachesTheHost) {
  const fs::path out = fs::temp_directory_path() / ("korda-certificados-sem-" + std::to_string(getpid()));
  fs::remove_all(out);
  auto r = test_support::RunCommand(std::string(HOST_EXE) + " demo --sem-camadas --out " + out.string() +
                                    " --pedidos 9999 --print ex_impressao_certificado_sanitario_ardemo 2>&1");
  EXPECT_EQ(r.rc, 0) << r.out;
  const auto mensagem = r.out.find("mensagem [Erro] Não há produtos para imprimir! -> OK");
  const auto abort = r.out.find("korda-host: a exportação terminou com abort silencioso");
  EXPECT_TRUE(mensagem != std::string::npos && abort != std::string::npos && mensagem < abort) << r.out;
  EXPECT_EQ(r.out.find("erro no módulo"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(out / "ex_impressao_certificado_sanitario_ardemo.txt"));
  auto lotes = test_support::RunCommand(std::string(HOST_EXE) +
                                        " sql \"SELECT COUNT(*) FROM KORDA_PCP.LOTE_ENTRADA "
                                        "WHERE TIPO_DOCUMENTO IS NOT NULL\" --out " +
                                        out.string());
  EXPECT_EQ(lotes.out, "0\n");
  fs::remove_all(out);
}

}  // namespace

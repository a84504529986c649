/*
 * Pins the defaults, setter rules and parameter text of the settings classes to literal values.
 * Each test builds its own objects, so no state passes between tests. Where a path is expected,
 * the TempDir comes first: the settings take its folder into their default template paths without
 * being handed it. GetParams turns an object into Name=value lines ending in CRLF, which the tests
 * search or compare whole.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/fiscalkit/foundation/TempDir.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizSettings.h"

namespace {

TEST(vizSettings, InfCplLimitsDifferBetweenDanfeAndDanfce) {
  // Input and expected column limit: 0 and -5 fall back to 68, 40 is kept. The row limit falls
  // back to 7 for the same inputs.
  const std::vector<std::pair<int, int>> cols = {{0, 68}, {-5, 68}, {40, 40}};
  for (const auto& [in, out] : cols) {
    vizSettings::TDanfeSettings s;
    s.SetInfCplMaxCol(in);
    s.SetInfCplMaxRow(in);
    EXPECT_EQ(s.InfCplMaxCol(), out);
    EXPECT_EQ(s.InfCplMaxRow(), in <= 0 ? 7 : in);
  }
  TempDir tmp;
  vizSettings::TDanfceSettings c;
  // A plain field here, so 0 stays 0 where the DANFE setter would store 68.
  c.InfCplMaxCol = 0;
  EXPECT_EQ(c.InfCplMaxCol, 0);
}

TEST(vizSettings, DanfeParamsOfAFreshObject) {
  TempDir tmp;
  vizSettings::TDanfeSettings s;
  const std::string p = s.GetParams();
  // rfind from position 0 matches only at the start, so ModeloRetrato has to be the first line.
  EXPECT_EQ(p.rfind("ModeloRetrato=" + tmp.Path() + "Templates/Vm50a/Danfe/retrato.rtm\r\n", 0), 0u) << p;
  EXPECT_EQ(s.ModeloRetrato, tmp.Path() + "Templates/Vm50a/Danfe/retrato.rtm");
  // The CRLF on both sides pins the whole line: QtdeCopias=10 would not match. An empty
  // EmailEmitente still gets its line.
  for (const char* line : {"\r\nQtdeCopias=1\r\n", "\r\nImprimirDuplicata=-1\r\n", "\r\nImprimirVolume=0\r\n",
                           "\r\nImprimirFrenteVerso=DESABILITADO\r\n", "\r\nImprimirLocalRetiradaEntrega=-1\r\n",
                           "\r\nFraseHomologacao=SEM VALOR FISCAL\r\n", "\r\nEmailEmitente=\r\n"})
    EXPECT_NE(p.find(line), std::string::npos) << line;
}

TEST(vizSettings, DanfceAndEscPosParams) {
  TempDir tmp;
  vizSettings::TDanfceSettings d;
  d.TokenNFCe = "CSC-SECRETO";
  EXPECT_EQ(d.ModeloDanfce, tmp.Path() + "Templates/vm60/Danfce/retrato.rtm");
  const std::string p = d.GetParams();
  EXPECT_NE(p.find("ModeloDanfceNFCeMensagemEletronica=" + d.ModeloDanfce + "\r\n"), std::string::npos);
  // The token set above must stay out of the parameter text.
  EXPECT_EQ(p.find("CSC-SECRETO"), std::string::npos);
  vizSettings::TEscPosSettings e;
  // Compared whole, so a new parameter, another order or a changed default fails here.
  EXPECT_EQ(e.GetParams(),
            "Modelo=1\r\nPorta=\r\nColunasFonteNormal=48\r\nEspacoEntreLinhas=10\r\nLinhasEntreCupons=3\r\n"
            "CortaPapel=1\r\nPaginaDeCodigo=2\r\nQtdeCopias=1\r\nImprimeNomeFantasia=0\r\n"
            "ImprimeDescAcrescItem=0\r\nResumido=0\r\n");
}

TEST(vizSettings, EmailDefaultsPerFamily) {
  EXPECT_TRUE(vizNFCeUtils::TvizEmailSettings{}.AnexarDanfcePDF);
  EXPECT_FALSE(vizMDFeUtils::TvizEmailSettings{}.AnexarDAMDFEPDF);
  vizNFeUtils::TvizEmailSettings n;
  EXPECT_EQ(n.Porta, 0);
  EXPECT_EQ(n.UseTLS, vizCodes::utNoTLSSupport);
}

TEST(vizSettings, DamdfeOrientationPicksTheTemplate) {
  vizSettings::TDAMDFESettings s;
  s.ModeloRetrato = "r.rtm";
  s.ModeloPaisagem = "p.rtm";
  EXPECT_EQ(s.ModeloSelecionado(), "r.rtm");
  EXPECT_EQ(s.ModeloImpressaoTexto(), "Retrato");
  s.SetModeloImpressao(2);
  EXPECT_EQ(s.ModeloSelecionado(), "p.rtm");
  EXPECT_EQ(s.ModeloImpressaoTexto(), "Paisagem");
}

TEST(vizSettings, CertStringCallsItsHandlerOnce) {
  vizNFeUtils::TvizCertStringNFe l;
  std::vector<std::string> seen;
  l.OnSetText = [&](const std::string& t) { seen.push_back(t); };
  l.SetText("CN=EMPRESA\r\nCN=OUTRA");
  // The handler gets the full text in one call, not one per line, while Count sees two lines.
  EXPECT_EQ(seen, std::vector<std::string>{"CN=EMPRESA\r\nCN=OUTRA"});
  EXPECT_EQ(l.Count(), 2u);
}

TEST(vizSettings, IntegradorChecksFoldersOnlyWhenActive) {
  TempDir tmp;
  std::filesystem::create_directories(tmp.Path() + "Entrada");
  vizSettings::TvizIntegrador i;
  i.SetDiretorioSaida(tmp.Path() + "faltando");  // inactive: stored as is
  EXPECT_EQ(i.DiretorioSaida(), tmp.Path() + "faltando");
  i.Ativar = true;
  // Only the folder being set is checked: the missing DiretorioSaida stored earlier raises nothing
  // here.
  i.SetDiretorioEntrada(tmp.Path() + "Entrada");
  try {
    i.SetDiretorioSaida(tmp.Path() + "nada");
    FAIL();
  } catch (const vizNFCe::EvizNFCeCheckParamsException& e) {
    EXPECT_EQ(e.Message(), "DiretorioSaida, Diretório inexistente: " + tmp.Path() +
                               "nada\r\n Por favor configure o mesmo diretório monitorado pelo Integrador do Ceará.");
  }
  // The folder must exist to get past the existence check. The error then comes from comparing the
  // two paths, which ignores case: ENTRADA equals Entrada.
  std::filesystem::create_directories(tmp.Path() + "ENTRADA");
  try {
    i.SetDiretorioSaida(tmp.Path() + "ENTRADA");
    FAIL();
  } catch (const vizNFCe::EvizNFCeCheckParamsException& e) {
    EXPECT_EQ(e.Message(),
              "As propriedades DiretorioEntrada e DiretorioSaida devem ser configuradas em diretórios diferentes.");
  }
}

}  // namespace

// State codes, GTIN and municipality checks, and the enumeration texts of the families.
#include <gtest/gtest.h>

#include "LogFolderEnv.h"
#include "fiscalkit/foundation/StateCodes.h"
#include "fiscalkit/foundation/VersionTexts.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "platform/rtl/SysUtils.h"

using kitcodes_test::LogDir;

TEST(StateCodes, ByAbbreviationInAnyCase) {
  struct Caso {
    const char *uf, *codigo;
  } casos[] = {{"SP", "35"}, {"sp", "35"}, {"Ac", "12"}, {"AN", "91"}, {"TO", "17"}, {"XX", ""}, {"", ""}};
  for (const auto& c : casos) EXPECT_EQ(vizNFeUtils::CodigoUF(c.uf), c.codigo) << c.uf;
  for (int orgao : {11, 17, 21, 29, 33, 35, 43, 50, 53, 90, 91}) EXPECT_TRUE(vizNFCeUtils::ValidarCodigoOrgao(orgao));
  for (int orgao : {0, 10, 18, 20, 30, 34, 40, 44, 54, 92}) EXPECT_FALSE(vizNFCeUtils::ValidarCodigoOrgao(orgao));
}

TEST(Gtin, LengthsZerosAndCheckDigit) {
  struct Caso {
    const char* gtin;
    bool valido;
  } casos[] = {
      {"", true},
      {"96385074", true},        // GTIN-8
      {"036000291452", true},    // GTIN-12
      {"4006381333931", true},   // GTIN-13
      {"4006381333932", false},  // same, last digit changed
      {"10012345678902", true},  // GTIN-14
      {"10012345678903", false},
      {"00000000", false},
      {"4006381333", false},  // 10 digits
      {"400638133393", false},
  };
  for (const auto& c : casos) EXPECT_EQ(vizNFeUtils::ValidarGTIN(c.gtin), c.valido) << c.gtin;
  EXPECT_THROW(vizNFCeUtils::ValidarGTIN("40063813339X1"), rtl::EConvertError);
}

TEST(Municipality, CheckDigitAndTheCodesWithoutIt) {
  struct Caso {
    const char* codigo;
    bool valido;
  } casos[] = {{"3550308", true}, {"4106902", true}, {"3550309", false}, {"4106900", false},
               {"2201919", true}, {"5203962", true}, {"4305871", true},  {"355030", false}};
  for (const auto& c : casos) {
    EXPECT_EQ(vizNFeUtils::ValidarCodigoMunicipio(c.codigo), c.valido) << c.codigo;
    EXPECT_EQ(vizNFCeUtils::ValidarCodigoMunicipio(c.codigo), c.valido) << c.codigo;
  }
  EXPECT_EQ(vizNFeUtils::CalcularDigitoMunicipio("355030"), "8");
  EXPECT_FALSE(vizNFCeUtils::ValidarCodigoMunicipio(""));
  EXPECT_THROW(vizNFeUtils::ValidarCodigoMunicipio(""), rtl::EConvertError);
  EXPECT_THROW(vizNFeUtils::ValidarCodigoMunicipio("35A0308"), rtl::EConvertError);
  // Exactly seven digits: a valid code with digits after it, or an exception code with a leading
  // zero, names another municipality.
  for (const char* outro : {"35503080", "355030812345", "02201919", "22019190", "03550308"}) {
    EXPECT_FALSE(vizNFeUtils::ValidarCodigoMunicipio(outro)) << outro;
    EXPECT_FALSE(vizNFCeUtils::ValidarCodigoMunicipio(outro)) << outro;
  }
}

TEST(DocumentChecks, TagsDigitsAndTolerance) {
  EXPECT_EQ(vizNFeUtils::MontarTagCNPJCPF(false, "12345678909"), "12345678909");
  EXPECT_EQ(vizNFeUtils::MontarTagCNPJCPF(true, "12345678909"), "<CPF>12345678909</CPF>");
  EXPECT_EQ(vizNFeUtils::MontarTagCNPJCPF(true, "58716523000119"), "<CNPJ>58716523000119</CNPJ>");
  EXPECT_EQ(vizMDFeUtils::MontarTagCNPJCPF(false, "12345678909"), "<CNPJ>12345678909</CNPJ>");
  EXPECT_EQ(vizMDFeUtils::MontarTagCNPJCPF(true, "12345678909"), "<CPF>12345678909</CPF>");

  using vizCTeUtils::TvizCTEUtilsCodigos;
  EXPECT_FALSE(TvizCTEUtilsCodigos::PossuiSomenteNros(""));
  EXPECT_TRUE(vizMDFeUtils::PossuiSomenteNros(""));
  EXPECT_TRUE(TvizCTEUtilsCodigos::PossuiSomenteNros("0123456789"));
  EXPECT_TRUE(TvizCTEUtilsCodigos::PossuiSomenteNros("12²"));  // a Unicode number character
  EXPECT_FALSE(vizMDFeUtils::PossuiSomenteNros("12²"));
  EXPECT_FALSE(TvizCTEUtilsCodigos::PossuiSomenteNros("12 3"));

  EXPECT_TRUE(vizNFeUtils::ValorDentroDaTolerancia(100.99L, 100.0L, 1.0L));
  EXPECT_TRUE(vizNFeUtils::ValorDentroDaTolerancia(99.0L, 100.0L, 1.0L));
  EXPECT_FALSE(vizNFeUtils::ValorDentroDaTolerancia(101.01L, 100.0L, 1.0L));
}

TEST(VersionTexts, ManualAndSchemaVersionsRoundTrip) {
  const std::string p = LogDir();
  EXPECT_EQ(vizNFeUtils::StrToVersaoManual("5.0a", p), vizNFeUtils::vm50a);
  EXPECT_EQ(vizNFeUtils::VersaoManualToStr(vizNFeUtils::vm202a), "2.0.2a");
  EXPECT_THROW(vizNFeUtils::StrToVersaoManual("5.0A", p), vizNFe::EvizNFeVersaoManualException);
  EXPECT_EQ(vizNFCeUtils::StrToVersaoManual("5.0b", p), vizNFCeUtils::vm50b);
  EXPECT_EQ(vizNFCeUtils::VersaoManualToVersaoLayout(vizNFCeUtils::vm50b), "3.10");
  EXPECT_EQ(vizMDFeUtils::StrToVersaoManual("3.00B"), vizMDFeUtils::vm30b);
  EXPECT_THROW(vizCTeUtils::TvizCTEUtilsVersoes::StrToVersaoManual("2.00", p), vizCTe::EvizCTeVersaoManualException);
  EXPECT_THROW(vizCTeUtils::TvizCTEUtilsVersoes::StrToVersaoManual("", p), vizCTe::EvizCTeVersaoManualException);
  EXPECT_EQ(vizCTeUtils::TvizCTEUtilsVersoes::GetVersaoManualXML(vizCTeUtils::vm300a), "3.00");

  EXPECT_EQ(vizNFeUtils::StrToVersaoEsquema("PL_009O", p), vizNFeUtils::pl_009o);
  EXPECT_EQ(vizNFeUtils::VersaoEsquemaToVersaoManual(vizNFeUtils::pl_008i2, p), vizNFeUtils::vm50a);
  EXPECT_EQ(vizNFeUtils::VersaoEsquemaToVersaoManual(vizNFeUtils::pl_006j, p), vizNFeUtils::vm40);
  EXPECT_EQ(vizNFCeUtils::VersaoEsquemaToVersaoManual(vizNFCeUtils::pl_008g, p), vizNFCeUtils::vm50b);
  EXPECT_EQ(vizNFCeUtils::VersaoEsquemaToVersaoManual(vizNFCeUtils::pl_007a, p), vizNFCeUtils::vm50);
  EXPECT_EQ(vizNFeUtils::VersoesEsquemaToStr({vizNFeUtils::pl_009o, vizNFeUtils::pl_005a}), "pl_005a, pl_009o");
  EXPECT_EQ(vizNFeUtils::VersoesEsquemaToStr({}), "");
  try {
    vizNFeUtils::StrToVersaoEsquema("pl_010", p);
    FAIL();
  } catch (const vizNFe::EvizNFeVersaoManualException& e) {
    EXPECT_EQ(e.Message().rfind("Versão de Esquema informado: pl_010 não é suportada. \rUtilize as seguintes "
                                "versões: pl_005a, pl_005b, ",
                                0),
              0u);
    EXPECT_NE(e.Message().find(", pl_009n, pl_009o"), std::string::npos);
  }
  EXPECT_THROW(vizNFCeUtils::StrToVersaoEsquema("pl_009i", p), vizNFCe::EvizNFCeVersaoEsquemaInvalidaException);
}

TEST(VersionTexts, ModesAndSettingsWithTheirFallbacks) {
  const std::string p = LogDir();
  EXPECT_EQ(vizNFeUtils::StrToModoOperacao("svcan", p), vizNFeUtils::moSVCAN);
  EXPECT_THROW(vizNFeUtils::StrToModoOperacao("FSDA", p), vizNFe::EvizNFeModoOperacaoException);
  EXPECT_EQ(vizCTeUtils::TvizCTEUtilsVersoes::StrToModoOperacao("nff"), vizCTeUtils::moNFF);
  EXPECT_THROW(vizCTeUtils::TvizCTEUtilsVersoes::ModoOperacaoToStr(static_cast<vizCTeUtils::TModoOperacao>(9)),
               vizCTe::EvizCTeModoOperacaoException);
  EXPECT_EQ(vizMDFeUtils::StrToModoOperacao("contingencia"), vizMDFeUtils::moContingencia);
  EXPECT_EQ(vizMDFeUtils::StrToModoOperacao("qualquer"), vizMDFeUtils::moNormal);

  EXPECT_EQ(vizNFeUtils::StrToTipoCertificado("smartcard"), vizNFeUtils::ckSmartCard);
  EXPECT_EQ(vizNFeUtils::StrToTipoCertificado("pendrive"), vizNFeUtils::ckFile);
  EXPECT_EQ(vizMDFeUtils::TipoCertificadoToStr(vizMDFeUtils::ckActiveDiretory), "ACTIVEDIRECTORY");

  EXPECT_EQ(vizNFeUtils::StrToUseTLS("useexplicittls", p), vizNFeUtils::utUseExplicitTLS);
  EXPECT_THROW(vizNFeUtils::StrToUseTLS("SSL", p), vizNFe::EvizNFeModoOperacaoException);
  EXPECT_THROW(vizNFCeUtils::StrToUseTLS("SSL", p), vizNFCe::EvizNFCeConfigException);
  EXPECT_THROW(vizCTeUtils::TvizCTEUtilsVersoes::StrToUseTLS("SSL", p), vizCTe::EvizCTeModoOperacaoException);
  EXPECT_THROW(vizMDFeUtils::StrToUseTLS("SSL"), vizMDFe::EvizException);

  EXPECT_EQ(vizNFCeUtils::StrToFormatoDanfce("", p), vizNFCeUtils::fdNormal);
  EXPECT_EQ(vizNFCeUtils::StrToFormatoDanfce("mensagemEletronica", p), vizNFCeUtils::fdMensagemEletronica);
  EXPECT_THROW(vizNFCeUtils::StrToFormatoDanfce("A4", p), vizNFCe::EvizNFCeCheckParamsException);
  EXPECT_EQ(vizNFeUtils::StrToImprimirFrenteVerso("horizontal"), vizNFeUtils::fvHorizontal);
  EXPECT_EQ(vizMDFeUtils::StrToOrientacao("paisagem"), 2);
  EXPECT_EQ(vizMDFeUtils::StrToOrientacao("x"), 1);
  EXPECT_EQ(vizNFeUtils::AmbienteToStr(vizNFeUtils::akHomologacao), "2");
}

TEST(VersionTexts, EventCodesAndNames) {
  using vizCTeUtils::TvizCTEUtilsVersoes;
  EXPECT_EQ(TvizCTEUtilsVersoes::TpEventoToKind("610111"), vizCTeUtils::ekCancelamentoDesacordo);
  EXPECT_EQ(TvizCTEUtilsVersoes::TpEventoToKind("999999"), vizCTeUtils::ekCCe);
  EXPECT_EQ(TvizCTEUtilsVersoes::TpEventoToStr("110181"), "cancent");
  EXPECT_EQ(TvizCTEUtilsVersoes::TpEventoToStr("110181", true), "CancelamentoComprovanteEntrega");
  EXPECT_EQ(TvizCTEUtilsVersoes::TipoEventoToStr(vizCTeUtils::ekCancelamentoComprovanteEntrega), "canccent");
  EXPECT_EQ(TvizCTEUtilsVersoes::TipoEventoToStr(vizCTeUtils::ekEPEC), "epec");
  EXPECT_EQ(vizNFeUtils::TipoManifestacaoToStr(210220), "Desconhecimento da Operacao");
  EXPECT_EQ(vizNFeUtils::TipoManifestacaoToStr(210230), "");
  EXPECT_EQ(vizNFeUtils::TipoAutorToStr(vizNFeUtils::tanRFB), "6");
  EXPECT_EQ(vizNFCeUtils::TipoAutorToStr(vizNFCeUtils::taOutrosOrgaos), "9");
  EXPECT_EQ(vizMDFeUtils::TipoOperacaoMDFeToStr(vizMDFeUtils::toConfirmacaoServico), "ConfirmarServicoMDFe");
  EXPECT_EQ(vizMDFeUtils::TipoOperacaoMDFeToStr(vizMDFeUtils::toEnvio), "");
  const std::string chave = "29181033657677000156650010001654399001654399";
  EXPECT_EQ(vizNFCeUtils::GerarIdEvento(chave, 1, 0), "ID110111" + chave + "01");
  EXPECT_EQ(vizNFCeUtils::GerarIdEvento(chave, 12, 2), "ID110112" + chave + "12");
  EXPECT_EQ(vizNFCeUtils::GerarIdEvento(chave, 1, 3), "");
}

// The text side of the CF-e SAT coupons: the accent folding, the tag lines of a row, and the
// readers of the SAT host's delimited replies.
#include <gtest/gtest.h>

#include <string>

#include "edoc/control/U_SAT.h"
#include "platform/data/ClientDataSet.h"

namespace {

using U_SAT::TF_SAT;
using U_SAT::TRetornoSAT;

TEST(SAT, ReplaceCaracteresFoldsOnlyTheTable) {
  const std::pair<const char*, const char*> casos[] = {
      {"Ação", "Acao"}, {"Nº 12", "N. 12"}, {"1ª via", "1. via"}, {"Piñata", "Piñata"},
      {"ÉÈÊË ÚÙÛÜ ÇçÕõ", "EEEE UUUU CcOo"}, {"", ""},
  };
  for (const auto& [de, para] : casos) EXPECT_EQ(TF_SAT::ReplaceCaracteres(de), para) << de;
}

TEST(SAT, GerarTagsWritesTheRowUpToFim) {
  data::TClientDataSet ds("Tags");
  for (const char* c : {"versaoDadosEnt_A03", "CNPJ_E02", "xCpl_G04", "XNOME_E04", "FIM", "depois"})
    ds.FieldDefs().Add(c, data::ftString, 60);
  ds.CreateDataSet();
  ds.Append();
  ds.FieldByName("versaoDadosEnt_A03")->SetAsString(" 0.08 ");
  ds.FieldByName("CNPJ_E02")->SetAsString(" ");
  ds.FieldByName("XNOME_E04")->SetAsString("Açougue São João\r\nLtda");
  ds.FieldByName("depois")->SetAsString("x");
  ds.Post();
  rtl::TStringList l;
  TF_SAT::GerarTags(l, ds);
  ASSERT_EQ(l.Count(), 3u);
  EXPECT_EQ(l[0], "versaoDadosEnt_A03=0.08");
  EXPECT_EQ(l[1], "CNPJ_E02=");  // a blank value ends at the equal sign; the null xCpl_G04 is skipped
  EXPECT_EQ(l[2].substr(0, 26), "XNOME_E04=Acougue Sao Joao");
}

TEST(SAT, RepliesAreCutAtTheDelimiter) {
  TRetornoSAT r("|");
  EXPECT_EQ(r.LerRetornoEnvioSAT("P|K|06000|T"), "06000");
  EXPECT_EQ(r.FProtocolo, "P");
  EXPECT_EQ(r.FChave, "K");
  EXPECT_EQ(r.FDescricao, "|T");
  EXPECT_EQ(r.LerRetornoCancelamentoSAT("P2|07000|Cancelado|ok"), "07000");
  EXPECT_EQ(r.FProtocolo, "P2");
  EXPECT_EQ(r.FDescricao, "|Cancelado|ok");
  for (const char* data : {"2023-05-09", "20230509"}) {
    EXPECT_EQ(r.LerRetornoConsultaSAT(std::string("K9|x|06000|x|") + data + "|10:31:02|123|x|x|Autorizado|mais"),
              "06000");
    EXPECT_EQ(r.FDataEmissao, "09/05/2023") << data;
    EXPECT_EQ(r.FHoraEmissao, "10:31:02");
    EXPECT_EQ(r.FNumeroCupom, "123");
    EXPECT_EQ(r.FDescricao, "Autorizado");
    EXPECT_EQ(r.FChave, "K9");
  }
  // A date that is not one is an error naming it, never a wrong date.
  EXPECT_THROW(r.LerRetornoConsultaSAT("K9|x|06000|x|2023-5-9|10:31|1|x|x|A"), rtl::Exception);
  // Another delimiter than the coupon's.
  try {
    r.LerRetornoEnvioSAT("P;K;06000;T");
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_NE(std::string(e.what()).find("Delimitador de arquivo"), std::string::npos);
  }
  try {
    r.VerificarExcecaoSAT("erro|Exception|Falha na comunicação com o SAT");
    FAIL();
  } catch (const rtl::Exception& e) {
    EXPECT_STREQ(e.what(), " Falha na comunicação com o SAT");
  }
  EXPECT_NO_THROW(r.VerificarExcecaoSAT("P|K|06000|T"));
}

}  // namespace

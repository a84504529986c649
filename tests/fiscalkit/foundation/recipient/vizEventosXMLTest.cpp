#include "fiscalkit/foundation/vizEventosXML.h"

#include <gtest/gtest.h>

#include "Fixtures.h"

using namespace vizEventosXML;

namespace {

TEST(vizEventosXML, MasksTable) {
  struct Caso {
    const char* s;
    const char* m;
    bool ok;
  };
  for (auto c : {Caso{"2026-01-10T10:00:00", "####-##-##T##:##:##", true},
                 Caso{"2026-01-10T10:00:00", "####-##-##T##:##:##-##:##", false}, Caso{"ab", "&&", true},
                 Caso{"aB", "&&", false}, Caso{"aB", "&@", true}, Caso{"A1", "##", false}})
    EXPECT_EQ(TvizEventosXMLUtils::SeguePadrao(c.s, c.m), c.ok) << c.s << " " << c.m;
  EXPECT_EQ(TvizEventosXMLUtils::GetCodeUF("AN"), "91");
  EXPECT_EQ(TvizEventosXMLUtils::GetCodeUF("XX"), "");
  EXPECT_EQ(TvizEventosXMLUtils::EscapeXml("a<b&c"), "a&lt;b&amp;c");
  EXPECT_EQ(TvizEventosXMLUtils::UnEscapeXml("a&lt;b&amp;c"), "a<b&c");
  EXPECT_EQ(TvizEventosXMLUtils::ExtractEscapedContent("<r>&lt;retEnvEvento/&gt;</r>"), "<retEnvEvento/>");
  EXPECT_EQ(TvizEventosXMLUtils::ExtractEscapedContent("<r><![CDATA[<x/>]]></r>"), "<x/>");
}

TEST(vizEventosXML, RecipientFileJoinsEventAndAnswer) {
  const std::string ns = "http://www.portalfiscal.inf.br/nfe";
  std::string k = fixtures::Chave(1);
  std::string env = "<envEvento xmlns=\"" + ns +
                    "\"><evento versao=\"1.00\"><INFEVENTO_marker/><infEvento Id=\"ID110110" + k +
                    "01\"><tpEvento>110110</tpEvento></infEvento></evento><evento versao=\"1.00\"><infEvento "
                    "Id=\"x\"/></evento></envEvento>";
  std::string ret = "<retEnvEvento xmlns=\"" + ns +
                    "\"><retEvento versao=\"1.00\"><infEvento><cStat>135</cStat>"
                    "</infEvento></retEvento></retEnvEvento>";
  EXPECT_EQ(TvizEventosXMLUtils::ObterNumEventos(env), 2);
  EXPECT_EQ(TvizEventosXMLUtils::ObterEvento(2, env), "");
  TvizEventosXmlDestinatario b;
  b.LogEnvio = env;
  b.LogConsRec = ret;
  b.Template = "<procEventoNFe>%s%s</procEventoNFe>";
  std::string r = b.GerarXmlDestinatario();
  auto pe = r.find("<evento"), pr = r.find("<retEvento");
  ASSERT_NE(pe, std::string::npos);
  ASSERT_NE(pr, std::string::npos);
  EXPECT_LT(pe, pr);
}

}  // namespace

#include "fiscalkit/foundation/vizCTeXmlTomadorServico.h"

#include <gtest/gtest.h>

#include "../TempDir.h"
#include "Fixtures.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "platform/xml/Document.h"

using namespace vizCTeXmlTomadorServico;

namespace {

const std::string kNs = "http://www.portalfiscal.inf.br/cte";

std::string CTe(const std::string& k, const std::string& dig) {
  return "<CTe xmlns=\"" + kNs + "\"><infCte versao=\"4.00\" Id=\"CTe" + k +
         "\"><ide/></infCte>"
         "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><DigestValue>" +
         dig + "</DigestValue></Signature></CTe>";
}
std::string Prot(const std::string& k, const std::string& st, const std::string& dig) {
  return "<protCTe versao=\"4.00\"><infProt Id=\"CTe1\"><tpAmb>2</tpAmb><verAplic>v</verAplic><chCTe>" + k +
         "</chCTe><dhRecbto>2026-01-10T10:00:00-03:00</dhRecbto><nProt>135000000000009</nProt><digVal>" + dig +
         "</digVal><cStat>" + st + "</cStat><xMotivo>m</xMotivo></infProt></protCTe>";
}
const std::string kTemplate = "<cteProc xmlns=\"" + kNs + "\" versao=\"4.00\">%s%s</cteProc>";

TEST(vizCTeXmlTomadorServico, ReceiptBuildsOneFilePerAuthorisedCTe) {
  TempDir d;
  std::string k1 = fixtures::Chave(1), k2 = fixtures::Chave(2), rec = "351000000000002";
  d.Write("logs/env.xml",
          "<enviCTe xmlns=\"" + kNs + "\"><idLote>1</idLote>" + CTe(k1, "A") + CTe(k2, "B") + "</enviCTe>");
  d.Write("logs/rec.xml", "<retConsReciCTe xmlns=\"" + kNs + "\" versao=\"4.00\">" + Prot(k1, "100", "A") +
                              Prot(k2, "204", "B") + "</retConsReciCTe>");
  d.Write("dest/" + rec, "env-lot=env.xml\r\n");
  TvizCTeXmlTomadorServico b("");
  b.VersaoManual = vizCTeUtils::vm300;
  b.DiretorioLog = d.Path() + "logs/";
  b.DiretorioXmlTomadorServico = d.Path() + "dest/";
  b.LogConsRec = d.Path() + "logs/rec.xml";
  b.Template = kTemplate;
  b.GerarXmlTomadorServico(rec);
  std::string f = d.Read("dest/" + k1 + "-cte.xml");
  ASSERT_FALSE(f.empty());
  auto doc = xml::Document::Parse(f);
  EXPECT_EQ(doc.Root().Name(), "cteProc");
  EXPECT_EQ(doc.Root().Find("chCTe").Text(), k1);
  EXPECT_EQ(d.Read("dest/" + k2 + "-cte.xml"), "");
  EXPECT_EQ(d.Read("dest/" + rec), "");
}

TEST(vizCTeXmlTomadorServico, KeyQueryRebuildsProtocolOrWritesErrorFile) {
  TempDir d;
  std::string k = fixtures::Chave(3);
  d.Write("logs/env.xml", CTe(k, "A"));
  d.Write("dest/" + k, "env-lot=env.xml\r\n");
  struct Caso {
    std::string cStat;
    bool autorizado;
  };
  for (const auto& c : {Caso{"100", true}, Caso{"217", false}}) {
    d.Write("logs/cons.xml", "<retConsSitCTe xmlns=\"" + kNs + "\">" + Prot(k, c.cStat, "A") + "</retConsSitCTe>");
    TvizCTeXmlTomadorServico b("");
    b.DiretorioLog = d.Path() + "logs/";
    b.DiretorioXmlTomadorServico = d.Path() + "dest/";
    b.LogEnvio = d.Path() + "logs/env.xml";
    b.LogConsChave = d.Path() + "logs/cons.xml";
    b.ChaveCTe = k;
    b.Template = kTemplate;
    std::string r = b.GerarXmlTomadorServico();
    if (c.autorizado) {
      EXPECT_NE(r.find("<protCTe versao=\"4.00\"><infProt Id=\"CTe135000000000009\">"), std::string::npos) << r;
    } else {
      EXPECT_EQ(r, "O digVal encontrado no Xml de Envio A difere do digVal de processamento  ");
      EXPECT_EQ(d.Read("dest/Erro-" + k), r);
    }
  }
}

TEST(vizCTeXmlTomadorServico, AKeyThatIsNotDigitsNamesNoFile) {
  TempDir d;
  TvizCTeXmlTomadorServico b("");
  b.DiretorioXmlTomadorServico = d.Path() + "dest/";
  b.ChaveCTe = "../fora";
  b.Template = kTemplate;
  try {
    b.GerarXmlTomadorServico();
    ADD_FAILURE() << "accepted";
  } catch (const vizCTe::EvizCTeXmlTomadorServico& e) {
    EXPECT_NE(e.Message().find("\"../fora\""), std::string::npos) << e.Message();
  }
  EXPECT_EQ(d.Read("fora-cte.xml") + d.Read("Erro-../fora"), "");
}

TEST(vizCTeXmlTomadorServico, CancellationByEventChecksIdPerManualVersion) {
  std::string k = fixtures::Chave(4);
  std::string ped = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<eventoCTe xmlns=\"" + kNs +
                    "\"><infEvento Id=\"ID110111" + k + "001\"><chCTe>" + k +
                    "</chCTe><tpEvento>110111</tpEvento></infEvento></eventoCTe>";
  std::string ret = "<retEventoCTe xmlns=\"" + kNs + "\"><infEvento><cStat>135</cStat><chCTe>" + k +
                    "</chCTe></infEvento></retEventoCTe>";
  TvizCTeXmlCancelamentoDestinatario c4("", vizCTeUtils::vm400);
  c4.IdCTe = k;
  c4.Template = "<procEventoCTe>%s%s</procEventoCTe>";
  c4.SetLogPedCanc(ped);
  c4.SetLogRetCanc(ret);
  std::string r = c4.GerarXmlCancelamentoDestinatario();
  EXPECT_TRUE(xml::Document::IsWellFormed(r)) << r;
  EXPECT_EQ(r.find("\r\n"), std::string::npos);

  TvizCTeXmlCancelamentoDestinatario c3("", vizCTeUtils::vm300a);
  c3.IdCTe = k;
  c3.Template = c4.Template;
  c3.SetLogPedCanc(ped);
  c3.SetLogRetCanc(ret);
  EXPECT_THROW(c3.GerarXmlCancelamentoDestinatario(), vizCTe::EvizCTeNotaCanceladaDestinatario);
  EXPECT_THROW(c3.SetLogPedCanc("<x/>"), vizCTe::EvizCTeNotaCanceladaDestinatario);
}

}  // namespace

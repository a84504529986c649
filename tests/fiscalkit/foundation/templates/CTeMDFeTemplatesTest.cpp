// The CT-e and MDF-e template tables: their size and keys per version, well-formed texts once
// filled, and a row for each state exception and lookup rule.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "TemplateFill.h"
#include "fiscalkit/foundation/vizCTeMDFeTemplates.h"

using templatetest::Fill;
using templatetest::XmlProblem;
using vizCTeMDFeTemplates::ObterTemplateCTe;
using vizCTeMDFeTemplates::ObterTemplateMDFe;
using vizCTeMDFeTemplates::TabelaTemplatesCTe;
using vizCTeMDFeTemplates::TabelaTemplatesMDFe;

namespace {
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
}  // namespace

TEST(CTeTemplates, TableCountsPerVersionAndFolder) {
  const auto& t = TabelaTemplatesCTe();
  // The total equals the sum of the three versions checked below: 791 + 818 + 959 = 2568. Adding
  // or removing a template means changing both, and the folder counts if its folder is listed.
  ASSERT_EQ(t.size(), 2568u);
  std::map<std::string, int> porVersao;
  std::map<std::string, int> porPasta;  // "version\folder"
  for (const auto& [name, text] : t) {
    // Table names are stored in lower case. Lookups accept other case, as a row with "4.00\\SP"
    // shows further down, so a name stored with a capital would risk not being found.
    EXPECT_EQ(name, [&] {
      std::string l = name;
      for (auto& c : l) c = static_cast<char>(std::tolower(c));
      return l;
    }());
    EXPECT_FALSE(text.empty()) << name;
    // The first backslash ends the version and the last one ends the folder. For
    // "4.00\\sp\\status.xml" they are at 4 and 7, giving "4.00" and "4.00\\sp". For
    // "4.00\\consultadfe.xml" they are the same one, so the file counts for its version but for no
    // folder.
    const auto a = name.find('\\'), b = name.rfind('\\');
    ++porVersao[name.substr(0, a)];
    if (a != b) ++porPasta[name.substr(0, b)];
  }
  EXPECT_EQ(porVersao, (std::map<std::string, int>{{"3.00", 791}, {"3.00a", 818}, {"4.00", 959}}));
  const std::pair<const char*, int> pastas[] = {{"3.00\\sp", 29},  {"3.00a\\sp", 30}, {"4.00\\sp", 35},
                                                {"4.00\\pr", 37},  {"3.00\\epec", 6}, {"3.00a\\epec", 6},
                                                {"4.00\\epec", 8}, {"3.00\\ac", 29},  {"4.00\\to", 35}};
  for (const auto& [pasta, n] : pastas) EXPECT_EQ(porPasta[pasta], n) << pasta;
  // Reading porPasta[pasta] above inserts a folder that is missing, with count 0, so this size is
  // exact only when those checks have passed.
  EXPECT_EQ(porPasta.size(), 3u * 28u);  // 27 states and epec per version
}

TEST(CTeTemplates, EveryTextFilledIsWellFormedXml) {
  std::set<std::string> seen;
  for (const auto& [name, text] : TabelaTemplatesCTe()) {
    // Many names share one text, so each distinct text is checked once and a failure shows the
    // first name that carries it.
    if (!seen.insert(text).second) continue;
    // Starts as false, so the check fails unless the helper itself reports the placeholders as
    // known.
    bool known = false;
    templatetest::CountPlaceholders(text, &known);
    EXPECT_TRUE(known) << name;
    EXPECT_EQ(XmlProblem(Fill(text)), "") << name << "\n" << text;
  }
  for (const auto& [name, text] : TabelaTemplatesMDFe()) {
    EXPECT_EQ(XmlProblem(Fill(text)), "") << name << "\n" << text;
    EXPECT_EQ(Fill(text), templatetest::FormatFill(text)) << name;  // "%S" fills as "%s"
  }
}

// One lookup and what its text must show: all parts of has, and none of hasNot.
struct Row {
  const char* key;
  std::vector<std::string> has;
  std::vector<std::string> hasNot;
};

TEST(CTeTemplates, StateExceptionsAndVersionRules) {
  // The tag followed at once by descEvento means no namespace on it. Which state has the namespace
  // swaps between versions: in 3.00 it is go and not sp, in 3.00a and 4.00 it is sp and not go.
  const std::string semNs = "<evPrestDesacordo><descEvento>";
  const std::string comNs = "<evPrestDesacordo xmlns=\"http://www.portalfiscal.inf.br/cte\">";
  // Parts are matched exactly, letter case and closing quote included, because names differ only
  // slightly: consStatServCte in 3.00 is consStatServCTe in 4.00, and the quote after
  // CteStatusServico rules out a longer service name. The rows that forbid "Header" are all 4.00
  // envelopes, as the 3.00 and 3.00a ones carry the state code in a cteCabecMsg header. For the
  // event envelope, mt uses the soap12 prefix and ms the soap prefix.
  const std::vector<Row> rows = {
      {"4.00\\SP\\status_soap.xml", {"wsdl/CTeStatusServicoV4\">%s</cteDadosMsg>"}, {"Header"}},
      {"3.00\\sp\\status_soap.xml", {"<soap12:Header><cteCabecMsg", "wsdl/CteStatusServico\""}, {}},
      {"3.00\\sp\\status.xml", {"<consStatServCte", "<tpAmb>%s</tpAmb><xServ>STATUS"}, {"cUF"}},
      {"4.00\\sp\\status.xml", {"<consStatServCTe", "<tpAmb>%s</tpAmb><cUF>%s</cUF>"}, {}},
      {"3.00\\go\\desacordo.xml", {comNs}, {}},
      {"3.00\\sp\\desacordo.xml", {semNs}, {}},
      {"3.00a\\go\\desacordo.xml", {semNs}, {}},
      {"3.00a\\sp\\desacordo.xml", {comNs}, {}},
      {"4.00\\go\\desacordo.xml", {semNs}, {}},
      {"4.00\\sp\\desacordo.xml", {comNs}, {}},
      {"4.00\\mt\\envioeventoct_soap.xml", {"<soap12:Envelope", "wsdl/CTeRecepcaoEventoV4"}, {"Header", "<soap:"}},
      {"4.00\\ms\\envioeventoct_soap.xml", {"<soap:Envelope", "<soap:Body><cter:cteDadosMsg>"}, {"Header", "soap12"}},
      {"3.00\\mt\\envioeventoct_soap.xml", {"<soap12:Header><cteCabecMsg><cUF>%s</cUF>"}, {}},
      {"3.00a\\ms\\envioeventoct_soap.xml", {"<soap:Header><cter:cteCabecMsg><cter:cUF>%s</cter:cUF>"}, {}},
      {"3.00a\\sp\\enviarctsinc_soap.xml", {"encoding=\"UTF-8\"", "wsdl/CteRecepcaoSinc\"", "<soap12:Header>"}, {}},
      {"4.00\\sp\\enviarctsinc_soap.xml", {"encoding=\"UTF-8\"", "wsdl/CTeRecepcaoSincV4\""}, {"Header"}},
      {"4.00\\pr\\enviarctsinc_simp_soap.xml", {"wsdl/CTeRecepcaoSimpV4\"", "encoding=\"UTF-8\""}, {}},
      {"3.00\\sp\\consultaprotocolo_soap.xml", {"wsdl/CteConsulta\""}, {}},
      {"4.00\\sp\\consultaprotocolo_soap.xml", {"wsdl/CTeConsultaV4\""}, {"Header"}},
      {"3.00\\sp\\assinar_cancelamento.xml", {"<?xml version=\"1.0\"?><cancCTe", "versao=\"3.00\""}, {}},
      {"3.00a\\sp\\envioxml_dest.xml", {"<cteProc versao=\"3.00\""}, {}},
      {"4.00\\sp\\envioxml_dest.xml", {"<cteProc versao=\"4.00\""}, {}},
      {"4.00\\consultadfe_soap.xml",
       {"xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"", "<cteDistDFeInteresse"},
       {}},
      {"3.00\\epec\\pedido_enviarepeccte.soap",
       {"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<soap12:Envelope", "\r\n  <soap12:Header>\r\n    <cteCabecMsg",
        "\r\n      <cUF>%s</cUF>\r\n", "xmlns:xsi=\"http://www.portalfiscal.inf.br/cte\""},
       {"\n\n"}},
      {"4.00\\epec\\pedido_enviarepeccte.soap",
       {"\r\n  <soap12:Body>\r\n    <cteDadosMsg", "CTeRecepcaoEventoV4"},
       {"Header"}},
      {"4.00\\epec\\insucessoentrega.xml", {"<evIECTe"}, {}},
      {"3.00\\sp\\envioevento.xml", {"<detEvento versaoEvento=\"%s\">%s</detEvento>"}, {}},
  };
  for (const auto& r : rows) {
    // The key goes in as written, so the first row also tests that the upper-case "SP" finds the
    // lower-case entry.
    const std::string t = ObterTemplateCTe(r.key);
    // An unknown key gives an empty text, which would satisfy each hasNot part, so the row must
    // stop here.
    ASSERT_FALSE(t.empty()) << r.key;
    for (const auto& s : r.has) EXPECT_TRUE(Has(t, s)) << r.key << ": missing " << s << "\n" << t;
    for (const auto& s : r.hasNot) EXPECT_FALSE(Has(t, s)) << r.key << ": has " << s << "\n" << t;
  }
}

TEST(CTeTemplates, KeysThatFindNothing) {
  // Letter case is the only thing a lookup forgives: a forward slash or a space at either end
  // finds nothing. Nor does it fall back to another folder or version. The enviarctsinc_soap.xml
  // template is there for sp in 3.00a and 4.00, yet asking for it in 3.00 gives an empty text.
  for (const std::string key : {"4.00/sp/status_soap.xml", "4.00\\sp\\status_soap.xml ", " 4.00\\sp\\status_soap.xml",
                                "3.00\\sp\\enviarctsinc_soap.xml", "4.00\\sp\\enviarctsinc_simp_soap.xml",
                                "3.00\\sp\\insucessoentrega.xml", "3.00\\insucessoentrega.xml", "status_soap.xml",
                                "4.00\\an\\status.xml", "5.00\\sp\\status.xml", "3.00\\epec\\status.xml", ""})
    EXPECT_EQ(ObterTemplateCTe(key), "") << key;
  // The simplified synchronous envelope is in Paraná's folder only.
  int found = 0;
  // Has adds 1 for each name that contains the file name, so the sum counts entries over all
  // versions and folders.
  for (const auto& [name, text] : TabelaTemplatesCTe()) found += Has(name, "enviarctsinc_simp_soap.xml");
  EXPECT_EQ(found, 1);
}

TEST(CTeTemplates, SameTextWhereverTheFileIs) {
  // The same template can be reached both directly under the version and inside a state's folder,
  // and the two copies must not drift apart when one is edited.
  EXPECT_EQ(ObterTemplateCTe("4.00\\consultadfe.xml"), ObterTemplateCTe("4.00\\sp\\consultadfe.xml"));
  EXPECT_EQ(ObterTemplateCTe("4.00\\insucessoentrega.xml"), ObterTemplateCTe("4.00\\pr\\insucessoentrega.xml"));
  EXPECT_EQ(ObterTemplateCTe("3.00\\epec\\envioevento.xml"), ObterTemplateCTe("3.00\\rs\\envioevento.xml"));
  EXPECT_EQ(ObterTemplateCTe("3.00\\sp\\status_soap.xml"), ObterTemplateCTe("3.00a\\sp\\status_soap.xml"));
  // The counterpart: equal file names in different versions may hold different texts, so a version
  // cannot simply borrow another's template.
  EXPECT_NE(ObterTemplateCTe("3.00\\sp\\cancxml_dest.xml"), ObterTemplateCTe("4.00\\sp\\cancxml_dest.xml"));
}

TEST(MDFeTemplates, TableAndLookups) {
  const auto& t = TabelaTemplatesMDFe();
  ASSERT_EQ(t.size(), 31u);
  // The table keeps its own order, not byte order: '.' sorts before '_', so
  // pedido_status_300b.soap would come after pedido_status.xml, yet the latter is last. A binary
  // search by name would therefore miss entries.
  EXPECT_EQ(t.front().first, "consulta_dfe_300a.soap");
  EXPECT_EQ(t.back().first, "pedido_status.xml");
  EXPECT_EQ(ObterTemplateMDFe("PEDIDO_STATUS_300B.SOAP"), ObterTemplateMDFe("pedido_status_300b.soap"));
  // Keeps the comparison above honest, since two failed lookups would also be equal.
  EXPECT_FALSE(ObterTemplateMDFe("pedido_status_300b.soap").empty());
  // Two names, one text: a change to either must be made to both.
  EXPECT_EQ(ObterTemplateMDFe("evento_envio.xml"), ObterTemplateMDFe("estruturaenvioevento.txt"));
  EXPECT_EQ(ObterTemplateMDFe("pedido_status_300c.soap"), "");
  // MDF-e names have no version or folder part, so a key in the CT-e form finds nothing.
  EXPECT_EQ(ObterTemplateMDFe("3.00\\sp\\status.xml"), "");
}

TEST(MDFeTemplates, EnvelopeForms) {
  // In the pairs listed, the 300a envelope has a header block and the 300b one does not. Blanks
  // and CRLFs count as part of the text: the four spaces after "<soap12:Header>" must be in
  // pedido_consultanaoencerradas_300a.soap and must not be in its 300b form. Some envelopes must
  // also start without an XML declaration. "%S" and "%s" are told apart here, although both fill
  // alike.
  const std::vector<Row> rows = {
      {"pedido_status_300a.soap",
       {"<soap:Header><mdf:mdfeCabecMsg><mdf:cUF>%s</mdf:cUF>", "wsdl/MDFeStatusServico\""},
       {}},
      {"pedido_status_300b.soap", {"<soap:Body><mdf:mdfeDadosMsg>%s"}, {"Header"}},
      {"pedido_consultanaoencerradas_300a.soap", {"<soap12:Header>    <mdfeCabecMsg xmlns="}, {}},
      {"pedido_consultanaoencerradas_300b.soap", {"<soap12:Body><mdfeDadosMsg xmlns="}, {"Header", "    "}},
      {"evento_envio_300a.soap",
       {"<soap:Envelope xmlns:mdf=\"http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeRecepcaoEvento\" xmlns:soap="},
       {"<?xml"}},
      {"consulta_dfe_300a.soap", {"?>\r\n<soap12:Envelope", "\r\n  <soap12:Header>\r\n    <mdfeCabecMsg"}, {}},
      {"consulta_dfe_300b.soap", {"\r\n  <soap12:Body>\r\n    <mdfeDadosMsg"}, {"Header"}},
      {"pedido_consultasit_300a.soap",
       {"xmlns=\"http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeConsulta\"><soap:Header><mdfeCabecMsg><cUF>"},
       {}},
      {"pedido_consultasit.xml", {"<consSitMDFe versao=\"%s\" xmlns="}, {}},
      {"eventoxml_dest.xml", {"<?xml version=\"1.0\" encoding=\"UTF-8\" ?><procEventoMDFe"}, {}},
      {"evento_cancelar.xml", {"<detEvento versaoEvento=\"%s\"><evCancMDFe>"}, {}},
      {"evento_inclusaodfe.xml", {"<detEvento versaoEvento=\"%S\"><evIncDFeMDFe xmlns="}, {}},
      {"evento_pagamento_operacao.xml", {"<detEvento versaoEvento=\"%S\">%s</detEvento>"}, {}},
      {"estruturaenvio.txt", {"<idLote>0</idLote><MDFe xmlns="}, {}},
      {"envio.soap", {"xmlns:mdf=\"http://www.portalfiscal.inf.br/mdfe/wsdl/MDFeRecepcao\""}, {"<?xml"}},
      {"enviosinc.soap", {"<soap12:Envelope xmlns:xsi=", "wsdl/MDFeRecepcaoSinc"}, {"<?xml"}},
  };
  for (const auto& r : rows) {
    const std::string t = ObterTemplateMDFe(r.key);
    ASSERT_FALSE(t.empty()) << r.key;
    for (const auto& s : r.has) EXPECT_TRUE(Has(t, s)) << r.key << ": missing " << s << "\n" << t;
    for (const auto& s : r.hasNot) EXPECT_FALSE(Has(t, s)) << r.key << ": has " << s << "\n" << t;
  }
}

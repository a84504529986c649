// Reading an NF-e XML back into the document model: the reviewed batch read back gives the same
// infNFe, the protocol data reach the caller, and the per-package reading rules.
#include <gtest/gtest.h>

#include <filesystem>

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfe_model/NFeText.h"
#include "fiscalkit/nfe_model/TvizNFeConvXmlToDataset.h"
#include "fiscalkit/nfe_model/TvizNFeConverter.h"
#include "platform/crypto/Certificate.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/xml/SchemaValidator.h"

using namespace vizNFeModel;

namespace {

const std::string kDict = std::string(KORDA_SOURCE_DIR) + "/fiscalkit/nfe_model/data/NFeDataSets.xml";
const std::string kGolden = std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/nfe_model/golden/";
const std::string kNs = "http://www.portalfiscal.inf.br/nfe";

std::vector<std::string> GoldenLines() {
  std::string s;
  EXPECT_TRUE(ReadFileText(kGolden + "batch_pl009o.xml", s));
  return SplitLines(s);
}

struct Read {
  std::unique_ptr<TvizNFeDataSets> ds;
  std::vector<std::string> prot;
};

Read ReadXml(const std::string& xml, vizNFeUtils::TVersaoEsquema v = vizNFeUtils::pl_009o) {
  vizGov::TvizGovUtils utils;
  TvizNFeConvXmlToDataset r(utils);
  r.XmlDicionario = kDict;
  r.VersaoEsquema = v;
  r.Xml = xml;
  Read out;
  out.ds = r.ConvertDataset();
  out.prot = r.DadosAutorizacao;
  return out;
}

std::string Replace(std::string s, const std::string& a, const std::string& b) {
  auto p = s.find(a);
  EXPECT_NE(p, std::string::npos) << a;
  if (p != std::string::npos) s.replace(p, a.size(), b);
  return s;
}

// A signed-looking nfeProc around an infNFe, in the layout's namespace.
std::string Proc(const std::string& infNFe, const std::string& versao = "4.00") {
  return "<nfeProc xmlns=\"" + kNs + "\" versao=\"" + versao + "\"><NFe xmlns=\"" + kNs + "\">" + infNFe +
         "</NFe><protNFe versao=\"" + versao +
         "\"><infProt Id=\"ID135240000012345\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL_009_V4</verAplic>"
         "<chNFe>35240512345678000195550010000010011000012342</chNFe><dhRecbto>2024-05-10T10:01:02-03:00</dhRecbto>"
         "<nProt>135240000012345</nProt><digVal>abc=</digVal><cStat>100</cStat>"
         "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>";
}

}  // namespace

TEST(NFeXmlToDataset, GoldenDocumentsReadBackToTheSameInfNFe) {
  const auto lines = GoldenLines();
  ASSERT_EQ(lines.size(), 2u);
  for (const auto& line : lines) {
    Read r = ReadXml(line);
    ASSERT_EQ(r.ds->LoteNFe().size(), 1u);
    EXPECT_EQ(r.ds->LoteNFe()[0], line);
    // Wrapped in a namespaced nfeProc the reading is the same.
    EXPECT_EQ(ReadXml(Proc(line)).ds->LoteNFe()[0], line);
  }
}

TEST(NFeXmlToDataset, ProtocolDataReachTheCaller) {
  const std::string line = GoldenLines()[0];
  EXPECT_EQ(ReadXml(Proc(line)).prot,
            (std::vector<std::string>{"tpAmb=2", "verAplic=SP_NFE_PL_009_V4",
                                      "chNFe=35240512345678000195550010000010011000012342",
                                      "dhRecbto=2024-05-10T10:01:02-03:00", "nProt=135240000012345",
                                      "digVal=abc=", "cStat=100", "xMotivo=Autorizado o uso da NF-e"}));
  EXPECT_EQ(ReadXml(line).prot, (std::vector<std::string>{"tpAmb=", "verAplic=", "chNFe=", "dhRecbto=", "nProt=",
                                                          "digVal=", "cStat=", "xMotivo="}));

  // Through the facade: the dictionary comes from <templates>/Conversor and the caller gets both
  // the document set and the protocol data.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("korda-xml2ds-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "Conversor");
  std::filesystem::copy_file(kDict, dir / "Conversor/NFeDataSets.xml",
                             std::filesystem::copy_options::overwrite_existing);
  TvizNFeConverter facade;
  facade.SetDiretorioTemplates(dir.string());
  std::vector<std::string> prot;
  auto ds = ConvertXmlToDataSet(facade, Proc(line), "4.00", vizNFeUtils::pl_009o, false, &prot);
  EXPECT_EQ(ds->LoteNFe().at(0), line);
  EXPECT_EQ(prot.at(4), "nProt=135240000012345");
  EXPECT_THROW(ConvertXmlToDataSet(facade, line, "4.00", vizNFeUtils::pl_009o, true),
               vizNFe::EvizTemplateNotFoundException);  // no export dictionary there
  std::filesystem::remove_all(dir);
}

TEST(NFeXmlToDataset, ServiceTotalsComeFromTheServiceElement) {
  const std::string line = GoldenLines()[0];
  const std::string iss =
      "<ISSQNtot><vServ>10.00</vServ><vBC>9.00</vBC><vISS>0.45</vISS><vPIS>0.07</vPIS>"
      "<vCOFINS>0.30</vCOFINS><vOutro>1.00</vOutro></ISSQNtot>";
  struct Case {
    vizNFeUtils::TVersaoEsquema pkg;
    bool withIss;
    std::string vBC19, vPIS21, vOutro22c;
  };
  // Without ISSQNtot the service totals stay empty although ICMSTot holds vBC, vPIS and vOutro;
  // pl_008a does not read vOutro of the service totals.
  const Case cases[] = {{vizNFeUtils::pl_009o, false, "", "", ""},
                        {vizNFeUtils::pl_009o, true, "9.00", "0.07", "1.00"},
                        {vizNFeUtils::pl_008a, true, "9.00", "0.07", "0.00"}};
  for (const auto& c : cases) {
    std::string xml = c.withIss ? Replace(line, "</ICMSTot>", "</ICMSTot>" + iss) : line;
    Read r = ReadXml(xml, c.pkg);
    auto* w = r.ds->FindDataSet("W");
    EXPECT_EQ(w->FieldByName("vBC_W03")->AsString(), "2550.00");
    EXPECT_EQ(w->FieldByName("vBC_W19")->AsString(), c.vBC19) << c.pkg;
    EXPECT_EQ(w->FieldByName("vPIS_W21")->AsString(), c.vPIS21) << c.pkg;
    EXPECT_EQ(w->FieldByName("vOutro_W22c")->AsString(), c.vOutro22c) << c.pkg;
  }
}

TEST(NFeXmlToDataset, VersionFollowsThePackageAndReferencesTheXml) {
  // The older layouts compose the key from dEmi, which a 4.00 document does not carry.
  const std::string line = GoldenLines()[0];
  const std::string withDEmi = Replace(line, "<dhSaiEnt>", "<dEmi>2024-05-10</dEmi><dhSaiEnt>");
  struct Case {
    vizNFeUtils::TVersaoEsquema pkg;
    const char* versao;
  };
  for (const Case& c : {Case{vizNFeUtils::pl_005d, "1.10"}, Case{vizNFeUtils::pl_006e, "2.00"},
                        Case{vizNFeUtils::pl_008i2, "3.10"}, Case{vizNFeUtils::pl_009, "4.00"}}) {
    vizGov::TvizGovUtils utils;
    TvizNFeConvXmlToDataset r(utils);
    r.XmlDicionario = kDict;
    r.VersaoEsquema = c.pkg;
    r.Xml = withDEmi;
    auto ds = r.ConvertDataset();
    EXPECT_EQ(ds->Campo("versao_A02")->AsString(), c.versao);
  }
  // The XML says 4.00, so the reference uses the 3.10 ids even when read into a 2.00 package.
  Read r = ReadXml(withDEmi, vizNFeUtils::pl_006e);
  auto* nref = r.ds->FindDataSet("NREF");
  nref->First();
  EXPECT_EQ(nref->FieldByName("refNFe_BA02")->AsString(), "35240512345678000195550010000009991000012347");
  EXPECT_EQ(nref->FieldByName("refNFe_B13")->AsString(), "");
}

TEST(NFeXmlToDataset, RepeatedGroupsGetOneRecordEach) {
  const std::string line = GoldenLines()[0];
  // Two volumes with one seal each: both seals follow both volumes; obsCont takes its attribute.
  std::string xml =
      Replace(line, "<transp><modFrete>9</modFrete></transp>",
              "<transp><modFrete>9</modFrete><vol><qVol>1</qVol><lacres><nLacre>A1</nLacre></lacres></vol>"
              "<vol><qVol>2</qVol><lacres><nLacre>B2</nLacre></lacres></vol></transp>");
  xml = Replace(xml, "</infCpl>", "</infCpl><obsCont xCampo=\"Lote\"><xTexto>L-77</xTexto></obsCont>");
  Read r = ReadXml(xml);
  auto* vol = r.ds->FindDataSet("VOL");
  auto* lacre = r.ds->FindDataSet("LACRE");
  auto* obs = r.ds->FindDataSet("OBSCONT");
  r.ds->Package().SetActiveMasterSource(false);
  EXPECT_EQ(vol->RecordCount(), 2);
  EXPECT_EQ(lacre->RecordCount(), 2);
  obs->First();
  EXPECT_EQ(obs->FieldByName("xCampo_Z05")->AsString(), "Lote");
  EXPECT_EQ(obs->FieldByName("xTexto_Z06")->AsString(), "L-77");
  auto* i80 = r.ds->FindDataSet("I80");
  std::vector<std::string> lots;
  for (i80->First(); !i80->Eof(); i80->Next())
    if (!i80->FieldByName("nLote_I81")->AsString().empty()) lots.push_back(i80->FieldByName("nLote_I81")->AsString());
  EXPECT_EQ(lots, (std::vector<std::string>{"LOTE001", "LOTE002"}));
}

// The layout's texts hold no line break and the batch is one document per line: a value that
// carries a line break, raw (an indented or hand-edited file) or as a character reference, is
// refused, naming its field, in the document's groups, its items and its attributes alike.
TEST(NFeXmlToDataset, AValueWithALineBreakIsRefusedNamingItsField) {
  const std::string golden = GoldenLines()[0];
  struct Caso {
    std::string de, para, campo;
  };
  const Caso casos[] = {
      {"<natOp>VENDA DE PRODUCAO", "<natOp>VENDA\r\nDE PRODUCAO", "natOp_B04"},
      {"<xProd>CARNE BOVINA", "<xProd>CARNE\nBOVINA", "xProd_I04"},
      {"<dhEmi>2024-05-10T10:00:00-03:00", "<dhEmi>2024-05-10T10:00:00\r-03:00", "dhEmi_B09"},
      {"<infCpl>Pedido 4711", "<infCpl>Pedido\n4711", "infCpl_Z03"},
      // As references: the selected markup writes a CR back as "&#13;", an LF as itself.
      {"<xProd>CARNE BOVINA", "<xProd>CARNE&#13;BOVINA", "xProd_I04"},
      {"<xProd>CARNE BOVINA", "<xProd>CARNE&#x0a;BOVINA", "xProd_I04"},
      {"<infCpl>Pedido 4711", "<infCpl>Pedido&#xD;4711", "infCpl_Z03"},
      {"<det nItem=\"1\">", "<det nItem=\"1&#10;\">", "nItem_H02"},  // a reference in an attribute
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.campo);
    const std::string xml = Replace(golden, k.de, k.para);
    try {
      ReadXml(xml);
      ADD_FAILURE() << "a line break read into " << k.campo;
    } catch (const vizNFe::EvizNFeDataSetException& e) {
      EXPECT_EQ(e.Message(), "O campo " + k.campo + " contém uma quebra de linha, que o leiaute da NF-e não admite.");
    }
  }
  // Indentation between the elements is no value: an indented document reads as the line itself.
  std::string indentado = golden;
  for (const char* t : {"<ide>", "<emit>", "<det ", "<total>", "</infNFe>"})
    indentado = Replace(indentado, t, std::string("\r\n  ") + t);
  EXPECT_EQ(ReadXml(indentado).ds->LoteNFe().at(0), golden);
  // Other references are no line break ("&#130;" and "&#x10D;" begin as two of them do).
  const Read outras = ReadXml(Replace(golden, "<xProd>CARNE BOVINA", "<xProd>CARNE&#130;&#x10D; BOVINA"));
  EXPECT_EQ(outras.ds->LoteNFe().size(), 1u);
}

TEST(NFeXmlToDataset, TheDocumentKeepsItsKeyAndItsQrCode) {
  // The public NFC-e sample: its key's check digit is wrong as published. Read back it keeps its
  // own key (reported), its QR code and address, and writes a document the schema accepts.
  std::string sample;
  ASSERT_TRUE(ReadFileText(std::string(KORDA_SAMPLES_DIR) + "/nfe/nfce_com_qrcode.xml", sample));
  vizGov::TvizGovUtils utils;
  TvizNFeConvXmlToDataset r(utils);
  r.XmlDicionario = kDict;
  r.Xml = sample;
  auto ds = r.ConvertDataset();
  const std::string infNFe = ds->LoteNFe().at(0);
  const std::string id = vizNFeUtils::ObterIdNota(sample);
  EXPECT_NE(infNFe.find("Id=\"" + id + "\""), std::string::npos) << id;
  ASSERT_EQ(r.Avisos.size(), 1u);
  EXPECT_NE(r.Avisos[0].find(id.substr(3) + " tem dígito verificador 9; o calculado é 8"), std::string::npos)
      << r.Avisos[0];
  const std::string qr = vizNFeUtils::GetValueTag("urlChave", sample);
  EXPECT_NE(infNFe.find("</infNFe><infNFeSupl><qrCode>"), std::string::npos);
  EXPECT_NE(infNFe.find("<urlChave>" + qr + "</urlChave></infNFeSupl>"), std::string::npos) << qr;

  auto certs = crypto::MakeTestCertificates();
  auto cert = crypto::Certificate::FromPem(certs.company.certificatePem, certs.company.privateKeyPem);
  xml::SchemaValidator validator(std::string(KORDA_SCHEMA_DIR) + "/nfe/PL_009_V4");
  validator.AddSchema(kNs, "nfe_v4.00.xsd");
  const std::string nfe = crypto::SignXml("<NFe xmlns=\"" + kNs + "\">" + infNFe + "</NFe>", "infNFe", cert);
  for (const auto& e : validator.ValidateText(nfe)) ADD_FAILURE() << e.text;

  // Data the model does not hold would vanish on the next write: the difference is reported (the
  // published documents above read back whole).
  const std::string golden = GoldenLines()[0];
  {
    vizGov::TvizGovUtils u;
    TvizNFeConvXmlToDataset obs(u);
    obs.XmlDicionario = kDict;
    obs.Xml = Replace(golden, "</imposto></det>",
                      "</imposto><obsItem><obsCont xCampo=\"a\"><xTexto>b</xTexto></obsCont></obsItem></det>");
    obs.ConvertDataset();
    ASSERT_EQ(obs.Avisos.size(), 1u);
    EXPECT_EQ(obs.Avisos[0].rfind("O documento escrito difere do lido a partir de", 0), 0u) << obs.Avisos[0];
    EXPECT_NE(obs.Avisos[0].find("<obsItem>"), std::string::npos) << obs.Avisos[0];
    EXPECT_TRUE(ReadXml(golden).ds->LoteNFe().size() == 1);
  }
  // Fields that no longer give the document's key are an error, not a new key.
  try {
    ReadXml(Replace(golden, "<nNF>1001</nNF>", "<nNF>1002</nNF>"));
    ADD_FAILURE() << "a key that does not match its fields";
  } catch (const vizNFe::EvizNFeDataSetException& e) {
    EXPECT_EQ(e.Message(),
              "A chave de acesso 35240512345678000195550010000010011000012342 do documento não "
              "corresponde aos seus campos (35240512345678000195550010000010021000012340).");
  }
}

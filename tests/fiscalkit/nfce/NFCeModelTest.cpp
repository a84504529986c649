// The NFC-e document model: the same coupon typed under each schema package against reviewed
// golden texts, signed documents against the official schemas and xmlsec1, and the writers' and
// verbs' edge cases.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "NFCeAmbiente.h"
#include "NFCeFixture.h"
#include "fiscalkit/nfce/TvizNFCeConvXmlToDataset.h"
#include "fiscalkit/nfce/TvizNFCeConverter.h"
#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/QrCode.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/xml/Document.h"
#include "platform/xml/Node.h"
#include "platform/xml/SchemaValidator.h"
#include "tests/support/Command.h"

using namespace vizNFCeModel;
using namespace vizNFCeUtils;
namespace fs = std::filesystem;

namespace {

const std::string kDados = std::string(KORDA_SOURCE_DIR) + "/fiscalkit/nfce/data/";
const std::string kGolden = std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/nfce/golden/";
const std::string kSchemas = std::string(KORDA_SCHEMA_DIR) + "/nfe/PL_009_V4/";

std::string Ler(const std::string& aPath) {
  std::ifstream in(aPath, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A fresh folder under the system's temporary one, removed at the end of the test.
struct Pasta {
  fs::path p;
  Pasta() {
    p = fs::temp_directory_path() /
        ("nfce_model_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
         std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
  }
  ~Pasta() { fs::remove_all(p); }
};

// A document set of the package with its family's dictionary and a log folder.
void Preparar(TvizNFCeDataSets& ds, TVersaoEsquema v, const std::string& aLog) {
  ds.SetVersaoEsquema(v);
  ds.SetXMLDicionario(ArquivoDicionarioNFCe(kDados, v));
  ds.SetDiretorioLogErro(aLog);
}

// The coupon with field lines of item 1 (and document fields) changed or added before its save.
nfce_fixture::Linhas Com(nfce_fixture::Linhas l, const nfce_fixture::Linhas& aItem,
                         const nfce_fixture::Linhas& aDocumento = {}) {
  auto it = l.begin();
  while (it->first != "SALVARITEM") ++it;
  l.insert(it, aItem.begin(), aItem.end());
  l.insert(l.end() - 1, aDocumento.begin(), aDocumento.end());
  return l;
}

// The infNFe text of one coupon typed under the package.
std::string Escrever(TVersaoEsquema v, const nfce_fixture::Linhas& linhas, const std::string& aLog) {
  TvizNFCeDataSets ds;
  Preparar(ds, v, aLog);
  nfce_fixture::Tipar(ds, linhas);
  EXPECT_EQ(ds.LoteNFCe().size(), 1u);
  return ds.LoteNFCe().empty() ? std::string() : ds.LoteNFCe()[0];
}

// The text between the first "<aTag" and its closing tag (both included), or empty.
std::string Elemento(const std::string& aXml, const std::string& aTag, std::size_t aDe = 0) {
  const auto a = aXml.find("<" + aTag + ">", aDe);
  if (a == std::string::npos) return {};
  const auto b = aXml.find("</" + aTag + ">", a);
  return aXml.substr(a, b + aTag.size() + 3 - a);
}

}  // namespace

TEST(NFCeModel, TheCouponOfEachPackageEqualsItsReviewedGoldenText) {
  Pasta d;
  struct Caso {
    TVersaoEsquema v;
    const char* golden;
  } casos[] = {{pl_006n, "pl_006n"}, {pl_007a, "pl_007a"}, {pl_008a, "pl_008a"}, {pl_008c, "pl_008a"},
               {pl_008g, "pl_008g"}, {pl_008h, "pl_008h"}, {pl_008i, "pl_008h"}, {pl_008i1, "pl_008h"},
               {pl_009, "pl_009"},   {pl_009g, "pl_009g"}, {pl_009k, "pl_009k"}, {pl_009m, "pl_009m"},
               {pl_009n, "pl_009n"}, {pl_009o, "pl_009n"}};
  const bool gravar = std::getenv("KORDA_NFCE_GRAVAR_GOLDEN") != nullptr;
  for (const auto& c : casos) {
    const std::string xml = Escrever(c.v, nfce_fixture::Cupom(c.v), d.p.string());
    const std::string arquivo = kGolden + c.golden + ".xml";
    if (gravar && VersaoEsquemaToStr(c.v) == c.golden) std::ofstream(arquivo, std::ios::binary) << xml << "\n";
    EXPECT_EQ(xml + "\n", Ler(arquivo)) << VersaoEsquemaToStr(c.v);
  }
}

TEST(NFCeModel, SignedDocumentsPassTheOfficialSchemaAndXmlsec1AndTheirKeysCheck) {
  Pasta d;
  auto certs = crypto::MakeTestCertificates();
  auto cert = crypto::Certificate::FromPem(certs.company.certificatePem, certs.company.privateKeyPem);
  std::ofstream((d.p / "ca.pem").string()) << certs.ca.certificatePem;
  struct Caso {
    TVersaoEsquema v;
    const char* esquema;
  } casos[] = {{pl_008i, "nfe_v3.10.xsd"}, {pl_009n, "nfe_v4.00.xsd"}, {pl_009o, "nfe_v4.00.xsd"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(VersaoEsquemaToStr(c.v));
    // The QR code of layout 2.00 for the key the fields give (as the component fills it).
    const std::string chave = MontarChaveNFe("2026-12-18T10:00:00-03:00", "35", "11222333000181", "65", "1", "1001",
                                             "1", "00000123");
    // Layout 3.10 takes the QR code of layout 1.00 (emission date and digest value in hex).
    const std::string qr =
        c.v >= pl_009 ? MontarUrlQRCodeNFCeV2(chave, "2", "", "11222333000181", "", "60.00", "", "", "2",
                                              "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode", "000001",
                                              "CSC0123456789", "https://www.nfce.fazenda.sp.gov.br/qrcode", "1")
                      : MontarUrlQRCodeNFCeV1(chave, "100", "12345678909", "11222333000181",
                                              TextoParaHexa("2026-12-18T10:00:00-03:00"), "60.00", "5.40",
                                              TextoParaHexa("Zm9vYmFyMDEyMzQ1Njc4OTAxMjM="), "2",
                                              "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode", "000001",
                                              "CSC0123456789", "https://www.nfce.fazenda.sp.gov.br/qrcode");
    const std::string xml = Escrever(c.v, nfce_fixture::Cupom(c.v, 2, "1001", qr), d.p.string());
    ASSERT_EQ(ExtrairChaveNFe(xml), chave);
    EXPECT_TRUE(ValidarDigitoChaveNFe(chave, vm60));
    if (c.v >= pl_009) {
      // The hash is SHA-1 over "key|2|tpAmb|idCSC" followed by the CSC, in upper-case hex.
      const auto h = test_support::RunCommand("printf '%s' '" + chave + "|2|2|1CSC0123456789' | sha1sum");
      std::string hash = h.out.substr(0, 40);
      for (char& ch : hash) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      EXPECT_EQ(qr, "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=" + chave + "|2|2|1|" + hash);
      EXPECT_NE(xml.find("<infNFeSupl><qrCode>" + qr + "</qrCode><urlChave>"), std::string::npos);
    }
    const std::string nfe = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">" + xml + "</NFe>";
    const std::string assinada = crypto::SignXml(nfe, "infNFe", cert);
    std::ofstream((d.p / "nfce.xml").string(), std::ios::binary) << assinada;
    const auto lint = test_support::RunCommand("xmllint --noout --schema '" + kSchemas + c.esquema + "' '" +
                                               (d.p / "nfce.xml").string() + "' 2>&1");
    EXPECT_EQ(lint.rc, 0) << lint.out;
    const auto r = test_support::RunCommand("xmlsec1 --verify --trusted-pem '" + (d.p / "ca.pem").string() +
                                            "' --id-attr:Id http://www.portalfiscal.inf.br/nfe:infNFe '" +
                                            (d.p / "nfce.xml").string() + "' 2>&1");
    EXPECT_EQ(r.rc, 0) << r.out;
  }
}

TEST(NFCeModel, TheIcmsMemberFollowsCstCsosnAndThePackage) {
  Pasta d;
  struct Caso {
    TVersaoEsquema v;
    nfce_fixture::Linhas item;
    std::string icms;  // the ICMS element of item 1 ("" none)
  } casos[] = {
      {pl_009n, {{"CST_N12", "41"}, {"vICMS_N17", ""}}, "<ICMS><ICMS40><orig>0</orig><CST>41</CST></ICMS40></ICMS>"},
      {pl_009n,
       {{"CST_N12", "41"}, {"vBCSTDest_N31", "10.00"}},
       "<ICMS><ICMSST><orig>0</orig><CST>41</CST><vBCSTDest>10.00</vBCSTDest></ICMSST></ICMS>"},
      {pl_009n,
       {{"CST_N12", "40"}, {"vBCSTRet_N26", "10.00"}, {"vICMS_N17", ""}},
       "<ICMS><ICMS40><orig>0</orig><CST>40</CST></ICMS40></ICMS>"},
      // pl_006n still writes vICMS in ICMS40; the 3.10 and 4.00 schemas have none there.
      {pl_006n, {{"CST_N12", "40"}}, "<ICMS><ICMS40><orig>0</orig><CST>40</CST><vICMS>5.40</vICMS></ICMS40></ICMS>"},
      {pl_009n,
       {{"CST_N12", "10"}, {"UFST_N24", "RJ"}},
       "<ICMS><ICMSPart><orig>0</orig><CST>10</CST><modBC>3</modBC><vBC>30.00</vBC><pICMS>18.00</pICMS><vICMS>5.40</"
       "vICMS><UFST>RJ</UFST></ICMSPart></ICMS>"},
      {pl_009n,
       {{"CST_N12", "10"}},
       "<ICMS><ICMS10><orig>0</orig><CST>10</CST><modBC>3</modBC><vBC>30.00</vBC><pICMS>18.00</pICMS><vICMS>5.40</"
       "vICMS></ICMS10></ICMS>"},
      {pl_009n,
       {{"CST_N12", "20"}, {"UFST_N24", "RJ"}},
       "<ICMS><ICMS20><orig>0</orig><CST>20</CST><modBC>3</modBC><vBC>30.00</vBC><pICMS>18.00</pICMS><vICMS>5.40</"
       "vICMS></ICMS20></ICMS>"},
      {pl_009n, {{"CST_N12", ""}, {"CSOSN_N12a", "102"}}, "<ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>"},
      {pl_009n, {{"CSOSN_N12a", "102"}}, "<ICMS><ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102></ICMS>"},
      {pl_009n, {{"CST_N12", ""}}, ""},
      {pl_009n,
       {{"CSOSN_N12a", "999"}},
       "<ICMS><ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>30.00</vBC><pICMS>18.00</pICMS><vICMS>5.40</"
       "vICMS></ICMS00></ICMS>"},
      {pl_009g, {{"CST_N12", "02"}}, ""},
      {pl_009k,
       {{"CST_N12", "02"}, {"qBCMono_N37a", "10.0000"}, {"adRemICMS_N38", "1.0000"}, {"vICMSMono_N39", "10.00"}},
       "<ICMS><ICMS02><orig>0</orig><CST>02</CST><qBCMono>10.0000</qBCMono><adRemICMS>1.0000</adRemICMS><vICMSMono>10."
       "00</vICMSMono></ICMS02></ICMS>"},
      {pl_009n, {{"CST_N12", " 0"}}, ""},
      {pl_009n, {{"CST_N12", "0"}}, ""},
      // The relief amount under the package's own field name.
      {pl_008a,
       {{"CST_N12", "40"}, {"vICMSDeson_N27a", "1.00"}, {"motDesICMS_N28", "9"}},
       "<ICMS><ICMS40><orig>0</orig><CST>40</CST><vICMSDeson>1.00</vICMSDeson><motDesICMS>9</motDesICMS></ICMS40></"
       "ICMS>"},
      {pl_009m,
       {{"CST_N12", "40"}, {"vICMSDeson_N28a", "1.00"}, {"motDesICMS_N28", "9"}, {"indDeduzDeson_N28b", "1"}},
       "<ICMS><ICMS40><orig>0</orig><CST>40</CST><vICMSDeson>1.00</vICMSDeson><motDesICMS>9</motDesICMS><indDeduzDeson>"
       "1</indDeduzDeson></ICMS40></ICMS>"},
      // ICMS60 has no vBCFCPST in the 4.00 schema.
      {pl_009n,
       {{"CST_N12", "60"}, {"vBCSTRet_N26", "1.00"}, {"vICMSSTRet_N27", "0.18"}, {"vBCFCPST_N23a", "1.00"}},
       "<ICMS><ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>1.00</vBCSTRet><vICMSSTRet>0.18</vICMSSTRet></ICMS60></"
       "ICMS>"},
      // ICMSPart has no FCP ST fields even when they are filled.
      {pl_009m,
       {{"CST_N12", "90"}, {"UFST_N24", "RJ"}, {"vFCPST_N23d", "1.00"}},
       "<ICMS><ICMSPart><orig>0</orig><CST>90</CST><modBC>3</modBC><vBC>30.00</vBC><pICMS>18.00</pICMS><vICMS>5.40</"
       "vICMS><UFST>RJ</UFST></ICMSPart></ICMS>"},
  };
  for (const auto& c : casos) {
    const std::string xml = Escrever(c.v, Com(nfce_fixture::Cupom(c.v, 1), c.item), d.p.string());
    EXPECT_EQ(Elemento(Elemento(xml, "imposto"), "ICMS"), c.icms) << VersaoEsquemaToStr(c.v) << " " << c.item[0].second;
  }
}

TEST(NFCeModel, PisIpiPaymentAndRecipientFormsFollowTheirCodes) {
  Pasta d;
  struct Caso {
    TVersaoEsquema v;
    nfce_fixture::Linhas item, documento;
    std::string elemento, esperado;
  } casos[] = {
      {pl_009n, {{"CST_Q06", "05"}}, {}, "PIS", "<PIS><PISNT><CST>05</CST></PISNT></PIS>"},
      {pl_009n, {{"CST_Q06", "57"}}, {}, "PIS", ""},
      {pl_009n,
       {{"CST_Q06", "99"}, {"vBC_Q07", "1.00"}},
       {},
       "PIS",
       "<PIS><PISOutr><CST>99</CST><vBC>1.00</vBC><pPIS>1.6500</pPIS><vPIS>0.50</vPIS></PISOutr></PIS>"},
      {pl_009n, {{"CST_O09", "52"}}, {}, "IPI", "<IPI><IPINT><CST>52</CST></IPINT></IPI>"},
      {pl_009n,
       {{"CST_O09", "50"}, {"cEnq_O06", "999"}, {"vBC_O10", "30.00"}, {"pIPI_O13", "10.00"}, {"vIPI_O14", "3.00"}},
       {},
       "IPI",
       "<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>30.00</vBC><pIPI>10.00</pIPI><vIPI>3.00</vIPI></IPITrib></IPI>"},
      {pl_009n, {{"CST_O09", ""}}, {}, "IPI", ""},
      // The identified consumer without address; without identification, no dest at all.
      {pl_009n, {}, {}, "dest",
       "<dest><CPF>12345678909</CPF><indIEDest>9</indIEDest><email>cliente@example.com</email></dest>"},
      {pl_009n, {}, {{"CPF_E03", ""}, {"xLgr_E06", "Rua A"}}, "dest", ""},
      {pl_006n, {}, {}, "dest", "<dest><CPF>12345678909</CPF><email>cliente@example.com</email></dest>"},
      {pl_009n,
       {},
       {{"xLgr_E06", "Rua A"}, {"nro_E07", "1"}},
       "dest",
       "<dest><CPF>12345678909</CPF><enderDest><xLgr>Rua A</xLgr><nro>1</nro></enderDest><indIEDest>9</"
       "indIEDest><email>cliente@example.com</email></dest>"},
  };
  for (const auto& c : casos) {
    const std::string xml = Escrever(c.v, Com(nfce_fixture::Cupom(c.v, 1), c.item, c.documento), d.p.string());
    EXPECT_EQ(Elemento(xml, c.elemento), c.esperado) << VersaoEsquemaToStr(c.v) << " " << c.elemento;
  }
  // A card payment then cash: the card stays with its own record, under every payment writer.
  for (TVersaoEsquema v : {pl_006n, pl_008g, pl_009n}) {
    const std::string xml = Escrever(v, nfce_fixture::Cupom(v, 1), d.p.string());
    const auto segundo = xml.find(v >= pl_009 ? "<tPag>01</tPag>" : "<pag><tPag>01</tPag>");
    ASSERT_NE(segundo, std::string::npos) << VersaoEsquemaToStr(v);
    EXPECT_EQ(xml.find("<card>", segundo), std::string::npos) << VersaoEsquemaToStr(v);
    EXPECT_NE(xml.find("<card>"), std::string::npos);
  }
}

TEST(NFCeModel, TheKeyTakesACpfIssuerThePaddedCodeAndItsCheckDigitBackIntoTheGroups) {
  Pasta d;
  TvizNFCeDataSets ds;
  Preparar(ds, pl_009n, d.p.string());
  nfce_fixture::Tipar(ds, Com(nfce_fixture::Cupom(pl_009n, 1), {}, {{"CNPJ_C02", ""}, {"CPF_C02a", "12345678909"}}));
  ASSERT_EQ(ds.LoteNFCe().size(), 1u);
  const std::string chave = ExtrairChaveNFe(ds.LoteNFCe()[0]);
  EXPECT_EQ(chave.substr(6, 14), "00012345678909");
  EXPECT_EQ(ds.Campo("cNF_B03")->AsString(), "00000123");
  EXPECT_EQ(ds.Campo("cDV_B23")->AsString(), chave.substr(43));
  EXPECT_EQ(ds.Campo("Id_A03")->AsString(), "NFe" + chave);
  EXPECT_NE(ds.LoteNFCe()[0].find("<cNF>00000123</cNF>"), std::string::npos);
  EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
  // Values with markup are escaped once, where they are written.
  EXPECT_NE(ds.LoteNFCe()[0].find("<xNome>Frigorifico Korda &amp; Filhos &lt;Matriz&gt;</xNome>"), std::string::npos);
  EXPECT_NE(ds.LoteNFCe()[0].find("<infCpl>Obrigado &amp; volte sempre</infCpl>"), std::string::npos);
}

// Every field the schema requires, such as the nature of the operation, is refused when it is typed
// empty, naming the field: the coupon is never signed without it. The rules that report some of
// them missing (GB21, GC17, GYA01b) are not reached by a typed coupon.
TEST(NFCeModel, AFieldTheSchemaRequiresIsRefusedWhenTyped) {
  Pasta d;
  const std::pair<TVersaoEsquema, const char*> casos[] = {
      {pl_009n, "natOp_B04"},    {pl_009n, "dhEmi_B09"}, {pl_009n, "verProc_B27"}, {pl_009n, "tpImp_B21"},
      {pl_009n, "IE_C17"},       {pl_009n, "xNome_C03"}, {pl_009n, "CEP_C13"},     {pl_009n, "vNF_W16"},
      {pl_009n, "vFCP_W04h"},    {pl_009n, "modFrete_X02"}, {pl_009n, "tPag_YA02"}, {pl_009n, "vPag_YA03"},
      {pl_008i, "indPag_B05"},   {pl_008c, "tpImp_B21"}, {pl_008c, "IE_C17"},      {pl_008c, "vICMSDeson_W04a"},
      {pl_007a, "tpImp_B21"},    {pl_007a, "modFrete_X02"}, {pl_006n, "vNF_W16"},
  };
  for (const auto& [versao, campo] : casos) {
    SCOPED_TRACE(std::string(campo) + " " + VersaoEsquemaToStr(versao));
    TvizNFCeDataSets ds;
    Preparar(ds, versao, d.p.string());
    try {
      // The coupon's value emptied where it is typed (the first payment's, for a payment field).
      auto linhas = nfce_fixture::Cupom(versao, 1);
      const auto linha = std::find_if(linhas.begin(), linhas.end(), [&](const auto& l) { return l.first == campo; });
      if (linha != linhas.end()) linha->second.clear();
      else linhas = Com(linhas, {}, {{campo, ""}});
      nfce_fixture::Tipar(ds, linhas);
      ADD_FAILURE() << "saved without " << campo;
    } catch (const vizNFCe::EvizDataSetException& e) {
      EXPECT_NE(e.Message().find(std::string("O Campo [") + campo + "]"), std::string::npos) << e.Message();
    }
    EXPECT_TRUE(ds.LoteNFCe().empty());
  }
}

// The family's dictionary without one of its fields, written into aPasta.
std::string DicionarioSem(TVersaoEsquema v, const std::string& aCampo, const fs::path& aPasta) {
  std::string texto = Ler(ArquivoDicionarioNFCe(kDados, v));
  const auto i = texto.find("<campo nome=\"" + aCampo + "\"");
  texto.erase(texto.rfind('\n', i), texto.find('\n', i) - texto.rfind('\n', i));
  const fs::path arquivo = aPasta / ("sem_" + aCampo + ".xml");
  std::ofstream(arquivo, std::ios::binary) << texto;
  return arquivo.string();
}

namespace {

// The (group, XML name) of every element and attribute the official schema of the layout requires
// in an infNFe: those of infNFe and of its required elements, all the way down; the members of a
// choice (none is required alone) and the optional elements, with all they hold, are left out.
struct ExigidosPeloEsquema {
  std::map<std::string, xml::Node> tipos;
  std::set<std::pair<std::string, std::string>> exigidos;
  std::vector<xml::Document> docs;

  explicit ExigidosPeloEsquema(const std::string& aLayout) {
    for (const char* n : {"leiauteNFe_v", "tiposBasico_v"}) {
      docs.push_back(xml::Document::LoadFile(kSchemas + n + aLayout + ".xsd"));
      for (const xml::Node& c : docs.back().Root().Children("complexType")) tipos[c.Attribute("name")] = c;
    }
    const xml::Node infNFe = tipos.at("TNFe").Child("sequence").Child("element");
    Tipo(infNFe.Child("complexType"), infNFe.Attribute("name"));
  }
  // The group of the document where an element's children land.
  static std::string Grupo(const std::string& aElemento) {
    static const std::map<std::string, std::string> kGrupos = {
        {"infNFe", "A"}, {"ide", "B"},     {"emit", "C"},  {"enderEmit", "C"}, {"det", "H"},   {"prod", "I"},
        {"ICMSTot", "W"}, {"transp", "X"}, {"pag", "YA"}, {"detPag", "YA"}};
    const auto g = kGrupos.find(aElemento);
    return g == kGrupos.end() ? "?" + aElemento : g->second;
  }
  void Tipo(const xml::Node& aTipo, const std::string& aElemento) {
    for (const xml::Node& a : aTipo.Children("attribute"))
      if (a.Attribute("use") == "required") exigidos.insert({Grupo(aElemento), a.Attribute("name")});
    for (const xml::Node& seq : aTipo.Children("sequence")) Sequencia(seq, aElemento);
  }
  void Sequencia(const xml::Node& aSeq, const std::string& aElemento) {
    for (const xml::Node& x : aSeq.Children()) {
      if (!x.IsElement() || x.Attribute("minOccurs") == "0") continue;
      if (x.Name() == "sequence") Sequencia(x, aElemento);
      if (x.Name() != "element") continue;
      xml::Node tipo = x.Child("complexType");
      std::string t = x.Attribute("type");
      t = t.substr(t.find(':') + 1);
      if (!tipo && tipos.count(t)) tipo = tipos.at(t);
      if (tipo) Tipo(tipo, x.Attribute("name"));
      else exigidos.insert({Grupo(aElemento), x.Attribute("name")});
    }
  }
};

}  // namespace

// Every field the official schema requires is required in its family's dictionary, and no other
// is: the package family's fields of each required element and attribute. Left out: the key and
// its check digit (composed while the document is saved) and the bar codes, which the schema lets
// be empty (written even then). Layout 3.00 has no official schema here: 3.10, which took over its
// consumer-invoice fields, stands for it on the fields the 3.00 dictionary has.
TEST(NFCeModel, EveryFieldTheOfficialSchemaRequiresIsRequiredInTheDictionary) {
  Pasta d;
  const std::set<std::string> kCompostos = {"Id_A03", "cDV_B23"}, kVazios = {"cEAN_I03", "cEANTrib_I12"};
  struct Familia {
    TVersaoEsquema versao;
    std::string layout;
    bool substituto;
  } familias[] = {{pl_009o, "4.00", false}, {pl_008i1, "3.10", false}, {pl_007a, "3.10", true}};
  for (const auto& f : familias) {
    SCOPED_TRACE(VersaoEsquemaToStr(f.versao));
    TvizNFCeDataSets ds;
    Preparar(ds, f.versao, d.p.string());
    const ExigidosPeloEsquema esquema(f.layout);
    ASSERT_GT(esquema.exigidos.size(), 60u);
    std::set<std::string> esperados;
    for (const auto& [grupo, tag] : esquema.exigidos) {
      SCOPED_TRACE(grupo + "/" + tag);
      ASSERT_EQ(grupo.find('?'), std::string::npos);
      const TvizNFCeXMLField* campo = nullptr;
      for (const auto& c : ds.FindDataSet(grupo)->Fields())
        if (c->FieldName.rfind(tag + "_", 0) == 0) {
          campo = c.get();
          break;  // the first of the name: ICMSTot's totals come before ISSQNtot's in group W
        }
      if (!campo && f.substituto) continue;
      ASSERT_NE(campo, nullptr);
      if (kVazios.count(campo->FieldName)) {
        EXPECT_TRUE(campo->GeraTagVazia);
      }
      if (!kCompostos.count(campo->FieldName) && !kVazios.count(campo->FieldName)) esperados.insert(campo->FieldName);
    }
    std::set<std::string> marcados;
    for (const auto& g : ds.ListDataSets())
      for (const auto& c : g->Fields()) {
        if (c->Required) marcados.insert(c->FieldName);
        // Its messages end in a hint (before, most of them ended in an empty "Dica: ").
        if (c->Required || !c->Enum.empty()) {
          EXPECT_FALSE(c->Dica.empty()) << c->FieldName;
        }
      }
    EXPECT_EQ(marcados, esperados);
  }
  // A coupon without the nature of the operation is refused naming the field and its hint, the
  // schema's own description of the element.
  TvizNFCeDataSets ds;
  Preparar(ds, pl_009o, d.p.string());
  auto linhas = nfce_fixture::Cupom(pl_009o, 1);
  std::erase_if(linhas, [](const auto& l) { return l.first == "natOp_B04"; });
  EXPECT_EQ(nfce_fixture::Mensagem([&] { nfce_fixture::Tipar(ds, linhas); }),
            "O Campo [natOp_B04] referente a [natOp_B04] deve ser preenchido.\r\nDica: Descrição da Natureza da "
            "Operação");
}

// A failure of the document sets' family (group B without a record, a field the writers name that
// the dictionary lacks) ends Salvar without raising: the state, still dsInsert, tells the caller,
// and FalhaAoSalvar why. Every other failure is raised. Either way nothing enters the batch, the
// typed data stay, and the corrected document saves.
TEST(NFCeModel, SalvarTellsAFailureOfTheSetsFamilyByItsStateAndRaisesTheOthers) {
  Pasta d;
  struct Caso {
    const char* nome;
    std::string dicionarioSem;  // the field the dictionary lacks
    std::function<void(TvizNFCeDataSets&)> estragar, corrigir;
    std::string levantada, motivo;
  } casos[] = {
      {"group B without a record", "", [](TvizNFCeDataSets& ds) { ds.FindDataSet("B")->Cancel(); }, nullptr, "",
       "Parte B - Identificação da Nota Fiscal eletrônica não foi preenchida."},
      {"a field the writers name missing", "indSomaPISST_R07", [](TvizNFCeDataSets&) {}, nullptr, "",
       "Campo indSomaPISST_R07 não encontrado"},
      {"a required field empty", "", [](TvizNFCeDataSets& ds) { ds.Campo("nNF_B08")->SetAsString(""); },
       [](TvizNFCeDataSets& ds) { ds.Campo("nNF_B08")->SetAsString("1001"); },
       "O Campo [nNF_B08] referente a [nNF_B08] deve ser preenchido.", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    TvizNFCeDataSets ds;
    Preparar(ds, pl_009n, d.p.string());
    auto linhas = nfce_fixture::Cupom(pl_009n, 1);
    linhas.pop_back();  // SALVAR
    if (!c.dicionarioSem.empty()) {
      ds.SetXMLDicionario(DicionarioSem(pl_009n, c.dicionarioSem, d.p));
      ds.SetDiretorioLogErro(d.p.string());
    }
    nfce_fixture::Tipar(ds, linhas);
    c.estragar(ds);
    const std::string levantada = nfce_fixture::Mensagem([&] { ds.Salvar(); });
    EXPECT_EQ(levantada.substr(0, c.levantada.size()), c.levantada);
    EXPECT_EQ(levantada.empty(), c.levantada.empty()) << levantada;
    EXPECT_EQ(ds.FalhaAoSalvar(), c.motivo);
    EXPECT_TRUE(ds.LoteNFCe().empty());
    EXPECT_EQ(ds.State(), TDataSetState::dsInsert);
    EXPECT_EQ(ds.Campo("xNome_C03")->AsString(), "Frigorifico Korda & Filhos <Matriz>");
    if (!c.motivo.empty()) {
      EXPECT_NE(Ler((d.p / "nfceDataSets_exception.log").string()).find(c.motivo), std::string::npos);
    }
    if (c.corrigir) {
      c.corrigir(ds);
      ds.Salvar();
      EXPECT_EQ(ds.LoteNFCe().size(), 1u);
      EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    } else {
      ds.Cancelar();
      EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
      EXPECT_EQ(ds.FalhaAoSalvar(), "");
    }
  }
}

// The rules run after Salvar for each switch that is on, the Viz switch first, also after a save
// that left the document open; the first failure ends Salvar and the second run does not start.
TEST(NFCeModel, TheRuleRunsFollowTheSwitchesInTheirOrderAndStopAtTheFirstFailure) {
  Pasta d;
  struct Caso {
    bool viz, negocio, grupoB;
    int falhaNaCorrida;  // 0: no run fails; n: the n-th run raises
    std::string corridas;  // V: the Viz switch's run, N: the other's
    std::size_t lote;
    bool levanta;
  } casos[] = {
      {false, false, true, 0, "", 1, false},  {true, false, true, 0, "V", 1, false},
      {false, true, true, 0, "N", 1, false},  {true, true, true, 0, "VN", 1, false},
      {true, true, true, 1, "V", 1, true},    {true, true, true, 2, "VN", 1, true},
      {true, true, false, 0, "VN", 0, false}, {false, true, false, 1, "N", 0, true},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(std::to_string(&c - casos));
    TvizNFCeDataSets ds;
    Preparar(ds, pl_009n, d.p.string());
    ds.ValidaRegrasNegocioViz = c.viz;
    ds.ValidaRegrasNegocio = c.negocio;
    std::string corridas;
    ds.Regras = [&](TvizNFCeDataSets& aSet, bool aNegocio) {
      EXPECT_EQ(&aSet, &ds);
      corridas += aNegocio ? "N" : "V";
      if (static_cast<int>(corridas.size()) == c.falhaNaCorrida)
        throw vizNFCe::EvizNFCeRuleException("[GB11]: 706 - Rejeição: NFC-e para operação de entrada.", d.p.string());
    };
    auto linhas = nfce_fixture::Cupom(pl_009n, 1);
    linhas.pop_back();
    nfce_fixture::Tipar(ds, linhas);
    if (!c.grupoB) ds.FindDataSet("B")->Cancel();
    const std::string m = nfce_fixture::Mensagem([&] { ds.Salvar(); });
    EXPECT_EQ(corridas, c.corridas);
    EXPECT_EQ(ds.LoteNFCe().size(), c.lote);
    EXPECT_EQ(m.empty(), !c.levanta) << m;
  }
  // The default rules are the package's list: a document dated an hour ahead fails GB09.1 in the
  // first run, with its log line.
  TvizNFCeDataSets ds;
  Preparar(ds, pl_009n, d.p.string());
  ds.ValidaRegrasNegocioViz = true;
  auto linhas = nfce_fixture::Cupom(pl_009n, 1);
  for (auto& [k, v] : linhas)
    if (k == "dhEmi_B09") v = "2099-12-18T10:00:00-03:00";
  const std::string m = nfce_fixture::Mensagem([&] { nfce_fixture::Tipar(ds, linhas); });
  EXPECT_EQ(m.rfind("[GB09.1]: 703 - ", 0), 0u) << m;
  EXPECT_NE(Ler((d.p / "nfce_exception.log").string()).find("[GB09.1]"), std::string::npos);
}

// A lot whose first coupon cannot be saved: with the save leaving it open unraised, the INCLUIR of
// the second coupon dropped it and the lot came back with the second alone, as if whole. The
// conversion stops at that SALVAR, naming the coupon and the reason.
TEST(NFCeModel, AConversionStopsAtACouponThatWasNotSaved) {
  Pasta d;
  TvizNFCeConvTXTDataSet leitor;
  leitor.VersaoEsquema = pl_009n;
  leitor.XMLDicionario = DicionarioSem(pl_009n, "indSomaPISST_R07", d.p);
  leitor.DiretorioLogErro = d.p.string();
  // The coupon with an item needs the missing field; the one without items does not.
  leitor.SetTXT(nfceteste::Tx2(nfce_fixture::Cupom(pl_009n, 1, "1001")) +
                nfceteste::Tx2(nfce_fixture::Cupom(pl_009n, 0, "1002")));
  EXPECT_EQ(nfce_fixture::Mensagem([&] { leitor.Converter(); }),
            "NFCe não foi Salva (documento 1 do lote). Campo indSomaPISST_R07 não encontrado");
  // The coupon without items alone converts.
  leitor.SetTXT(nfceteste::Tx2(nfce_fixture::Cupom(pl_009n, 0, "1002")));
  EXPECT_NE(leitor.Converter().find("<nNF>1002</nNF>"), std::string::npos);
  // Read back from its XML into a set of that dictionary, the coupon with an item is refused the same
  // way, not handed on unsaved.
  const std::string xml = Escrever(pl_009n, nfce_fixture::Cupom(pl_009n, 1), d.p.string());
  TvizNFCeConvXmlToDataset xmlLeitor;
  xmlLeitor.Xml = xml.substr(0, xml.find("</infNFe>") + 9);
  xmlLeitor.VersaoEsquema = pl_009n;
  xmlLeitor.XmlDicionario = leitor.XMLDicionario;
  xmlLeitor.DiretorioLogErro = d.p.string();
  EXPECT_EQ(nfce_fixture::Mensagem([&] { xmlLeitor.ConvertDataset(); }),
            "NFCe não foi Salva. Campo indSomaPISST_R07 não encontrado");
}

// Fault mended: an INCLUIR while a coupon was open (no SALVAR between two coupons) emptied it, and
// the lot came back with the second alone. The INCLUIR is refused, naming the coupon left open.
TEST(NFCeModel, IncluirWithACouponOpenIsRefused) {
  Pasta d;
  TvizNFCeConvTXTDataSet leitor;
  leitor.VersaoEsquema = pl_009n;
  leitor.XMLDicionario = ArquivoDicionarioNFCe(kDados, pl_009n);
  leitor.DiretorioLogErro = d.p.string();
  std::string primeiro = nfceteste::Tx2(nfce_fixture::Cupom(pl_009n, 1, "1001"));
  primeiro.erase(primeiro.rfind("SALVAR\n"));
  const std::string segundo = nfceteste::Tx2(nfce_fixture::Cupom(pl_009n, 1, "1002"));
  leitor.SetTXT(primeiro + segundo);
  EXPECT_EQ(nfce_fixture::Mensagem([&] { leitor.Converter(); }), "NFCe não foi Salva (documento 1 do lote).");
  leitor.SetTXT(segundo + primeiro + segundo);
  EXPECT_EQ(nfce_fixture::Mensagem([&] { leitor.Converter(); }), "NFCe não foi Salva (documento 2 do lote).");
}

TEST(NFCeModel, VerbsAndTheDocumentSetRefuseWhatTheyCannotDo) {
  Pasta d;
  struct Caso {
    std::function<void(TvizNFCeDataSets&)> acao;
    std::string classe, texto;
  } casos[] = {
      {[](TvizNFCeDataSets& ds) {
         ds.Incluir();
         ds.IncluirItem();
         ds.IncluirItem();
       },
       "EvizNFCeDataSetsException", "Item não salvo"},
      {[](TvizNFCeDataSets& ds) {
         ds.SetXMLDicionario("");
         ds.SalvarItem();
       },
       "EvizNFCeDataSetConfigException", "Arquivo Estrutura do XML não configurado."},
      {[](TvizNFCeDataSets& ds) { ds.Campo("", 1); }, "EvizNFCeCheckParamsException",
       "O Grupo deve ser informado para encontrar o campo desejado."},
      {[](TvizNFCeDataSets& ds) { ds.Campo("B", 99); }, "EvizDataSetFieldNotFoundException",
       "Não foi encontrado campo configurado para o Grupo B na posição 99"},
      {[](TvizNFCeDataSets& ds) {
         ds.SetXMLDicionario("");
         ds.Campo("B", 1);
       },
       "EvizNFCeCheckParamsException", "Não existem DataSets carregados. Verifique se o XMLDicionário foi informado."},
      {[](TvizNFCeDataSets& ds) { ds.SetVersaoEsquema(static_cast<TVersaoEsquema>(pl_009o + 1)); },
       "EvizNFCeVersaoEsquemaInvalidaException",
       "Versão de esquema não suportada 21, o NFCeDataSets suporta apenas versões de esquema a partir de pl_006n"},
      // A family's dictionary lacks the fields of another family.
      {[](TvizNFCeDataSets& ds) { ds.Campo("vICMSDeson_N27a"); }, "EvizDataSetFieldNotFoundException",
       "Campo vICMSDeson_N27a não encontrado"},
  };
  for (const auto& c : casos) {
    TvizNFCeDataSets ds;
    Preparar(ds, pl_009n, d.p.string());
    try {
      c.acao(ds);
      ADD_FAILURE() << "no exception for " << c.texto;
    } catch (const vizNFCe::EvizException& e) {
      EXPECT_EQ(std::string(e.ClassName()), c.classe);
      EXPECT_EQ(e.Message(), c.texto);
    }
  }
  // The package classes and the group properties.
  TvizNFCeDataSets ds;
  EXPECT_EQ(ds.VersaoEsquema(), pl_006n);
  EXPECT_NE(dynamic_cast<Tviz_pl009g_NFCe*>(&ds.Ativo()), nullptr);
  EXPECT_EQ(ds.Grupo("B"), nullptr);
  ds.SetVersaoEsquema(pl_006q);
  EXPECT_NE(dynamic_cast<TvizDS_pl006n_NFCe*>(&ds.Ativo()), nullptr);
  EXPECT_EQ(dynamic_cast<TvizDS_pl007a_NFCe*>(&ds.Ativo()), nullptr);
  ds.SetVersaoEsquema(pl_008i1);
  EXPECT_NE(dynamic_cast<Tviz_pl008h_NFCe*>(&ds.Ativo()), nullptr);
  ds.SetVersaoEsquema(pl_009o);
  EXPECT_NE(dynamic_cast<TvizDS_pl009o_NFCe*>(&ds.Ativo()), nullptr);
  ds.SetXMLDicionario(ArquivoDicionarioNFCe(kDados, pl_009o));
  EXPECT_EQ(ds.Grupo("ya01"), ds.FindDataSet("YA01"));
  // Lists of pl_009 on: the document list ends with ZX, YA01, YA, YB, ZD (YA once).
  const auto& partes = ds.Ativo().PartsNFCe();
  std::string nomes;
  for (auto* g : partes) nomes += g->Name() + " ";
  EXPECT_EQ(nomes, "A B C D E F G X W Y Z REBOQUE VOL LACRE PROCREF OBSCONT MANAGER AUTXML ZX YA01 YA YB ZD ");
  // Setting the same version again drops the typed document and the batch.
  nfce_fixture::Tipar(ds, nfce_fixture::Cupom(pl_009o, 1));
  ASSERT_EQ(ds.LoteNFCe().size(), 1u);
  ds.SetXMLDicionario(ArquivoDicionarioNFCe(kDados, pl_009o));
  EXPECT_TRUE(ds.LoteNFCe().empty());
}

TEST(NFCeModel, HandlesKeepGrowingAfterCancelAndAnEmptyDocumentStillWritesItsFrame) {
  Pasta d;
  TvizNFCeDataSets ds;
  Preparar(ds, pl_009n, d.p.string());
  ds.Incluir();
  ds.IncluirItem();
  ds.Cancelar();
  ds.Incluir();
  ds.IncluirItem();
  EXPECT_EQ(ds.Campo("handle")->DataSet()->Name(), "A");
  EXPECT_EQ(ds.FindDataSet("H")->FieldByName("handle")->AsString(), "2");
  ds.Cancelar();
  // A document without items, payments or billing writes no det, pag or cobr (layout 3.10, where
  // the payments may be left out).
  const auto semPagamentos = [](TVersaoEsquema v) {
    auto linhas = nfce_fixture::Cupom(v, 0);
    std::erase_if(linhas, [](const auto& l) { return l.second == "YA" || l.first.find("_YA0") != std::string::npos; });
    return linhas;
  };
  TvizNFCeDataSets ds310;
  Preparar(ds310, pl_008i, d.p.string());
  nfce_fixture::Tipar(ds310, semPagamentos(pl_008i));
  ASSERT_EQ(ds310.LoteNFCe().size(), 1u);
  const std::string& xml = ds310.LoteNFCe()[0];
  EXPECT_EQ(xml.find("<det "), std::string::npos);
  EXPECT_EQ(xml.find("<cobr>"), std::string::npos);
  EXPECT_EQ(xml.find("<pag>"), std::string::npos);
  EXPECT_NE(xml.find("<total><ICMSTot>"), std::string::npos);
  // Layout 4.00 requires a payment: the coupon without one is refused at its save, naming the field.
  EXPECT_EQ(nfce_fixture::Mensagem([&] { nfce_fixture::Tipar(ds, semPagamentos(pl_009n)); })
                .rfind("O Campo [tPag_YA02] referente a [tPag_YA02] deve ser preenchido.", 0),
            0u);
  EXPECT_TRUE(ds.LoteNFCe().empty());
}

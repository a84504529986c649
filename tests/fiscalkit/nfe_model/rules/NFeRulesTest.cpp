// The validation rules: the registered sets, one valid document per manual version passing its
// whole set, a table of single changes that each fail one rule (or pass), and the rules on save.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "fiscalkit/foundation/KeyUtils.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfe_model/TvizControllerRulesNFe.h"
#include "fiscalkit/nfe_model/TvizNFeConvTXTDataSet.h"
#include "fiscalkit/nfe_model/NFeText.h"
#include "platform/crypto/Certificate.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/rtl/SysUtils.h"
#include "platform/xml/SchemaValidator.h"

using namespace vizNFeModel;
namespace nu = vizNFeUtils;

namespace {

const std::string kDict = std::string(KORDA_SOURCE_DIR) + "/fiscalkit/nfe_model/data/NFeDataSets.xml";

// Now moved by aMinutes, written in the given offset ("-03:00" is -180).
std::string DataHora(long aMinutos, int aOffsetMin = -180) {
  using namespace std::chrono;
  const auto t = system_clock::to_time_t(system_clock::now() + minutes(aMinutos + aOffsetMin));
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  char off[8];
  const int a = aOffsetMin < 0 ? -aOffsetMin : aOffsetMin;
  std::snprintf(off, sizeof off, "%c%02d:%02d", aOffsetMin < 0 ? '-' : '+', a / 60, a % 60);
  return std::string(buf) + off;
}
// The local date moved by aDias (the day counts of the rules are taken against the local clock).
std::string Data(long aDias) {
  const std::time_t t = std::time(nullptr) + aDias * 86400;
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
  return buf;
}

// The layout of each manual version's base document.
const char* Versao(nu::TVersaoEsquema p) { return p == nu::pl_008i2 ? "3.10" : "2.00"; }

// One document of one item that passes every rule of its package's set; aHeader and aItem are TX2
// lines added to the header and to the item (a field given again takes the later value); aTail
// comes after the item.
std::string Doc(nu::TVersaoEsquema p, const std::string& aHeader, const std::string& aItem = "",
                const std::string& aTail = "") {
  return "INCLUIR\nversao_A02=" + std::string(Versao(p)) +
         "\ncUF_B02=35\ncNF_B03=12345678\nnatOp_B04=VENDA\nindPag_B05=0\nmod_B06=55\nserie_B07=1\nnNF_B08=1001\n"
         "dEmi_B09=" +
         Data(0) + "\ndhEmi_B09=" + DataHora(-60) +
         "\ntpNF_B11=1\nidDest_B11a=1\ncMunFG_B12=3550308\ntpImp_B21=1\ntpEmis_B22=1\ntpAmb_B24=2\nfinNFe_B25=1\n"
         "indFinal_B25a=0\nindPres_B25b=1\nprocEmi_B26=0\nverProc_B27=K\n"
         "CNPJ_C02=12345678000195\nxNome_C03=EMITENTE\nxLgr_C06=RUA A\nnro_C07=1\nxBairro_C09=CENTRO\n"
         "cMun_C10=3550308\nxMun_C11=SAO PAULO\nUF_C12=SP\nIE_C17=123456789012\nCRT_C21=3\n"
         "CNPJ_E02=98765432000198\nxNome_E04=DESTINO\nxLgr_E06=RUA B\nnro_E07=2\nxBairro_E09=CENTRO\n"
         "cMun_E10=3509502\nxMun_E11=CAMPINAS\nUF_E12=SP\ncPais_E14=1058\nindIEDest_E16a=1\nIE_E17=244123456111\n"
         "CEP_C13=01001000\nvBC_W03=10.00\nvICMS_W04=1.20\nvICMSDeson_W04a=0.00\nvBCST_W05=0.00\nvST_W06=0.00\n"
         "vProd_W07=10.00\nvFrete_W08=0.00\nvSeg_W09=0.00\nvDesc_W10=0.00\nvII_W11=0.00\nvIPI_W12=0.00\n"
         "vPIS_W13=0.00\nvCOFINS_W14=0.00\nvOutro_W15=0.00\nvNF_W16=10.00\nmodFrete_X02=9\n" +
         aHeader +
         "INCLUIRITEM\nnItem_H02=1\ncProd_I02=1001\nxProd_I04=CARNE\nNCM_I05=02013000\nCFOP_I08=5101\n"
         "uCom_I09=KG\nqCom_I10=1.0000\nvUnCom_I10a=10.00\nvProd_I11=10.00\nuTrib_I13=KG\nqTrib_I14=1.0000\n"
         "vUnTrib_I14a=10.00\nindTot_I17b=1\norig_N11=0\nCST_N12=00\nmodBC_N13=3\nvBC_N15=10.00\npICMS_N16=12.00\n"
         "vICMS_N17=1.20\nCST_Q06=07\nCST_S06=07\n" +
         aItem + "SALVARITEM\n" + aTail;
}

// The open document of the converter (SALVAR not given yet).
TvizNFeDataSets& Abrir(TvizNFeConvTXTDataSet& conv, nu::TVersaoEsquema p, const std::string& tx2) {
  conv.XMLDicionario = kDict;
  conv.VersaoEsquema = p;
  conv.SetTXT(tx2);
  return conv.ConverterDataSet();
}

// Fills a document set with the TX2 lines (the verbs and "field=value"), leaving it open.
void Preencher(TvizNFeDataSets& ds, nu::TVersaoEsquema p, const std::string& tx2) {
  ds.SetVersaoEsquema(p);
  ds.SetXMLDicionario(kDict);
  std::size_t ini = 0;
  while (ini < tx2.size()) {
    const std::size_t fim = tx2.find('\n', ini);
    const std::string l = tx2.substr(ini, fim - ini);
    ini = fim + 1;
    const auto eq = l.find('=');
    const std::string v = eq == std::string::npos ? "" : l.substr(eq + 1);
    if (l == "INCLUIR") ds.Incluir();
    else if (l == "INCLUIRITEM") ds.IncluirItem();
    else if (l == "SALVARITEM") ds.SalvarItem();
    else if (l.rfind("INCLUIRPARTE=", 0) == 0) ds.IncluirPart(v);
    else if (l.rfind("SALVARPARTE=", 0) == 0) ds.SalvarPart(v);
    else ds.Campo(l.substr(0, eq))->SetAsString(v);
  }
}

// Saves and applies the tax authority's set; answers the failure text, empty when it passed.
std::string Aplicar(nu::TVersaoEsquema p, const std::string& tx2, const std::string& aExcecoes = "") {
  TvizNFeConvTXTDataSet conv;
  TvizNFeDataSets& ds = Abrir(conv, p, tx2 + "SALVAR\n");
  TvizControllerRulesNFe c;
  c.SetNFeDataSet(&ds.Package());
  c.SetVersaoEsquema(p);
  c.SetExcecoesDeRegras(aExcecoes);
  try {
    c.AplicarRegras(rkSefaz);
  } catch (const vizNFe::EvizNFeRuleException& e) {
    return e.Message();
  }
  return {};
}

// The failure text the rule of that code gives in the set of package p.
std::string Falha(nu::TVersaoEsquema p, const std::string& aCodigo) {
  for (const auto& r : RegrasDoConjunto(rkSefaz, p))
    if (r.Codigo == aCodigo)
      return "[" + r.Codigo + "]: " + r.CodMensagem + " - " + r.Mensagem + ".\r\nVerifique o Campo: " + r.Campo;
  return "no rule " + aCodigo;
}

std::string Classe(nu::TVersaoEsquema p, const std::string& aCodigo) {
  for (const auto& r : RegrasDoConjunto(rkSefaz, p))
    if (r.Codigo == aCodigo) return r.Classe;
  return {};
}

TEST(NFeRules, SetsPerManualVersion) {
  EXPECT_EQ(RegrasDoConjunto(rkViz, nu::pl_009o).size(), 4u);
  struct {
    nu::TVersaoEsquema p;
    std::size_t n;
  } counts[] = {{nu::pl_005f, 0},   {nu::pl_006e, 91},   {nu::pl_006j, 91}, {nu::pl_006m, 102}, {nu::pl_006v, 102},
                {nu::pl_008a, 183}, {nu::pl_008i2, 183}, {nu::pl_009, 0},   {nu::pl_009o, 0}};
  for (const auto& c : counts) {
    const auto set = RegrasDoConjunto(rkSefaz, c.p);
    EXPECT_EQ(set.size(), c.n) << nu::VersaoEsquemaToStr(c.p);
    for (const auto& r : set) {
      // Every registration names a class that exists and carries its message.
      EXPECT_NE(CriarRegra(r.Classe, r.Codigo, r.Campo, r.CodMensagem, r.Mensagem, r.VersaoManual), nullptr)
          << r.Classe;
      EXPECT_FALSE(r.Mensagem.empty()) << r.Codigo << " " << r.CodMensagem;
    }
  }
  struct {
    nu::TVersaoEsquema p;
    const char *codigo, *classe;
  } classes[] = {
      {nu::pl_006j, "GW03", "TvizNFeGW03"},
      {nu::pl_006v, "GW03", "TvizNFeGW03_NT003_2012"},
      {nu::pl_008i2, "GW03", "TvizNFeGW03_NT003_2012"},
      {nu::pl_006s, "GN16", "TvizNFeGN16_NT006_2013"},
      {nu::pl_006r, "GN16", "TvizNFeGN16_NT005_2012"},
      {nu::pl_008i2, "GN16", "TvizNFeGN16_NT005_2012"},
      {nu::pl_008a, "GW16", "TvizNFeGW16_NT005_2013"},
      {nu::pl_008i2, "GW16", "TvizNFeGW16_NT003_2012"},
      {nu::pl_006j, "GB09.1", "TvizNFeGB09"},
      {nu::pl_008i2, "GC02a.1", "TvizNFeGC02_a1"},
  };
  for (const auto& c : classes) EXPECT_EQ(Classe(c.p, c.codigo), c.classe) << c.codigo;

  // Versions and texts the register gives per row.
  const auto a = RegrasDoConjunto(rkSefaz, nu::pl_008i2);
  for (const auto& r : a) {
    const bool vm50 = r.Codigo == "GI08.8" || r.Codigo == "GW16";
    EXPECT_EQ(r.VersaoManual, vm50 ? nu::vm50 : nu::vm50a) << r.Codigo;
  }
  EXPECT_EQ(a.front().Mensagem,
            "Rejeição: Erro na Chave de Acesso - Campo ID não corresponde à concatenação dos campos correspondentes");
  EXPECT_NE(Falha(nu::pl_008i2, "GC02a.1").find("CPF do emitente inválido"), std::string::npos);
  EXPECT_NE(Falha(nu::pl_006v, "GC02a.1").find("CPF do remetente inválido"), std::string::npos);
  EXPECT_EQ(Falha(nu::pl_008i2, "GY01"),
            "[GY01]:  - Número de ocorrências do Grupo da Duplicata maior que 120.\r\nVerifique o Campo: ");
  EXPECT_THROW(RegrasDoConjunto(rkSefaz, static_cast<nu::TVersaoEsquema>(999)), vizNFe::EvizNFeVersaoManualException);
}

TEST(NFeRules, BaseDocumentOfEachVersionPassesItsWholeSet) {
  for (auto p : {nu::pl_006j, nu::pl_006v, nu::pl_008i2})
    EXPECT_EQ(Aplicar(p, Doc(p, "")), "") << nu::VersaoEsquemaToStr(p);
}

TEST(NFeRules, BaseDocumentOfLayout310IsValidSigned) {
  TvizNFeConvTXTDataSet conv;
  conv.XMLDicionario = kDict;
  conv.VersaoEsquema = nu::pl_008i2;
  conv.SetTXT(Doc(nu::pl_008i2, "") + "SALVAR\n");
  const std::string infNFe = conv.Converter();
  const auto certs = crypto::MakeTestCertificates();
  auto cert = crypto::Certificate::FromPem(certs.company.certificatePem, certs.company.privateKeyPem);
  xml::SchemaValidator validator(std::string(KORDA_SCHEMA_DIR) + "/nfe/PL_009_V4");
  validator.AddSchema("http://www.portalfiscal.inf.br/nfe", "nfe_v3.10.xsd");
  const std::string nfe = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">" + SplitLines(infNFe).at(0) + "</NFe>";
  for (const auto& e : validator.ValidateText(crypto::SignXml(nfe, "infNFe", cert))) ADD_FAILURE() << e.text;
}

struct Caso {
  nu::TVersaoEsquema p;
  std::string header, item;
  const char* falha;  // code of the failing rule, "" = passes
  const char* excecoes = "";
};

TEST(NFeRules, EachChangeFailsItsRule) {
  const auto A = nu::pl_008i2, B = nu::pl_006v, C = nu::pl_006j;
  const std::string fora = "CNPJ_E02=\nUF_E12=EX\ncMun_E10=9999999\nIE_E17=\ncPais_E14=2496\n";
  const std::string rj = "UF_E12=RJ\ncMun_E10=3304557\n";
  const std::string q = "CFOP_I08=6102\norig_N11=1\n";
  const std::string ref1 =
      "INCLUIRPARTE=NREF\ncUF_B15=35\nAAMM_B16=2401\nCNPJ_B17=12345678000195\nmod_B18=01\nserie_B19=1\n";
  const std::string propria =
      nu::MontarChaveNFe(DataHora(-60), "35", "12345678000195", "55", "1", "1001", "1", "12345678");
  const std::string outra =
      nu::MontarChaveNFe(DataHora(-60), "35", "12345678000195", "55", "1", "1002", "1", "12345678");
  const std::string na = "INCLUIRPARTE=NA\nvBCUFDest_NA03=1000.00\npFCPUFDest_NA05=2.00\n";
  const std::vector<Caso> casos = {
      {A, "serie_B07=889\n", "", ""},
      {A, "serie_B07=890\n", "", "GB07"},
      {A, "serie_B07=899\n", "", "GB07"},
      {A, "serie_B07=900\n", "", ""},
      {A, "dhEmi_B09=" + DataHora(-30 * 1440 + 12 * 60) + "\n", "", ""},
      {A, "dhEmi_B09=" + DataHora(-31 * 1440 - 12 * 60) + "\n", "", "GB09.1"},
      {C, "dEmi_B09=" + Data(-31) + "\n", "", "GB09.1"},
      {C, "dEmi_B09=" + Data(-30) + "\n", "", ""},
      // The time of day is compared as a moment: later than now by more than 5 minutes fails.
      {A, "dhEmi_B09=" + DataHora(4) + "\n", "", ""},
      {A, "dhEmi_B09=" + DataHora(7) + "\n", "", "GB09.2"},
      {A, "dhEmi_B09=" + DataHora(-1, 60) + "\n", "", ""},
      {A, "dhEmi_B09=" + DataHora(-1, -300) + "\n", "", ""},
      // A recipient abroad (manual 4.0).
      {C, fora, "", ""},
      {C, fora + "cPais_E14=1058\n", "", "GE14"},
      {C, fora + "IE_E17=isento\n", "", "GE17"},
      {C, fora + "IE_E17=ISENTO\n", "", ""},
      {C, "UF_E12=SP\ncMun_E10=3304557\n", "", "GE10.1"},
      {A, "tpNF_B11=1\n", "CFOP_I08=1102\n", "GI08"},
      {A, "tpEmis_B22=1\nxJust_B29=JUSTIFICATIVA DE TESTE\n", "", "GB22"},
      {A, "tpEmis_B22=9\n", "", "GB22.1", "GB22"},
      // The 4 % test (manual 5.0): imported origin, CST 00, a registered recipient in another state.
      {B, rj, q + "pICMS_N16=12.00\n", "GN16"},
      {B, rj, q + "pICMS_N16=4.00\nvICMS_N17=0.40\n", "", "GW04"},
      {B, rj, q + "CFOP_I08=5102\npICMS_N16=12.00\n", ""},
      {B, rj, q + "orig_N11=0\npICMS_N16=12.00\n", ""},
      {B, rj, q + "CST_N12=41\npICMS_N16=12.00\n", "", "GW03 GW04"},
      {B, rj + "IE_E17=ISENTO\n", q + "pICMS_N16=12.00\n", ""},
      {B, rj, q + "pICMS_N16=12.00\n", "", "GN16"},
      // GW08: 1.00 of tolerance in manual 4.0, an exact match in 5.0.
      {C, "vFrete_W08=10.99\n", "vFrete_I15=10.00\n", ""},
      {C, "vFrete_W08=11.01\n", "vFrete_I15=10.00\n", "GW08"},
      {B, "vFrete_W08=10.01\n", "vFrete_I15=10.00\n", "GW08"},
      {B, "vFrete_W08=10.00\n", "vFrete_I15=10.00\n", ""},
      // Destination-state ICMS (manual 5.0a).
      {A, "vFCPUFDest_W04c=20.00\n", na + "vFCPUFDest_NA13=20.00\nSALVARPARTE=NA\n", "", "GNA01.30"},
      {A, "vFCPUFDest_W04c=20.00\n", na + "vFCPUFDest_NA13=20.02\nSALVARPARTE=NA\n", "NA13.10", "GNA01.30"},
      {A, "", "INCLUIRPARTE=NA\npICMSInter_NA09=4.00\nSALVARPARTE=NA\n", "GNA09.10", "GNA01.30"},
      {A, "", "INCLUIRPARTE=NA\npICMSInter_NA09=12.00\nSALVARPARTE=NA\norig_N11=1\n", "NA09.20", "GNA01.30"},
      {A, "", "INCLUIRPARTE=NA\npICMSInter_NA09=12.00\nSALVARPARTE=NA\n", "", "GNA01.30"},
      {A, "", "INCLUIRPARTE=NA\nvICMSUFDest_NA15=NULL\nvICMSUFRemet_NA17=NULL\nSALVARPARTE=NA\n", "", "GNA01.30"},
      {A, "", "ISUF_E18=\nmotDesICMS_N28=7\nCST_N12=40\nvICMSDeson_N27a=1.00\n", "GW04.a", "GW03 GW04"},
      // Every item counts, also when the last one has a CST outside the list.
      {A, "",
       "CST_N12=40\nvICMSDeson_N27a=1.00\nSALVARITEM\nINCLUIRITEM\nnItem_H02=2\ncProd_I02=2\nxProd_I04=OSSO\n"
       "NCM_I05=02013000\nCFOP_I08=5101\nuCom_I09=KG\nqCom_I10=1.0000\nvUnCom_I10a=0.00\nvProd_I11=0.00\n"
       "uTrib_I13=KG\nqTrib_I14=1.0000\nvUnTrib_I14a=0.00\nindTot_I17b=1\norig_N11=0\nCST_N12=00\n"
       "CST_Q06=07\nCST_S06=07\n",
       "GW04.a", "GW03 GW04"},
      // Referenced documents.
      {B, ref1 + "nNF_B20=12\nSALVARPARTE=NREF\n" + ref1 + "nNF_B20=12\nSALVARPARTE=NREF\n", "", "GB20"},
      {B, ref1 + "nNF_B20=1\nSALVARPARTE=NREF\n" + ref1 + "nNF_B20=12\nSALVARPARTE=NREF\n", "", ""},
      {A, "INCLUIRPARTE=NREF\nrefNFe_BA02=" + propria + "\nSALVARPARTE=NREF\n", "", "BA02.40"},
      {A, "INCLUIRPARTE=NREF\nrefNFe_BA02=" + outra + "\nSALVARPARTE=NREF\n", "", ""},
      // The key's year, from the emission date of the 2.00 layout.
      {B, "dEmi_B09=" + Data(366) + "\n", "", "J02c"},
      {B, "dEmi_B09=2005-06-01\n", "", "J02c"},
      // Contingency entry of manual 4.0: the same day passes, a day later fails.
      {C, "tpEmis_B22=6\nxJust_B29=CONTINGENCIA DE TESTE\ndhCont_B28=" + Data(0) + "T00:00:00-03:00\n", "", ""},
      {C, "tpEmis_B22=6\nxJust_B29=CONTINGENCIA DE TESTE\ndhCont_B28=" + Data(1) + "T00:00:00-03:00\n", "", "GB28"},
      // Return CFOPs.
      {A, "finNFe_B25=4\n", "CFOP_I08=5202\n", "", "GB25.7"},
      {A, "", "CFOP_I08=5202\n", "GI08.13"},
      {A, "finNFe_B25=2\n", "CFOP_I08=5202\n", "", "GB25 GB25.3"},
      {A, "finNFe_B25=4\ntpNF_B11=0\nindIEDest_E16a=9\nIE_E17=\n", "CFOP_I08=1949\n", "", "GB25.7"},
      {A, "finNFe_B25=4\nindIEDest_E16a=9\nIE_E17=\n", "CFOP_I08=5102\n", "GI08.12", "GB25.7"},
      {A, "", "nRECOPI_LB01=1234567890123456789\n", "GLB01.3"},
      {A, "", "nRECOPI_LB01=12345678901234567890\n", ""},
      {A, "tpNF_B11=0\nUFSaidaPais_ZA02=SP\n", "", "GZA01.1", "GI08.1"},
      {A, "", "CFOP_I08=5656\ncProdANP_LA02=320102001\n", "GX04.1"},
      // ICMS deferral (CST 51): 0.99 from the product passes, 1.01 fails.
      {A, "", "CST_N12=51\nvICMSOp_N16a=2.19\nvICMS_N17=2.20\n", "", "GW03 GW04"},
      {A, "", "CST_N12=51\nvICMSOp_N16a=2.21\nvICMS_N17=2.20\n", "GN16a", "GW03 GW04"},
      // Share of the destination state by year.
      {A, "dhEmi_B09=2016-08-01T10:00:00-03:00\n", "INCLUIRPARTE=NA\npICMSInterPart_NA11=60.00\nSALVARPARTE=NA\n",
       "NA11.10", "GB09.1 GNA01.30"},
      {A, "dhEmi_B09=2016-08-01T10:00:00-03:00\n", "INCLUIRPARTE=NA\npICMSInterPart_NA11=40.00\nSALVARPARTE=NA\n", "",
       "GB09.1 GNA01.30"},
      {A, "dhEmi_B09=2016-06-30T10:00:00-03:00\nindIEDest_E16a=2\nIE_E17=\n", "", "", "GB09.1"},
      {A, "dhEmi_B09=2016-07-02T10:00:00-03:00\nindIEDest_E16a=2\nIE_E17=\n", "", "E16a.30", "GB09.1"},
      {A, "", "cEAN_I03=7891234567895\n", ""},
      {A, "", "cEAN_I03=7891234567890\n", "GI03"},
      {A, "", "NCM_I05=0201300\n", "GI05.10"},
      {A, "", "vDesc_I17=10.01\n", "GI17.10", "GW10 GW16"},
  };
  for (const auto& c : casos) {
    const std::string where = nu::VersaoEsquemaToStr(c.p) + " | " + c.header + " | " + c.item;
    std::string got;
    try {
      got = Aplicar(c.p, Doc(c.p, c.header, c.item), c.excecoes);
    } catch (const std::exception& e) {
      ADD_FAILURE() << where << ": " << e.what();
      continue;
    }
    EXPECT_EQ(got, *c.falha ? Falha(c.p, c.falha) : "") << where;
  }
}

TEST(NFeRules, DuplicatesAndFailureForm) {
  std::string dups;
  for (int i = 0; i < 121; ++i) dups += "INCLUIRCOBRANCA\nnDup_Y08=" + std::to_string(i + 1) + "\nSALVARCOBRANCA\n";
  const std::string cento20 = dups.substr(0, dups.rfind("INCLUIRCOBRANCA"));
  EXPECT_EQ(Aplicar(nu::pl_008i2, Doc(nu::pl_008i2, "", "", cento20)), "");
  EXPECT_EQ(Aplicar(nu::pl_008i2, Doc(nu::pl_008i2, "", "", dups)), Falha(nu::pl_008i2, "GY01"));

  // The check digit changed after saving: GA03 fails first even with GB07 broken too.
  TvizNFeConvTXTDataSet conv;
  TvizNFeDataSets& ds = Abrir(conv, nu::pl_008i2, Doc(nu::pl_008i2, "serie_B07=890\n") + "SALVAR\n");
  TXmlDataSetNFe* b = ds.FindDataSet("B");
  b->Edit();
  ds.Campo("cDV_B23")->SetAsString(ds.Campo("cDV_B23")->AsString() == "0" ? "1" : "0");
  b->Post();
  TvizControllerRulesNFe c;
  c.SetNFeDataSet(&ds.Package());
  c.SetVersaoEsquema(nu::pl_008i2);
  try {
    c.AplicarRegras(rkSefaz);
    ADD_FAILURE() << "GA03 did not fail";
  } catch (const vizNFe::EvizNFeRuleException& e) {
    EXPECT_EQ(e.Message(),
              "[GA03]: 502 - Rejeição: Erro na Chave de Acesso - Campo ID não corresponde à concatenação dos campos "
              "correspondentes.\r\nVerifique o Campo: ID_A03");
  }

  TvizControllerRulesNFe semDocumento;
  semDocumento.SetVersaoEsquema(nu::pl_008i2);
  try {
    semDocumento.AplicarRegras(rkSefaz);
    ADD_FAILURE() << "no dataset passed";
  } catch (const vizNFe::EvizNFeRuleException& e) {
    EXPECT_EQ(e.Message(), "DataSet não configurado para validação da NFe.");
  }
}

// Fault mended: an exact total (GW08 of manual 5.0) was compared as a binary floating sum, so items
// of 0.10 and 0.20 against a total of 0.30 were refused. Totals compare as decimals of two places.
TEST(NFeRules, ExactTotalsCompareAsDecimals) {
  const auto B = nu::pl_006v;
  const std::string segundo =
      "INCLUIRITEM\nnItem_H02=2\ncProd_I02=1002\nxProd_I04=OSSO\nNCM_I05=02013000\nCFOP_I08=5101\nuCom_I09=KG\n"
      "qCom_I10=1.0000\nvUnCom_I10a=0.00\nvProd_I11=0.00\nuTrib_I13=KG\nqTrib_I14=1.0000\nvUnTrib_I14a=0.00\n"
      "indTot_I17b=1\norig_N11=0\nCST_N12=00\nmodBC_N13=3\nvBC_N15=0.00\npICMS_N16=12.00\nvICMS_N17=0.00\n"
      "CST_Q06=07\nCST_S06=07\nvFrete_I15=%s\nSALVARITEM\n";
  struct {
    const char *item1, *item2, *total, *falha;
  } casos[] = {{"0.10", "0.20", "0.30", ""},
               {"0.10", "0.20", "0.31", "GW08"},
               {"0.70", "0.10", "0.80", ""},
               {"1.15", "2.30", "3.45", ""},
               {"1.15", "2.30", "3.44", "GW08"}};
  for (const auto& c : casos) {
    std::string tail = segundo;
    tail.replace(tail.find("%s"), 2, c.item2);
    const std::string doc = Doc(B, std::string("vFrete_W08=") + c.total + "\n",
                                std::string("vFrete_I15=") + c.item1 + "\n", tail);
    EXPECT_EQ(Aplicar(B, doc, "GW16"), *c.falha ? Falha(B, c.falha) : "") << c.item1 << " + " << c.item2;
  }
}

// Each rule of a shared rejection code names the rejection it checks.
TEST(NFeRules, SharedRejectionCodesNameTheirOwnRejection) {
  struct {
    nu::TVersaoEsquema p;
    const char *codigo, *texto;
  } casos[] = {
      {nu::pl_008i2, "GE02.1", "[GE02.1]: 508 - Rejeição: CNPJ com conteúdo nulo só é válido para operação com exterior"},
      {nu::pl_008i2, "N12.70", "[N12.70]: 508 - Rejeição: CST incompatível na operação com Não Contribuinte"},
      {nu::pl_008i2, "N12.80",
       "[N12.80]: 529 - Rejeição: CST incompatível na operação com Contribuinte Isento de Inscrição Estadual"},
      {nu::pl_008i2, "J02c", "[J02c]: 615 - Rejeição: Erro na Chave de Acesso - Ano menor que 06 ou Ano maior que Ano "
                             "corrente"},
  };
  for (const auto& c : casos) EXPECT_EQ(Falha(c.p, c.codigo).substr(0, Falha(c.p, c.codigo).find(".\r\n")), c.texto);
}

TEST(NFeRules, ExemptionsAreAPlainSearchOfTheText) {
  // A text written for the original skips the same rules: "GW16b" skips GW16 too.
  struct {
    const char *codigo, *texto;
    bool isenta;
  } casos[] = {{"GW16", "GW16b", true},    {"GW16b", "GW16b", true},      {"GB22", "GB22.1", true},
               {"GB22.1", "GB22", false},  {"GB26", "gb26", false},       {"GN16", "GA03, GN16;GB07", true},
               {"GN16a", "GN16", false},   {"GN16", "GN16a GN16c", true}, {"GB26", "", false}};
  for (const auto& c : casos)
    EXPECT_EQ(TvizControllerRulesNFe::Exceptuada(c.codigo, c.texto), c.isenta) << c.codigo << " in " << c.texto;
}

TEST(NFeRules, ValorDoTextoReadsEitherSeparator) {
  EXPECT_EQ(ValorDoTexto(""), 0);
  EXPECT_DOUBLE_EQ(ValorDoTexto("12.50"), 12.5);
  EXPECT_DOUBLE_EQ(ValorDoTexto("12,50"), 12.5);
  EXPECT_THROW(ValorDoTexto("abc"), rtl::EConvertError);
  EXPECT_THROW(ValorDoTexto("NULL"), rtl::EConvertError);
}

TEST(NFeRules, RulesOnSave) {
  const std::string ruim = Doc(nu::pl_008i2, "serie_B07=890\n");
  {
    // Neither flag: the failing document is saved.
    TvizNFeDataSets ds;
    Preencher(ds, nu::pl_008i2, ruim);
    EXPECT_NO_THROW(ds.Salvar());
    EXPECT_EQ(ds.LoteNFe().size(), 1u);
  }
  {
    // The tax authority's set refuses it; the document written stays in the batch.
    TvizNFeDataSets ds;
    Preencher(ds, nu::pl_008i2, ruim);
    ds.ValidaRegrasNegocio = true;
    try {
      ds.Salvar();
      ADD_FAILURE() << "saved";
    } catch (const vizNFe::EvizNFeRuleException& e) {
      EXPECT_EQ(e.Message(), Falha(nu::pl_008i2, "GB07"));
    }
    EXPECT_EQ(ds.LoteNFe().size(), 1u);
  }
  {
    // The 4.00 packages have no tax-authority set.
    TvizNFeDataSets ds;
    Preencher(ds, nu::pl_009o, Doc(nu::pl_009o, "versao_A02=4.00\nserie_B07=890\n"));
    ds.ValidaRegrasNegocio = true;
    EXPECT_NO_THROW(ds.Salvar());
    EXPECT_EQ(ds.LoteNFe().size(), 1u);
  }
  // The technical rules fill header values before the XML is written.
  // (the writer zero-fills cNF to its 8 digits; verProc is emptied after the item, whose post
  // would fill it otherwise).
  struct {
    const char *header, *campo, *valor, *tail = "";
  } viz[] = {{"cNF_B03=0\n", "cNF_B03", "00001001"},
             {"cNF_B03=00\n", "cNF_B03", "00000000"},
             {"", "verProc_B27", "1.0", "verProc_B27=\n"},
             {"CPF_E03=12345678909\n", "CNPJ_E02", "NULL"},
             {"UF_E12=EX\nCPF_E03=12345678909\n", "CPF_E03", "NULL"},
             {"UF_E12=ex\n", "CNPJ_E02", "98765432000198"}};
  for (const auto& v : viz) {
    TvizNFeDataSets ds;
    Preencher(ds, nu::pl_008i2, Doc(nu::pl_008i2, v.header, "", v.tail));
    ds.ValidaRegrasNegocioViz = true;
    ds.ExcecoesDeRegras = "GB07";
    try {
      ds.Salvar();
    } catch (const std::exception& e) {
      // Only the fill is checked here; writing may refuse what a test value leaves behind.
      (void)e;
    }
    EXPECT_EQ(ds.Campo(v.campo)->AsString(), v.valor) << v.header;
  }
}

}  // namespace

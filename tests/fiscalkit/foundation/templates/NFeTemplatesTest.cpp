// The NF-e and NFC-e template stores: every template fills into well-formed XML, the requests
// fill into documents the published schemas accept, and each state/version rule has a row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TemplateFill.h"
#include "fiscalkit/foundation/TNFeData.h"
#include "fiscalkit/foundation/vizNFCeTemplates.h"
#include "fiscalkit/foundation/vizNFeTemplates.h"
#include "platform/rtl/IniFile.h"
#include "platform/xml/SchemaValidator.h"

using templatetest::Fill;
using templatetest::XmlProblem;
using vizNFCeTemplates::TvizNFCeTemplates;
using vizNFeTemplates::TvizNFeTemplates;
namespace nfe = vizNFeUtils;
namespace nfce = vizNFCeUtils;

namespace {

// The walks below cross these six manuals with five states and the catalogue of 62 names, so 6 x 5
// x 62 = 1860 NF-e texts are checked. A manual added to the enumeration is covered only once it is
// listed here.
const std::vector<nfe::TVersaoManual> kNFeVersions = {nfe::vm202a, nfe::vm30,  nfe::vm40,
                                                      nfe::vm50,   nfe::vm50a, nfe::vm60};
// A separate enumeration from the NF-e one, although some names are the same. vm50b exists only
// here and vm202a only in the NF-e list, so values must not be passed from one store to the other.
const std::vector<nfce::TVersaoManual> kNFCeVersions = {nfce::vm50, nfce::vm50a, nfce::vm50b, nfce::vm60};
// SP, AN and CE have rows of their own in the rules below. The lower-case "sp" and the unknown
// "XX" are here because any other text given as a state must still lead to a usable template, not
// to an empty one.
const std::vector<std::string> kStates = {"SP", "AN", "CE", "sp", "XX"};

// The settings matter to the registry query, whose envelope depends on the server list they carry.
// The other tests leave data null, which is itself a valid case and gives that query its wrapper
// form.
std::string NFe(nfe::TVersaoManual vm, const std::string& uf, const std::string& name,
                const vizNFe::TNFeData* data = nullptr) {
  return TvizNFeTemplates::LoadTemplate(vm, uf, name, data);
}
// Takes no settings, unlike the NF-e helper, because this store's loader chooses by manual, state
// and name alone.
std::string NFCe(nfce::TVersaoManual vm, const std::string& uf, const std::string& name) {
  return TvizNFCeTemplates::LoadTemplate(vm, uf, name);
}

// A plain, case-sensitive search, so a part must be written exactly as in the template, with its
// quotes and its unfilled %s. An empty part would be found in any text.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

// The walks over NomesTemplates() would still pass if a name dropped out of the list, since they
// visit only what is listed. The fixed counts catch that, and have to change whenever a template
// is added or removed.
TEST(NFeTemplates, CatalogueSizes) {
  EXPECT_EQ(TvizNFeTemplates::NomesTemplates().size(), 62u);
  EXPECT_EQ(TvizNFCeTemplates::NomesTemplates().size(), 41u);
}

// Each text is filled without explicit values, parsed as XML, and then filled a second way by
// FormatFill. The two fillers must agree, so that what the other tests prove with Fill also holds
// for format-style filling.
TEST(NFeTemplates, EveryTemplateFilledIsWellFormedXml) {
  for (const auto& name : TvizNFeTemplates::NomesTemplates())
    for (auto vm : kNFeVersions)
      for (const auto& uf : kStates) {
        // No settings are passed, so the registry query is seen here only in the forms it takes
        // without a server list.
        const std::string t = NFe(vm, uf, name);
        // An assertion rather than an expectation: an empty text means that a listed name has no
        // template behind it, and the checks that follow would say nothing useful about it.
        ASSERT_FALSE(t.empty()) << name;
        // CountPlaceholders reports through this flag whether it recognised every '%' in the text.
        // The count it returns is not needed here. Starting from false means the check passes only
        // if the function really sets the flag.
        bool known = false;
        templatetest::CountPlaceholders(t, &known);
        EXPECT_TRUE(known) << name << ": a '%' the format routine would refuse";
        EXPECT_EQ(XmlProblem(Fill(t)), "") << name << " vm" << vm << " " << uf;
        // A template that is nothing but one placeholder is left out of the comparison of the two
        // fillers. It still has to pass the XML check above.
        if (t != "%s") {
          EXPECT_EQ(Fill(t), templatetest::FormatFill(t)) << name;
        }
      }
  // The same walk over the NFC-e catalogue, with its own four manuals: 4 x 5 x 41 = 820 texts.
  for (const auto& name : TvizNFCeTemplates::NomesTemplates())
    for (auto vm : kNFCeVersions)
      for (const auto& uf : kStates) {
        const std::string t = NFCe(vm, uf, name);
        ASSERT_FALSE(t.empty()) << name;
        EXPECT_EQ(XmlProblem(Fill(t)), "") << name << " vm" << vm << " " << uf;
        if (t != "%s") {
          EXPECT_EQ(Fill(t), templatetest::FormatFill(t)) << name;
        }
      }
}

// A name must match in full apart from its letter case. A missing extension, a cut name, a leading
// space or a hyphen in place of the underscore all give an empty text, which is how the loader
// says that it knows no such template.
TEST(NFeTemplates, NamesOutsideTheCatalogueAreEmpty) {
  for (const std::string name : {"", "pedido_status", "pedido_statu.xml", " pedido_status.xml", "pedido-status.xml",
                                 "qrcode.xml", "valida_item.xml"})
    EXPECT_EQ(NFe(nfe::vm60, "SP", name), "") << name;  // the last two exist only for NFC-e
  // The first two are NF-e names that the NFC-e store does not have, the counterpart of the last
  // two names above. The third is a listed name cut by one letter.
  for (const std::string name : {"consulta_dest.soap", "eventocce.xml", "pedido_status.xm"})
    EXPECT_EQ(NFCe(nfce::vm60, "SP", name), "") << name;
}

// The wire texts of the status service, byte for byte, in both envelope generations.
TEST(NFeTemplates, StatusEnvelopesExact) {
  // The 6.0 envelope has one placeholder, for the message itself. The 5.0a envelope below has two,
  // first the state code in the header and then the message, so a caller must choose its arguments
  // by manual.
  EXPECT_EQ(NFe(nfe::vm60, "SP", "pedido_status.soap"),
            "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
            "xmlns:nfes=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\"><soap:Header/><soap:Body>"
            "<nfes:nfeDadosMsg>%s</nfes:nfeDadosMsg></soap:Body></soap:Envelope>");
  EXPECT_EQ(NFe(nfe::vm50a, "SP", "pedido_status.soap"),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><SOAP-ENV:Envelope "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
            "xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\"><SOAP-ENV:Header><nfeCabecMsg "
            "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico2\"><cUF>%s</cUF>"
            "<versaoDados>3.10</versaoDados></nfeCabecMsg></SOAP-ENV:Header><SOAP-ENV:Body><nfeDadosMsg "
            "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico2\">%s</nfeDadosMsg></SOAP-ENV:Body>"
            "</SOAP-ENV:Envelope>");
  // Asked for in capitals to show that the case of the name does not matter. The environment comes
  // before the state code, the order in which the schema test further down passes "2" and "35".
  EXPECT_EQ(NFe(nfe::vm60, "SP", "PEDIDO_STATUS.XML"),
            "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>%s</tpAmb>"
            "<cUF>%s</cUF><xServ>STATUS</xServ></consStatServ>");
}

// One row asks for one template and says which parts its unfilled text must and must not contain.
// The order of the parts is not checked.
struct Rule {
  const char* what;
  // Selects both the store and the enumeration that vm is cast back to, so the two must be set
  // together. The same number may mean different manuals in the two families.
  bool nfce;
  int vm;  // the family's enumeration value
  const char* uf;
  const char* name;
  std::vector<std::string> has;
  // An unknown name gives an empty text, which would satisfy any list of absent parts. That is why
  // each row also names at least one part that must be present.
  std::vector<std::string> hasNot;
};

// Each state override and version rule of the two stores.
TEST(NFeTemplates, StateAndVersionRules) {
  // The whole header element, not just the number, so that a versao="3.10" attribute in a message
  // cannot be taken for the header's version.
  const std::string h310 = "<versaoDados>3.10</versaoDados>";
  // Many rows work in pairs, with one template under two manuals or two states, so that both sides
  // of a choice are held. The layout does not simply rise with the manual: in the NF-e store vm40
  // writes 4.00, vm50a writes 3.10 and vm60 writes 4.00 again. A choice written as "older than
  // 6.0" would therefore break the vm40 row.
  const std::vector<Rule> rules = {
      {"names are lowered", false, nfe::vm60, "SP", "Pedido_Status.XML", {"versao=\"4.00\"", "<cUF>%s</cUF>"}, {}},
      {"5.0a writes layout 3.10", false, nfe::vm50a, "SP", "pedido_status.xml", {"versao=\"3.10\""}, {}},
      {"older manuals write 4.00", false, nfe::vm40, "SP", "pedido_consultanf.xml", {"versao=\"4.00\""}, {}},
      {"5.0a status: form H'", false, nfe::vm50a, "SP", "pedido_status.soap", {"SOAP-ENV:Header", h310}, {"nfes:"}},
      {"6.0 status: form P", false, nfe::vm60, "SP", "pedido_status.soap", {"xmlns:nfes=", "<soap:Header/>"}, {"cUF"}},
      {"5.0a authorization: form H",
       false,
       nfe::vm50a,
       "RS",
       "pedido_enviarnfe.soap",
       {"soap12:Header", "wsdl/NfeAutorizacao\"", h310},
       {}},
      {"6.0 authorization: form P",
       false,
       nfe::vm60,
       "RS",
       "pedido_enviarnfe.soap",
       {"xmlns:nfe=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4\"", "<nfe:nfeDadosMsg>%s"},
       {}},
      {"6.0 zip: body only",
       false,
       nfe::vm60,
       "SP",
       "pedido_enviarnfezip.soap",
       {"encoding=\"UTF-8\"", "<nfeDadosMsgZip xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4\">"},
       {"Header"}},
      {"5.0a zip: form H", false, nfe::vm50a, "SP", "pedido_enviarnfezip.soap", {"<nfeDadosMsgZip xmlns=", h310}, {}},
      {"AN destinations: header 1.01",
       false,
       nfe::vm60,
       "AN",
       "consulta_dest.soap",
       {"<cUF>%s</cUF><versaoDados>1.01</versaoDados>"},
       {}},
      {"SP destinations: empty header",
       false,
       nfe::vm60,
       "SP",
       "consulta_dest.soap",
       {"<soap:Header></soap:Header>"},
       {"cUF"}},
      {"5.0a destinations: header",
       false,
       nfe::vm50a,
       "SP",
       "consulta_dest.soap",
       {"<versaoDados>1.01</versaoDados>"},
       {}},
      {"AN download: header 1.00",
       false,
       nfe::vm60,
       "AN",
       "evento_downloadnfe.soap",
       {"wsdl/NfeDownloadNF\"><cUF>%s</cUF><versaoDados>1.00</versaoDados>"},
       {}},
      {"SP download: empty header",
       false,
       nfe::vm60,
       "SP",
       "evento_downloadnfe.soap",
       {"<soap:Header></soap:Header>"},
       {}},
      {"AN batch 6.0: no indSinc", false, nfe::vm60, "AN", "pedido_enviarnota.xml", {"versao=\"4.00\""}, {"indSinc"}},
      {"AN batch 5.0a: indSinc",
       false,
       nfe::vm50a,
       "AN",
       "pedido_enviarnota.xml",
       {"versao=\"3.10\"", "<indSinc>0</indSinc>"},
       {}},
      {"state batch: indSinc", false, nfe::vm60, "MG", "pedido_enviarnota.xml", {"<indSinc>0</indSinc>"}, {}},
      {"lower-case an is a state", false, nfe::vm60, "an", "pedido_enviarnota.xml", {"<indSinc>0</indSinc>"}, {}},
      {"5.0a author is a CNPJ",
       false,
       nfe::vm50a,
       "SP",
       "evento_cancelar.xml",
       {"<tpAmb>%s</tpAmb><CNPJ>%s</CNPJ><chNFe>"},
       {}},
      {"6.0 author is free", false, nfe::vm60, "SP", "evento_cancelar.xml", {"<tpAmb>%s</tpAmb>%s<chNFe>"}, {"CNPJ"}},
      {"CC-e author is free in 5.0a",
       false,
       nfe::vm50a,
       "SP",
       "eventocce.xml",
       {"<tpAmb>%s</tpAmb>%s<chNFe>", "<tpEvento>110110</tpEvento>", "paragrafo 1o-A do art. 7o"},
       {"CNPJ"}},
      {"manifestation by CPF",
       false,
       nfe::vm60,
       "SP",
       "evento_manifestacaodestinatariocpf.xml",
       {"<tpAmb>%s</tpAmb><CPF>%s</CPF><chNFe>"},
       {}},
      {"EPEC fixed codes",
       false,
       nfe::vm60,
       "SP",
       "evento_epec.xml",
       {"<cOrgao>91</cOrgao>", "<tpEvento>110140</tpEvento><nSeqEvento>1</nSeqEvento>", "<Signature/></evento>"},
       {}},
      {"destinations query uses %d",
       false,
       nfe::vm60,
       "SP",
       "consulta_nfdestinadas.xml",
       {"<indNFe>%d</indNFe><indEmi>%d</indEmi>"},
       {}},
      {"accented event description",
       false,
       nfe::vm60,
       "SP",
       "evento_cancelaconciliacaofinanceira.xml",
       {"Cancelamento Concilia\xC3\xA7\xC3\xA3o Financeira"},
       {}},
      {"6.0 event service: form P nfer",
       false,
       nfe::vm60,
       "SP",
       "envio.soap",
       {"xmlns:nfer=", "NFeRecepcaoEvento4"},
       {}},
      {"5.0a event service: form H 1.00",
       false,
       nfe::vm50a,
       "SP",
       "envio.soap",
       {"wsdl/RecepcaoEvento\"", "<versaoDados>1.00</versaoDados>"},
       {}},
      // NFC-e
      {"NFC-e 5.0: 4.00 envelopes",
       true,
       nfce::vm50,
       "SP",
       "pedido_status.soap",
       {"xmlns:nfes="},
       {"Header><nfeCabecMsg"}},
      {"NFC-e 5.0a: layout 3.10", true, nfce::vm50a, "SP", "pedido_status.xml", {"versao=\"3.10\""}, {}},
      {"NFC-e 5.0b: 3.10 envelopes", true, nfce::vm50b, "SP", "pedido_status.soap", {"SOAP-ENV:Header", h310}, {}},
      {"NFC-e 6.0: layout 4.00", true, nfce::vm60, "SP", "pedido_status.xml", {"versao=\"4.00\""}, {}},
      {"NFC-e AN status 2.00", true, nfce::vm60, "AN", "pedido_status.xml", {"versao=\"2.00\""}, {}},
      {"NFC-e AN query 2.01", true, nfce::vm60, "AN", "pedido_consultanf.xml", {"versao=\"2.01\""}, {}},
      {"NFC-e AN receipt 2.00", true, nfce::vm60, "AN", "pedido_consultarecibo.xml", {"versao=\"2.00\""}, {}},
      {"NFC-e AN batch without indSinc",
       true,
       nfce::vm60,
       "AN",
       "pedido_enviarnota.xml",
       {"versao=\"2.00\""},
       {"indSinc"}},
      {"NFC-e batch with indSinc", true, nfce::vm60, "SP", "pedido_enviarnota.xml", {"<indSinc>0</indSinc>"}, {}},
      {"NFC-e AN disable 2.00",
       true,
       nfce::vm60,
       "AN",
       "assinar_inutilizacao.xml",
       {"<?xml version=\"1.0\"?><inutNFe", "versao=\"2.00\""},
       {}},
      {"NFC-e AN recipient file 2.00",
       true,
       nfce::vm60,
       "AN",
       "envioxml_dest.xml",
       {"<nfeProc versao=\"2.00\"", "<protNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\">"},
       {}},
      {"NFC-e AN 5.0b authorization",
       true,
       nfce::vm50b,
       "AN",
       "pedido_enviarnfe.soap",
       {"wsdl/NfeRecepcao2\"", "<versaoDados>2.00</versaoDados>"},
       {}},
      {"NFC-e AN 6.0 authorization as base", true, nfce::vm60, "AN", "pedido_enviarnfe.soap", {"NFeAutorizacao4"}, {}},
      {"NFC-e AN 5.0b receipt",
       true,
       nfce::vm50b,
       "AN",
       "pedido_consultarecibo.soap",
       {"wsdl/NfeRetRecepcao2\"", "<versaoDados>2.00</versaoDados>"},
       {}},
      {"NFC-e CE 5.0b receipt",
       true,
       nfce::vm50b,
       "CE",
       "pedido_consultarecibo.soap",
       {"xmlns:rec=\"http://www.portalfiscal.inf.br/nfe/wsdl/RecepcaoEvento\"",
        "<rec:nfeCabecMsg><rec:versaoDados>3.10</rec:versaoDados><rec:cUF>%s</rec:cUF>"},
       {"<?xml"}},
      {"NFC-e CE 6.0 receipt as base",
       true,
       nfce::vm60,
       "CE",
       "pedido_consultarecibo.soap",
       {"NFeRetAutorizacao4"},
       {}},
      {"NFC-e CE 5.0b events",
       true,
       nfce::vm50b,
       "CE",
       "envio.soap",
       {"<?xml version=\"1.0\"?><soap12:Envelope "
        "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Header>"},
       {"xmlns:xsi"}},
      {"NFC-e SP 5.0b events",
       true,
       nfce::vm50b,
       "SP",
       "envio.soap",
       {"xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap12=", "<versaoDados>1.00</versaoDados>"},
       {}},
      {"NFC-e 6.0 zip: form P",
       true,
       nfce::vm60,
       "SP",
       "pedido_enviarnfezip.soap",
       {"<nfe:nfeDadosMsgZip>%s</nfe:nfeDadosMsgZip>"},
       {}},
      {"NFC-e 5.0b zip: form H",
       true,
       nfce::vm50b,
       "SP",
       "pedido_enviarnfezip.soap",
       {"<nfeDadosMsgZip xmlns=", h310},
       {}},
      {"NFC-e cancellation author CNPJ",
       true,
       nfce::vm60,
       "SP",
       "evento_cancelar.xml",
       {"<tpAmb>%s</tpAmb><CNPJ>%s</CNPJ><chNFe>"},
       {}},
      {"NFC-e EPEC envelope order",
       true,
       nfce::vm60,
       "SP",
       "pedido_envia_epec.soap",
       {"xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:xsi="},
       {}},
      {"NFC-e integrator cancel 5.0b",
       true,
       nfce::vm50b,
       "SP",
       "evento_cancelar_mfe.xml",
       {"<Componente Nome=\"NFCE-NFE\">", "<Valor><![CDATA[%s]]></Valor>"},
       {}},
      {"NFC-e integrator cancel 6.0",
       true,
       nfce::vm60,
       "SP",
       "evento_cancelar_mfe.xml",
       {"<Componente Nome=\"NFCE\">", "<Nome>ValorNFCe</Nome>"},
       {}},
      {"NFC-e integrator without key",
       true,
       nfce::vm60,
       "SP",
       "envio_nfce_sem_chave_mfe.xml",
       {"<Nome>cUF</Nome><Valor>23</Valor>"},
       {}},
      {"NFC-e status via integrator",
       true,
       nfce::vm60,
       "SP",
       "hnfestatusservico2soap12.xml",
       {"standalone=\"yes\"", "<Valor><!--string-->%s</Valor>"},
       {}},
      {"NFC-e AN sample batch 2.00",
       true,
       nfce::vm60,
       "AN",
       "valida_itemcabec.xml",
       {"<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\">"},
       {}},
  };
  for (const auto& r : rules) {
    // vm is kept as an int so that both families fit in one table. The cast is right only because
    // the nfce flag of the same row says which enumeration the number came from.
    const std::string t = r.nfce ? NFCe(static_cast<nfce::TVersaoManual>(r.vm), r.uf, r.name)
                                 : NFe(static_cast<nfe::TVersaoManual>(r.vm), r.uf, r.name);
    // Expectations, not assertions, so one run reports every broken rule. The message carries the
    // row's label and the whole template, since the label alone does not show what was written
    // instead.
    for (const auto& s : r.has) EXPECT_TRUE(Has(t, s)) << r.what << ": missing " << s << "\n" << t;
    for (const auto& s : r.hasNot) EXPECT_FALSE(Has(t, s)) << r.what << ": has " << s << "\n" << t;
  }
}

// Several names are kept for one text, so a change made for one of them reaches them all. The
// final loop can compare SP with CE over the whole catalogue because the texts that differ for CE
// in the rules above belong to the NFC-e store.
TEST(NFeTemplates, SharedNamesGiveOneText) {
  const std::string envio = NFe(nfe::vm60, "SP", "evento_envio.xml");
  for (const std::string n : {"enviocce.xml", "envioepec.xml", "envio_manifestacaodestinatario.xml",
                              "evento_enviocancelar.xml", "EnvioCCe.xml"})
    EXPECT_EQ(NFe(nfe::vm60, "SP", n), envio) << n;
  // The header templates of the invoice query and of the registry query are one text too, so
  // editing either changes both.
  EXPECT_EQ(NFe(nfe::vm60, "SP", "cabec_consultanf.xml"), NFe(nfe::vm60, "SP", "cabec_consultacadastro.xml"));
  // The states without texts of their own share the common ones.
  for (const auto& name : TvizNFeTemplates::NomesTemplates())
    EXPECT_EQ(NFe(nfe::vm60, "SP", name), NFe(nfe::vm60, "CE", name)) << name;
}

// The registry query's envelope follows the server list of the component's state.
TEST(NFeTemplates, ConsultaCadastroFollowsTheServerList) {
  // One list holds the same key for two states with different values. This shows that the value is
  // read from the section of one state and is not a setting for the whole list.
  rtl::TMemIniFile ini("");
  ini.WriteString("SP", "CadConsulta4Soap", "2");
  ini.WriteString("RS", "CadConsulta4Soap", "1");
  vizNFe::TNFeData sp, rs, semIni;
  // Both settings point to the one list and do not own it. It is declared before them and so
  // outlives them, as it must while templates are being loaded.
  sp.ServersIni = rs.ServersIni = &ini;
  sp.UF = "SP";
  rs.UF = "RS";
  semIni.UF = "SP";
  // The message element has to follow the Body tag directly. With the wrapper element in between
  // this text is not found, so the part tells the two forms apart.
  const std::string corpo =
      "<soap12:Body><nfeDadosMsg "
      "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/CadConsultaCadastro4\">%s</nfeDadosMsg>";
  // Ends at the opening of the wrapper element, and takes in the empty header, which must be
  // present in this form.
  const std::string envoltorio = "<soap12:Header></soap12:Header><soap12:Body><consultaCadastro xmlns=";
  struct Case {
    const char* what;
    nfe::TVersaoManual vm;
    const vizNFe::TNFeData* data;
    std::string has;
  };
  // Each call passes "SP" as the state, yet the rs settings give the wrapper. The section is
  // therefore chosen by the UF in the settings, not by the argument. The last case shows that the
  // manual is decided first: sp holds the value 2, but 5.0a still gives the form with a header.
  for (const Case& c : std::vector<Case>{{"value 2: body only", nfe::vm60, &sp, corpo},
                                         {"other value: wrapper", nfe::vm60, &rs, envoltorio},
                                         {"no ini: wrapper", nfe::vm60, &semIni, envoltorio},
                                         {"no settings: wrapper", nfe::vm60, nullptr, envoltorio},
                                         {"5.0a: form H 2.00", nfe::vm50a, &sp, "<versaoDados>2.00</versaoDados>"}})
    EXPECT_TRUE(Has(NFe(c.vm, "SP", "pedido_consultacadastro.soap", c.data), c.has)) << c.what;
}

// A %d needs an integer argument where the other templates take text, so a caller has to know
// which template uses it. The two places are indNFe and indEmi in the destinations query.
TEST(NFeTemplates, OnlyTheDestinationsQueryUsesIntegerPlaceholders) {
  for (const auto& name : TvizNFeTemplates::NomesTemplates()) {
    const std::string t = NFe(nfe::vm60, "SP", name);
    size_t count = 0;
    for (size_t p = t.find("%d"); p != std::string::npos; p = t.find("%d", p + 1)) ++count;
    EXPECT_EQ(count, name == "consulta_nfdestinadas.xml" ? 2u : 0u) << name;
  }
}

// Requests filled as the components fill them are accepted by the published schemas.
TEST(NFeTemplates, FilledRequestsPassThePublishedSchemas) {
  // The key carries the state code 35 and the CNPJ 11222333000181 that the requests below also
  // pass on their own, so the values in each document agree with one another.
  const std::string chave = "35200111222333000181550010000000011000000010";
  // An event's id is "ID", the six-digit event type, the 44-digit key and a two-digit sequence, 2
  // + 6 + 44 + 2 = 54 characters. The signature refers to it with a "#" in front.
  const std::string id = "ID110110" + chave + "01";
  auto nfe60 = [](const std::string& n) { return NFe(nfe::vm60, "SP", n); };
  const std::string assinatura = Fill(nfe60("signature_info.xml"), {"#" + id});
  // Values go in by position, in the order of the template's placeholders. The author is passed as
  // a complete element because the template leaves open whether it is a CNPJ or a CPF. The event
  // type is not passed, as this template has 110110 written in it.
  const std::string cce = Fill(nfe60("eventocce.xml"), {id, "91", "2", "<CNPJ>11222333000181</CNPJ>", chave,
                                                        "2020-01-15T10:00:00-03:00", "1", "Troca do texto do produto"});
  // Unlike the correction letter, this template has a place for the event type, so "110111" is
  // passed after the date and must match the type inside the id.
  const std::string cancel =
      Fill(nfe60("evento_cancelar.xml"),
           {"ID110111" + chave + "01", "35", "2", "<CNPJ>11222333000181</CNPJ>", chave, "2020-01-15T10:00:00-03:00",
            "110111", "1", "135200000000001", "Cancelamento por erro de digitacao"});
  // The id repeats the other values, padded with zeros: 35, 20, the CNPJ, 55, series 1 as 001,
  // then the numbers 1 and 2 as 000000001 and 000000002. Changing one of these arguments means
  // changing the id here and in the signature reference below.
  const std::string inut =
      Fill(nfe60("infinut_inutilizarnf.xml"),
           {"ID35201122233300018155001000000001000000002", "2", "35", "20", "<CNPJ>11222333000181</CNPJ>", "55", "1",
            "1", "2", "Numeracao pulada por erro de sistema"});
  auto evento = [&](const std::string& inf) { return Fill(nfe60("assinarevento.xml"), {inf, assinatura}); };
  // An event of the free-author templates, signed and batched as the component sends it.
  auto loteEvento = [&](const std::string& tpl, const std::string& tpEvento, std::vector<std::string> det) {
    // Built from the event type, so that the id, the type argument and the signature reference
    // cannot drift apart. For type 110192 it begins with ID110192.
    const std::string idEv = "ID" + tpEvento + chave + "01";
    // These eight values open each event template used through this helper, in this order. The
    // details of the particular event come after them.
    std::vector<std::string> args = {
        idEv, "91", "2", "<CNPJ>11222333000181</CNPJ>", chave, "2020-01-16T10:00:00-03:00", tpEvento, "1"};
    // The details must be listed in the order of the template's remaining placeholders. The failed
    // delivery event adds ten, which makes eighteen values in all, and the ones left out are
    // passed as empty texts to keep the later ones in place.
    args.insert(args.end(), det.begin(), det.end());
    const std::string inf = Fill(nfe60(tpl), args);
    // Built from the inside out: the signature is made for this id, joined to the event body, and
    // the signed event is then put into a batch numbered "1".
    return Fill(nfe60("evento_envio.xml"),
                {"1", Fill(nfe60("assinarevento.xml"), {inf, Fill(nfe60("signature_info.xml"), {"#" + idEv})})});
  };
  const std::string hash = "AAAAAAAAAAAAAAAAAAAAAAAAAAA=", quando = "2020-01-16T11:00:00-03:00";
  // The issuing body 91, the event type and the sequence number are fixed in this template, so
  // they are missing from the list. The date follows the key directly.
  std::string epec = Fill(nfe60("evento_epec.xml"),
                          {"ID110140" + chave + "01", "2", "<CNPJ>11222333000181</CNPJ>", chave, quando, "35", quando,
                           "1", "110042490114", "SP", "<CPF>11144477735</CPF>", "", "10.00", "1.80", "0.00"});
  // This template is already a whole event with an empty signature element, so it does not go
  // through assinarevento.xml. The 12 is the length of "<Signature/>". If the element were
  // missing, find would give npos and replace would throw.
  epec.replace(epec.find("<Signature/>"), 12, Fill(nfe60("signature_info.xml"), {"#ID110140" + chave + "01"}));
  // For the 3.10 documents. In this manual the templates write the CNPJ tags themselves, so the
  // number range request at the end of the cases passes bare digits where the 6.0 one passes a
  // complete element.
  auto nfe50a = [](const std::string& n) { return NFe(nfe::vm50a, "SP", n); };
  const std::string notaItens =
      Fill(NFCe(nfce::vm60, "SP", "valida_cabecalho.xml"), {NFCe(nfce::vm60, "SP", "valida_item.xml")});
  // The root schema file and the finished document that it must accept.
  struct Case {
    const char* schema;
    std::string doc;
  };
  const std::vector<Case> cases = {
      {"consStatServ_v4.00.xsd", Fill(nfe60("pedido_status.xml"), {"2", "35"})},
      {"consSitNFe_v4.00.xsd", Fill(nfe60("pedido_consultanf.xml"), {"2", chave})},
      {"consReciNFe_v4.00.xsd", Fill(nfe60("pedido_consultarecibo.xml"), {"2", "351000000000001"})},
      {"consGTIN_v1.00.xsd", Fill(nfe60("consulta_gtin.xml"), {"7891000100103"})},
      {"consCad_v2.00.xsd", Fill(nfe60("pedido_consultacadastro.xml"), {"SP", "<CNPJ>11222333000181</CNPJ>"})},
      {"distDFeInt_v1.01.xsd",
       Fill(nfe60("consulta_distribuicaodfe.xml"),
            {"2", "35", "<CNPJ>11222333000181</CNPJ>", "<distNSU><ultNSU>000000000000000</ultNSU></distNSU>"})},
      {"envCCe_v1.00.xsd", Fill(nfe60("enviocce.xml"), {"1", evento(cce)})},
      {"envEventoCancNFe_v1.00.xsd", Fill(nfe60("evento_enviocancelar.xml"), {"1", evento(cancel)})},
      {"inutNFe_v4.00.xsd",
       Fill(nfe60("assinar_inutilizacao.xml"),
            {inut, Fill(nfe60("signature_info.xml"), {"#ID35201122233300018155001000000001000000002"})})},
      {"enviNFe_v4.00.xsd", notaItens},
      {"envEventoInsucessoNFe_v1.00.xsd",
       loteEvento("evento_insucessoentrega.xml", "110192",
                  {"35", "1.0", quando, "<nTentativa>1</nTentativa>", "1", "", "", "", hash, quando})},
      {"envEventoCancInsucessoNFe_v1.00.xsd",
       loteEvento("evento_cancelainsucessoentrega.xml", "110193", {"35", "1.0", "135200000000002"})},
      {"envEventoEntregaNFe_v1.00.xsd",
       loteEvento("evento_enviocomprovanteentrega.xml", "110130",
                  {"35", "1", "1.0", quando, "12345678901", "Joao da Silva", "", "", hash, quando})},
      {"envEventoCancEntregaNFe_v1.00.xsd",
       loteEvento("evento_cancelacomprovanteentrega.xml", "110131", {"35", "1", "1.0", "135200000000002"})},
      {"envEventoCancEConf_v1.00.xsd",
       loteEvento("evento_cancelaconciliacaofinanceira.xml", "110751", {"1.0", "135200000000002"})},
      {"envEPEC_v1.00.xsd", Fill(nfe60("envioepec.xml"), {"1", epec})},
      {"consStatServ_v3.10.xsd", Fill(nfe50a("pedido_status.xml"), {"2", "35"})},
      {"inutNFe_v3.10.xsd",
       Fill(nfe50a("assinar_inutilizacao.xml"),
            {Fill(nfe50a("infinut_inutilizarnf.xml"),
                  {"ID35201122233300018155001000000001000000002", "2", "35", "20", "11222333000181", "55", "1", "1",
                   "2", "Numeracao pulada por erro de sistema"}),
             Fill(nfe50a("signature_info.xml"), {"#ID35201122233300018155001000000001000000002"})})},
  };
  // KORDA_SCHEMA_DIR comes from the build. This object only holds the folder, which the validator
  // of each case takes from it.
  xml::SchemaValidator v(std::string(KORDA_SCHEMA_DIR) + "/nfe/PL_009_V4");
  for (const auto& c : cases) {
    // A new validator for each case, because all the schemas are registered under the same
    // namespace and a shared one would gather them from case to case.
    xml::SchemaValidator one(v.SchemaFolder());
    one.AddSchema("http://www.portalfiscal.inf.br/nfe", c.schema);
    std::string errors;
    // Joining the errors into one text, each with its line in the document, lets the comparison
    // with an empty text print all of them at once.
    for (const auto& e : one.ValidateText(c.doc)) errors += std::to_string(e.line) + ": " + e.text + "\n";
    EXPECT_EQ(errors, "") << c.schema << "\n" << c.doc;
  }
}

// The validation skeletons: the batch with the items' place, the item, and the batch with the
// whole infNFe's place all fit together.
TEST(NFeTemplates, ValidationSkeletonsFitTogether) {
  const std::string cabec = NFCe(nfce::vm60, "SP", "valida_cabecalho.xml");
  const std::string itemCabec = NFCe(nfce::vm60, "SP", "valida_itemcabec.xml");
  // The fills below pass a single value, so exactly one place is needed. If that does not hold,
  // the later comparisons have no meaning, hence the assertion.
  ASSERT_EQ(templatetest::CountPlaceholders(cabec), 1);
  ASSERT_EQ(templatetest::CountPlaceholders(itemCabec), 1);
  // The item is complete as it stands. Once put into the batch it leaves nothing open, which is
  // what lets the schema test use the two together.
  EXPECT_EQ(templatetest::CountPlaceholders(NFCe(nfce::vm60, "SP", "valida_item.xml")), 0);
  // The items go between dest and total; the infNFe goes right before the signature.
  EXPECT_TRUE(Has(cabec, "</dest>%s<total>"));
  // Nothing may stand between the place and the signature, not even a space, or the rebuilt batch
  // would not equal the other skeleton.
  EXPECT_TRUE(Has(itemCabec, "%s<Signature xmlns="));
  // The opening tag is searched without its ">" so that attributes may follow the name. The 9 is
  // the length of "</infNFe>" and moves b past the closing tag: with the tag at 500, b is 509 and
  // the cut keeps the element whole.
  const size_t a = cabec.find("<infNFe"), b = cabec.find("</infNFe>") + 9;
  // The element cut out still holds the %s for the items, and the result must equal cabec with
  // that %s in it. So this also requires that Fill leaves placeholders inside an inserted value
  // alone.
  EXPECT_EQ(Fill(itemCabec, {cabec.substr(a, b - a)}), cabec);
}

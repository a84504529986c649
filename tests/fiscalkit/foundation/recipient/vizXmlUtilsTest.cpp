/*
 * Checks the XML helpers for NF-e, CT-e and MDF-e on small texts written in place: counting and
 * cutting notes out of a batch, reading ids and events, wrapping and unwrapping SOAP, squeezing
 * white space, resizing print fields and validating against schemas. Most checks compare exact
 * strings, so they also pin quirks of spacing that callers may depend on. Where two functions do
 * the same job, such as the cut by index and the one-pass cut, or the file and folder forms of the
 * validation, the tests require them to agree.
 */
#include "fiscalkit/foundation/vizXmlUtils.h"

#include <gtest/gtest.h>

#include <functional>

#include "../TempDir.h"
#include "Fixtures.h"
#include "fiscalkit/foundation/XsdClientDataSet.h"
#include "fiscalkit/foundation/vizExceptions.h"

using namespace vizXmlUtils;

namespace {

// Each note also has an infNFeSupl element, whose name begins with infNFe. A search for the bare
// prefix would count 6 start tags here instead of 3.
std::string Lote3() {
  std::string s = "<enviNFe>";
  for (int i = 1; i <= 3; ++i)
    s += "<NFe><infNFe versao=\"4.00\" Id=\"NFe" + fixtures::Chave(i) + "\"><n>" + std::to_string(i) +
         "</n></infNFe><infNFeSupl><qrCode>q</qrCode></infNFeSupl></NFe>";
  return s + "</enviNFe>";
}

TEST(vizXmlUtils, BatchCountsAndCutsIgnoreSupplement) {
  std::string l = Lote3();
  EXPECT_EQ(TvizNFeXmlUtils::GetNumNotas(l), 3);
  EXPECT_EQ(nfce::GetNumNotas(l), 3);
  EXPECT_EQ(TvizNFeXmlUtils::GetNumNotasXPath(l), 3);
  // The index starts at 0, so 1 gives the note with key 2 and 3 is already past the end, which
  // yields an empty string rather than an error.
  EXPECT_EQ(TvizNFeXmlUtils::GetNota(1, l, false),
            "<infNFe versao=\"4.00\" Id=\"NFe" + fixtures::Chave(2) + "\"><n>2</n></infNFe>");
  EXPECT_EQ(TvizNFeXmlUtils::GetNota(3, l, false), "");
  EXPECT_EQ(TvizNFeXmlUtils::GetNota(0, l, true), "") << "no protocol in the batch";
}

// The one-pass cut gives, for every start tag counted, the very piece the cut by index gives,
// also for batches whose documents are not closed in order.
TEST(vizXmlUtils, AllNotesCutInOnePassAsByIndex) {
  const std::string lotes[] = {
      Lote3(),
      "",
      "<infNFe Id=\"a\">x</infNFe>",
      "<infNFe Id=\"a\"><infNFe Id=\"b\">y</infNFe>",           // the first one not closed
      "<infNFe Id=\"a\">x</infNFe><infNFe Id=\"b\">y",           // the last one not closed
      "<infNFeSupl/><infNFe\tId=\"a\">x</infNFe><infNFe",         // a longer name, a tag at the end
      "<infNFe>x</infNFe></protNFe><infNFe/></infNFe></protNFe>",  // both ends, an empty element
      "<nfeProc><infNFe Id=\"a\">x</infNFe><protNFe>p</protNFe></nfeProc>",
  };
  for (const std::string& lote : lotes) {
    for (const bool aprovada : {false, true}) {
      // The pieces are views that own no text, so the batch must stay alive and unchanged while
      // they are compared.
      const std::vector<std::string_view> notas = TvizNFeXmlUtils::GetNotas(lote, aprovada);
      // Fatal because the loop below runs over notas.size(): with a wrong count it would compare
      // too few pieces or ask for indexes that do not exist.
      ASSERT_EQ(static_cast<int>(notas.size()), TvizNFeXmlUtils::GetNumNotas(lote)) << lote;
      for (std::size_t i = 0; i < notas.size(); ++i)
        EXPECT_EQ(std::string(notas[i]), TvizNFeXmlUtils::GetNota(static_cast<int>(i), lote, aprovada))
            << lote << " " << i << " " << aprovada;
    }
  }
  // The piece for an unclosed note runs to the next end tag, so note 0 swallows the start of note
  // 1. This pins the actual text, where the loop above only shows that both ways agree.
  EXPECT_EQ(TvizNFeXmlUtils::GetNota(0, "<infNFe Id=\"a\"><infNFe Id=\"b\">y</infNFe>", false),
            "<infNFe Id=\"a\"><infNFe Id=\"b\">y</infNFe>");
}

TEST(vizXmlUtils, IdAndCancellation) {
  std::string k = fixtures::Chave(1);
  std::string nota = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe Id=\"NFe" + k + "\"/></NFe>";
  EXPECT_EQ(TvizNFeXmlUtils::getIDNotaXPath(nota, false), k);
  EXPECT_EQ(TvizNFeXmlUtils::getIDNotaXPath(nota, true), "NFe" + k);
  auto ev = [](const std::string& ch, const std::string& tp) {
    return "<infEvento Id=\"ID\"><chNFe>" + ch + "</chNFe><tpEvento>" + tp + "</tpEvento></infEvento>";
  };
  EXPECT_FALSE(TvizNFeXmlUtils::NFeIsCancelado(k, "<e>" + ev(fixtures::Chave(2), "110111") + "</e>"));
  // The matching event stands last, behind one with another key and one with another type, so the
  // search has to pass both before it finds key and type 110111 together.
  EXPECT_TRUE(TvizNFeXmlUtils::NFeIsCancelado(
      k, "<e>" + ev(fixtures::Chave(2), "110111") + ev(k, "110110") + ev(k, "110111") + "</e>"));
  EXPECT_EQ(TvizNFeXmlUtils::GetXMLAttribute(nota, "infNFe", "Id", ""), "NFe" + k);
  // A name holding a quote and path syntax is refused with an exception rather than looked up.
  EXPECT_THROW(TvizNFeXmlUtils::GetXMLAttribute(nota, "a\"]|//x", "Id", ""), vizNFe::EvizNFeException);
}

TEST(vizXmlUtils, CTeSoapAndCleanUp) {
  TvizCTeXmlUtils u;
  std::string env =
      "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body>"
      "<cteRecepcaoResult xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl\"><retCTe><nProt>1</nProt>"
      "</retCTe></cteRecepcaoResult></soap12:Body></soap12:Envelope>";
  EXPECT_EQ(u.Cte_DesenveloparSOAP(env).rfind("<cteRecepcaoResult", 0), 0u);
  // A text without an envelope comes back unchanged, so unwrapping twice does no harm; only text
  // that is not XML raises.
  EXPECT_EQ(u.Cte_DesenveloparSOAP("<a/>"), "<a/>");
  EXPECT_THROW(u.Cte_DesenveloparSOAP("não é xml"), vizCTe::EvizCTeException);
  // The result is that of deleting spaces in pairs: the three between x and y leave one, the two
  // between y and z leave none.
  EXPECT_EQ(u.LimparXML("<?xml version=\"1.0\"?><a>\r\n<SignatureValue>x   y  z</SignatureValue></a>"),
            "<a><SignatureValue>x yz</SignatureValue></a>");
  // For vm300 the template takes three values in this order: state code, version, message. For
  // vm400 it takes the message alone, so a template must fit the version it is used with. The line
  // break in the template is dropped in both.
  EXPECT_EQ(u.Cte_EnveloparSoap("<m/>", "<e uf=\"%s\" v=\"%s\">\n%s</e>", "35", vizCTeUtils::vm300),
            "<e uf=\"35\" v=\"3.00\"><m/></e>");
  EXPECT_EQ(u.Cte_EnveloparSoap("<m/>", "<e>\n%s</e>", "35", vizCTeUtils::vm400), "<e><m/></e>");
  // Two spaces before the text leave one here, where LimparXML leaves none, so the two functions
  // cannot share one space rule.
  EXPECT_EQ(u.CompressXML("<a>\n\t<b>\n  texto\n</b>\r\n</a>"), "<a><b> texto</b></a>");
  std::string v;
  EXPECT_FALSE(u.XmlSelect("<a", "//a", v));
  EXPECT_EQ(v, "");
  // The inner answer is escaped text inside r, so it must be unescaped before nRec can be found.
  EXPECT_EQ(u.GetRecibo("<r>&lt;ret&gt;&lt;nRec&gt;123&lt;/nRec&gt;&lt;/ret&gt;</r>", ""), "123");
}

TEST(vizXmlUtils, MDFeBatchSizeAndFault) {
  std::string um = "<infMDFe Id=\"1\"/>";
  // A batch must hold exactly one document; two and none raise different exceptions.
  EXPECT_NO_THROW(mdfe::ValidarQuantidadeMDFeLote("<l>" + um + "</l>"));
  EXPECT_THROW(mdfe::ValidarQuantidadeMDFeLote("<l>" + um + um + "</l>"), vizMDFe::EvizMDFeTamanhoMaximoException);
  EXPECT_THROW(mdfe::ValidarQuantidadeMDFeLote("<l/>"), vizMDFe::EvizMDFeTamanhoMinimoException);
  std::string fault =
      "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
      "<soap:Fault><faultcode>x</faultcode><faultstring>falhou</faultstring></soap:Fault>"
      "</soap:Body></soap:Envelope>";
  std::string r = mdfe::Mdfe_DesenveloparSOAP(fault, "urn:x", "r");
  // Start and end are checked apart, which leaves room for namespace declarations inside the
  // faultstring tag.
  EXPECT_EQ(r.rfind("<faultstring", 0), 0u) << r;
  EXPECT_NE(r.find(">falhou</faultstring>"), std::string::npos) << r;
}

}  // namespace

namespace {

TEST(vizXmlUtils, LargePrintFieldsGetTheirRoomPerFamily) {
  struct Caso {
    vizXsd::TvizXsdFamily familia;
    const char* campo;
    int tamanho;
  };
  // The size goes with the whole field name, number included: for CT-e infAdFisco_267 gets 2000
  // and infAdFisco_507 only 1000.
  const Caso casos[] = {
      {vizXsd::TvizXsdFamily::CTe, "xObs_87", 2000},        {vizXsd::TvizXsdFamily::CTe, "infAdFisco_267", 2000},
      {vizXsd::TvizXsdFamily::CTe, "infAdFisco_507", 1000}, {vizXsd::TvizXsdFamily::CTe, "qrCodCTe_1500", 2000},
      {vizXsd::TvizXsdFamily::MDFe, "infAdFisco_79", 2000}, {vizXsd::TvizXsdFamily::MDFe, "infCpl_80", 5000},
      {vizXsd::TvizXsdFamily::MDFe, "qrCodMDFe", 2000}};
  for (const auto& c : casos) {
    vizXsd::TvizXsdClientDataSet ds(c.familia);
    ds.FieldDefs().Add(c.campo, data::ftString, 60);
    ds.FieldDefs().Add("xNome_10", data::ftString, 60);
    // The fields must exist before the resize, as it is their Size that is checked; the
    // definitions above all start at 60.
    ds.CreateFields();
    if (c.familia == vizXsd::TvizXsdFamily::CTe) cte::RedimensionarCamposGrandesCte(ds);
    else mdfe::RedimensionarCamposGrandesMDFe(ds);
    EXPECT_EQ(ds.FindField(c.campo)->Size(), c.tamanho) << c.campo;
    EXPECT_EQ(ds.FindField("xNome_10")->Size(), 60);  // other fields keep the schema's size
  }
  // A data set without created fields must pass through quietly.
  vizXsd::TvizXsdClientDataSet semCampos(vizXsd::TvizXsdFamily::CTe);
  EXPECT_NO_THROW(cte::RedimensionarCamposGrandesCte(semCampos));
}

TEST(vizXmlUtils, CTeSchemaValidationWithOneSchemaFile) {
  TempDir dir;
  const std::string uri = "http://www.portalfiscal.inf.br/cte";
  const std::string xsd = dir.Write(
      "cte.xsd",
      "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"" + uri +
          "\" elementFormDefault=\"qualified\"><xs:element name=\"consStatServCte\"><xs:complexType><xs:sequence>"
          "<xs:element name=\"tpAmb\"><xs:simpleType><xs:restriction base=\"xs:string\"><xs:enumeration value=\"1\"/>"
          "<xs:enumeration value=\"2\"/></xs:restriction></xs:simpleType></xs:element>"
          "<xs:element name=\"xServ\" type=\"xs:string\"/></xs:sequence></xs:complexType></xs:element></xs:schema>");
  auto doc = [&](const std::string& tpAmb) {
    return "<consStatServCte xmlns=\"" + uri + "\"><tpAmb>" + tpAmb + "</tpAmb><xServ>STATUS</xServ></consStatServCte>";
  };
  TvizCTeXmlUtils u;
  // Success is an empty string, while a violation is an exception and not a returned text. A
  // missing schema file and an empty namespace each have their own exception type.
  EXPECT_EQ(u.ValidarEsquemaXML(doc("2"), uri, xsd, ""), "");
  try {
    u.ValidarEsquemaXML(doc("3"), uri, xsd, "");
    ADD_FAILURE() << "an invalid tpAmb passed";
  } catch (const vizCTe::EvizCTeSchemaValidationException& e) {
    EXPECT_EQ(e.Message().rfind("O arquivo contém 1 ou mais erros no de validação de esquema ", 0), 0u) << e.Message();
  }
  EXPECT_THROW(u.ValidarEsquemaXML(doc("2"), uri, dir.Path() + "nao.xsd", ""), vizCTe::EvizCTeFileNotFoundException);
  EXPECT_THROW(u.ValidarEsquemaXML(doc("2"), "", xsd, ""), vizCTe::EvizCTeCheckParams);

  // The folder overload checks against the folder's schema of the root element, and agrees with the
  // file overload on every document.
  dir.Write("outro.xsd", "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" targetNamespace=\"" + uri +
                             "\"><xs:element name=\"outro\" type=\"xs:string\"/></xs:schema>");
  struct Caso {
    std::string xml;
    bool valido;
  } casos[] = {
      {doc("2"), true},
      {doc("3"), false},
      {"<consStatServCte xmlns=\"" + uri + "\"><tpAmb>2</tpAmb></consStatServCte>", false},
      {"<consStatServCte xmlns=\"" + uri + "\"><tpAmb>1</tpAmb><xServ/><x/></consStatServCte>", false},
      {"<consStatServCte><tpAmb>2</tpAmb><xServ>STATUS</xServ></consStatServCte>", false},  // no namespace
      {"<desconhecido xmlns=\"" + uri + "\"/>", false},
  };
  for (const auto& c : casos) {
    // Only the schema exception counts as "not valid". Any other one, such as a missing file,
    // escapes and fails the test instead of passing for a rejected document.
    auto valida = [&](const std::function<std::string()>& f) {
      try {
        return f().empty();
      } catch (const vizCTe::EvizCTeSchemaValidationException&) {
        return false;
      }
    };
    EXPECT_EQ(valida([&] { return u.ValidarEsquemaXML(c.xml, uri, xsd, ""); }), c.valido) << c.xml;
    EXPECT_EQ(valida([&] { return u.ValidarEsquemaXML(c.xml, dir.Path(), ""); }), c.valido) << c.xml;
  }
  // The official folders: the root's schema is found among all the others.
  const std::string nfe = std::string(KORDA_SCHEMA_DIR) + "/nfe/PL_009_V4";
  EXPECT_THROW(u.ValidarEsquemaXML("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"/>", nfe, ""),
               vizCTe::EvizCTeSchemaValidationException);
}

}  // namespace

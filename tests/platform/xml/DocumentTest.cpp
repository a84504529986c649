#include "platform/xml/Document.h"
#include "platform/xml/XmlError.h"
#include "tests/support/HalfWrite.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

const std::string kNfeNs = "http://www.portalfiscal.inf.br/nfe";
const std::string kSamples = std::string(KORDA_SAMPLES_DIR) + "/nfe/";

TEST(DocumentParse, ReportsReasonLineAndOffendingText) {
  struct Case {
    std::string text;
    int line;
    std::string inMessage;
  };
  const Case cases[] = {
      {"<a>\n<b></c>\n</a>", 2, "[<b></c>]"},  {"<a>\n  <b x=\"1\" x=\"2\"/>\n</a>", 2, "Attribute x redefined"},
      {"<a>\n</a>\n<b/>", 3, "Extra content"}, {"<a>&nbsp;</a>", 1, "nbsp"},
      {"", 0, "could not load xml"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      xml::Document::Parse(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const xml::EXmlError& e) {
      EXPECT_EQ(e.Line(), c.line);
      EXPECT_EQ(std::string(e.what()).rfind("could not load xml ", 0), 0u) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.inMessage), std::string::npos) << e.what();
      EXPECT_FALSE(xml::Document::IsWellFormed(c.text));
    }
  }
}

TEST(DocumentParse, NeverReadsExternalEntitiesOrDtds) {
  const auto dir = std::filesystem::temp_directory_path() / ("korda-xxe-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto secret = dir / "secret.txt";
  std::ofstream(secret) << "SEGREDO";
  std::ofstream(dir / "ent.dtd") << "<!ENTITY e SYSTEM \"file://" + secret.string() + "\">";
  const std::string inputs[] = {
      "<!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + secret.string() + "\">]><a>&e;</a>",
      "<!DOCTYPE a [<!ENTITY % p SYSTEM \"file://" + (dir / "ent.dtd").string() + "\"> %p;]><a>&e;</a>",
      "<!DOCTYPE a SYSTEM \"file://" + (dir / "ent.dtd").string() + "\"><a>&e;</a>",
  };
  for (const auto& text : inputs) {
    SCOPED_TRACE(text);
    try {
      auto doc = xml::Document::Parse(text);
      EXPECT_EQ(doc.ToString().find("SEGREDO"), std::string::npos);
      EXPECT_EQ(doc.Root().Text().find("SEGREDO"), std::string::npos);
    } catch (const xml::EXmlError&) {
      // Refusing the document is just as good.
    }
  }
  std::filesystem::remove_all(dir);
}

// A document type declaration is refused before its entities are read: one entity referenced
// many times over would otherwise grow to gigabytes.
TEST(DocumentParse, RefusesDocumentTypeDeclarations) {
  std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY l0 \"rir\">";
  for (int i = 1; i < 12; ++i) {
    laughs += "<!ENTITY l" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) laughs += "&l" + std::to_string(i - 1) + ";";
    laughs += "\">";
  }
  laughs += "]><a>&l11;</a>";
  for (const std::string& text :
       {laughs, std::string("<!DOCTYPE a><a/>"), std::string("<!DOCTYPE a SYSTEM \"a.dtd\"><a/>")}) {
    SCOPED_TRACE(text.substr(0, 40));
    try {
      xml::Document::Parse(text);
      ADD_FAILURE() << "accepted";
    } catch (const xml::EXmlError& e) {
      EXPECT_NE(std::string(e.what()).find("DOCTYPE"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(xml::Document::IsWellFormed(text));
  }
}

// Saving replaces the file whole or not at all.
TEST(DocumentSave, ReplacesTheFileWholeOrNotAtAll) {
  const auto dir = std::filesystem::temp_directory_path() / ("korda-xml-save-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "doc.xml").string();
  xml::Document::Parse("<a>antigo</a>").SaveFile(path);
  const auto big = xml::Document::Parse("<a>" + std::string(100000, 'n') + "</a>");
  EXPECT_EQ(test_support::OldFileSurvivesHalfWrites(path, [&] { big.SaveFile(path); }), "");
  big.SaveFile(path);
  EXPECT_EQ(xml::Document::LoadFile(path).Root().Text().size(), 100000u);
  std::filesystem::remove_all(dir);
}

TEST(DocumentXPath, SelectsWithDeclaredPrefixesOnly) {
  auto doc = xml::Document::LoadFile(kSamples + "nfe_layout4_com_prot.xml");
  EXPECT_THROW(doc.SelectNodes("//nfe:infNFe"), xml::EXmlError);
  // Unprefixed names do not match elements in the NF-e namespace (XPath 1.0 has no default namespace).
  EXPECT_TRUE(doc.SelectNodes("//infNFe").empty());

  doc.SetSelectionNamespaces("xmlns:nfe='" + kNfeNs + "' xmlns:ds=\"http://www.w3.org/2000/09/xmldsig#\"");
  EXPECT_EQ(doc.SelectSingleNode("//nfe:infNFe/@Id").Text(), "NFe43180906929383000163550010000000261000010301");
  EXPECT_EQ(doc.SelectNodes("//nfe:det").size(), doc.SelectNodes("//nfe:det/nfe:prod").size());
  EXPECT_EQ(doc.EvaluateString("string(//nfe:emit/nfe:CNPJ)"), "06929383000163");
  EXPECT_FALSE(doc.SelectSingleNode("//nfe:naoExiste"));

  // A new declaration set replaces the previous one.
  doc.SetSelectionNamespaces("xmlns:n='" + kNfeNs + "'");
  EXPECT_THROW(doc.SelectNodes("//nfe:infNFe"), xml::EXmlError);
  EXPECT_TRUE(doc.SelectSingleNode("//n:infNFe"));
  EXPECT_THROW(doc.SelectNodes("//n:infNFe["), xml::EXmlError);
}

TEST(DocumentXPath, ElementMarkupCarriesNamespacesInScope) {
  struct Case {
    std::string text, xpath, ns, expect;
  };
  const Case cases[] = {
      {"<NFe xmlns=\"" + kNfeNs + "\"><infNFe Id=\"NFe1\"><ide/></infNFe></NFe>", "//n:infNFe", kNfeNs,
       "<infNFe xmlns=\"" + kNfeNs + "\" Id=\"NFe1\"><ide/></infNFe>"},
      {"<a:x xmlns:a=\"urn:a\" xmlns:b=\"urn:b\"><a:y b:k=\"1\">t</a:y></a:x>", "//n:y", "urn:a",
       "<a:y xmlns:a=\"urn:a\" xmlns:b=\"urn:b\" b:k=\"1\">t</a:y>"},
      {"<r><s>1 &amp; 2</s></r>", "//s", "", "<s>1 &amp; 2</s>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto doc = xml::Document::Parse(c.text);
    if (!c.ns.empty()) doc.AddSelectionNamespace("n", c.ns);
    const xml::Node node = doc.SelectSingleNode(c.xpath);
    ASSERT_TRUE(node);
    EXPECT_EQ(node.Markup(), c.expect);
    EXPECT_NO_THROW(xml::Document::Parse(node.Markup()));
  }
}

// An element's markup is what a copy of it alone in a document of its own serializes to, carrying
// the namespaces it uses: whatever namespaces are declared below it, above it or both, on
// attributes too, with entities, a declared encoding, CDATA, comments and instructions. A namespace
// declared above it that it does not use is left out: carrying it changed the inclusive canonical
// form of every signed element below (GovXTest.TheAnswerHandedOnKeepsTheAuthoritysSignature).
TEST(DocumentXPath, ElementMarkupIsThatOfItsCopy) {
  const std::string kDsig = "http://www.w3.org/2000/09/xmldsig#";
  struct Case {
    std::string text, name, expect;
  };
  const Case cases[] = {
      // A signature's own namespace below the document's, and namespaces declared between.
      {"<enviNFe xmlns=\"" + kNfeNs + "\"><NFe xmlns=\"" + kNfeNs +
           "\"><infNFe Id=\"NFe1\"><ide>x</ide></infNFe>"
           "<Signature xmlns=\"" +
           kDsig + "\"><SignedInfo><Reference URI=\"#NFe1\"/></SignedInfo></Signature></NFe></enviNFe>",
       "NFe",
       "<NFe xmlns=\"" + kNfeNs + "\"><infNFe Id=\"NFe1\"><ide>x</ide></infNFe><Signature xmlns=\"" + kDsig +
           "\"><SignedInfo><Reference URI=\"#NFe1\"/></SignedInfo></Signature></NFe>"},
      {"<enviNFe xmlns=\"" + kNfeNs + "\"><NFe><infNFe Id=\"NFe1\"/><Signature xmlns=\"" + kDsig +
           "\"><SignatureValue>v</SignatureValue></Signature></NFe></enviNFe>",
       "NFe",
       "<NFe xmlns=\"" + kNfeNs + "\"><infNFe Id=\"NFe1\"/><Signature xmlns=\"" + kDsig +
           "\"><SignatureValue>v</SignatureValue></Signature></NFe>"},
      {"<r xmlns:a=\"urn:a\"><e><b:s xmlns:b=\"urn:b\"><b:t>1 &amp; 2</b:t><c xmlns=\"urn:c\"><d/></c></b:s></e></r>",
       "e", "<e><b:s xmlns:b=\"urn:b\"><b:t>1 &amp; 2</b:t><c xmlns=\"urn:c\"><d/></c></b:s></e>"},
      // A prefix declared above the element used below it (and one not used), a prefix redeclared
      // below, an attribute in a namespace, a default namespace undeclared below, a declared encoding.
      {"<r xmlns=\"urn:d\" xmlns:a=\"urn:a\" xmlns:z=\"urn:z\"><e><a:s/><t/></e></r>", "e",
       "<e xmlns=\"urn:d\" xmlns:a=\"urn:a\"><a:s/><t/></e>"},
      {"<r xmlns:a=\"urn:a\"><a:e><s xmlns:a=\"urn:b\"><a:t/></s></a:e></r>", "e",
       "<a:e xmlns:a=\"urn:a\"><s xmlns:a=\"urn:b\"><a:t/></s></a:e>"},
      {"<r xmlns:a=\"urn:a\"><e><s a:k=\"1\"/></e></r>", "e", "<e xmlns:a=\"urn:a\"><s a:k=\"1\"/></e>"},
      {"<r xmlns=\"urn:d\"><e><s xmlns=\"\"><t/></s></e></r>", "e", "<e xmlns=\"urn:d\"><s xmlns=\"\"><t/></s></e>"},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><e><s>CAF\xc3\x89</s></e></r>", "e", "<e><s>CAF\xc3\x89</s></e>"},
      {"<r xmlns=\"urn:d\"><e>t<![CDATA[<x>]]><!-- c --><?p d?><s xmlns=\"urn:s\">\xc3\xa9</s></e></r>", "e",
       "<e xmlns=\"urn:d\">t<![CDATA[<x>]]><!-- c --><?p d?><s xmlns=\"urn:s\">\xc3\xa9</s></e>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto doc = xml::Document::Parse(c.text);
    const xml::Node node = doc.Root().Find(c.name);
    ASSERT_TRUE(node);
    EXPECT_EQ(node.Markup(), c.expect);
  }
}

// An element's markup with those of its items from one serialization is, byte for byte, its own
// Markup() and each item's: where the items are its children and where they are not, under a
// namespace declared above, with prefixes declared above it, with text and attributes that
// serialize escaped (accents, entities, a carriage return, '>' in an attribute), CDATA holding an end
// tag, comments, processing instructions, a self-closed item, an item that redeclares a namespace.
TEST(DocumentXPath, MarkupWithItemsIsEachElementsOwnMarkup) {
  const std::string ns = " xmlns=\"" + kNfeNs + "\"";
  const std::string itens =
      "<det nItem=\"1\"><prod><xProd>CAF\xc3\x89 &amp; P\xc3\x83O &lt;1&gt;</xProd></prod></det>\n  "
      "<det nItem=\"2\" x=\"a&gt;b &quot;c&quot; \xc3\xa9\"><infAdProd><![CDATA[ver </det> <b>]]></infAdProd>"
      "<!-- nota </det> --><?pi dado?><obs>linha&#13;\nlinha</obs></det><total/><det nItem=\"3\"/>"
      "<det><vazio></vazio></det>";
  const std::string textos[] = {
      "<NFe" + ns + "><infNFe Id=\"NFe1\" versao=\"4.00\"><ide/>" + itens + "</infNFe></NFe>",
      "<NFe" + ns + " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><infNFe Id=\"NFe1\">" + itens +
          "</infNFe></NFe>",
      "<root><infNFe Id=\"NFe1\">" + itens + "</infNFe></root>",
      "<root xmlns:a=\"urn:a\"><infNFe a:k=\"1\">" + itens + "</infNFe></root>",
      // Not served by one serialization: a prefixed or redeclared namespace below, an item in an item
      // or below another group, a declared encoding.
      "<root xmlns:a=\"urn:a\"><infNFe>" + itens + "<det><a:x/></det></infNFe></root>",
      "<NFe" + ns + "><infNFe>" + itens + "<det" + ns + "><prod/></det></infNFe></NFe>",
      "<NFe" + ns + "><infNFe><det nItem=\"1\"><det nItem=\"9\"/></det><g><det nItem=\"2\"/></g></infNFe></NFe>",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root><infNFe x=\"\xc3\xa9\">" + itens + "</infNFe></root>",
      "<root><infNFe Id=\"sem itens\">texto</infNFe></root>",
      "<root><infNFe/></root>",
  };
  for (const std::string& texto : textos) {
    SCOPED_TRACE(texto);
    const auto doc = xml::Document::Parse(texto);
    const xml::Node infNFe = doc.Root().Find("infNFe");
    ASSERT_TRUE(infNFe);
    std::vector<std::string> markups = {"sobra"};
    EXPECT_EQ(infNFe.Markup("det", markups), infNFe.Markup());
    std::vector<std::string> esperados;
    for (const xml::Node& det : infNFe.Descendants("det")) esperados.push_back(det.Markup());
    EXPECT_EQ(markups, esperados);
  }
}

// The elements of a local name below a node are those the XPath .//*[local-name()=...] selects, in
// the same order: nested in each other, under any prefix or namespace, past text, comments and
// CDATA, and never the node itself.
TEST(DocumentXPath, DescendantsByLocalNameAsTheXPathSelects) {
  struct Case {
    std::string text, name;
    std::size_t count;
  };
  const Case cases[] = {
      {"<r><det n=\"1\"/><x><det n=\"2\"><det n=\"3\"/></det></x>t<!--c--><det n=\"4\"/></r>", "det", 4},
      {"<a:r xmlns:a=\"urn:a\" xmlns=\"" + kNfeNs + "\"><a:det/><det><![CDATA[<det/>]]></det><b:det xmlns:b=\"urn:b\"/></a:r>",
       "det", 3},
      {"<det><det/></det>", "det", 1},
      {"<r><s>1</s></r>", "det", 0},
      {"<r/>", "r", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto doc = xml::Document::Parse(c.text);
    const std::vector<xml::Node> found = doc.Root().Descendants(c.name);
    EXPECT_EQ(found, doc.SelectNodes(".//*[local-name()='" + c.name + "']", doc.Root()));
    EXPECT_EQ(found.size(), c.count);
  }
  EXPECT_TRUE(xml::Node().Descendants("det").empty());
}

TEST(DocumentBuild, NamespacedElementsAttributesAndCData) {
  xml::Document doc;
  xml::Node root = doc.CreateRoot("Envelope", "http://schemas.xmlsoap.org/soap/envelope/", "soap");
  xml::Node body = root.AddElement("Body");
  xml::Node msg = body.AddElement("nfeDadosMsg", "http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4");
  msg.AddElement("obs", "a < b & \"c\"", "", "");
  msg.SetAttribute("nil", "true", "http://www.w3.org/2001/XMLSchema-instance", "xsi");
  msg.AddCData("<x>]]>");

  EXPECT_EQ(body.NamespaceUri(), "http://schemas.xmlsoap.org/soap/envelope/");
  EXPECT_EQ(body.QualifiedName(), "soap:Body");
  const std::string text = doc.ToString(false);
  EXPECT_EQ(text,
            "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
            "<nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:nil=\"true\">"
            "<obs>a &lt; b &amp; \"c\"</obs><![CDATA[<x>]]]]><![CDATA[>]]></nfeDadosMsg></soap:Body></soap:Envelope>")
      << text;
  // What we wrote reads back the same.
  auto back = xml::Document::Parse(text);
  xml::Node obs = back.Root().Find("obs");
  EXPECT_EQ(obs.Text(), "a < b & \"c\"");
  EXPECT_EQ(obs.NamespaceUri(), "http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4");
  EXPECT_EQ(back.Root().Find("nfeDadosMsg").Attribute("nil", "http://www.w3.org/2001/XMLSchema-instance"), "true");
  EXPECT_EQ(doc.ToString(true).rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
}

TEST(DocumentC14N, InclusiveAndExclusiveSubsets) {
  const std::string text =
      "<?xml version=\"1.0\"?>\n<r xmlns=\"urn:d\" xmlns:u=\"urn:unused\" xmlns:p=\"urn:p\">"
      "<!-- c --><e b=\"2\" a='1' p:z=\"3\"><f/><!-- n --></e></r>";
  auto doc = xml::Document::Parse(text);
  doc.AddSelectionNamespace("d", "urn:d");
  const xml::Node e = doc.SelectSingleNode("//d:e");
  struct Case {
    xml::C14NMode mode;
    bool whole;
    bool comments;
    std::string expect;
  };
  const Case cases[] = {
      {xml::C14NMode::Inclusive, false, false,
       "<e xmlns=\"urn:d\" xmlns:p=\"urn:p\" xmlns:u=\"urn:unused\" a=\"1\" b=\"2\" p:z=\"3\"><f></f></e>"},
      {xml::C14NMode::Exclusive, false, false,
       "<e xmlns=\"urn:d\" xmlns:p=\"urn:p\" a=\"1\" b=\"2\" p:z=\"3\"><f></f></e>"},
      {xml::C14NMode::Exclusive, false, true,
       "<e xmlns=\"urn:d\" xmlns:p=\"urn:p\" a=\"1\" b=\"2\" p:z=\"3\"><f></f><!-- n --></e>"},
      {xml::C14NMode::Inclusive, true, false,
       "<r xmlns=\"urn:d\" xmlns:p=\"urn:p\" xmlns:u=\"urn:unused\"><e a=\"1\" b=\"2\" p:z=\"3\"><f></f></e></r>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expect);
    EXPECT_EQ(doc.Canonicalize(c.mode, c.whole ? xml::Node() : e, c.comments), c.expect);
  }
}

TEST(DocumentIds, RegisteredIdsResolveWithoutDtd) {
  auto doc = xml::Document::Parse("<NFe><infNFe Id=\"NFe123\"/><x Id=\"k\"/></NFe>");
  EXPECT_TRUE(doc.SelectNodes("id('NFe123')").empty());
  doc.RegisterIdAttribute();
  ASSERT_EQ(doc.SelectNodes("id('NFe123')").size(), 1u);
  EXPECT_EQ(doc.SelectSingleNode("id('k')").Name(), "x");
}

}  // namespace

#include "platform/xml/SchemaTwin.h"
#include "platform/xml/Document.h"
#include "platform/xml/SchemaValidator.h"

#include <libxml/tree.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kSchemas = KORDA_SCHEMA_DIR;
const std::string kSamples = KORDA_SAMPLES_DIR;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Sets a value as it is (no entity references read in it).
void SetValue(xmlNodePtr node, const std::string& value) {
  const auto* v = reinterpret_cast<const xmlChar*>(value.c_str());
  if (node->type == XML_ATTRIBUTE_NODE) {
    xmlSetNsProp(node->parent, node->ns, node->name, v);
  } else {
    xmlNodeSetContent(node, nullptr);
    xmlNodeAddContent(node, v);
  }
}

std::string Dump(xmlDocPtr doc) {
  xmlChar* out = nullptr;
  int size = 0;
  xmlDocDumpMemory(doc, &out, &size);
  std::string s(reinterpret_cast<const char*>(out), static_cast<size_t>(size));
  xmlFree(out);
  return s;
}

// Every value of the document: the text of each element without children, each attribute.
void Values(xmlNodePtr n, std::vector<xmlNodePtr>& out) {
  for (; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    for (xmlAttrPtr a = n->properties; a; a = a->next) out.push_back(reinterpret_cast<xmlNodePtr>(a));
    bool leaf = true;
    for (xmlNodePtr c = n->children; c; c = c->next) leaf = leaf && c->type != XML_ELEMENT_NODE;
    if (leaf) out.push_back(n);
    Values(n->children, out);
  }
}

// Values next to a valid one where pattern checks and whitespace handling tend to go wrong.
std::vector<std::string> Variants(const std::string& v) {
  const std::string head = v.empty() ? "" : v.substr(0, v.size() - 1);
  return {"",
          " " + v,
          v + " ",
          v + "\t",
          v + v,
          head + "\xC3\xBF" /* ÿ */,
          head + "\xE2\x82\xAC" /* € */,
          "\xD9\xA3" + (v.empty() ? "" : v.substr(1)) /* an Arabic-Indic digit */,
          head + "A",
          "0"};
}

struct Sample {
  const char* schema;
  const char* document;
  bool valid;
};

// The twin only ever answers "valid" for what the schema as it is accepts, and validating a text
// gives the messages of validating its parsed document against the schema as it is (a streamed
// validation may place a message on a later line of the same element, as it always has).
TEST(SchemaTwin, AnswersValidOnlyForWhatTheSchemaAccepts) {
  const Sample samples[] = {
      {"nfe/PL_009_V4/procNFe_v4.00.xsd", "nfe/nfe_layout4_com_prot.xml", true},
      {"nfe/PL_009_V4/nfe_v4.00.xsd", "nfe/nfce_com_qrcode.xml", true},
      {"mdfe/v3.00/mdfe_v3.00.xsd", "mdfe/mdfe_v3.00_rodoviario.xml", false},
  };
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.document);
    const std::string schemaPath = kSchemas + "/" + s.schema;
    xml::SchemaValidator validator;
    validator.AddSchema("", schemaPath);
    const auto twin = xml::SchemaTwin::Build(schemaPath);
    ASSERT_NE(twin, nullptr);
    EXPECT_GT(twin->PatternsTakenOut(), 0);
    EXPECT_EQ(twin->PatternsLeft(), 0);

    const std::string original = ReadFile(kSamples + "/" + s.document);
    EXPECT_EQ(validator.ValidateText(original).empty(), s.valid);
    EXPECT_EQ(twin->Accepts(original), s.valid);

    const xml::Document parsed = xml::Document::Parse(original);
    xmlDocPtr doc = parsed.Raw();
    std::vector<xmlNodePtr> values;
    Values(xmlDocGetRootElement(doc), values);
    int fast = 0, checked = 0;
    for (xmlNodePtr node : values) {
      xmlChar* was = xmlNodeGetContent(node);
      const std::string value = reinterpret_cast<const char*>(was);
      for (const std::string& variant : Variants(value)) {
        SetValue(node, variant);
        const std::string text = Dump(doc);
        const auto asParsed = validator.Validate(xml::Document::Parse(text));
        const bool accepted = twin->Accepts(text);
        if (accepted) ++fast;
        ASSERT_TRUE(!accepted || asParsed.empty()) << "value [" << variant << "] in " << node->name << ": "
                                                   << asParsed.front().text;
        const auto streamed = validator.ValidateText(text);
        ASSERT_EQ(streamed.size(), asParsed.size()) << variant;
        for (size_t i = 0; i < streamed.size(); ++i) EXPECT_EQ(streamed[i].text, asParsed[i].text);
        ++checked;
      }
      SetValue(node, value);
      xmlFree(was);
    }
    EXPECT_GT(checked, 500);
    if (s.valid) {
      EXPECT_GT(fast, checked / 10);
    }
  }
}

TEST(SchemaTwin, IsSharedSafelyByThreads) {
  xml::SchemaValidator validator(kSchemas + "/nfe/PL_009_V4");
  validator.AddSchema("http://www.portalfiscal.inf.br/nfe", "nfe_v4.00.xsd");
  const std::string good = ReadFile(kSamples + "/nfe/nfce_com_qrcode.xml");
  std::string bad = good;
  bad.replace(bad.find("<cUF>"), 7, "<cUF>2X");
  const auto expectedBad = validator.ValidateText(bad);
  ASSERT_FALSE(expectedBad.empty());
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        const bool even = (i + t) % 2 == 0;
        const auto errors = validator.ValidateText(even ? good : bad);
        if (even ? !errors.empty() : errors.size() != expectedBad.size()) ++wrong[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(wrong[t], 0) << t;
}

// A schema written for the test, dated an hour back (a file written just before its compilation
// gets no twin).
std::string WriteSchema(const std::string& name, const std::string& text) {
  const std::string path = testing::TempDir() + "/" + name;
  std::ofstream(path) << text;
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  return path;
}

// Each construct the twin follows, with the outcome of the schema as it is and whether the twin
// alone could say so (a value whose whiteSpace handling would change it, a name a wildcard takes,
// an xsi attribute: the schema as it is decides).
TEST(SchemaTwin, FollowsDerivationWhiteSpaceAttributesAndContent) {
  WriteSchema("twin_part.xsd", R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
  <xs:simpleType name="TCode"><xs:restriction base="xs:token"><xs:pattern value="[A-Z]{2}"/></xs:restriction></xs:simpleType>
</xs:schema>)");
  const std::string path = WriteSchema("twin_main.xsd", R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:m" xmlns="urn:m" elementFormDefault="qualified">
  <xs:include schemaLocation="twin_part.xsd"/>
  <xs:simpleType name="TNum"><xs:restriction base="xs:string"><xs:whiteSpace value="preserve"/><xs:pattern value="[0-9]{1,3}"/><xs:pattern value="X"/></xs:restriction></xs:simpleType>
  <xs:simpleType name="TEven"><xs:restriction base="TNum"><xs:pattern value="[0-9]*[02468]|X"/></xs:restriction></xs:simpleType>
  <xs:complexType name="TBase"><xs:sequence><xs:element name="n" type="TEven"/></xs:sequence>
    <xs:attribute name="v" use="required"><xs:simpleType><xs:restriction base="xs:string"><xs:pattern value="[1-9]\.[0-9]{2}"/></xs:restriction></xs:simpleType></xs:attribute>
  </xs:complexType>
  <xs:complexType name="TMore"><xs:complexContent><xs:extension base="TBase"><xs:sequence>
    <xs:element name="c" type="TCode" minOccurs="0"/>
    <xs:element name="q"><xs:complexType><xs:simpleContent><xs:extension base="TNum"><xs:attribute name="u" type="TCode"/></xs:extension></xs:simpleContent></xs:complexType></xs:element>
    <xs:element name="any" minOccurs="0"><xs:complexType><xs:sequence><xs:any processContents="skip" minOccurs="0" maxOccurs="unbounded"/></xs:sequence></xs:complexType></xs:element>
    <xs:element name="ncm" minOccurs="0"><xs:simpleType><xs:restriction base="xs:string"><xs:pattern value="[0-9]{2}|[0-9]{8}"/></xs:restriction></xs:simpleType></xs:element>
  </xs:sequence></xs:extension></xs:complexContent></xs:complexType>
  <xs:element name="r" type="TMore"/>
</xs:schema>)");
  const auto twin = xml::SchemaTwin::Build(path);
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(twin->PatternsTakenOut(), 6);
  xml::SchemaValidator validator;
  validator.AddSchema("urn:m", path);
  const auto doc = [](const std::string& attr, const std::string& body) {
    return "<r xmlns='urn:m' v='" + attr + "'>" + body + "</r>";
  };
  struct Case {
    std::string text;
    bool valid;
    bool fast;
  } cases[] = {
      {doc("1.00", "<n>12</n><q>7</q>"), true, true},
      {doc("1.00", "<n>X</n><q>X</q>"), true, true},                        // one pattern of a step suffices
      {doc("1.00", "<n>13</n><q>7</q>"), false, false},                     // every step must be met
      {doc("1.00", "<n>2<![CDATA[3]]></n><q>7</q>"), false, false},         // the value is all its text
      {doc("1.00", "<n>2<!-- -->&#51;</n><q>7</q>"), false, false},
      {doc("1.00", "<n><![CDATA[1]]>2</n><q>7</q>"), true, true},
      {doc("1.00", "<n>1234</n><q>7</q>"), false, false},                   // the base step too
      {doc("1.0", "<n>12</n><q>7</q>"), false, false},                      // an attribute's own type
      {doc("1.00", "<n>12</n><c>AB</c><q u='CD'>7</q>"), true, true},     // chameleon type, simple content
      {doc("1.00", "<n>12</n><c>ab</c><q>7</q>"), false, false},
      {doc("1.00", "<n>12</n><c> AB </c><q>7</q>"), true, false},           // collapsed before matching
      {doc("1.00", "<n>12</n><q u='C'>7</q>"), false, false},
      {doc("1.00", "<n>12</n><q> 7</q>"), false, false},                    // preserved: the space counts
      {doc("1.00", "<n>12</n><q>7</q><any><n>odd 13</n><x/></any>"), true, true},  // skipped content
      {doc("1.00", "<n>12</n><q xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:nil='false'>7</q>"), false, false},
      {"<r xmlns='urn:m' v='1.00'><n>12</n><q>7</q>", false, false},   // not well formed
      {doc("1.00", "<n>12</n><q>7</q><ncm>12345678</ncm>"), true, true},
      // libxml2 2.9 accepts nine digits here; the twin does not, and the answer stays libxml2's.
      {doc("1.00", "<n>12</n><q>7</q><ncm>123456789</ncm>"), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(validator.ValidateText(c.text).empty(), c.valid);
    EXPECT_EQ(twin->Accepts(c.text), c.fast);
  }
}

// An attribute whose value an element's children may not repeat (xs:unique of selector "./*" and
// field "@name") is checked beside the twin; a repeated value, or one the twin cannot compare as
// text, leaves the answer to the schema as it is. A unique of any other form stays in the twin.
TEST(SchemaTwin, ChecksRepeatedAttributeValuesOfChildrenItself) {
  const auto schema = [](const std::string& name, const std::string& unique) {
    return WriteSchema(name, R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:u" xmlns="urn:u" elementFormDefault="qualified">
  <xs:simpleType name="TNum"><xs:restriction base="xs:string"><xs:pattern value="[0-9]+"/></xs:restriction></xs:simpleType>
  <xs:element name="d"><xs:complexType><xs:sequence>
    <xs:element name="r" maxOccurs="unbounded">
      <xs:complexType><xs:sequence>
        <xs:element name="i" minOccurs="0" maxOccurs="unbounded"><xs:complexType><xs:attribute name="n" type="TNum" use="required"/></xs:complexType></xs:element>
        <xs:element name="j" minOccurs="0" maxOccurs="unbounded"><xs:complexType><xs:attribute name="n" type="xs:decimal"/></xs:complexType></xs:element>
        <xs:element name="k" minOccurs="0"><xs:complexType><xs:attribute name="m" type="TNum"/></xs:complexType></xs:element>
        <xs:element name="l" minOccurs="0" maxOccurs="unbounded"><xs:complexType><xs:attribute name="n" type="TNum" default="5"/></xs:complexType></xs:element>
      </xs:sequence></xs:complexType>
      )" + unique + R"(
    </xs:element>
  </xs:sequence></xs:complexType></xs:element>
</xs:schema>)");
  };
  const std::string taken = schema("twin_unique.xsd", R"(<xs:unique name="u"><xs:selector xpath="./*"/><xs:field xpath="@n"/></xs:unique>)");
  const std::string kept = schema("twin_unique_deep.xsd", R"(<xs:unique name="u"><xs:selector xpath=".//*"/><xs:field xpath="@n"/></xs:unique>)");
  const auto doc = [](const std::string& body) { return "<d xmlns='urn:u'>" + body + "</d>"; };
  struct Case {
    std::string text;
    bool valid;
    bool fast;
  } cases[] = {
      {doc("<r><i n='1'/><i n='2'/><k m='1'/></r>"), true, true},
      {doc("<r><i n='1'/><i n='1'/></r>"), false, false},
      {doc("<r><i n='1'/><i n='2'/><i n='1'/></r>"), false, false},
      {doc("<r><i n='1'/><i n='01'/></r>"), true, true},          // the values are their texts
      {doc("<r><i n='1'/></r><r><i n='1'/></r>"), true, true},     // each element has its own
      {doc("<r><i n='1'/><j n='1'/></r>"), true, false},           // a decimal is not compared as text:
      {doc("<r><j n='1'/><j n='1.0'/></r>"), false, false},        // these two are the same number
      {doc("<r><l/><l n='5'/></r>"), false, false},                // a value the schema gives counts too
  };
  for (const std::string& path : {taken, kept}) {
    SCOPED_TRACE(path);
    const auto twin = xml::SchemaTwin::Build(path);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->UniquesTakenOut(), path == taken ? 1 : 0);
    xml::SchemaValidator validator;
    validator.AddSchema("urn:u", path);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.text);
      EXPECT_EQ(validator.ValidateText(c.text).empty(), c.valid);
      // Kept in the twin, libxml2 decides on the decimal as well.
      EXPECT_EQ(twin->Accepts(c.text), path == taken ? c.fast : c.valid);
    }
  }

  // The items of an NF-e are numbered apart: the same number twice is refused with the schema's
  // own message.
  const std::string schemaPath = kSchemas + "/nfe/PL_009_V4/procNFe_v4.00.xsd";
  const auto twin = xml::SchemaTwin::Build(schemaPath);
  ASSERT_NE(twin, nullptr);
  EXPECT_GT(twin->UniquesTakenOut(), 0);
  xml::SchemaValidator validator;
  validator.AddSchema("", schemaPath);
  std::string nfe = ReadFile(kSamples + "/nfe/nfe_layout4_com_prot.xml");
  const std::string first = "<det nItem=\"1\">";
  const size_t from = nfe.find(first), to = nfe.find("</det>", from) + 6;
  ASSERT_NE(from, std::string::npos);
  nfe.insert(to, nfe.substr(from, to - from));
  const auto repeated = validator.ValidateText(nfe);
  ASSERT_EQ(repeated.size(), 1u);
  EXPECT_NE(repeated.front().text.find("pk_nItem"), std::string::npos) << repeated.front().text;
  EXPECT_FALSE(twin->Accepts(nfe));
  nfe.replace(nfe.find(first, to), first.size(), "<det nItem=\"2\">");
  EXPECT_TRUE(validator.ValidateText(nfe).empty());
  EXPECT_TRUE(twin->Accepts(nfe));
}

// Schemas with a construct the twin does not follow, or files it cannot be sure were compiled as
// they now stand, keep today's validation alone.
TEST(SchemaTwin, NoTwinForSchemasItCannotFollow) {
  const std::string dir = testing::TempDir();
  const std::string path = dir + "/twin_group.xsd";
  std::ofstream(path) << R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:t" xmlns="urn:t" elementFormDefault="qualified">
  <xs:group name="g"><xs:sequence><xs:element name="a" type="T"/></xs:sequence></xs:group>
  <xs:simpleType name="T"><xs:restriction base="xs:string"><xs:pattern value="[0-9]{2}"/></xs:restriction></xs:simpleType>
  <xs:element name="r"><xs:complexType><xs:group ref="g"/></xs:complexType></xs:element>
</xs:schema>)";
  EXPECT_EQ(xml::SchemaTwin::Build(path), nullptr);
  xml::SchemaValidator validator;
  validator.AddSchema("urn:t", path);
  EXPECT_TRUE(validator.ValidateText(R"(<r xmlns="urn:t"><a>12</a></r>)").empty());
  EXPECT_EQ(validator.ValidateText(R"(<r xmlns="urn:t"><a>1</a></r>)").size(), 1u);

  // A schema file written again after it was compiled: its texts are judged by what was compiled.
  const std::string rewritten = dir + "/twin_rewritten.xsd";
  const auto write = [&](const char* pattern) {
    std::ofstream(rewritten) << R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" targetNamespace="urn:w" xmlns="urn:w" elementFormDefault="qualified">
  <xs:simpleType name="T"><xs:restriction base="xs:string"><xs:pattern value=")" << pattern << R"("/></xs:restriction></xs:simpleType>
  <xs:element name="r"><xs:complexType><xs:sequence><xs:element name="a" type="T"/></xs:sequence></xs:complexType></xs:element>
</xs:schema>)";
  };
  write("[0-9]{2}");
  xml::SchemaValidator compiled;
  compiled.AddSchema("urn:w", rewritten);
  write("[0-9]{1,3}");
  EXPECT_EQ(compiled.ValidateText(R"(<r xmlns="urn:w"><a>1</a></r>)").size(), 1u);
  EXPECT_TRUE(compiled.ValidateText(R"(<r xmlns="urn:w"><a>12</a></r>)").empty());
}

}  // namespace

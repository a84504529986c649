/*
 * Feeds small literal documents and a sample NF-e to the XML wrappers, checking XPath selection,
 * malformed text, external entities and schema validation. SetXml loads the text and later calls
 * on the same object work on it: a selection leaves its result for GetSelectedNode or
 * GetSelectedNodes, and validation reports errors against the schemas added before it. The broken
 * NF-e is cut from the valid sample, so the same file gives both the clean and the failing run.
 * Two tests compare the process's current folder before and after.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/fiscalkit/foundation/TempDir.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/foundation/vizXML.h"
#include "platform/xml/XmlError.h"

namespace {

const std::string kSchemas = std::string(KORDA_SCHEMA_DIR) + "/nfe/PL_009_V4";
const std::string kNs = "http://www.portalfiscal.inf.br/nfe";

std::string ValidNFeProc() {
  return vizPaths::LoadFromFile(std::string(KORDA_SAMPLES_DIR) + "/nfe/nfe_layout4_com_prot.xml");
}

// Changes the first occurrence only. When the text is missing, the ASSERT leaves this helper but
// not the calling test, which goes on with s unchanged and is marked as failed.
void Replace(std::string& s, const std::string& from, const std::string& to) {
  const auto at = s.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  s.replace(at, from.size(), to);
}

TEST(vizXML, SelectionRemembersAndClears) {
  vizXML::TvizXPath x;
  x.SetXml("<?xml version=\"1.0\"?><?pi x?><a><b>1</b><b>2</b></a>");
  EXPECT_EQ(x.GetRootNode().Name(), "a");
  EXPECT_TRUE(x.SelectSingleNode("/a/b"));
  EXPECT_EQ(x.GetSelectedNode().Text(), "1");
  // A search without a hit returns false and also drops the node found before, so no stale "1" can
  // be read afterwards.
  EXPECT_FALSE(x.SelectSingleNode("/a/c"));
  EXPECT_FALSE(x.GetSelectedNode());
  EXPECT_TRUE(x.SelectNodes("//b"));
  EXPECT_EQ(x.GetSelectedNodes().size(), 2u);
  EXPECT_FALSE(x.SelectNodes("//c"));
  EXPECT_TRUE(x.GetSelectedNodes().empty());
  // An expression that does not parse raises, unlike a valid one that finds nothing.
  EXPECT_THROW(x.SelectNodes("//["), xml::EXmlError);
}

TEST(vizXML, PrefixesComeFromTheLastAddNameSpace) {
  vizXML::TvizMDFeXPath x;
  x.SetXml("<r xmlns='urn:a'><v>1</v></r>");
  x.AddNameSpace("xmlns:a='urn:a'");
  // In XPath 1.0 a name without prefix matches no namespace, so elements under a default xmlns
  // need a declared prefix.
  EXPECT_TRUE(x.SelectSingleNode("/a:r/a:v"));
  x.AddNameSpace("xmlns:b='urn:a'");
  EXPECT_TRUE(x.SelectSingleNode("/b:r/b:v"));
  EXPECT_THROW(x.SelectSingleNode("/a:r"), xml::EXmlError) << "the first declaration was replaced";
}

TEST(vizXML, MalformedTextRaisesAndEmptiesTheDocument) {
  vizXML::TvizCustomXML x;
  // Loaded first so that the empty text checked at the end shows the failed load discarded it.
  x.SetXml("<a/>");
  try {
    x.SetXml("<a><b></a>");
    FAIL();
  } catch (const xml::EXmlError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("could not load xml ", 0), 0u);
  }
  EXPECT_EQ(x.GetXml(), "");
}

TEST(vizXML, ExternalEntitiesAreNeverResolved) {
  TempDir tmp;
  // The file really exists, so a parser that resolved the entity would bring its text into the
  // document.
  tmp.Write("segredo.txt", "SEGREDO");
  vizXML::TvizXPath x;
  try {
    x.SetXml("<!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + tmp.Path() + "segredo.txt\">]><a>&e;</a>");
  } catch (const xml::EXmlError&) {
    return;  // refusing the document is as good
  }
  EXPECT_EQ(x.GetXml().find("SEGREDO"), std::string::npos);
}

TEST(vizXML, SchemaFolderResolvesAgainstHostAndNeverMovesTheCurrentFolder) {
  TempDir tmp;
  std::filesystem::create_directories(tmp.Path() + "Schemas/NFe");
  const auto before = std::filesystem::current_path();
  vizXML::TvizSchemaValidator v;
  v.SetSchemaFolder("Schemas\\NFe");
  EXPECT_EQ(v.GetSchemaFolder(), tmp.Path() + "Schemas/NFe/");
  EXPECT_EQ(std::filesystem::current_path(), before);
  try {
    v.SetSchemaFolder("naoexiste");
    FAIL();
  } catch (const vizCTe::EvizCTeSchemaNotFoundException& e) {
    // The message shows the folder as it was given, not the resolved path.
    EXPECT_EQ(e.Message(), "Invalid Schema Folder naoexiste. Directory doesn´t exist.");
  }
}

TEST(vizXML, ValidatorWithoutSchemaFindsNothing) {
  vizXML::TvizSchemaValidator v;
  v.SetXml("<qualquer/>");
  // An empty result means no error was reported; without a schema it says nothing about the
  // document.
  EXPECT_EQ(v.Validate(), "");
}

TEST(vizXML, BadNFeReportsEveryError) {
  TempDir tmp;
  const auto before = std::filesystem::current_path();
  vizXML::TvizSchemaValidator v;
  v.SetSchemaFolder(kSchemas);
  v.AddSchema(kNs, "procNFe_v4.00.xsd");
  v.SetXml(ValidNFeProc());
  EXPECT_EQ(v.Validate(), "");

  std::string bad = ValidNFeProc();
  Replace(bad, "<cUF>43</cUF>", "<cUF>4X</cUF>");
  Replace(bad, "<mod>55</mod>", "<mod>99</mod>");
  Replace(bad, "<CFOP>", "<CFOP>x");
  v.SetXml(bad);
  rtl::TStringList errors;
  v.BuildErrorList(&errors);
  ASSERT_EQ(errors.Count(), 3u) << errors.Text();
  EXPECT_NE(errors[0].find("cUF"), std::string::npos);
  EXPECT_NE(errors[1].find("mod"), std::string::npos);
  EXPECT_NE(errors[2].find("CFOP"), std::string::npos);
  // Validate joins the same messages in document order, with no separator of its own.
  EXPECT_EQ(v.Validate(), errors[0] + errors[1] + errors[2]);
  v.BuildErrorList(nullptr);  // an absent list is ignored
  EXPECT_EQ(std::filesystem::current_path(), before);
}

}  // namespace

// Schema documents (namespace table, target namespace, element form), the mapping-file reader
// and the value search of the string list.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "fiscalkit/foundation/XsdSchemaModel.h"

using namespace vizXsd;
namespace fs = std::filesystem;

TEST(XsdSchemaModel, NamespaceTableFollowsTheRootDeclarations) {
  // Without a plain xmlns the target namespace becomes the default one, as in the first case; with
  // both, the plain xmlns wins, as in the third. A missing elementFormDefault counts as qualified
  // here.
  struct Case {
    const char* xml;
    const char* defaultNs;
    bool qualified;
  } cases[] = {
      {"<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:t'/>", "urn:t", true},
      {"<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' elementFormDefault='unqualified'/>", "", false},
      {"<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns='urn:d' targetNamespace='urn:t' "
       "elementFormDefault='qualified'/>",
       "urn:d", true},
  };
  for (const auto& c : cases) {
    TvizXmlSchema s(TvizXsdFamily::CTe);
    s.SetXml(c.xml);
    EXPECT_EQ(s.NamespaceByPrefix(""), c.defaultNs) << c.xml;
    EXPECT_EQ(s.ElementFormDefault(), c.qualified) << c.xml;
    // The answer is the whole attribute name "xmlns:xs", whereas NamespaceByPrefix takes the bare
    // prefix.
    EXPECT_EQ(s.PrefixOfNamespace("http://www.w3.org/2001/XMLSchema"), "xmlns:xs");
  }
  TvizXmlSchema s(TvizXsdFamily::MDFe);
  s.SetXml(cases[0].xml);
  // The default entry leads the table although this schema declares no plain xmlns.
  EXPECT_EQ(s.SchemaNamespaces()[0].first, "xmlns");
  EXPECT_EQ(s.TargetNamespace(), "urn:t");
  // An unknown prefix or namespace raises the exception of the schema's family instead of
  // returning an empty string.
  EXPECT_THROW(s.NamespaceByPrefix("ds"), vizMDFe::EvizXSDMDFeException);
  EXPECT_THROW(s.PrefixOfNamespace("urn:x"), vizMDFe::EvizXSDMDFeException);
  EXPECT_ANY_THROW(s.SetXml("<xs:schema"));
}

TEST(XsdSchemaModel, MappingFileLookups) {
  fs::path p = fs::temp_directory_path() / ("korda_mapping_" + std::to_string(::getpid()) + ".txt");
  {
    // The inner block closes the stream, so the text is on disk before LoadMapping reads it.
    std::ofstream out(p);
    out << "; comentário\n[comandos]\nCTe.Insert=INCLUIR=CTE\n\n[CTe]\ncUF=/CTe/infCte/ide/cUF\nxObs=a=b\n";
  }
  TvizMappingFile m(TvizXsdFamily::CTe);
  EXPECT_TRUE(m.IsEmpty());
  m.LoadMapping(p.string());
  EXPECT_EQ(m.FindFieldNameByXpath("CTe", "/CTe/infCte/ide/cUF"), "cUF");
  // A section the file does not have gives an empty name, not an error.
  EXPECT_EQ(m.FindFieldNameByXpath("MDFe", "/CTe/infCte/ide/cUF"), "");
  rtl::TStringList lines;
  m.ReadSectionValues("comandos", lines);
  // The comment and the blank line are dropped, and a second "=" stays in the line.
  EXPECT_EQ(lines.Text(), "CTe.Insert=INCLUIR=CTE\r\n");
  m.ReadSectionValues("CTe", lines);
  // Index 1 is the second line of [CTe] only because each read replaces the lines of the one
  // before.
  EXPECT_EQ(lines.ValueFromIndex(1), "a=b");
  m.ReadSectionValues("nenhuma", lines);
  EXPECT_EQ(lines.Count(), 0u);

  {
    std::ofstream out(p);
    // A value of 513 characters is too long and makes the load fail.
    out << "[CTe]\nx=" << std::string(513, 'v') << "\n";
  }
  EXPECT_THROW(m.LoadMapping(p.string()), vizCTe::EvizXSDException);
  TvizMappingFile md(TvizXsdFamily::MDFe);
  try {
    md.LoadMapping((p.string() + ".ausente"));
    ADD_FAILURE();
  } catch (const vizMDFe::EvizXSDMDFeException& e) {
    // Compares up to the start of the inner exception's text, which is left open.
    EXPECT_NE(std::string(e.what()).find("Erro ao carregar arquivo de Mapping. Arquivo: " + p.string() +
                                         ".ausente - Exceção: "),
              std::string::npos);
  }
  fs::remove(p);
}

TEST(XsdSchemaModel, IndexOfValueAndEnvolverTexto) {
  TvizXsdStringList l;
  l.Add("a=1");
  l.Add("b=2");
  l.Add("2");
  // Only the part after "=" counts: "b=2" at 1 matches, while the bare "2" at index 2 has no value
  // part.
  EXPECT_EQ(l.IndexOfValue("2"), 1);
  EXPECT_EQ(l.IndexOfValue("3"), -1);
  EXPECT_EQ(EnvolverTexto("CTe", "\""), "\"CTe\"");
  EXPECT_EQ(EnvolverTexto("CTe", ""), "CTe");
}

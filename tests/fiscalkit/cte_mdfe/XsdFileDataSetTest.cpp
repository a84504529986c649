// The CT-e and MDF-e document datasets end to end on the test schemas: mapping generated from
// the tree, TX2 -> datasets -> XML against a reviewed golden file, XML -> datasets -> XML
// unchanged, configuration, handlers and load errors.
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "fiscalkit/cte_mdfe/TvizXSDDatasetCTe.h"
#include "fiscalkit/cte_mdfe/TvizXSDMDFeDataset.h"
#include "fiscalkit/foundation/XsdFamily.h"

namespace fs = std::filesystem;
using vizXsd::TvizXsdFamily;

namespace {

const fs::path kData = fs::path(KORDA_SOURCE_DIR) / "tests/fiscalkit/foundation/xsd/data";

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Spit(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

std::unique_ptr<vizXsd::TvizXsdFileDataSet> Make(TvizXsdFamily f) {
  if (f == TvizXsdFamily::MDFe) return std::make_unique<vizMDFe::TvizXSDMDFeDataset>();
  return std::make_unique<vizCTe::TvizXSDDatasetCTe>();
}

std::unique_ptr<vizXsd::TvizXsdFileDataSet> Make(TvizXsdFamily f, const fs::path& mapping, const std::string& section,
                                                 bool build) {
  if (f == TvizXsdFamily::MDFe) return std::make_unique<vizMDFe::TvizXSDMDFeDataset>(mapping.string(), section, build);
  return std::make_unique<vizCTe::TvizXSDDatasetCTe>(mapping.string(), section, build);
}

// A temporary folder with the test schemas and the mapping generated from their tree.
class DocumentFolder : public ::testing::TestWithParam<TvizXsdFamily> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("korda_xsd_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* f : {"doc.xsd", "sig.xsd", "assoc.xsd", "doc.tx2", "doc_cte.tx2"})
      fs::copy_file(kData / f, dir_ / f);
    auto gen = Make(GetParam());
    gen->SetXsdFile((dir_ / "doc.xsd").string());
    gen->SetXSDElementName("Doc");
    gen->CreateXSDDataset();
    rtl::TStringList lines;
    gen->GenerateMapping(lines);
    mapping_ = dir_ / "Mapping.txt";
    Spit(mapping_, lines.Text());
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Golden() const {
    return Slurp(kData / (GetParam() == TvizXsdFamily::MDFe ? "doc_mdfe.xml" : "doc_cte.xml"));
  }

  fs::path dir_, mapping_;
};

std::string Name(const ::testing::TestParamInfo<TvizXsdFamily>& i) {
  return i.param == TvizXsdFamily::MDFe ? "MDFe" : "CTe";
}

}  // namespace

TEST_P(DocumentFolder, Tx2ToXmlMatchesGoldenAndXmlRoundTrips) {
  auto doc = Make(GetParam(), mapping_, "XML", true);
  // The CT-e tree names its fields by position (Campo1, Campo2 ...); its TX2 uses those names.
  doc->LoadFromTx2((dir_ / (GetParam() == TvizXsdFamily::MDFe ? "doc.tx2" : "doc_cte.tx2")).string());
  std::string xml = doc->AsXML();
  if (std::getenv("KORDA_WRITE_GOLDEN"))
    Spit(kData / (GetParam() == TvizXsdFamily::MDFe ? "doc_mdfe.xml" : "doc_cte.xml"), xml);
  EXPECT_EQ(xml, Golden());

  auto again = Make(GetParam(), mapping_, "XML", true);
  again->LoadFromXMLContent(xml);
  EXPECT_EQ(again->AsXML(), xml);
}

INSTANTIATE_TEST_SUITE_P(Families, DocumentFolder, ::testing::Values(TvizXsdFamily::MDFe, TvizXsdFamily::CTe), Name);

TEST_P(DocumentFolder, ValuesUpToTheSchemaLimitSurviveAndLongerOnesAreRefused) {
  // A 1,500-character signature value (no limit in the schema) is read and written whole.
  std::string xml = Golden();
  const std::string assinatura = "<Signature xmlns=\"http://example.com/sig\"><SignatureValue>" +
                                 std::string(1500, 'A') + "</SignatureValue></Signature>";
  xml.insert(xml.rfind("</Doc>"), assinatura);
  auto doc = Make(GetParam(), mapping_, "XML", true);
  doc->LoadFromXMLContent(xml);
  EXPECT_EQ(doc->AsXML(), xml);
  // Past the schema's limit (nDoc: 9; cUF: 2 through a type derived from a 60-character one) the
  // value is an error naming the field, not a shorter value.
  const bool mdfe = GetParam() == TvizXsdFamily::MDFe;
  struct Case {
    std::string from, to, field;
  } cases[] = {{"<nDoc>42</nDoc>", "<nDoc>1234567890</nDoc>", mdfe ? "nDoc" : "Campo"},
               {"<cUF>35</cUF>", "<cUF>355</cUF>", mdfe ? "cUF" : "Campo"}};
  for (const auto& c : cases) {
    std::string longo = Golden();
    longo.replace(longo.find(c.from), c.from.size(), c.to);
    auto d = Make(GetParam(), mapping_, "XML", true);
    try {
      d->LoadFromXMLContent(longo);
      ADD_FAILURE() << c.to;
    } catch (const std::exception& e) {
      const std::string m = e.what();
      EXPECT_EQ(m.rfind("O conteúdo do campo " + c.field, 0), 0u) << m;
      EXPECT_NE(m.find("o máximo é"), std::string::npos) << m;
    }
  }
}

TEST_P(DocumentFolder, GeneratedMappingConfiguresCommandsAndFields) {
  std::string text = Slurp(mapping_);
  for (const char* line : {"[XML]", "XSDElementName=Doc", "XSDFile=doc.xsd", "Doc.Insert=INCLUIR", "Doc.Post=SALVAR",
                           "item.Insert=INCLUIRITEM", "lote.Post=SALVARLOTE", "[Doc]"})
    EXPECT_NE(text.find(std::string("\r\n") + line + "\r\n"), std::string::npos) << line;
  // A section the mapping file lacks changes nothing; no section name is an error.
  auto doc = Make(GetParam(), mapping_, "NADA", false);
  EXPECT_EQ(doc->XSDElementName(), "");
  EXPECT_ANY_THROW(doc->SetConfigSection(""));
}

TEST_P(DocumentFolder, AsXmlOfAnEmptyTreeAndHandlersAcrossRebuilds) {
  auto doc = Make(GetParam(), mapping_, "XML", false);
  doc->RootAttributes().Add("versao=\"1.00\"");
  EXPECT_EQ(doc->AsXML(), "<Doc xmlns=\"http://example.com/doc\" versao=\"1.00\"/>");
  auto* h = doc->DataSetByName("ITEM");
  EXPECT_EQ(doc->DataSetByName("item"), h);
  EXPECT_EQ(doc->HandlerList().Count(), 1);
  doc->CreateXSDDataset();  // the old datasets are gone, and so are their handlers
  EXPECT_EQ(doc->HandlerList().Count(), 0);
  h = doc->DataSetByXPath("Doc/infDoc/item");
  h->Incluir();
  EXPECT_EQ(h->State(), data::dsInsert);
  EXPECT_ANY_THROW(doc->DataSetByName("nada"));
}

TEST_P(DocumentFolder, LoadErrors) {
  auto doc = Make(GetParam(), mapping_, "XML", true);
  struct Case {
    std::function<void()> load;
    std::string message;
  } cases[] = {
      {[&] { doc->LoadFromTx2((dir_ / "x.tx2").string()); },
       "O arquivo TX2 \"" + (dir_ / "x.tx2").string() + "\" não foi encontrado."},
      {[&] { doc->LoadFromXMLFile("x.xml"); }, "O arquivo XML \"x.xml\" não foi encontrado."},
      {[&] { doc->LoadFromXMLContent(""); }, "XML não informado."},
      {[&] { doc->LoadFromXMLContent("<Outro/>"); },
       "Estrutura do XML não corresponde à estrutura da lista de datasets gerada"},
  };
  for (const auto& c : cases) {
    try {
      c.load();
      ADD_FAILURE() << c.message;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  doc->SetFileType(vizXsd::ftRec);
  EXPECT_ANY_THROW(doc->AsXML());
  EXPECT_THROW(Make(GetParam(), dir_ / "ausente.txt", "XML", false), std::exception);
}

TEST(XsdFileDataSet, CTeTx2ContentNeedsText) {
  vizCTe::TvizXSDDatasetCTe doc;
  EXPECT_THROW(doc.LoadFromTx2Content(""), vizCTe::EvizXSDException);
}

TEST(XsdFileDataSet, NFeSchemaWithChoicesBuildsInBothFamilies) {
  // The NF-e layout reaches one element name through several branches of a choice (the IPI group's
  // CST under IPITrib and IPINT, the ICMS members): the tree builds from its own mapping.
  const fs::path dir = fs::temp_directory_path() / ("korda_xsd_nfe_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path schemas = fs::path(KORDA_SCHEMA_DIR) / "nfe/PL_009_V4";
  for (const char* f :
       {"leiauteNFe_v4.00.xsd", "tiposBasico_v4.00.xsd", "xmldsig-core-schema_v1.01.xsd", "nfe_v4.00.xsd"})
    fs::copy_file(schemas / f, dir / f);
  for (TvizXsdFamily fam : {TvizXsdFamily::MDFe, TvizXsdFamily::CTe}) {
    auto gen = Make(fam);
    gen->SetXsdFile((dir / "nfe_v4.00.xsd").string());
    gen->SetXSDElementName("NFe");
    ASSERT_NO_THROW(gen->CreateXSDDataset());
    rtl::TStringList lines;
    gen->GenerateMapping(lines);
    Spit(dir / "Mapping.txt", lines.Text());
    std::unique_ptr<vizXsd::TvizXsdFileDataSet> doc;
    ASSERT_NO_THROW(doc = Make(fam, dir / "Mapping.txt", "XML", true)) << (fam == TvizXsdFamily::MDFe ? "MDFe" : "CTe");
  }
  fs::remove_all(dir);
}

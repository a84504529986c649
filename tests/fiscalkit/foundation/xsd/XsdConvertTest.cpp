// The TX2 reader, the XML reader and the XML writer on the test schema (MDF-e family names
// fields after their elements, so the mapping below names the TX2 fields).
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "fiscalkit/foundation/Tx2ToXsd.h"
#include "fiscalkit/foundation/XmlToXsd.h"

using namespace vizXsd;
namespace fs = std::filesystem;

namespace {

const std::string kData = std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/foundation/xsd/data/";

// Gives each test a fresh MDF-e document built from doc.xsd and a mapping file written for that
// test.
class Converters : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time from sharing the file.
    mapping_ = fs::temp_directory_path() / ("korda_conv_" + std::to_string(::getpid()) + ".txt");
    // [comandos] ties a dataset, named directly or by XPath, to the text that opens or closes its
    // record; [Doc] ties TX2 field names to XPaths. "nada" matches no dataset on purpose, and lote
    // has no closing command. The temporary stream is closed at the end of this statement, so the
    // file is complete before the document uses it.
    std::ofstream(mapping_)
        << "[comandos]\nDoc.insert=INCLUIR\nDoc.post=SALVAR\nitem.insert=ITEM\nitem.post=FIMITEM\n"
           "Doc/infDoc/item/lote.Insert=LOTE\nnada.insert=NADA\n"
           "[Doc]\ncUF=Doc/infDoc/ide/cUF\nxProd=Doc/infDoc/item/xProd\nnLote=Doc/infDoc/item/lote/nLote\n"
           "versao=Doc/@versao\nnItem=Doc/infDoc/item/@nItem\nobs=Doc/infDoc/item/obs\n";
    doc_.SetXsdFile(kData + "doc.xsd");
    doc_.SetMappingFileName(mapping_.string());
    doc_.CreateXsdDataSet("Doc");
  }
  void TearDown() override { fs::remove(mapping_); }
  // Returns the message of the exception, or an empty string when the text loads. Cases called one
  // after another share the same doc_.
  std::string Tx2Error(const std::string& text) {
    TVizConvertTx2ToDataSet r(&doc_);
    r.SetFileContent(text);
    try {
      r.PopulaDataSet();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }

  fs::path mapping_;
  TvizCustomXsdDataset doc_{TvizXsdFamily::MDFe};
};

}  // namespace

// A text has to close its outer group: the message names Doc both when item is still open and when
// FIMITEM has closed it but no SALVAR follows.
TEST_F(Converters, Tx2Errors) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "Arquivo Tx2 não atribuído."},
      {"cUF=35\n", "Arquivo Tx2 não possui nenhum comando do arquivo de mapeamento."},
      {"INCLUIR\nxNada=1\n", "Campo inválido: xNada\rLinha 2"},
      {"INCLUIR\n cUF=1\n", "Campo inválido:  cUF\rLinha 2"},
      {"INCLUIR\nINCLUIR \n", "Campo inválido: \rLinha 2"},
      {"INCLUIR\nxProd=a\n", "Campo \"xProd\" não encontrado no DataSet \"Doc\"."},
      {"NADA\n", "DataSet \"nada\" não encontrado na lista."},
      {"SALVAR\ncUF=1\n", "O conjunto de dados não está em edição ou inclusão"},
      // Text cut before a group's closing command, broken UTF-8, control characters.
      {"INCLUIR\ncUF=35\nITEM\nxProd=a\n", "O texto TX2 terminou com o grupo Doc aberto"},
      {"INCLUIR\ncUF=35\nITEM\nxProd=a\nFIMITEM\n", "O texto TX2 terminou com o grupo Doc aberto"},
      {"INCLUIR\ncUF=3\xC3\n", "Linha 2, campo cUF: UTF-8 inválido (byte 0xC3)."},
      {"INCLUIR\ncUF=\xC0\xAF\n", "Linha 2, campo cUF: UTF-8 inválido (byte 0xC0)."},
      {"INCLUIR\nxProd=a\x01"
       "b\n",
       "Linha 2, campo xProd: caractere de controle 0x01."},
  };
  for (const auto& c : cases) {
    std::string got = Tx2Error(c.text);
    // Compares by substring, so a message may carry more text around the expected part; a case
    // that raises nothing yields "" and fails.
    EXPECT_NE(got.find(c.error), std::string::npos) << c.text << " -> " << got;
  }
}

TEST_F(Converters, Tx2FieldValuesAndDetailCommands) {
  TVizConvertTx2ToDataSet r(&doc_);
  // "lote" is selected by its XPath; its insert first gives the empty item an own record.
  r.SetFileContent("INCLUIR\nversao=a=b versao=c\nLOTE\nnLote=1\nSALVAR\n");
  r.PopulaDataSet();
  // The first "=" ends the name, leaving "a=b versao=c" as the value; the repeated "versao=" is
  // then taken out, which gives "a=b c".
  EXPECT_EQ(doc_.DsPrincipal()->FieldByName("versao")->AsString(), "a=b c");
  EXPECT_EQ(doc_.GetDataSetByName("item")->RecordCount(), 1);
  EXPECT_EQ(doc_.GetDataSetByName("lote")->FieldByName("XSDDS_ID_item")->AsInteger(), 1);
}

TEST_F(Converters, XmlReaderKeysRecordsToTheirMasters) {
  TVizConvertXMLToDataSet r(&doc_);
  // The prefix p appears in no XPath of the tree, so elements have to be matched without it. The
  // cUF here sits below an unknown element and must not reach the field of the same name.
  r.SetFileContent(
      "<p:Doc xmlns:p='http://example.com/doc' versao='4'><p:infDoc><desconhecido><cUF>9</cUF></desconhecido>"
      "<p:item nItem='1'><p:xProd>A</p:xProd></p:item>"
      "<p:item "
      "nItem='2'><p:xProd>B</p:xProd><p:lote><p:nLote>L</p:nLote></p:lote><p:obs><![CDATA[x<y]]></p:obs><p:obs/></"
      "p:item>"
      "</p:infDoc></p:Doc>");
  r.PopulaDataSet();
  r.PopulaDataSet();  // a second load adds a second document
  EXPECT_EQ(doc_.DsPrincipal()->RecordCount(), 2);
  auto* main = doc_.DsPrincipal();
  // Details follow the current master record. On the first document item shows its 2 records, not
  // the 4 of both loads.
  main->First();
  EXPECT_EQ(main->FieldByName("versao")->AsString(), "4");
  // Doc/infDoc/desconhecido/cUF is not the field's path Doc/infDoc/ide/cUF, so the value 9 is
  // skipped.
  EXPECT_TRUE(main->FieldByName("cUF")->IsNull());
  auto* item = doc_.GetDataSetByName("item");
  EXPECT_EQ(item->RecordCount(), 2);
  // Moves to the second item, because lote and obs show the records of the current item and the
  // first one has none.
  item->Last();
  EXPECT_EQ(item->FieldByName("nItem")->AsString(), "2");
  auto* lote = doc_.GetDataSetByName("lote");
  EXPECT_EQ(lote->RecordCount(), 1);
  EXPECT_EQ(lote->FieldByName("XSDDS_ID_item")->AsInteger(), 2);
  auto* obs = doc_.GetDataSetByName("obs");
  ASSERT_EQ(obs->RecordCount(), 1);  // the empty element stores nothing
  // The CDATA markers are stored as part of the value, which lets the writer tell such text from
  // text it has to escape.
  EXPECT_EQ(obs->FieldByName("obs")->AsString(), "<![CDATA[x<y]]>");

  // The writer gives the CDATA section back.
  std::string xml = TVizConvertTx2ToDataSet(&doc_).GeraXMLEnvio();
  EXPECT_NE(xml.find("<obs><![CDATA[x<y]]></obs>"), std::string::npos) << xml;

  struct Case {
    const char* xml;
    const char* error;
  } errors[] = {{"", "XML está vazio."},
                {"<Outro/>", "Estrutura do XML não corresponde à estrutura da lista de datasets gerada"}};
  for (const auto& c : errors) {
    TVizConvertXMLToDataSet bad(&doc_);
    bad.SetFileContent(c.xml);
    try {
      bad.PopulaDataSet();
      ADD_FAILURE() << c.error;
    } catch (const vizMDFe::EvizXSDMDFeException& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
}

TEST_F(Converters, WriterReportsTwoFieldsOnOnePathAndKeepsEveryCharacter) {
  doc_.DsPrincipal()->Append();
  // Mixes characters of two, three and four UTF-8 bytes with two that XML escapes, so a cut
  // sequence or a missing escape would show.
  doc_.DsPrincipal()->FieldByName("CNPJ")->SetAsString("Ω € 𝄞 & 'x'");
  doc_.DsPrincipal()->Post();
  TVizConvertTx2ToDataSet w(&doc_);
  std::string xml = w.GeraXMLEnvio();
  EXPECT_NE(xml.find("<CNPJ>Ω € 𝄞 &amp; &apos;x&apos;</CNPJ>"), std::string::npos) << xml;

  // A second field bound to the same path is reported instead of silently dropped.
  XsdBinding(doc_.DsPrincipal()->FieldByName("nDoc"))->XPath().Put(0, "Doc/infDoc/ide/cUF");
  doc_.DsPrincipal()->Edit();
  doc_.DsPrincipal()->FieldByName("nDoc")->SetAsString("1");
  doc_.DsPrincipal()->Post();
  // cUF has no value in this record; the shared path is reported all the same.
  EXPECT_THROW(w.GeraXMLEnvio(), vizMDFe::EvizXSDMDFeException);

  // Several XPaths need a chooser.
  XsdBinding(doc_.DsPrincipal()->FieldByName("nDoc"))->XPath().Add("Doc/infDoc/ide/nDoc");
  // nDoc now has two paths, the clashing one at 0 and its own at 1, and without an
  // OnBeforeGenerateNode handler the writer cannot pick one.
  EXPECT_THROW(w.GeraXMLEnvio(), vizMDFe::EvizXSDMDFeException);
  doc_.OnBeforeGenerateNode = [](data::TField& f, int& i) {
    // Picks the last path: 2 - 1 = 1 for nDoc, which also ends the clash with cUF, and 0 for a
    // field with a single path.
    i = static_cast<int>(XsdBinding(&f)->XPath().Count()) - 1;
  };
  doc_.SetXMLHeader("<?xml version=\"1.0\"?>");
  xml = w.GeraXMLEnvio();
  // The header is written as given, with the root element directly after it and no line break
  // between.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\"?><Doc xmlns=\"http://example.com/doc\"", 0), 0u) << xml;
  EXPECT_NE(xml.find("<nDoc>1</nDoc>"), std::string::npos);
}

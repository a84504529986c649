#include "platform/xml/SchemaValidator.h"
#include "platform/xml/XmlError.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

const std::string kNfeNs = "http://www.portalfiscal.inf.br/nfe";
const std::string kSchemas = std::string(KORDA_SCHEMA_DIR) + "/nfe/PL_009_V4";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class SchemaValidatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    validator_.SetSchemaFolder(kSchemas);
    validator_.AddSchema(kNfeNs, "nfe_v4.00.xsd");
    validator_.AddSchema(kNfeNs, "procNFe_v4.00.xsd");
    sample_ = ReadFile(std::string(KORDA_SAMPLES_DIR) + "/nfe/nfe_layout4_com_prot.xml");
  }
  xml::SchemaValidator validator_;
  std::string sample_;
};

TEST_F(SchemaValidatorTest, AcceptsTheAuthorisedSampleWithoutChangingTheCurrentFolder) {
  const auto before = std::filesystem::current_path();
  EXPECT_TRUE(validator_.ValidateText(sample_).empty());
  EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST_F(SchemaValidatorTest, ReportsEveryErrorWithItsLine) {
  std::string bad = ReplaceFirst(sample_, "<cUF>43</cUF>", "<cUF>4X</cUF>");   // line 6
  bad = ReplaceFirst(bad, "<nNF>26</nNF>", "<nNF>0</nNF>");                    // line 11
  bad = ReplaceFirst(bad, "<CNPJ>58716523000119</CNPJ>", "<CNPJ>123</CNPJ>");  // line 47
  const auto errors = validator_.ValidateText(bad);
  ASSERT_EQ(errors.size(), 3u);
  const int lines[] = {6, 11, 47};
  const char* names[] = {"cUF", "nNF", "CNPJ"};
  for (size_t i = 0; i < errors.size(); ++i) {
    EXPECT_EQ(errors[i].line, lines[i]) << errors[i].text;
    EXPECT_NE(errors[i].text.find(names[i]), std::string::npos) << errors[i].text;
  }
}

TEST_F(SchemaValidatorTest, PicksTheSchemaDeclaringTheRoot) {
  // The bare NFe (without the protocol wrapper) validates against nfe_v4.00.xsd.
  auto doc = xml::Document::Parse(sample_);
  const std::string nfe = doc.Root().Child("NFe").Markup();
  EXPECT_TRUE(validator_.ValidateText(nfe).empty());
  const auto unknown = validator_.ValidateText("<x xmlns=\"" + kNfeNs + "\"/>");
  ASSERT_EQ(unknown.size(), 1u);
  EXPECT_NE(unknown[0].text.find("raiz"), std::string::npos);
  // A malformed text comes back as one error at the parser's line.
  const auto broken = validator_.ValidateText("<NFe>\n<a>\n</NFe>");
  ASSERT_EQ(broken.size(), 1u);
  EXPECT_EQ(broken[0].line, 3);
}

// Validators and parsers are reused between texts and threads: no run may see what the one before
// it left (errors, a refused DOCTYPE, a broken text), and threads may not mix their results.
TEST_F(SchemaValidatorTest, EachTextIsJudgedAloneWhateverCameBeforeItOnAnyThread) {
  const std::string bad = ReplaceFirst(sample_, "<nNF>26</nNF>", "<nNF>0</nNF>");
  const auto firstBad = validator_.ValidateText(bad);
  ASSERT_EQ(firstBad.size(), 1u);
  const std::string doctype = "<!DOCTYPE NFe [<!ENTITY e \"x\">]>\n" + sample_.substr(sample_.find("<nfeProc"));
  const auto refused = validator_.ValidateText(doctype);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_NE(refused[0].text.find("DOCTYPE"), std::string::npos) << refused[0].text;

  auto round = [&](std::vector<std::string>& failures) {
    for (int i = 0; i < 3; ++i) {
      if (!validator_.ValidateText(sample_).empty()) failures.push_back("sample rejected");
      const auto again = validator_.ValidateText(bad);
      if (again.size() != 1 || again[0].line != firstBad[0].line || again[0].text != firstBad[0].text)
        failures.push_back("bad text judged differently");
      if (validator_.ValidateText("<NFe>\n<a>\n</NFe>").size() != 1) failures.push_back("broken text");
      const auto r = validator_.ValidateText(doctype);
      if (r.size() != 1 || r[0].text != refused[0].text) failures.push_back("DOCTYPE let through");
    }
  };
  std::vector<std::vector<std::string>> failures(4);
  std::vector<std::thread> threads;
  for (auto& f : failures) threads.emplace_back(round, std::ref(f));
  for (auto& t : threads) t.join();
  for (const auto& f : failures) EXPECT_TRUE(f.empty()) << f.front();
}

// A validator of one schema checks the text as it reads it, without a tree: it must judge every
// text as the validator that parses first does, with the same errors, texts and lines.
TEST_F(SchemaValidatorTest, ValidatingWhileReadingJudgesAsTheParsedDocument) {
  xml::SchemaValidator streaming(kSchemas);
  streaming.AddSchema(kNfeNs, "procNFe_v4.00.xsd");
  std::string threeErrors = ReplaceFirst(sample_, "<cUF>43</cUF>", "<cUF>4X</cUF>");
  threeErrors = ReplaceFirst(threeErrors, "<nNF>26</nNF>", "<nNF>0</nNF>");
  threeErrors = ReplaceFirst(threeErrors, "<CNPJ>58716523000119</CNPJ>", "<CNPJ>123</CNPJ>");
  const std::string body = sample_.substr(sample_.find("<nfeProc"));
  // Texts in another encoding between UTF-8 ones: the parser kept between texts starts each anew.
  auto latin1 = [](const std::string& text) {
    return ReplaceFirst(ReplaceFirst(text, "encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\""), "UMA RAZAO",
                        "UMA RAZ\xC3O");
  };
  const std::string cases[] = {
      sample_,
      latin1(sample_),
      latin1(threeErrors),
      threeErrors,
      ReplaceFirst(sample_, "<cUF>43</cUF>", ""),                  // a required child missing
      ReplaceFirst(sample_, "versao=\"4.00\">", "versao=\"9\">"),  // an attribute out of its type
      "<NFe>\n<a>\n</NFe>",                                          // not well-formed
      "<!DOCTYPE nfeProc>\n" + body,                                 // refused before it is read
      "<x xmlns=\"" + kNfeNs + "\"/>",                                // a root no schema declares
      "",
      sample_,
      threeErrors,
  };
  for (const auto& text : cases) {
    const auto expected = validator_.ValidateText(text);
    const auto got = streaming.ValidateText(text);
    ASSERT_EQ(got.size(), expected.size()) << text.substr(0, 80);
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, expected[i].text);
      EXPECT_EQ(got[i].line, expected[i].line) << got[i].text;
    }
  }
  EXPECT_EQ(streaming.ValidateText(threeErrors).size(), 3u);
  EXPECT_TRUE(streaming.ValidateText(latin1(sample_)).empty());
  EXPECT_EQ(streaming.ValidateText(latin1(threeErrors)).size(), 3u);
}

TEST(SchemaValidatorSetup, CachesCompiledSchemasAndRejectsMissingOnes) {
  const std::string path = kSchemas + "/nfe_v4.00.xsd";
  EXPECT_EQ(xml::SchemaValidator::Compile(path).get(),
            xml::SchemaValidator::Compile(kSchemas + "/./nfe_v4.00.xsd").get());
  xml::SchemaValidator v;
  EXPECT_THROW(v.SetSchemaFolder(kSchemas + "/nao_existe"), xml::EXmlError);
  EXPECT_THROW(v.AddSchema(kNfeNs, kSchemas + "/nao_existe.xsd"), xml::EXmlError);
  // With no schema nothing is checked.
  EXPECT_TRUE(v.ValidateText("<qualquer/>").empty());
}

// A compiled schema serves while its files hold the bytes it was compiled from: the same bytes
// written again keep it, and a change to a file it includes, or that file removed, is seen at the
// next call.
TEST(SchemaValidatorSetup, ASchemaIsCompiledAgainWhenOneOfItsFilesChanges) {
  namespace fs = std::filesystem;
  const fs::path pasta = fs::temp_directory_path() / ("korda-xsd-" + std::to_string(::getpid()));
  fs::remove_all(pasta);
  fs::copy(kSchemas, pasta);
  const std::string raiz = (pasta / "procNFe_v4.00.xsd").string(), leiaute = (pasta / "leiauteNFe_v4.00.xsd").string();
  const auto escrever = [](const std::string& aArquivo, const std::string& aTexto) {
    std::ofstream(aArquivo, std::ios::binary | std::ios::trunc) << aTexto;
  };
  const std::string nota = ReadFile(std::string(KORDA_SAMPLES_DIR) + "/nfe/nfe_layout4_com_prot.xml");
  const auto erros = [&] {
    xml::SchemaValidator v;
    v.AddSchema(kNfeNs, raiz);
    return v.ValidateText(nota);
  };
  ASSERT_TRUE(erros().empty());
  const auto primeira = xml::SchemaValidator::Compile(raiz);
  const std::string original = ReadFile(leiaute);
  escrever(leiaute, original);
  EXPECT_EQ(xml::SchemaValidator::Compile(raiz).get(), primeira.get());
  // natOp allowed one character at most: the sample's is refused.
  const size_t natOp = original.find("name=\"natOp\"");
  ASSERT_NE(natOp, std::string::npos);
  std::string curto = original;
  curto.replace(curto.find("<xs:maxLength value=\"60\"/>", natOp), 27, "<xs:maxLength value=\"1\"/> ");
  escrever(leiaute, curto);
  EXPECT_NE(xml::SchemaValidator::Compile(raiz).get(), primeira.get());
  const auto refusado = erros();
  ASSERT_EQ(refusado.size(), 1u);
  EXPECT_NE(refusado[0].text.find("natOp"), std::string::npos) << refusado[0].text;
  escrever(leiaute, original);
  EXPECT_TRUE(erros().empty());
  fs::remove(leiaute);
  EXPECT_THROW(erros(), xml::EXmlError);
  fs::remove_all(pasta);
}

}  // namespace

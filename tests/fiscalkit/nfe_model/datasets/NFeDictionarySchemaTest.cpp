// The converter dictionary against the official NF-e 4.00 schema: no field may hold less than the
// schema accepts for its tag, and every field escapes its value. The limits are read here from the
// schema itself (facets, enumerations and the longest text each pattern can match).
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <regex>
#include <set>
#include <string>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fiscalkit/nfe_model/NFeText.h"
#include "fiscalkit/nfe_model/TvizNFeConvTXTDataSet.h"
#include "platform/crypto/Certificate.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/xml/Document.h"
#include "platform/xml/SchemaValidator.h"
#include "tests/support/Command.h"

namespace {

// A quarter of the range, so Sequencia can add two saturated lengths without overflow before
// std::min brings the sum back.
constexpr long long kSemLimite = std::numeric_limits<long long>::max() / 4;

// The longest text a schema pattern can match (kSemLimite when unbounded).
class PadraoMaximo {
 public:
  explicit PadraoMaximo(std::string p) : p_(std::move(p)) {}
  // Good for one call per object: parsing moves i_ to the end of the pattern and nothing rewinds
  // it, so a second call would find no text left and return 0.
  long long Valor() { return Alternativas(); }

 private:
  // Recursive descent over the pattern with i_ as the shared cursor: alternatives hold sequences,
  // sequences hold quantified atoms, and a group atom comes back here. Stops at the end of the
  // text or at the ')' of the enclosing group, which Atomo consumes. "[0-9]{2}|[A-Z]{5}" gives
  // max(2, 5) = 5.
  long long Alternativas() {
    long long m = Sequencia();
    while (i_ < p_.size() && p_[i_] == '|') {
      ++i_;
      m = std::max(m, Sequencia());
    }
    return m;
  }
  long long Sequencia() {
    // The atom has to be read before its quantifier, since both advance i_.
    // "[0-9]{1,13}\.[0-9]{2}" adds 13 + 1 + 2 = 16.
    long long t = 0;
    while (i_ < p_.size() && p_[i_] != '|' && p_[i_] != ')') t = std::min(kSemLimite, t + Quantificado(Atomo()));
    return t;
  }
  long long Atomo() {
    const char c = p_[i_];
    if (c == '(') {
      ++i_;
      const long long n = Alternativas();
      // Steps over the ')' at which Alternativas stopped.
      ++i_;
      return n;
    }
    if (c == '[') {
      // A class matches one character however long its text is. The depth count lets a subtraction
      // such as [a-z-[aeiou]] end at its outer bracket, and an escaped bracket is skipped so it
      // does not count. The loop relies on the pattern closing the class.
      int nivel = 0;
      for (;; ++i_) {
        if (p_[i_] == '\\') {
          ++i_;
        } else if (p_[i_] == '[') {
          ++nivel;
        } else if (p_[i_] == ']' && --nivel == 0) {
          ++i_;
          return 1;
        }
      }
    }
    if (c == '\\') {
      // The backslash and the character after it match one character together, as in \. or \d.
      i_ += 2;
      return 1;
    }
    // One character: a UTF-8 lead byte and its continuation bytes.
    ++i_;
    while (i_ < p_.size() && (static_cast<unsigned char>(p_[i_]) & 0xC0) == 0x80) ++i_;
    return 1;
  }
  // Takes the longest length of the atom just read and applies the quantifier at i_, if there is
  // one. Lower bounds play no part, so '?' leaves the length as it is.
  long long Quantificado(long long n) {
    if (i_ >= p_.size()) return n;
    const char c = p_[i_];
    if (c == '*' || c == '+') {
      ++i_;
      // Repeating an empty atom still gives empty text, so zero stays zero instead of becoming
      // unbounded.
      return n ? kSemLimite : 0;
    }
    if (c == '?') {
      ++i_;
      return n;
    }
    if (c != '{') return n;
    const std::size_t fim = p_.find('}', i_);
    const std::string corpo = p_.substr(i_ + 1, fim - i_ - 1);
    i_ = fim + 1;
    // Keeps the upper bound: "{2}" gives "2", "{1,60}" gives "60", and "{3,}" gives an empty text,
    // read below as no limit.
    const std::string alto = corpo.substr(corpo.find(',') == std::string::npos ? 0 : corpo.find(',') + 1);
    return alto.empty() ? kSemLimite : std::min(kSemLimite, n * std::stoll(alto));
  }
  std::string p_;
  std::size_t i_ = 0;
};

struct Esquema {
  std::map<std::string, xml::Node> simples;
  std::map<std::string, bool> textoLivre;  // tags whose type derives from the free-text type
  // Used as a set of names: elements of these types hold other elements, not a value to measure.
  std::map<std::string, bool> complexos;
  std::vector<xml::Document> docs;

  // Drops the namespace prefix and looks the type up by its local name. A name the loaded files do
  // not define, such as xs:string, sets no limit, which is also what ends the recursion with
  // LimiteSimples.
  long long LimiteDoTipo(std::string nome) {
    nome = nome.substr(nome.find(':') == std::string::npos ? 0 : nome.find(':') + 1);
    auto it = simples.find(nome);
    return it == simples.end() ? kSemLimite : LimiteSimples(it->second);
  }
  // Free text: the free-text type restricted only in its length (no enumeration, no pattern).
  bool DeTextoLivre(xml::Node tipo) {
    // Climbs from restriction to restriction. An enumeration or pattern on the way means the text
    // is not free; TString is recognised by name before its own facets are looked at. A base that
    // is not among the loaded types gives an empty node, which ends the loop with false.
    for (xml::Node r = tipo.Child("restriction"); r;) {
      if (r.Child("enumeration") || r.Child("pattern")) return false;
      std::string base = r.Attribute("base");
      base = base.substr(base.find(':') == std::string::npos ? 0 : base.find(':') + 1);
      if (base == "TString") return true;
      auto it = simples.find(base);
      r = it == simples.end() ? xml::Node() : it->second.Child("restriction");
    }
    return false;
  }
  // Starts from the limit of the base type and lets the facets of this step tighten it, so the
  // result is the smallest limit along the chain of restrictions. A type without a restriction
  // counts as unbounded.
  long long LimiteSimples(xml::Node tipo) {
    xml::Node r = tipo.Child("restriction");
    if (!r) return kSemLimite;
    const std::string base = r.Attribute("base");
    long long limite = LimiteDoTipo(base);
    const bool base64 = base.find("base64Binary") != std::string::npos;
    // -1 means none seen, which keeps a pattern that matches only empty text (0) apart from no
    // pattern. Patterns of one restriction are alternatives, as enumerations are, so the largest
    // of each kind is gathered first and applied as a limit after the loop.
    long long padroes = -1, enumeracao = -1;
    for (xml::Node f : r.Children()) {
      if (!f.IsElement()) continue;
      const std::string n = f.Name(), v = f.Attribute("value");
      if (n == "maxLength" || n == "length") {
        const long long octetos = std::stoll(v);
        // For base64Binary the facet counts octets, while the field holds their text, four
        // characters for every three octets or part of them: 20 octets give (20 + 2) / 3 * 4 = 28.
        limite = std::min(limite, base64 ? (octetos + 2) / 3 * 4 : octetos);
      } else if (n == "pattern") {
        padroes = std::max(padroes, PadraoMaximo(v).Valor());
      } else if (n == "enumeration") {
        enumeracao = std::max(enumeracao, static_cast<long long>(v.size()));
      }
    }
    if (padroes >= 0) limite = std::min(limite, padroes);
    if (enumeracao >= 0) limite = std::min(limite, enumeracao);
    return limite;
  }
};

struct Limites {
  std::map<std::string, long long> tamanho;  // the longest value of each element or attribute name
  std::map<std::string, bool> textoLivre;    // names declared as free text in every declaration
};

// The longest value each element or attribute name accepts in any of its declarations.
Limites LimitesDoEsquema(const std::vector<std::string>& arquivos) {
  Esquema e;
  // The documents are loaded before nodes are taken from them, so the vector does not grow while
  // nodes are held.
  for (const auto& a : arquivos) e.docs.push_back(xml::Document::LoadFile(a));
  for (auto& d : e.docs) {
    d.AddSelectionNamespace("xs", "http://www.w3.org/2001/XMLSchema");
    // Types are gathered from all the files before an element is measured, because an element in
    // one file may use a type defined in the other.
    for (xml::Node t : d.SelectNodes("//xs:simpleType[@name]")) e.simples[t.Attribute("name")] = t;
    for (xml::Node t : d.SelectNodes("//xs:complexType[@name]")) e.complexos[t.Attribute("name")] = true;
  }
  Limites limites;
  for (auto& d : e.docs) {
    // Elements and attributes share one map, so equal names are merged whichever kind they are.
    for (xml::Node n : d.SelectNodes("//xs:element[@name] | //xs:attribute[@name]")) {
      long long l;
      bool livre = false;
      if (xml::Node st = n.Child("simpleType")) {
        l = e.LimiteSimples(st);
        livre = e.DeTextoLivre(st);
      } else if (n.HasAttribute("type")) {
        std::string tipo = n.Attribute("type");
        tipo = tipo.substr(tipo.find(':') == std::string::npos ? 0 : tipo.find(':') + 1);
        if (e.complexos.count(tipo)) continue;
        l = e.LimiteDoTipo(tipo);
        livre = tipo == "TString" || (e.simples.count(tipo) && e.DeTextoLivre(e.simples[tipo]));
      } else {
        // Neither an inline simple type nor a type name: there is no value to measure.
        continue;
      }
      if (l >= kSemLimite) continue;  // unbounded declarations (xs:ID, signature values) set no limit
      long long& atual = limites.tamanho[n.Attribute("name")];
      // The entry starts at 0 and grows to the largest limit found: a name declared with 20 and
      // with 60 ends at 60, since a dictionary field has to hold either.
      atual = std::max(atual, l);
      auto [it, novo] = limites.textoLivre.emplace(n.Attribute("name"), livre);
      // One declaration that is not free text is enough to clear the flag for the name, whatever
      // the order of the declarations.
      if (!novo) it->second = it->second && livre;
    }
  }
  return limites;
}

// The final slash is needed, as file names are appended directly.
const std::string kSchemaDir = std::string(KORDA_SCHEMA_DIR) + "/nfe/PL_009_V4/";

const Limites& LimitesNFe() {
  // Built on the first call and shared by the tests, so the schema files are parsed once per run.
  static const Limites l =
      LimitesDoEsquema({kSchemaDir + "leiauteNFe_v4.00.xsd", kSchemaDir + "tiposBasico_v4.00.xsd"});
  return l;
}

TEST(NFeDictionarySchema, NoFieldHoldsLessThanTheSchemaAndEveryFieldEscapes) {
  const auto& limites = LimitesNFe().tamanho;
  // A few limits read the way the layout states them.
  EXPECT_EQ(limites.at("cProd"), 60);
  EXPECT_EQ(limites.at("cAut"), 128);
  EXPECT_EQ(limites.at("xMotivoIsencao"), 255);
  EXPECT_EQ(limites.at("vUnCom"), 22);
  // "NFe" and the 44 digits of the access key: 3 + 44 = 47.
  EXPECT_EQ(limites.at("Id"), 47);

  xml::Document dic =
      xml::Document::LoadFile(std::string(KORDA_SOURCE_DIR) + "/fiscalkit/nfe_model/data/NFeDataSets.xml");
  // Counts the fields really compared, so that a dictionary whose names stopped matching the
  // schema cannot pass by comparing nothing.
  int comparados = 0;
  for (xml::Node grupo : dic.Root().Children()) {
    if (!grupo.IsElement()) continue;
    for (xml::Node campo : grupo.Child("campos").Children("campo")) {
      const std::string nome = campo.Attribute("nome");
      if (campo.Attribute("visible") != "s") continue;  // record numbers and keys
      // The tag is the part before the first underscore: "cProd_I02" gives "cProd".
      const std::string tag = nome.substr(0, nome.find('_'));
      // Checked before the tag is looked up, so it also covers fields whose tag the schema does
      // not have.
      EXPECT_EQ(campo.Attribute("escape"), "s") << grupo.Name() << "." << nome;
      auto it = limites.find(tag);
      if (it == limites.end()) continue;  // a tag of the older layouts only
      ++comparados;
      EXPECT_GE(std::stoll(campo.Attribute("tamanho")), it->second) << grupo.Name() << "." << nome;
    }
  }
  EXPECT_GT(comparados, 400);
}

}  // namespace

TEST(NFeDictionarySchema, LongestValuesWithMarkupInEveryTextFieldSignAndValidate) {
  // Every free-text line of the golden batch gets the longest value its schema type allows,
  // starting with "&<>": the documents convert, sign, verify and validate, and hold the values.
  const auto& l = LimitesNFe();
  std::string tx2, linha;
  std::ifstream in(std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/nfe_model/golden/batch.tx2");
  int trocados = 0;
  std::vector<std::string> esperados;
  while (std::getline(in, linha)) {
    const auto eq = linha.find('=');
    const std::string tag = linha.substr(0, linha.find('_'));
    // Lines without '=' are verbs, and those with PARTE open or close a part; both stay as they
    // are, or the structure of the batch would change.
    if (eq != std::string::npos && l.textoLivre.count(tag) && l.textoLivre.at(tag) && l.tamanho.count(tag) &&
        linha.find("PARTE") == std::string::npos) {
      // The three markup characters count towards the limit: for 60 this is "&<>" and 57 times
      // 'x'. The subtraction needs a limit of at least 3.
      const std::string valor = "&<>" + std::string(static_cast<std::size_t>(l.tamanho.at(tag)) - 3, 'x');
      linha = linha.substr(0, eq + 1) + valor;
      // The escaped form is longer than the limit in bytes, and must still come out whole.
      esperados.push_back("<" + tag + ">&amp;&lt;&gt;" + valor.substr(3) + "</" + tag + ">");
      ++trocados;
    }
    tx2 += linha + "\n";
  }
  ASSERT_GT(trocados, 30);
  vizNFeModel::TvizNFeConvTXTDataSet conv;
  conv.XMLDicionario = std::string(KORDA_SOURCE_DIR) + "/fiscalkit/nfe_model/data/NFeDataSets.xml";
  conv.SetTXT(tx2);
  const std::string lote = conv.Converter();
  for (const auto& e : esperados) EXPECT_NE(lote.find(e), std::string::npos) << e;

  auto certs = crypto::MakeTestCertificates();
  auto cert = crypto::Certificate::FromPem(certs.company.certificatePem, certs.company.privateKeyPem);
  xml::SchemaValidator validator(kSchemaDir);
  validator.AddSchema("http://www.portalfiscal.inf.br/nfe", "nfe_v4.00.xsd");
  // The process id keeps test processes running at the same time out of each other's folder.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("nfe_longos_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before xmlsec1 opens it.
  std::ofstream((dir / "ca.pem").string()) << certs.ca.certificatePem;
  for (const auto& infNFe : vizNFeModel::SplitLines(lote)) {
    const std::string nfe = "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">" + infNFe + "</NFe>";
    // Signing comes before validation because the schema requires the signature inside NFe.
    const std::string assinada = crypto::SignXml(nfe, "infNFe", cert);
    for (const auto& e : validator.ValidateText(assinada)) ADD_FAILURE() << e.text;
    std::ofstream((dir / "nfe.xml").string(), std::ios::binary) << assinada;
    // With no DTD loaded, xmlsec1 has to be told that Id of infNFe is an identifier, or it could
    // not resolve the signature's reference to it.
    const auto r = test_support::RunCommand("xmlsec1 --verify --trusted-pem '" + (dir / "ca.pem").string() +
                                            "' --id-attr:Id http://www.portalfiscal.inf.br/nfe:infNFe '" +
                                            (dir / "nfe.xml").string() + "' 2>&1");
    EXPECT_EQ(r.rc, 0) << r.out;
  }
  std::filesystem::remove_all(dir);
}

namespace {

// The element and attribute names the official schema declares (names are case-sensitive).
std::pair<std::set<std::string>, std::set<std::string>> NomesDoEsquema() {
  std::set<std::string> elementos, atributos;
  // The quote after the group is written \" because a bare one following ')' would end the raw
  // string. The patterns expect name to be the first attribute, so declarations by ref are passed
  // over.
  const std::regex el(R"(<xs:element\s+name="([^"]+)\")"), at(R"(<xs:attribute\s+name="([^"]+)\")");
  for (const auto& e : std::filesystem::directory_iterator(kSchemaDir)) {
    std::ifstream f(e.path());
    const std::string t((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The default-constructed fim marks the end. The matches point into t, which therefore has to
    // outlive the loop.
    for (std::sregex_iterator i(t.begin(), t.end(), el), fim; i != fim; ++i) elementos.insert((*i)[1]);
    for (std::sregex_iterator i(t.begin(), t.end(), at), fim; i != fim; ++i) atributos.insert((*i)[1]);
  }
  return {elementos, atributos};
}

}  // namespace

// Fault mended: obsItem was written with <XTexto>, a name the schema does not have. The writers'
// output for a document reaching the groups of the golden batch plus the item observations is
// walked: every element and attribute name it holds is one the official schema declares.
TEST(NFeDictionarySchema, EveryNameTheWritersEmitIsTheSchemas) {
  std::ifstream in(std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/nfe_model/golden/batch.tx2");
  std::string tx2((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string item = "SALVARITEM\n";
  // Inserted before the first SALVARITEM, so the observations belong to the first item while it is
  // still open.
  tx2.insert(tx2.find(item), "INCLUIRPARTE=V01\nxCampo_VA03=campo\nxTexto_VA04=texto do contribuinte\n"
                             "xCampo_VA06=fisco\nxTexto_VA07=texto do fisco\nSALVARPARTE=V01\n");
  vizNFeModel::TvizNFeConvTXTDataSet conv;
  conv.XMLDicionario = std::string(KORDA_SOURCE_DIR) + "/fiscalkit/nfe_model/data/NFeDataSets.xml";
  conv.SetTXT(tx2);
  const std::string lote = conv.Converter();
  ASSERT_NE(lote.find("<obsItem>"), std::string::npos) << lote;
  EXPECT_NE(lote.find("<xTexto>texto do fisco</xTexto>"), std::string::npos);
  const auto [elementos, atributos] = NomesDoEsquema();
  ASSERT_GT(elementos.size(), 300u);
  // A letter must follow '<', so closing tags are passed over: <det nItem="2"> yields det as an
  // element and nItem as an attribute.
  const std::regex el(R"(<([A-Za-z][A-Za-z0-9]*)[\s/>])"), at(R"(\s([A-Za-z][A-Za-z0-9]*)=")");
  std::set<std::string> vistos;
  for (std::sregex_iterator i(lote.begin(), lote.end(), el), fim; i != fim; ++i) {
    vistos.insert((*i)[1]);
    EXPECT_TRUE(elementos.count((*i)[1])) << "element not in the schema: " << (*i)[1];
  }
  for (std::sregex_iterator i(lote.begin(), lote.end(), at), fim; i != fim; ++i)
    EXPECT_TRUE(atributos.count((*i)[1])) << "attribute not in the schema: " << (*i)[1];
  // Guards against a short output, in which the loops above would have little to check.
  EXPECT_GT(vistos.size(), 100u);
  xml::SchemaValidator validator(kSchemaDir);
  validator.AddSchema("http://www.portalfiscal.inf.br/nfe", "nfe_v4.00.xsd");
  auto certs = crypto::MakeTestCertificates();
  auto cert = crypto::Certificate::FromPem(certs.company.certificatePem, certs.company.privateKeyPem);
  for (const auto& infNFe : vizNFeModel::SplitLines(lote))
    for (const auto& e : validator.ValidateText(crypto::SignXml(
             "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">" + infNFe + "</NFe>", "infNFe", cert)))
      ADD_FAILURE() << e.text;
}

/*
 * Signs fiscal XML with a test company certificate and judges the result with the kit's verifier,
 * with the xmlsec1 tool, and by comparison with a signature made through the parsed tree. The
 * fixture makes certificates and a working folder once, and the tests share them without changing
 * the certificates. Texts come from Unsigned or from tables of shapes; they are signed, often
 * altered with Replace, and the verdict is checked together with its reason. The tests of
 * ScanForSigning also pin which texts are signed in place and which fall back to the tree. The
 * xmlsec1 tool and the samples folder must be present.
 */
#include "platform/crypto/Certificate.h"
#include "platform/crypto/CryptoError.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/crypto/SigningScan.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/xml/Document.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include "peers/HttpPeer.h"
#include "tests/support/Command.h"

namespace {

const std::string kNfeNs = "http://www.portalfiscal.inf.br/nfe";
// It ends in '#', so it serves both as the namespace and as the start of algorithm names, as in
// kDsNs + "rsa-sha1".
const std::string kDsNs = "http://www.w3.org/2000/09/xmldsig#";

// Reads in binary, since a changed line end would change the signed bytes. A file that cannot be
// opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and a
// command started next reads it whole.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::pair<int, std::string> Shell(const std::string& command) {
  auto r = test_support::RunCommand(command + " 2>&1");
  return {r.rc, r.out};
}

// Changes the first occurrence only. A text that is not found fails the test and comes back
// unchanged; otherwise a tampering case could go on without having altered anything. EXPECT is
// used because ASSERT cannot leave a function that returns a value.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The fiscal documents the kit signs: root, signed element and its Id.
struct Family {
  std::string root, element, id;
};
// The first entry serves the tests that need just one document, and the xmlsec1 commands name its
// element, infNFe, so it has to stay first.
const Family kFamilies[] = {
    {"NFe", "infNFe", "NFe35170358716523000119550010000000301000000300"},
    {"evento", "infEvento", "ID1101113517035871652300011955001000000030100000030001"},
    {"inutNFe", "infInut", "ID35175871652300011955001000000001000000010"},
    {"CTe", "infCte", "CTe35170358716523000119570010000000011000000010"},
    {"MDFe", "infMDFe", "MDFe35170358716523000119580010000000011000000010"},
};

// Every family gets the same body and the NFe namespace; only root, element and Id vary. The
// indentation and the accented letters are deliberate content for the digest. Other tests replace
// exact pieces of this text, such as 1234.56 and versao="4.00", so a change here must be carried
// over to them.
std::string Unsigned(const Family& f) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + f.root + " xmlns=\"" + kNfeNs + "\">\n  <" + f.element +
         " Id=\"" + f.id +
         "\" versao=\"4.00\">\n    <ide><cUF>35</cUF><natOp>VENDA DE PRODUÇÃO</natOp></ide>\n"
         "    <total><vNF>1234.56</vNF></total>\n  </" +
         f.element + ">\n</" + f.root + ">";
}

class XmlSignerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Short keys keep the suite quick; the layout and the checks do not depend on the key size.
    set_ =
        std::make_unique<crypto::TestCertificateSet>(crypto::TestCertificateMaker("AC Teste", 1024, "1234").MakeSet());
    // Loaded from the PKCS#12 file, so it carries the private key that signing needs. The written
    // PEM files of the same company serve xmlsec1.
    cert_ = std::make_unique<crypto::Certificate>(crypto::Certificate::FromPkcs12(set_->company.pkcs12, "1234"));
    dir_ = std::filesystem::temp_directory_path() / ("korda-xmlsig-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    files_ = crypto::WriteTestCertificates(*set_, dir_.string());
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(dir_);
    cert_.reset();
    set_.reset();
  }
  static inline std::unique_ptr<crypto::TestCertificateSet> set_;
  static inline std::unique_ptr<crypto::Certificate> cert_;
  static inline std::filesystem::path dir_;
  static inline crypto::TestCertificateFiles files_;
};

TEST_F(XmlSignerTest, SignsEachFamilyInTheFiscalLayout) {
  for (const auto& f : kFamilies) {
    SCOPED_TRACE(f.element);
    const std::string signedXml = crypto::SignXml(Unsigned(f), f.element, *cert_);
    auto doc = xml::Document::Parse(signedXml);
    // The prefixes exist only for the XPath queries; the signature itself is written without one.
    doc.AddSelectionNamespace("ds", kDsNs);
    doc.AddSelectionNamespace("n", kNfeNs);
    // <Signature xmlns="...xmldsig#"> is the last child of the signed element's parent, declared unprefixed.
    const xml::Node sig = doc.Root().Children().back();
    EXPECT_EQ(sig.QualifiedName(), "Signature");
    EXPECT_EQ(sig.NamespaceUri(), kDsNs);
    EXPECT_NE(signedXml.find("<Signature xmlns=\"" + kDsNs + "\"><SignedInfo>"), std::string::npos);
    EXPECT_EQ(doc.EvaluateString("string(//ds:Reference/@URI)"), "#" + f.id);
    EXPECT_EQ(doc.EvaluateString("string(//ds:CanonicalizationMethod/@Algorithm)"),
              "http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    EXPECT_EQ(doc.EvaluateString("string(//ds:SignatureMethod/@Algorithm)"), kDsNs + "rsa-sha1");
    EXPECT_EQ(doc.EvaluateString("string(//ds:DigestMethod/@Algorithm)"), kDsNs + "sha1");
    // The two transforms are joined in one string so that their order is checked too: the
    // signature is taken out first, then the rest is canonicalised.
    EXPECT_EQ(doc.EvaluateString("concat(//ds:Transform[1]/@Algorithm, '|', //ds:Transform[2]/@Algorithm)"),
              kDsNs + "enveloped-signature|http://www.w3.org/TR/2001/REC-xml-c14n-20010315");
    // The certificate must appear as one unbroken Base64 text, equal to what the certificate
    // object gives.
    EXPECT_EQ(doc.EvaluateString("string(//ds:X509Certificate)"), cert_->Base64());
    // No line breaks anywhere inside the signature.
    EXPECT_EQ(sig.Markup().find('\n'), std::string::npos);
    // rfind from position 0 is a starts-with test: the declaration must come first, with nothing
    // before it.
    EXPECT_EQ(signedXml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);

    const auto check = crypto::VerifyXmlSignature(signedXml);
    EXPECT_TRUE(check.valid) << check.reason;
    EXPECT_EQ(check.referenceUri, "#" + f.id);
    EXPECT_EQ(check.signerSubject, cert_->Subject());
  }
}

// SignXml accepts the Id or the element name as its target: the first signing uses one, the second
// the other. The edit between them breaks the first signature, so the final text can verify only
// if the signature was computed anew.
TEST_F(XmlSignerTest, FindsTheElementByIdAndReplacesAnEarlierSignature) {
  const Family& f = kFamilies[0];
  const std::string once = crypto::SignXml(Unsigned(f), f.id, *cert_);
  const std::string edited = Replace(once, "1234.56", "99.00");
  EXPECT_FALSE(crypto::VerifyXmlSignature(edited).valid);
  const std::string twice = crypto::SignXml(edited, f.element, *cert_);
  auto doc = xml::Document::Parse(twice);
  // The earlier Signature has to be gone, not merely followed by a new one.
  EXPECT_EQ(doc.Root().Children("Signature").size(), 1u);
  EXPECT_TRUE(crypto::VerifyXmlSignature(twice).valid);
}

TEST_F(XmlSignerTest, TamperingIsCaught) {
  const Family& f = kFamilies[0];
  const std::string good = crypto::SignXml(Unsigned(f), f.element, *cert_);
  auto doc = xml::Document::Parse(good);
  doc.AddSelectionNamespace("ds", kDsNs);
  const std::string sigValue = doc.EvaluateString("string(//ds:SignatureValue)");
  // Changes one Base64 digit for another, A to B or anything else to A. The value keeps its length
  // and stays decodable, so the refusal comes from the signature check and not from reading the
  // text.
  const std::string flipped = (sigValue[0] == 'A' ? "B" : "A") + sigValue.substr(1);

  struct Case {
    std::string name, xml, reason;
  };
  // The expected reason shows which check stops each case. Changed content, such as 1234.56
  // becoming 1234.57, no longer matches DigestValue. A changed signature or a swapped certificate
  // leaves the content's digest intact and fails at SignatureValue. In the wrapped case the signed
  // element keeps its Id and content but sits one level deeper, inside fora, while an empty infNFe
  // with another Id takes its place beside the signature; the refusal is about what the Reference
  // points at.
  const Case cases[] = {
      {"value", Replace(good, "<vNF>1234.56</vNF>", "<vNF>1234.57</vNF>"), "DigestValue"},
      {"attribute", Replace(good, "versao=\"4.00\"", "versao=\"4.01\""), "DigestValue"},
      {"signature", Replace(good, sigValue, flipped), "SignatureValue"},
      {"other key",
       Replace(good, cert_->Base64(), crypto::Certificate::FromPkcs12(set_->expired.pkcs12, "1234").Base64()),
       "SignatureValue"},
      {"unsigned", Unsigned(f), "sem assinatura"},
      // A transform that runs XPath (or XSLT) over the document is refused before it runs.
      {"xpath transform",
       Replace(good, "#enveloped-signature\"/>",
               "#enveloped-signature\"/><Transform Algorithm=\"http://www.w3.org/TR/1999/REC-xpath-19991116\">"
               "<XPath>not(ancestor-or-self::nada)</XPath></Transform>"),
       "ilegível"},
      {"malformed", good.substr(0, good.size() - 3), "could not load xml"},
      // The signed element moved under a wrapper, with other content beside the signature.
      {"wrapped",
       Replace(Replace(good, "</" + f.element + ">", "</" + f.element + "></fora><infNFe Id=\"Falso\"/>"),
               "<" + f.element + " Id=", "<fora><" + f.element + " Id="),
       "não se refere"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto check = crypto::VerifyXmlSignature(c.xml);
    EXPECT_FALSE(check.valid);
    // Checking the reason as well keeps a case from passing because some other check happened to
    // refuse it.
    EXPECT_NE(check.reason.find(c.reason), std::string::npos) << check.reason;
  }
}

// A Reference to anything but the document itself is refused before anything is fetched.
TEST_F(XmlSignerTest, ReferencesOutsideTheDocumentAreNeverFetched) {
  // The peer answers any method and path with valid XML and records what it gets, so a fetch would
  // succeed and be seen. The file written next does the same job for the file references: it
  // exists, so a refusal cannot be put down to a missing file.
  peers::HttpPeer peer;
  peer.Reply("*", "*", {200, "<x/>", "text/xml"});
  WriteFile(dir_ / "outro.xml", "<x/>");
  const Family& f = kFamilies[0];
  const std::string good = crypto::SignXml(Unsigned(f), f.element, *cert_);
  // An HTTP address, a file address, a relative name, and an xpointer to the whole document, which
  // is refused as well although it names nothing outside.
  const std::string foreign[] = {peer.Url("/ref"), "file://" + (dir_ / "outro.xml").string(), "outro.xml",
                                 "#xpointer(/)"};
  for (const auto& uri : foreign) {
    SCOPED_TRACE(uri);
    // As the only reference, and as a second one beside the document's own.
    const std::string only = Replace(good, "URI=\"#" + f.id + "\"", "URI=\"" + uri + "\"");
    // Adding a Reference inside SignedInfo also spoils the signature value. The reason expected
    // below is still the one about the reference, so the addresses must be checked before the
    // signature is.
    const std::string extra = Replace(good, "</SignedInfo>",
                                      "<Reference URI=\"" + uri +
                                          "\"><DigestMethod Algorithm=\"http://www.w3.org/2000/09/"
                                          "xmldsig#sha1\"/><DigestValue>AAAA</DigestValue></Reference></SignedInfo>");
    for (const auto& text : {only, extra}) {
      const auto check = crypto::VerifyXmlSignature(text);
      EXPECT_FALSE(check.valid);
      EXPECT_NE(check.reason.find("fora do documento"), std::string::npos) << check.reason;
    }
  }
  EXPECT_TRUE(peer.Requests().empty());
}

// Drops the indentation between tags (whitespace-only text between elements).
std::string Compact(const std::string& text) {
  // After each '>' the white space ahead is dropped only when a '<' follows it: "<a>  <b>" becomes
  // "<a><b>", while "<v> 1</v>" keeps its space. An element holding nothing but white space
  // becomes empty, and white space after the last tag stays.
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '>') {
      size_t j = text.find_first_not_of(" \t\r\n", i + 1);
      out += '>';
      i = (j != std::string::npos && text[j] == '<') ? j : i + 1;
    } else {
      out += text[i++];
    }
  }
  return out;
}

TEST_F(XmlSignerTest, PublishedSignedSampleVerifies) {
  // The sample was indented after it was signed; indentation is content to the signature,
  // so the file as shipped does not verify and the compact text (as the authority keeps it) does.
  const std::string indented = ReadFile(std::string(KORDA_SAMPLES_DIR) + "/nfe/2017signed.xml");
  EXPECT_FALSE(crypto::VerifyXmlSignature(indented).valid);
  const std::string sample = Compact(indented);
  const auto check = crypto::VerifyXmlSignature(sample);
  EXPECT_TRUE(check.valid) << check.reason;
  EXPECT_EQ(check.referenceUri, "#NFe35170358716523000119550010000000301000000300");
  EXPECT_FALSE(check.signerSubject.empty());
  // A single added letter must break the signature, which shows that the success above depends on
  // the content.
  EXPECT_FALSE(crypto::VerifyXmlSignature(Replace(sample, "VENDA DE PRODUTO", "VENDA DE PRODUTOS")).valid);
}

TEST_F(XmlSignerTest, CrossChecksWithTheXmlsecTool) {
  // Ours, checked by the tool against the test CA.
  const Family& f = kFamilies[0];
  const auto ours = dir_ / "ours.xml";
  WriteFile(ours, crypto::SignXml(Unsigned(f), f.element, *cert_));
  // Without a DTD, xmlsec1 does not know that Id is an identifier; the option says so for infNFe,
  // and without it the "#NFe..." reference finds nothing. The test CA is given as trusted because
  // the signer's chain ends there.
  const std::string verify = "xmlsec1 --verify --id-attr:Id infNFe --trusted-pem " + files_.caPem + " ";
  auto [rc, out] = Shell(verify + ours.string());
  EXPECT_EQ(rc, 0) << out;
  // The altered copy must be refused, so that the success above is known to depend on the content.
  WriteFile(dir_ / "ours-bad.xml", Replace(ReadFile(ours), "1234.56", "1234.50"));
  EXPECT_NE(Shell(verify + (dir_ / "ours-bad.xml").string()).first, 0);

  // The tool's, checked by us: a template in the fiscal layout signed by xmlsec1.
  const std::string tmpl =
      Replace(Unsigned(f), "</NFe>",
              "<Signature xmlns=\"" + kDsNs +
                  "\"><SignedInfo><CanonicalizationMethod Algorithm=\"http://www.w3.org/TR/2001/"
                  "REC-xml-c14n-20010315\"/><SignatureMethod Algorithm=\"" +
                  kDsNs + "rsa-sha1\"/><Reference URI=\"#" + f.id + "\"><Transforms><Transform Algorithm=\"" + kDsNs +
                  "enveloped-signature\"/><Transform Algorithm=\"http://www.w3.org/"
                  "TR/2001/REC-xml-c14n-20010315\"/></Transforms><DigestMethod Algorithm=\"" +
                  kDsNs +
                  "sha1\"/><DigestValue/>"
                  "</Reference></SignedInfo><SignatureValue/><KeyInfo><X509Data><X509Certificate/></X509Data></KeyInfo>"
                  "</Signature></NFe>");
  // DigestValue, SignatureValue and X509Certificate are empty in the template; xmlsec1 fills them
  // in while signing.
  WriteFile(dir_ / "tmpl.xml", tmpl);
  const auto theirs = dir_ / "theirs.xml";
  // The certificate follows the key after a comma, which lets the tool put it into KeyInfo, where
  // the verifier finds the signer.
  std::tie(rc, out) =
      Shell("xmlsec1 --sign --id-attr:Id infNFe --privkey-pem " + files_.companyKeyPem + "," + files_.companyCertPem +
            " --output " + theirs.string() + " " + (dir_ / "tmpl.xml").string());
  // Stops the test here, because without the tool's output the checks below would only report on
  // an empty or partial text.
  ASSERT_EQ(rc, 0) << out;
  const std::string theirsText = ReadFile(theirs);
  const auto check = crypto::VerifyXmlSignature(theirsText);
  EXPECT_TRUE(check.valid) << check.reason;
  EXPECT_EQ(check.signerSubject, cert_->Subject());
  EXPECT_FALSE(crypto::VerifyXmlSignature(Replace(theirsText, "1234.56", "1234.50")).valid);
}

TEST_F(XmlSignerTest, RefusesWhatCannotBeSigned) {
  struct Case {
    std::string xml, target;
    std::string reason;
  };
  // In order: the element is absent, it has no Id for the Reference to point to, and the text
  // cannot be parsed. Each must raise its own message.
  const Case cases[] = {
      {Unsigned(kFamilies[0]), "infCte", "não encontrado"},
      {"<NFe><infNFe versao=\"4.00\"/></NFe>", "infNFe", "atributo Id"},
      {"<NFe><infNFe", "infNFe", "inválido"},
  };
  for (const auto& c : cases) {
    try {
      crypto::SignXml(c.xml, c.target, *cert_);
      ADD_FAILURE() << c.xml;
    } catch (const crypto::ECryptoError& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
  // Loaded without a key, the certificate can verify but not sign, so SignXml must throw even
  // though the document itself is fine.
  const auto publicOnly = crypto::Certificate::FromPem(set_->company.certificatePem);
  EXPECT_THROW(crypto::SignXml(Unsigned(kFamilies[0]), "infNFe", publicOnly), crypto::ECryptoError);
}

}  // namespace

namespace {

// The document signed through the parsed tree: what SignXml answers for texts outside the plain shape.
std::string TreeSigned(const std::string& text, const std::string& element, const crypto::Certificate& cert) {
  auto doc = xml::Document::Parse(text);
  // Find looks the element up by name, so this helper takes element names and not Ids.
  crypto::SignElement(doc, doc.Root().Find(element), cert);
  // The declaration is written only when the text began with one, so that the result can be
  // compared with what SignXml answers.
  return doc.ToString(text.rfind("<?xml", 0) == 0);
}

// Takes the text from the first opening mark to the first closing mark after it, and gives an
// empty string when either is missing. Two missing values would compare equal, so a caller
// comparing results must also check that they are not empty.
std::string Between(const std::string& text, const std::string& open, const std::string& close) {
  const size_t a = text.find(open);
  if (a == std::string::npos) return {};
  const size_t b = text.find(close, a + open.size());
  return b == std::string::npos ? std::string() : text.substr(a + open.size(), b - a - open.size());
}

struct Shape {
  std::string name, xml, element;
};

// Plain texts with the features that make canonicalisation tricky: attribute order, references,
// line ends, namespaces declared, undeclared and redeclared, prefixed attributes, comments, a
// signed element that is the root or sits deeper than a child of the root.
const Shape kPlainShapes[] = {
    {"indented with declaration",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<NFe xmlns=\"" + kNfeNs +
         "\">\n  <infNFe Id=\"NFe1\" versao=\"4.00\">"
         "<vNF>1.00</vNF></infNFe>\n</NFe>\n",
     "infNFe"},
    {"references and namespaces",
     "<NFe xmlns=\"" + kNfeNs +
         "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><infNFe versao='4.00' "
         "Id=\"NFe2\" xsi:type=\"T\" a=\"x &amp; y &lt; &quot;z&quot; &apos;\"><z b=\"2\" a='1'>x &amp; y &lt; z &gt; "
         "w "
         "&quot;q&apos; &#233;&#xE9;\xC3\xA9 \xF0\x9F\x98\x80]]</z><b/><c xmlns=\"\">no ns<d xmlns=\"\"/></c>"
         "<n xmlns=\"" +
         kNfeNs +
         "\"/><d xmlns:p=\"urn:p\" p:k=\"v\" k=\"w\" xmlns:q=\"urn:q\" q:a=\"1\"><p:e xmlns:p=\"urn:p\"/>"
         "<p:e xmlns:p=\"urn:p2\"/></d><!-- a comment, not signed --></infNFe></NFe>",
     "infNFe"},
    {"line ends and white space",
     "  <NFe xmlns=\"" + kNfeNs +
         "\">\r\n<infNFe Id=\"NFe3\" t=\"a\tb\nc\r\nd&#9;e&#10;f&#13;g\">l1\r\nl2\rl3&#13;\t"
         "</infNFe >\r\n</NFe >\r\n",
     "infNFe"},
    {"signed element is the root",
     "<evento xmlns=\"" + kNfeNs + "\" Id=\"ID1\" versao=\"1.00\"><descEvento>Cancelamento</descEvento></evento>",
     "evento"},
    {"signed element deeper down",
     "<nfeProc xmlns=\"" + kNfeNs +
         "\" xmlns:x=\"urn:x\" versao=\"4.00\"><NFe><infNFe Id=\"NFe4\"><x:a/></infNFe></NFe>"
         "<protNFe versao=\"4.00\"><infProt><cStat>100</cStat></infProt></protNFe></nfeProc>",
     "infNFe"},
    {"prefixed signed element",
     "<n:NFe xmlns:n=\"" + kNfeNs + "\"><n:infNFe Id=\"NFe5\"><n:v>1</n:v></n:infNFe></n:NFe>", "infNFe"},
    {"an Id equal to the name before the named element",
     "<NFe xmlns=\"" + kNfeNs + "\"><a Id=\"infNFe\"/><infNFe Id=\"NFe6\"><v>1</v></infNFe></NFe>", "infNFe"},
    // Long stretches already in canonical form beside bytes that are not (references, line ends,
    // spaced or self-closed tags, quotes, attribute order), short and long on both sides.
    {"canonical stretches",
     "<NFe xmlns=\"" + kNfeNs + "\"><infNFe Id=\"NFe7\" versao=\"4.00\"><det nItem=\"1\"><prod>" +
         std::string(300, 'a') + "&quot;" + std::string(200, 'b') + "</prod ><v>&amp;&lt;&gt;&#62;&apos;</v></det>"
         "<det nItem='2'><x b=\"1\" a=\"2\">" + std::string(150, 'c') + "\r\n" + std::string(20, 'd') +
         "<y/>\t\n" + std::string(140, 'e') + "></x><z a=\"1\" b=\"&amp;\">" + std::string(130, 'f') +
         "</z></det></infNFe></NFe>",
     "infNFe"},
    // Names and texts longer than the sixteen bytes read at a time, every kind of name character,
    // and text that stops being plain at and past such a boundary.
    {"long names and texts",
     "<NFe xmlns=\"" + kNfeNs + "\"><infNFe Id=\"NFe8\"><Az_b.c-d0123456789XYZ_long>" + std::string(17, 'a') +
         "\xC3\xA7\t\n" + std::string(15, 'b') + "&amp;" + std::string(16, 'c') +
         "</Az_b.c-d0123456789XYZ_long><" + std::string(16, 'n') + ">" + std::string(31, 'd') + ">" +
         "</" + std::string(16, 'n') + "><q>\r\n</q></infNFe></NFe>",
     "infNFe"},
    // Tags with one attribute, spelled as their canonical form or not.
    {"one attribute",
     "<NFe xmlns=\"" + kNfeNs + "\"><infNFe Id=\"NFe9\"><a v=\"1\">x</a><a v=\"x&amp;y\">x</a><a v=\"x\ty\">x</a>"
         "<a v=\"&#9;\">x</a><a v='1'>x</a><a  v=\"1\">x</a><a v = \"1\">x</a><a v=\"1\" >x</a><a v=\"\">x</a>"
         "</infNFe></NFe>",
     "infNFe"},
};

}  // namespace

TEST_F(XmlSignerTest, PlainTextsAreSignedInPlaceAsTheTreeWouldSignThem) {
  for (const auto& s : kPlainShapes) {
    SCOPED_TRACE(s.name);
    // Proves that the scan itself took the text. If it declined, SignXml would go through the tree
    // and the comparisons below would set the tree against itself.
    EXPECT_TRUE(crypto::ScanForSigning(s.xml, s.element).handled);
    const std::string fast = crypto::SignXml(s.xml, s.element, *cert_);
    const std::string tree = TreeSigned(s.xml, s.element, *cert_);
    // Same digest and same signature value (RSA PKCS#1 v1.5 is deterministic): the canonical forms agree.
    EXPECT_EQ(Between(fast, "<DigestValue>", "</DigestValue>"), Between(tree, "<DigestValue>", "</DigestValue>"));
    EXPECT_EQ(Between(fast, "<SignatureValue>", "</SignatureValue>"),
              Between(tree, "<SignatureValue>", "</SignatureValue>"));
    // Guards the two comparisons above, which would also hold if neither text had a signature.
    EXPECT_FALSE(Between(fast, "<SignatureValue>", "</SignatureValue>").empty());
    // The answer means what the tree writes.
    EXPECT_EQ(xml::Document::Parse(fast).ToString(s.xml.rfind("<?xml", 0) == 0), tree);
    const size_t sig = fast.find("<Signature ");
    ASSERT_NE(sig, std::string::npos);
    // 12 is the length of "</Signature>", so the range to erase includes the closing tag.
    const size_t sigEnd = fast.find("</Signature>") + 12;
    // Outside the Signature the answer is the caller's own text, less the white space around the root.
    std::string rest = fast;
    rest.erase(sig, sigEnd - sig);
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    const bool hasDecl = s.xml.rfind(decl, 0) == 0;
    const std::string body = s.xml.substr(hasDecl ? decl.size() : 0);
    const size_t from = body.find('<');
    // The first shape has two line breaks after its declaration and one after the root: the answer
    // keeps exactly one after the declaration and none at the end. The third loses its two leading
    // spaces and its final line end. Inside the root nothing moves, not even a CR LF or a single
    // quote.
    EXPECT_EQ(rest, (hasDecl ? decl + "\n" : "") + body.substr(from, body.find_last_not_of(" \r\n") + 1 - from));
    const auto check = crypto::VerifyXmlSignature(fast);
    EXPECT_TRUE(check.valid) << check.reason;
  }
  // By Id, too.
  const std::string byId = crypto::SignXml(kPlainShapes[1].xml, "NFe2", *cert_);
  EXPECT_EQ(byId, crypto::SignXml(kPlainShapes[1].xml, "infNFe", *cert_));
}

TEST_F(XmlSignerTest, TrickyPlainTextVerifiesWithTheXmlsecTool) {
  const auto path = dir_ / "tricky.xml";
  // These shapes all sign infNFe, the one element the command declares as holding an Id; the shape
  // that signs evento would not fit. They are chosen by position, so a new entry in the table
  // should go at its end.
  for (const Shape* s : {&kPlainShapes[1], &kPlainShapes[2], &kPlainShapes[4], &kPlainShapes[7]}) {
    SCOPED_TRACE(s->name);
    WriteFile(path, crypto::SignXml(s->xml, s->element, *cert_));
    auto [rc, out] = Shell("xmlsec1 --verify --id-attr:Id infNFe --trusted-pem " + files_.caPem + " " + path.string());
    EXPECT_EQ(rc, 0) << out;
  }
}

TEST_F(XmlSignerTest, OtherShapesGoThroughTheTree) {
  const std::string root = "<NFe xmlns=\"" + kNfeNs + "\">";
  // These are all well-formed texts with some feature that the scan leaves alone. Declining is not
  // an error: they must still be signed. The last one is itself an answer of SignXml, so its
  // existing signature has to be replaced.
  const Shape shapes[] = {
      {"cdata", root + "<infNFe Id=\"NFe1\"><a><![CDATA[x < y]]></a></infNFe></NFe>", "infNFe"},
      {"processing instruction", root + "<infNFe Id=\"NFe1\"><?pi data?></infNFe></NFe>", "infNFe"},
      {"other declaration", "<?xml version=\"1.0\"?><NFe><infNFe Id=\"NFe1\"/></NFe>", "infNFe"},
      {"comment before the root", "<!-- c --><NFe><infNFe Id=\"NFe1\"/></NFe>", "infNFe"},
      {"xml:lang on the root", "<NFe xml:lang=\"pt\"><infNFe Id=\"NFe1\"/></NFe>", "infNFe"},
      {"non-ASCII name", "<NFe><infNFe Id=\"NFe1\"><a\xC3\xA7\xC3\xA3o>1</a\xC3\xA7\xC3\xA3o></infNFe></NFe>",
       "infNFe"},
      {"non-ASCII in a long name",
       "<NFe><infNFe Id=\"NFe1\"><" + std::string(20, 'a') + "\xC3\xA7>1</" + std::string(20, 'a') +
           "\xC3\xA7></infNFe></NFe>",
       "infNFe"},
      {"non-ASCII Id", "<NFe><infNFe Id=\"NF\xC3\xA9\x31\"/></NFe>", "infNFe"},
      {"earlier signature beside it",
       crypto::SignXml(root + "<infNFe Id=\"NFe1\"><v>1</v></infNFe></NFe>", "infNFe", *cert_), "infNFe"},
  };
  for (const auto& s : shapes) {
    SCOPED_TRACE(s.name);
    EXPECT_FALSE(crypto::ScanForSigning(s.xml, s.element).handled);
    const std::string out = crypto::SignXml(s.xml, s.element, *cert_);
    // Here the whole answer is compared byte for byte, since it is expected to come from the same
    // tree code.
    EXPECT_EQ(out, TreeSigned(s.xml, s.element, *cert_));
    EXPECT_TRUE(crypto::VerifyXmlSignature(out).valid);
  }
}

TEST_F(XmlSignerTest, MalformedTextIsRefusedWithTheParsersReason) {
  // The longer rows place the trouble beyond the first sixteen bytes: twenty letters come before
  // the bad byte or reference, and the two 19-letter names differ only in the last letter. A
  // comparison that stopped after one block would let them through.
  const std::string cases[] = {
      "<NFe><infNFe Id=\"NFe1\">x</NFe></infNFe>",       "<NFe><infNFe Id=\"NFe1\">\xFF</infNFe></NFe>",
      "<NFe><infNFe Id=\"NFe1\">a ]]> b</infNFe></NFe>", "<NFe><infNFe Id=\"NFe1\">&nbsp;</infNFe></NFe>",
      "<NFe><infNFe Id=\"NFe1\" Id=\"NFe2\"/></NFe>",    "<NFe><infNFe Id=\"NFe1\"><!-- a -- b --></infNFe></NFe>",
      "<NFe><infNFe Id=\"NFe1\" a=\"<\"/></NFe>",        "<NFe><infNFe Id=\"NFe1\"/></NFe><NFe/>",
      "<NFe><infNFe Id=\"NFe1\">&#0;</infNFe></NFe>",    "<NFe><infNFe Id=\"NFe1\">\x01</infNFe></NFe>",
      "<NFe><infNFe Id=\"NFe1\"a=\"1\"/></NFe>",
      "<NFe><infNFe Id=\"NFe1\">x</infNFex></NFe>",   "<NFe><infNFe Id=\"NFe1\">x</infNF></NFe>",
      "<NFe><infNFe Id=\"NFe1\">x</infNFe:a></NFe>",
      // End tags and texts inside the signed element (read by the scan's content loop).
      "<NFe><infNFe Id=\"NFe1\"><abc>x</abd></infNFe></NFe>", "<NFe><infNFe Id=\"NFe1\"><v>x</vv></infNFe></NFe>",
      "<NFe><infNFe Id=\"NFe1\"><vv>x</v></infNFe></NFe>",    "<NFe><infNFe Id=\"NFe1\"><v>x</v:a></infNFe></NFe>",
      "<NFe><infNFe Id=\"NFe1\"><abcdefghijklmnopqrs>x</abcdefghijklmnopqrt></infNFe></NFe>",
      "<NFe><infNFe Id=\"NFe1\"><v>" + std::string(20, 'a') + "\x01</v></infNFe></NFe>",
      "<NFe><infNFe Id=\"NFe1\"><v>" + std::string(20, 'a') + "\xFF</v></infNFe></NFe>",
      "<NFe><infNFe Id=\"NFe1\"><v>" + std::string(20, 'a') + "]]>b</v></infNFe></NFe>",
      "<NFe><infNFe Id=\"NFe1\"><v>" + std::string(20, 'a') + "&nbsp;</v></infNFe></NFe>",
      "<NFe><infNFe Id=\"NFe1\"><v>x</infNFe></NFe>",
  };
  for (const auto& xml : cases) {
    SCOPED_TRACE(xml);
    // The scan must decline a malformed text rather than sign it, which leaves the refusal and its
    // message to the parser.
    EXPECT_FALSE(crypto::ScanForSigning(xml, "infNFe").handled);
    try {
      crypto::SignXml(xml, "infNFe", *cert_);
      ADD_FAILURE() << "assinou";
    } catch (const crypto::ECryptoError& e) {
      // Only the common part of the message is checked, since the details differ from case to
      // case.
      EXPECT_NE(std::string(e.what()).find("XML a assinar inválido"), std::string::npos) << e.what();
    }
  }
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "tests/fiscalkit/foundation/TempDir.h"
#include "fiscalkit/foundation/vizGovX.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "platform/crypto/Certificate.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/crypto/XmlSigner.h"
#include "peers/HttpPeer.h"
#include "peers/SmtpSink.h"

namespace {

const std::string kNs = "http://www.portalfiscal.inf.br/nfe";
const std::string kSchemas = std::string(KORDA_SCHEMA_DIR) + "/nfe/PL_009_V4";

// One certificate set for the whole file: making RSA keys is the slow part.
const crypto::TestCertificateSet& Certs() {
  static const crypto::TestCertificateSet set = crypto::MakeTestCertificates("1234");
  return set;
}

struct GovXTest : ::testing::Test {
  TempDir tmp;
  crypto::TestCertificateFiles files = crypto::WriteTestCertificates(Certs(), tmp.Path() + "certs");
  vizGov::TvizGovX x;
  void SetUp() override {
    x.Signer.CertificateFile = files.companyPfx;
    x.Signer.CertificatePassword = "1234";
    x.Http.CertificateFile = files.companyPfx;
    x.Http.CertificatePassword = "1234";
    x.Http.CAFile = files.caPem;
  }
  // The service over HTTPS with the loopback certificate, asking for the client's.
  peers::HttpPeerOptions PeerTls() const {
    peers::HttpPeerOptions o;
    o.Tls = true;
    o.CertFile = files.serverCertPem;
    o.KeyFile = files.serverKeyPem;
    o.ClientCAFile = files.caPem;
    return o;
  }
  std::string NFe() {
    std::string proc = vizPaths::LoadFromFile(std::string(KORDA_SAMPLES_DIR) + "/nfe/nfe_layout4_com_prot.xml");
    const auto a = proc.find("<NFe>"), b = proc.find("<Signature");
    return "<NFe xmlns=\"" + kNs + "\">" + proc.substr(a + 5, b - a - 5) + "</NFe>";
  }
};

TEST_F(GovXTest, SignedNFeVerifiesWithXmlsec) {
  const std::string signedXml = x.SignXmlById(NFe(), "NFe43180906929383000163550010000000261000010301");
  tmp.Write("assinada.xml", signedXml);
  const std::string cmd = "xmlsec1 --verify --trusted-pem '" + files.caPem + "' --id-attr:Id " + kNs + ":infNFe '" +
                          tmp.Path() + "assinada.xml' >'" + tmp.Path() + "xmlsec.out' 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << tmp.Read("xmlsec.out");
  // The signed document is still a valid NF-e.
  EXPECT_NO_THROW(x.ValidateSchema(signedXml, kNs, kSchemas + "/nfe_v4.00.xsd"));
  x.Signer.ElementToSign = "infNFe";
  EXPECT_NE(x.SignXml(NFe()).find("<SignatureValue>"), std::string::npos);
}

TEST_F(GovXTest, CertificateChecks) {
  EXPECT_NO_THROW(x.CheckCertificate());
  EXPECT_GT(x.CertificateExpiration(), x.CertificateValidFrom());
  EXPECT_EQ(x.CertificateNameByPath(files.companyPfx, "1234"), "EMPRESA TESTE LTDA:12345678000195");
  x.Signer.CertificateFile = files.expiredPfx;
  EXPECT_THROW(x.CheckCertificate(), vizGov::EvizGovXException);
  x.Signer.CertificatePassword = "errada";
  try {
    x.CheckCertificate();
    FAIL();
  } catch (const vizGov::EvizGovXException& e) {
    EXPECT_EQ(std::string(e.what()).find("errada"), std::string::npos) << "the password never shows";
  }
}

// The certificate opened once serves every later signature while its file is the same: one
// replaced on disk under the same name and with the same time signs the next document with its own
// key, and a wrong password fails each time it is given, after the right one opened the file.
TEST_F(GovXTest, CertificateReplacedOnDiskSignsTheNextDocument) {
  const std::string id = "NFe43180906929383000163550010000000261000010301";
  const auto verifies = [&](const std::string& xml) {
    tmp.Write("assinada.xml", xml);
    const std::string cmd = "xmlsec1 --verify --trusted-pem '" + files.caPem + "' --id-attr:Id " + kNs +
                            ":infNFe '" + tmp.Path() + "assinada.xml' >'" + tmp.Path() + "xmlsec.out' 2>&1";
    return std::system(cmd.c_str()) == 0;
  };
  const auto certificateOf = [](const std::string& xml) {
    const auto a = xml.find("<X509Certificate>") + 17;
    return xml.substr(a, xml.find("</X509Certificate>") - a);
  };
  const std::string first = x.SignXmlById(NFe(), id);
  EXPECT_TRUE(verifies(first)) << tmp.Read("xmlsec.out");
  EXPECT_EQ(certificateOf(x.SignXmlById(NFe(), id)), certificateOf(first));

  // Another key of the same company in the same file, its time put back.
  const auto when = std::filesystem::last_write_time(files.companyPfx);
  std::filesystem::copy_file(files.revokedPfx, files.companyPfx, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::last_write_time(files.companyPfx, when);
  const std::string second = x.SignXmlById(NFe(), id);
  EXPECT_TRUE(verifies(second)) << tmp.Read("xmlsec.out");
  EXPECT_NE(certificateOf(second), certificateOf(first));
  EXPECT_EQ(certificateOf(second), crypto::Certificate::FromPkcs12(Certs().revoked.pkcs12, "1234").Base64());

  x.Signer.CertificatePassword = "errada";
  for (int i = 0; i < 2; ++i) EXPECT_THROW(x.SignXmlById(NFe(), id), vizGov::EvizGovXException) << i;
  x.Signer.CertificatePassword = "1234";
  EXPECT_EQ(certificateOf(x.SignXmlById(NFe(), id)), certificateOf(second));
}

// Within one signing operation the certificate is opened once: a file replaced meanwhile is not
// read again until the operation ends, and the next operation signs with the new one. Other
// settings given within the operation (a wrong password) are opened as given.
TEST_F(GovXTest, SigningOperationOpensTheCertificateOnce) {
  const std::string id = "NFe43180906929383000163550010000000261000010301";
  const auto certificateOf = [](const std::string& xml) {
    const auto a = xml.find("<X509Certificate>") + 17;
    return xml.substr(a, xml.find("</X509Certificate>") - a);
  };
  const std::string company = crypto::Certificate::FromPkcs12(Certs().company.pkcs12, "1234").Base64();
  const std::string revoked = crypto::Certificate::FromPkcs12(Certs().revoked.pkcs12, "1234").Base64();
  const std::string pfx = tmp.Path() + "op.pfx";
  std::filesystem::copy_file(files.companyPfx, pfx);
  x.Signer.CertificateFile = pfx;
  {
    const vizGov::TvizGovX::TCertificateOperation operation(x);
    EXPECT_NO_THROW(x.CheckCertificate());
    std::filesystem::copy_file(files.revokedPfx, pfx, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(certificateOf(x.SignXmlById(NFe(), id)), company);
    EXPECT_EQ(certificateOf(x.SignXmlById(NFe(), id)), company);
    x.Signer.CertificatePassword = "errada";
    EXPECT_THROW(x.SignXmlById(NFe(), id), vizGov::EvizGovXException);
    x.Signer.CertificatePassword = "1234";
    EXPECT_EQ(certificateOf(x.SignXmlById(NFe(), id)), company);
  }
  EXPECT_EQ(certificateOf(x.SignXmlById(NFe(), id)), revoked) << "outside an operation the file is read each time";
  std::filesystem::copy_file(files.companyPfx, pfx, std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(certificateOf(x.SignXmlById(NFe(), id)), company) << "the next operation reads the file again";
}

TEST_F(GovXTest, StoreListsFindsAndRemoves) {
  std::filesystem::create_directories(tmp.Path() + "store");
  std::filesystem::copy_file(files.companyPfx, tmp.Path() + "store/empresa.pfx");
  std::filesystem::copy_file(files.serverPfx, tmp.Path() + "store/servidor.pfx");
  x.Signer.Kind = vizGov::TvizCertSource::Store;
  x.Signer.StoreFolder = tmp.Path() + "store";
  x.Signer.StorePassword = "1234";
  ASSERT_EQ(x.ListCertificates().size(), 2u);
  x.Signer.CertificateName = Certs().company.serialHex;
  EXPECT_NO_THROW(x.CheckCertificate());
  x.RemoveCertificate(Certs().company.serialHex);
  EXPECT_EQ(x.ListCertificates().size(), 1u);
  EXPECT_THROW(x.CheckCertificate(), vizGov::EvizGovXException);
}

TEST_F(GovXTest, PostSoapWithClientCertificateOverHttps) {
  const peers::HttpPeerOptions o = PeerTls();
  peers::HttpPeer peer(o);
  peers::PeerReply reply;
  reply.ContentType = "application/soap+xml";
  reply.Body =
      "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
      "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\"><retConsStatServ xmlns=\"" +
      kNs + "\"><cStat>107</cStat></retConsStatServ></nfeResultMsg></soap:Body></soap:Envelope>";
  peer.Reply("POST", "/ws/NFeStatusServico4", reply);
  peer.Reply("POST", "/outro", peers::PeerReply{404, "nao", "text/plain", {}, 0});
  const std::string body =
      "<nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">"
      "<consStatServ xmlns=\"" +
      kNs + "\" versao=\"4.00\"><tpAmb>2</tpAmb></consStatServ></nfeDadosMsg>";
  const std::string action = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF";
  const std::string answer = x.PostSOAP(peer.Url("/ws/NFeStatusServico4"), body, action, "nfeResultMsg");
  EXPECT_NE(answer.find("<cStat>107</cStat>"), std::string::npos) << answer;
  EXPECT_EQ(answer.find("Envelope"), std::string::npos);
  const auto req = peer.LastRequest();
  EXPECT_NE(req.ClientCertSubject.find("EMPRESA TESTE LTDA"), std::string::npos);
  EXPECT_NE(req.Header("Content-Type").find("application/soap+xml"), std::string::npos);
  EXPECT_NE(req.Header("Content-Type").find("action=\"" + action + "\""), std::string::npos);
  EXPECT_NE(req.Body.find("http://www.w3.org/2003/05/soap-envelope"), std::string::npos);
  EXPECT_NE(req.Body.find("<tpAmb>2</tpAmb>"), std::string::npos);
  try {
    x.PostSOAP(peer.Url("/outro"), body, action);
    FAIL();
  } catch (const vizGov::EvizGovXException& e) {
    EXPECT_STREQ(e.what(), "Not Found (404)");
  }
  x.Http.CAFile.clear();  // the loopback CA is not trusted by the system
  EXPECT_THROW(x.PostSOAP(peer.Url("/ws/NFeStatusServico4"), body, action), vizGov::EvizGovXException);
}

// What comes back that is no SOAP answer (an HTML error page, the empty answer of a redirect to
// another host, an answer cut short, nothing at all) was handed on to the NF-e component as the
// service's reply: it is the communication failure, and no redirect is followed away from the
// configured host.
TEST_F(GovXTest, WhatIsNoSoapAnswerIsACommunicationFailure) {
  peers::HttpPeer outro;
  outro.Reply("POST", "/ws", peers::PeerReply{200, "<soap:Envelope/>", "application/soap+xml", {}, 0});
  peers::HttpPeer peer;
  const std::string envelope =
      "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><nfeResultMsg>"
      "<retConsStatServ><cStat>107</cStat></retConsStatServ></nfeResultMsg></soap:Body></soap:Envelope>";
  const struct {
    const char* caminho;
    peers::PeerReply resposta;
  } casos[] = {
      {"/html", {200, "<html><body><h1>Servico indisponivel</h1></body></html>", "text/html", {}, 0}},
      {"/redirecionado", {302, "", "text/plain", {{"Location", outro.Url("/ws")}}, 0}},
      {"/cortado", {200, envelope.substr(0, envelope.size() / 2), "application/soap+xml", {}, 0}},
      {"/vazio", {200, "", "application/soap+xml", {}, 0}},
  };
  for (const auto& c : casos) peer.Reply("POST", c.caminho, c.resposta);
  x.Http.SomenteRespostaSoap = true;  // as the NF-e component sets it
  const std::string body = "<nfeDadosMsg><consStatServ versao=\"4.00\"/></nfeDadosMsg>";
  for (const auto& c : casos)
    for (const std::string tag : {"nfeResultMsg", ""}) {
      try {
        const std::string r = x.PostSOAP(peer.Url(c.caminho), body, "acao", tag);
        ADD_FAILURE() << c.caminho << " answered \"" << r << "\"";
      } catch (const vizGov::EvizGovXException& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Falha na comunicação", 0), 0u) << c.caminho << ": " << e.what();
      }
    }
  EXPECT_TRUE(outro.Requests().empty()) << "the redirect was followed to another host";
  peer.Reply("POST", "/ok", peers::PeerReply{200, envelope, "application/soap+xml", {}, 0});
  EXPECT_NE(x.PostSOAP(peer.Url("/ok"), body, "acao", "nfeResultMsg").find("<cStat>107</cStat>"), std::string::npos);
}

// The authority signs its event answer where it writes it, and then sends it inside its SOAP
// envelope, which declares soap, xsi and xsd. The answer handed on is the result element's content
// with the namespaces it uses: the envelope's, carried onto it, changed the inclusive canonical form
// of the signed element, and the signature that the recipient files keep no longer verified.
TEST_F(GovXTest, TheAnswerHandedOnKeepsTheAuthoritysSignature) {
  const crypto::Certificate autoridade =
      crypto::Certificate::FromPem(Certs().server.certificatePem, Certs().server.privateKeyPem);
  const std::string retEvento = crypto::SignXml(
      "<retEvento xmlns=\"" + kNs +
          "\" versao=\"1.00\"><infEvento Id=\"ID135260000000007\"><tpAmb>2</tpAmb>"
          "<cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo><nProt>135260000000007</nProt>"
          "</infEvento></retEvento>",
      "infEvento", autoridade);
  peers::HttpPeer peer(PeerTls());
  peer.Reply("POST", "/ws",
             peers::PeerReply{200,
                              "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                              "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
                              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body><nfeResultMsg xmlns=\""
                              "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4\"><retEnvEvento xmlns=\"" +
                                  kNs + "\" versao=\"1.00\"><idLote>1</idLote><cStat>128</cStat>" + retEvento +
                                  "</retEnvEvento></nfeResultMsg></soap:Body></soap:Envelope>",
                              "application/soap+xml",
                              {},
                              0});
  const std::string resposta = x.PostSOAP(peer.Url("/ws"), "<nfeDadosMsg/>", "acao", "nfeResultMsg");
  EXPECT_EQ(resposta.rfind("<retEnvEvento xmlns=\"" + kNs + "\" versao=\"1.00\">", 0), 0u) << resposta;
  tmp.Write("resposta.xml", resposta);
  const std::string cmd = "xmlsec1 --verify --trusted-pem '" + files.caPem + "' --id-attr:Id " + kNs + ":infEvento '" +
                          tmp.Path() + "resposta.xml' >'" + tmp.Path() + "xmlsec.out' 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << tmp.Read("xmlsec.out") << resposta;
}

TEST_F(GovXTest, SchemaValidationKeepsEveryError) {
  const std::string valid = x.SignXmlById(NFe(), "NFe43180906929383000163550010000000261000010301");
  std::string bad = valid;
  bad.replace(bad.find("<cUF>43</cUF>"), 13, "<cUF>4X</cUF>");
  bad.replace(bad.find("<mod>55</mod>"), 13, "<mod>99</mod>");
  EXPECT_THROW(x.ValidateSchemaByDirectory(bad, kSchemas), vizGov::EvizGovXException);
  ASSERT_EQ(x.GetValidatorErrors().size(), 2u);
  EXPECT_NE(x.GetValidatorErrors()[1].find("mod"), std::string::npos);
  EXPECT_NO_THROW(x.ValidateSchemaByDirectory(valid, kSchemas));
  EXPECT_TRUE(x.GetValidatorErrors().empty());
  EXPECT_THROW(x.ValidateSchema(valid, kNs, kSchemas + "/naoexiste.xsd"), vizGov::EvizGovXException);
  EXPECT_THROW(x.ValidateSchema(NFe(), kNs, kSchemas + "/nfe_v4.00.xsd"), vizGov::EvizGovXException) << "unsigned";
}

TEST_F(GovXTest, ExportReportWritesAPdf) {
  tmp.Write("nota.json", R"({"pipeline": "Notas", "bands": [{"kind": "detail", "height": 8, "elements": [
      {"type": "text", "field": "NUMERO", "width": 40, "height": 6},
      {"type": "text", "name": "FraseHomologacao", "text": "", "x": 50, "width": 80, "height": 6}]}]})");
  x.Print.Template = tmp.Path() + "nota.json";
  x.Print.ReportData = R"([{"Items":[[{"Name":"NUMERO","Value":"101","Size":10,"Type":"string"}]],"Name":"Notas"}])";
  x.Print.Params = "FraseHomologacao=SEM VALOR FISCAL\r\n";
  x.ExportReport(tmp.Path() + "nota.pdf");
  const std::string pdf = tmp.Read("nota.pdf");
  ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
  const std::string cmd = "pdftotext '" + tmp.Path() + "nota.pdf' '" + tmp.Path() + "nota.txt'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_NE(tmp.Read("nota.txt").find("101"), std::string::npos);
  EXPECT_NE(tmp.Read("nota.txt").find("SEM VALOR FISCAL"), std::string::npos);
  x.Print.Template = tmp.Path() + "falta.json";
  EXPECT_THROW(x.ExportReport(tmp.Path() + "x.pdf"), vizGov::EvizGovXException);
  EXPECT_THROW(x.EditReport(), vizGov::EvizGovXException);
}

// The issuer's logo comes as a file name among the print parameters and fills the picture element
// of that name; without it the element stays blank.
TEST_F(GovXTest, LogoParameterFillsThePictureElement) {
  // An 8x8 colour picture (cairo paints a one-pixel one as a plain colour, not a picture).
  static const char kPng[] =
      "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x08\x00\x00\x00\x08\x08\x02"
      "\x00\x00\x00\x4b\x6d\x29\xdc\x00\x00\x00\x26\x49\x44\x41\x54\x78\xda\x63\x60\x90\xb3\x89\xaa\x98\xb6\xe5"
      "\xd2\x07\x3e\x1d\xaf\x8c\xb6\x25\x87\x1e\xfc\x93\xb1\x8a\x28\x9b\xb2\x89\x61\x68\x49\x00\x00\x0b\xb5\x5a"
      "\xc1\x29\xc5\xa4\xa8\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
  tmp.Write("logo.png", std::string(kPng, sizeof kPng - 1));
  tmp.Write("nota.json", R"({"pipeline": "Notas", "bands": [{"kind": "detail", "height": 20, "elements": [
      {"type": "image", "name": "LogotipoEmitente", "width": 14, "height": 11},
      {"type": "text", "field": "NUMERO", "x": 20, "width": 40, "height": 6}]}]})");
  x.Print.Template = tmp.Path() + "nota.json";
  x.Print.ReportData = R"([{"Items":[[{"Name":"NUMERO","Value":"101","Size":10,"Type":"string"}]],"Name":"Notas"}])";
  auto images = [&](const std::string& params) {
    x.Print.Params = params;
    x.ExportReport(tmp.Path() + "nota.pdf");
    const std::string cmd = "pdfimages -list '" + tmp.Path() + "nota.pdf' > '" + tmp.Path() + "lista.txt'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    const std::string list = tmp.Read("lista.txt");
    return std::count(list.begin(), list.end(), '\n') - 2;  // two heading lines
  };
  EXPECT_EQ(images("LogotipoEmitente=" + tmp.Path() + "logo.png\r\n"), 1);
  EXPECT_EQ(images("LogotipoEmitente=\r\n"), 0);
  EXPECT_EQ(images(""), 0);
}

TEST_F(GovXTest, SendEmailWithAttachment) {
  peers::SmtpSink sink;
  x.Email.ServidorSmtp = "127.0.0.1";
  x.Email.Porta = sink.Port();
  x.Email.EmailRemetente = "nfe@frigorifico.com.br";
  x.Email.Assunto = "NF-e 101";
  x.Email.Mensagem = "Segue a nota.";
  x.Email.CCo = "arquivo@frigorifico.com.br";
  const std::string anexo = tmp.Write("101-nfe.xml", "<NFe/>");
  x.SendEmail("cliente@exemplo.com.br; outro@exemplo.com.br", anexo + "\r\n");
  const auto mails = sink.Messages();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_EQ(mails[0].Recipients.size(), 3u);
  EXPECT_NE(mails[0].Data.find("101-nfe.xml"), std::string::npos);
  EXPECT_EQ(mails[0].Data.find("arquivo@frigorifico.com.br"), std::string::npos)
      << "blind copies stay out of the headers";
  EXPECT_THROW(x.SendEmail("", ""), vizGov::EvizGovXException);
  EXPECT_THROW(x.SendEmail("a@b.com", tmp.Path() + "falta.pdf"), vizGov::EvizGovXException);
}

}  // namespace

// Nothing checked revocation: a revoked company certificate signed and sent, and a revoked server
// certificate was trusted. A certificate without the client-authentication usage reached the service,
// which dropped the handshake ("Socket Error # 10054"). A configured list that was empty read as no
// list, so a revoked certificate signed and sent: a list file that is empty, missing, unreadable or
// no list is an error naming it, and nothing is signed or sent; a list may hold the lists of several
// authorities, or be DER. Each case names its certificates, the company's and the server's
// revocation lists (the company's with its authorities' file), and what the signature and the post
// answer.
TEST_F(GovXTest, RevocationAndClientAuthenticationAreCheckedBeforeSigningOrSending) {
  const peers::HttpPeerOptions o = PeerTls();
  peers::HttpPeer peer(o);
  peers::HttpPeerOptions revogado = o;
  revogado.CertFile = files.revokedServerCertPem;
  revogado.KeyFile = files.revokedServerKeyPem;
  peers::HttpPeer peerRevogado(revogado);
  const std::string envelope =
      "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><r>ok</r></soap:Body>"
      "</soap:Envelope>";
  for (auto* p : {&peer, &peerRevogado}) p->Reply("POST", "/ws", peers::PeerReply{200, envelope, "application/soap+xml", {}, 0});

  const std::string kRevogado = "O certificado digital foi revogado.";
  const std::string kSemClientAuth =
      "O certificado digital não permite a autenticação de cliente (uso estendido da chave sem \"Autenticação de "
      "cliente\"): o serviço recusaria a conexão.";
  const std::string vazia = tmp.Write("vazia.crl", ""), texto = tmp.Write("texto.crl", "nenhuma lista aqui\n");
  const std::string duas =
      tmp.Write("duas.crl", crypto::TestCertificateMaker("Outra AC", 1024).CrlPem() + Certs().crlPem);
  const std::string cortada = tmp.Write("cortada.crl", Certs().crlPem.substr(0, Certs().crlPem.size() / 2));
  const std::string certificado = tmp.Write("certificado.crl", Certs().ca.certificatePem);
  const std::string ausente = tmp.Path() + "ausente.crl", pasta = tmp.Path() + "pasta.crl";
  std::filesystem::create_directories(pasta);
  const std::string kVazia = "Arquivo da lista de revogação vazio: ";
  const std::string kInvalida =
      "Arquivo da lista de revogação inválido (não é uma lista de revogação de certificados PEM ou DER íntegra): ";
  struct Caso {
    const char* nome;
    std::string empresa;  // the company's PKCS#12
    bool servidorRevogado;
    std::string listaEmpresa, listaServidor;  // the revocation lists configured (empty: none)
    std::string erroAssinatura, erroEnvio;    // empty: works
  } casos[] = {
      {"valido com listas", files.companyPfx, false, files.crlPem, files.crlPem, "", ""},
      {"revogado com listas", files.revokedPfx, false, files.crlPem, files.crlPem, kRevogado, kRevogado},
      {"revogado sem listas", files.revokedPfx, false, "", "", "", ""},
      {"sem clientAuth", files.noClientAuthPfx, false, files.crlPem, files.crlPem, "", kSemClientAuth},
      {"servidor revogado com lista", files.companyPfx, true, files.crlPem, files.crlPem, "", "revogado"},
      {"servidor revogado sem lista", files.companyPfx, true, "", "", "", ""},
      {"revogado com lista vazia", files.revokedPfx, false, vazia, "", kVazia + vazia, kVazia + vazia},
      {"valido com lista vazia", files.companyPfx, false, vazia, "", kVazia + vazia, kVazia + vazia},
      {"lista ausente", files.companyPfx, false, ausente, "",
       "Arquivo da lista de revogação não encontrado: " + ausente, "não encontrado: " + ausente},
      {"lista ilegível", files.companyPfx, false, pasta, "", "Arquivo da lista de revogação ilegível: " + pasta,
       "ilegível: " + pasta},
      {"lista de texto", files.revokedPfx, false, texto, "", kInvalida + texto, kInvalida + texto},
      {"certificado por lista", files.revokedPfx, false, certificado, "", kInvalida + certificado,
       kInvalida + certificado},
      {"lista cortada", files.revokedPfx, false, cortada, "", kInvalida + cortada, kInvalida + cortada},
      {"duas autoridades", files.companyPfx, false, duas, duas, "", ""},
      {"revogado em duas autoridades", files.revokedPfx, false, duas, "", kRevogado, kRevogado},
      {"revogado com lista DER", files.revokedPfx, false, files.crlDer, "", kRevogado, kRevogado},
      {"servidor revogado com lista DER", files.companyPfx, true, "", files.crlDer, "", "revogado"},
      {"servidor com lista vazia", files.companyPfx, false, "", vazia, "", kVazia + vazia},
      {"servidor com lista de texto", files.companyPfx, false, "", texto, "", kInvalida + texto},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    x.Signer.CertificateFile = x.Http.CertificateFile = c.empresa;
    x.Signer.IssuerCAFile = c.listaEmpresa.empty() ? "" : files.caPem;
    x.Signer.CRLFile = c.listaEmpresa;
    x.Http.CRLFile = c.listaServidor;
    try {
      const std::string assinado = x.SignXmlById(NFe(), "NFe43180906929383000163550010000000261000010301");
      EXPECT_EQ(c.erroAssinatura, "");
      EXPECT_NE(assinado.find("<SignatureValue>"), std::string::npos);
    } catch (const vizGov::EvizGovXException& e) {
      EXPECT_EQ(e.what(), c.erroAssinatura);
    }
    peers::HttpPeer& alvo = c.servidorRevogado ? peerRevogado : peer;
    const std::size_t antes = alvo.Requests().size();
    try {
      EXPECT_EQ(x.PostSOAP(alvo.Url("/ws"), "<a/>", "acao", "r"), "ok");
      EXPECT_EQ(c.erroEnvio, "");
      EXPECT_EQ(alvo.Requests().size(), antes + 1);
    } catch (const vizGov::EvizGovXException& e) {
      ASSERT_NE(c.erroEnvio, "") << e.what();
      EXPECT_NE(std::string(e.what()).find(c.erroEnvio), std::string::npos) << e.what();
      EXPECT_EQ(alvo.Requests().size(), antes);  // nothing reached the service
    }
  }
  // The check before the send names the same reasons.
  x.Signer.CertificateFile = files.noClientAuthPfx;
  try {
    x.CheckCertificate();
    FAIL();
  } catch (const vizGov::EvizGovXException& e) {
    EXPECT_EQ(e.what(), kSemClientAuth);
  }
}

// The services' answers were taken up to the HTTP client's 64 MiB default: a reply of the tax
// authority is refused past 4 MiB, a distribution service (up to 50 documents an answer) past 32 MiB,
// whether the answer announces its length or streams without one.
TEST_F(GovXTest, AnswersPastTheirServiceLimitAreRefused) {
  const std::string envelope =
      "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><r>";
  const std::string fim = "</r></soap:Body></soap:Envelope>";
  const std::string status = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF";
  const std::string distribuicao = "http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe/nfeDistDFeInteresse";
  const std::size_t MiB = 1024 * 1024;
  struct Caso {
    const char* nome;
    std::string acao;
    std::size_t corpo, fluxo;  // an answer with its length, or one streamed without
    const char* limite;        // empty: taken
  };
  for (const Caso& c : std::vector<Caso>{{"resposta de 3 MiB", status, 3 * MiB, 0, ""},
                                         {"resposta de 5 MiB", status, 5 * MiB, 0, "4 MiB"},
                                         {"resposta sem tamanho", status, 0, 5 * MiB, "4 MiB"},
                                         {"distribuição de 5 MiB", distribuicao, 5 * MiB, 0, ""},
                                         {"distribuição de 33 MiB", distribuicao, 0, 33 * MiB, "32 MiB"}}) {
    peers::HttpPeer peer(PeerTls());
    peers::PeerReply reply;
    reply.ContentType = "application/soap+xml";
    if (c.corpo) reply.Body = envelope + std::string(c.corpo, 'x') + fim;
    reply.StreamBytes = c.fluxo;
    peer.Reply("POST", "/ws", reply);
    const std::string url = peer.Url("/ws");
    try {
      const std::string resposta = x.PostSOAP(url, "<a/>", c.acao);
      EXPECT_STREQ(c.limite, "") << c.nome;
      EXPECT_EQ(resposta.size(), reply.Body.size()) << c.nome;
    } catch (const vizGov::EvizGovXException& e) {
      EXPECT_NE(std::string(e.what()).find("A resposta de " + url + " excede o limite de " + c.limite + "."),
                std::string::npos)
          << c.nome << ": " << e.what();
      EXPECT_STRNE(c.limite, "") << c.nome;
    }
  }
}

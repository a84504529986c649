#include "platform/crypto/Certificate.h"
#include "platform/crypto/CertificateStore.h"
#include "tests/support/HalfWrite.h"
#include "platform/crypto/CryptoError.h"
#include "platform/crypto/TestCertificates.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

namespace {

class CertificateTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Short keys keep the suite quick; nothing here depends on the key size.
    maker_ = std::make_unique<crypto::TestCertificateMaker>("AC Teste", 1024, "segredo");
    set_ = std::make_unique<crypto::TestCertificateSet>(maker_->MakeSet());
  }
  static void TearDownTestSuite() {
    set_.reset();
    maker_.reset();
  }
  static inline std::unique_ptr<crypto::TestCertificateMaker> maker_;
  static inline std::unique_ptr<crypto::TestCertificateSet> set_;
};

TEST_F(CertificateTest, ReadsCompanyDataFromPkcs12) {
  const auto c = crypto::Certificate::FromPkcs12(set_->company.pkcs12, "segredo");
  EXPECT_EQ(c.Cnpj(), "12345678000195");
  EXPECT_EQ(c.Cpf(), "");
  EXPECT_EQ(c.CommonName(), "EMPRESA TESTE LTDA:12345678000195");
  EXPECT_NE(c.Subject().find("CN=EMPRESA TESTE LTDA:12345678000195"), std::string::npos);
  EXPECT_NE(c.Issuer().find("CN=AC Teste"), std::string::npos);
  EXPECT_EQ(c.SerialHex(), set_->company.serialHex);
  EXPECT_TRUE(c.HasPrivateKey());
  const std::time_t now = std::time(nullptr);
  EXPECT_LT(c.NotBeforeTime(), now);
  EXPECT_GT(c.NotAfterTime(), now + 300 * 86400);
  EXPECT_NEAR(c.NotAfter(), 25569.0 + static_cast<double>(c.NotAfterTime()) / 86400.0, 1e-9);
  EXPECT_FALSE(c.IsExpired());
  EXPECT_TRUE(crypto::Certificate::FromPkcs12(set_->expired.pkcs12, "segredo").IsExpired());
}

// Signatures start from a set-up kept per certificate and digest: each still verifies with the
// certificate's public key, whatever the digest, the order of calls or the threads signing at once.
TEST_F(CertificateTest, SignaturesVerifyForEachDigestAndFromSeveralThreads) {
  const crypto::Certificate c =
      crypto::Certificate::FromPem(set_->company.certificatePem, set_->company.privateKeyPem);
  auto verifies = [&](const std::string& data, const char* digest, const std::string& signature) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const bool ok =
        EVP_DigestVerifyInit_ex(ctx, nullptr, digest, nullptr, nullptr, X509_get0_pubkey(c.RawCertificate()),
                                nullptr) == 1 &&
        EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                         reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
    EVP_MD_CTX_free(ctx);
    return ok;
  };
  const std::string sha1 = c.Sign("documento", "SHA1"), sha256 = c.Sign("documento", "SHA256");
  EXPECT_TRUE(verifies("documento", "SHA1", sha1));
  EXPECT_TRUE(verifies("documento", "SHA256", sha256));
  EXPECT_FALSE(verifies("documento", "SHA1", sha256));
  EXPECT_FALSE(verifies("documento alterado", "SHA1", c.Sign("documento", "SHA1")));
  EXPECT_EQ(c.Sign("documento", "SHA1"), sha1);  // PKCS#1 v1.5: the same bytes sign the same
  EXPECT_THROW(c.Sign("documento", "RESUMO-INEXISTENTE"), crypto::ECryptoError);
  EXPECT_EQ(c.Sign("documento", "SHA256"), sha256);

  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 6; ++i) {
        const std::string text = "nota " + std::to_string(t * 10 + i);
        const char* digest = i % 2 ? "SHA256" : "SHA1";
        if (!verifies(text, digest, c.Sign(text, digest))) ++failed;
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failed, 0);
}

TEST_F(CertificateTest, HolderNumbersFromOtherNamesOrCommonName) {
  struct Case {
    std::string cn, cnpj, cpf, expectCnpj, expectCpf;
  };
  const Case cases[] = {
      // otherName wins over the CN text
      {"FULANO DE TAL:11122233344", "", "98765432100", "", "98765432100"},
      // no otherName: the digits after ':' in the CN
      {"FULANO DE TAL:11122233344", "", "", "", "11122233344"},
      {"OUTRA EMPRESA SA:99888777000166", "", "", "99888777000166", ""},
      // nothing usable
      {"SEM NUMERO", "", "", "", ""},
      {"CURTO:123", "", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cn);
    crypto::TestCertificateRequest r;
    r.commonName = c.cn;
    r.cnpj = c.cnpj;
    r.cpf = c.cpf;
    const auto issued = maker_->Issue(r);
    const auto cert = crypto::Certificate::FromPem(issued.certificatePem, issued.privateKeyPem);
    EXPECT_EQ(cert.Cnpj(), c.expectCnpj);
    EXPECT_EQ(cert.Cpf(), c.expectCpf);
  }
}

TEST_F(CertificateTest, WrongPasswordOrDamagedBlobIsAClearErrorWithoutThePassword) {
  const std::string cases[] = {"errada", ""};
  for (const auto& pw : cases) {
    try {
      crypto::Certificate::FromPkcs12(set_->company.pkcs12, pw);
      ADD_FAILURE() << "accepted password " << pw;
    } catch (const crypto::ECryptoError& e) {
      EXPECT_NE(std::string(e.what()).find("Senha"), std::string::npos) << e.what();
    }
  }
  try {
    crypto::Certificate::FromPkcs12("lixo", "segredo");
    ADD_FAILURE();
  } catch (const crypto::ECryptoError& e) {
    EXPECT_EQ(std::string(e.what()).find("segredo"), std::string::npos);
  }
}

// A PKCS#12 file read from disk, kept open or not: its bytes as they stand now (one replaced under
// the same name opens as the new one), and a file that is missing, empty or a folder refused
// naming the path.
TEST_F(CertificateTest, Pkcs12FilesAreReadAsTheyStandAndFailuresNameThem) {
  char modelo[] = "/tmp/korda-pkcs12-XXXXXX";
  const std::string pasta = std::string(::mkdtemp(modelo)) + "/";
  const std::string arquivo = pasta + "empresa.pfx";
  const auto escrever = [&](const std::string& aBytes) {
    std::FILE* f = std::fopen(arquivo.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(aBytes.data(), 1, aBytes.size(), f);
    std::fclose(f);
  };
  using Abrir = crypto::Certificate (*)(const std::string&, const std::string&);
  for (const Abrir abrir : {Abrir(&crypto::Certificate::OpenPkcs12File), Abrir(&crypto::Certificate::LoadPkcs12File)}) {
    escrever(set_->company.pkcs12);
    EXPECT_EQ(abrir(arquivo, "segredo").SerialHex(), set_->company.serialHex);
    escrever(set_->revoked.pkcs12);
    EXPECT_EQ(abrir(arquivo, "segredo").SerialHex(), set_->revoked.serialHex);
    const auto erro = [&](const std::string& aCaminho, const std::string& aSenha = "segredo") {
      try {
        abrir(aCaminho, aSenha);
      } catch (const crypto::ECryptoError& e) {
        return std::string(e.what());
      }
      return std::string("(sem erro)");
    };
    // Just opened, the same file asks its own password again; and a file of the same size with
    // one byte changed (its integrity check broken) is opened anew, and refused.
    EXPECT_EQ(erro(arquivo, "outra"), "Senha do certificado incorreta ou arquivo PKCS#12 inválido: " + arquivo);
    std::string mudado = set_->revoked.pkcs12;
    mudado[mudado.size() - 1] = static_cast<char>(mudado.back() ^ 0x01);
    escrever(mudado);
    EXPECT_EQ(erro(arquivo), "Senha do certificado incorreta ou arquivo PKCS#12 inválido: " + arquivo);
    EXPECT_EQ(erro(pasta + "nao-existe.pfx"), "Não foi possível abrir o certificado " + pasta + "nao-existe.pfx");
    escrever("");
    const std::string invalido = "Arquivo de certificado PKCS#12 inválido ou danificado: ";
    EXPECT_EQ(erro(arquivo), invalido + arquivo);
    EXPECT_EQ(erro(pasta), invalido + pasta);
  }
  std::filesystem::remove_all(pasta);
}

// The revocation list may hold the lists of several authorities (PEM) or be one DER list: only the
// first PEM list was read, so a certificate whose authority's list came second was refused ("unable
// to get certificate CRL"), and a DER list was refused as no list. A list that lists no certificate
// at all is a valid list.
TEST_F(CertificateTest, ChainCheckSeesExpiryRevocationAndForeignCa) {
  crypto::TestCertificateMaker foreign("Outra AC", 1024, "x");
  crypto::TestCertificateRequest request;
  request.commonName = "OUTRA EMPRESA LTDA:11222333000181";
  const crypto::TestCertificate foreignCompany = foreign.Issue(request);
  const std::string twoAuthorities = foreign.CrlPem() + set_->crlPem;
  struct Case {
    const crypto::TestCertificate* cert;
    std::string password, ca, crl;
    std::string expect;
  };
  const Case cases[] = {
      {&set_->company, "segredo", set_->ca.certificatePem, set_->crlPem, ""},
      {&set_->expired, "segredo", set_->ca.certificatePem, "", "certificate has expired"},
      {&set_->revoked, "segredo", set_->ca.certificatePem, set_->crlPem, "certificate revoked"},
      {&set_->revoked, "segredo", set_->ca.certificatePem, "", ""},
      {&set_->company, "segredo", foreign.Ca().certificatePem, "", "self-signed certificate in certificate chain"},
      {&set_->company, "segredo", set_->ca.certificatePem, twoAuthorities, ""},
      {&set_->revoked, "segredo", set_->ca.certificatePem, twoAuthorities, "certificate revoked"},
      {&set_->company, "segredo", set_->ca.certificatePem, set_->crlDer, ""},
      {&set_->revoked, "segredo", set_->ca.certificatePem, set_->crlDer, "certificate revoked"},
      {&foreignCompany, "x", foreign.Ca().certificatePem, foreign.CrlPem(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cert->serialHex + " " + c.expect);
    const auto cert = crypto::Certificate::FromPkcs12(c.cert->pkcs12, c.password);
    EXPECT_EQ(cert.VerifyChain(c.ca, c.crl), c.expect);
  }
  // Bytes given as a list that hold none are an error, never "no list".
  const auto company = crypto::Certificate::FromPkcs12(set_->company.pkcs12, "segredo");
  for (const std::string& bad :
       {std::string(" \r\n"), std::string("nenhuma lista aqui"), set_->ca.certificatePem,
        set_->crlPem.substr(0, set_->crlPem.size() / 2), set_->crlDer.substr(0, set_->crlDer.size() / 2)}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(company.VerifyChain(set_->ca.certificatePem, bad), crypto::ECryptoError);
  }
}

TEST_F(CertificateTest, StoreFindsBySerialAndSubjectAndSkipsForeignFiles) {
  const auto dir = std::filesystem::temp_directory_path() / ("korda-store-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  crypto::CertificateStore store(dir.string(), "segredo");
  store.Import(set_->company.pkcs12, "empresa.pfx");
  store.Import(set_->expired.pkcs12, "vencido.P12");
  EXPECT_THROW(store.Import(set_->company.pkcs12, "../fora.pfx"), crypto::ECryptoError);
  crypto::TestCertificateMaker otherCa("AC", 1024, "outra");
  const std::string foreign = otherCa.Issue({}).pkcs12;
  EXPECT_THROW(store.Import(foreign, "x.pfx"), crypto::ECryptoError);
  // A file with another password is left out and named, without the password.
  crypto::CertificateStore(dir.string(), "outra").Import(foreign, "alheio.pfx");

  // Importing over a file replaces it whole or not at all.
  EXPECT_EQ(test_support::OldFileSurvivesHalfWrites((dir / "vencido.P12").string(),
                                                    [&] { store.Import(set_->company.pkcs12, "vencido.P12"); }, 512),
            "");
  EXPECT_EQ(store.List().size(), 2u);
  ASSERT_EQ(store.Problems().size(), 1u);
  EXPECT_NE(store.Problems()[0].find("alheio.pfx"), std::string::npos);
  EXPECT_EQ(store.Problems()[0].find("segredo"), std::string::npos);

  std::string serial = set_->company.serialHex;
  std::string spaced;
  for (size_t i = 0; i < serial.size(); ++i)
    spaced += std::string(i && i % 2 == 0 ? ":" : "") + char(std::tolower(serial[i]));
  ASSERT_TRUE(store.FindBySerial("00" + spaced));
  EXPECT_EQ(store.FindBySerial(spaced)->SerialHex(), serial);
  EXPECT_FALSE(store.FindBySerial("ABCDEF"));
  EXPECT_THROW(store.GetBySerial("ABCDEF"), crypto::ECryptoError);

  const auto bySubject = store.FindBySubject("empresa teste");
  ASSERT_EQ(bySubject.size(), 2u);
  EXPECT_EQ(bySubject[0].SerialHex(), set_->company.serialHex);  // the valid one first
  EXPECT_TRUE(store.FindBySubject("NINGUEM").empty());
  std::filesystem::remove_all(dir);
}

}  // namespace

/*
 * Makes one set of test certificates, writes it to a folder named after the process, and has the
 * openssl command line and the kit's own Certificate class judge the results. The fixture builds
 * the set once with short keys, and the tests read it from memory or through the written paths.
 * The checks cover chain, expiry, revocation, key usage, names and file permissions. The openssl
 * tool must be on the path.
 */
#include "platform/crypto/TestCertificates.h"
#include "platform/crypto/Certificate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include "tests/support/Command.h"

namespace {

// Runs a shell command and answers its exit status and standard output.
std::pair<int, std::string> Shell(const std::string& command) {
  // Standard error is joined to the output because openssl may write its verification errors
  // there, and the tests search for them in the text.
  auto r = test_support::RunCommand(command + " 2>&1");
  return {r.rc, r.out};
}

class TestCertificatesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = std::filesystem::temp_directory_path() / ("korda-testcerts-" + std::to_string(getpid()));
    // The maker is a temporary, so its set is what remains for the tests. The password given here
    // is the one the openssl commands below pass on.
    set_ = std::make_unique<crypto::TestCertificateSet>(
        crypto::TestCertificateMaker("Korda Test CA", 1024, "s3nha").MakeSet());
    files_ = crypto::WriteTestCertificates(*set_, dir_.string());
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }

  // Answers openssl's words rather than its status, so a test can tell why a certificate was
  // refused. When the PKCS#12 file does not open, the text starts with "pkcs12: " and no chain
  // check is run.
  static std::string Verify(const std::string& pfx, bool withCrl) {
    const std::string pem = (dir_ / "extracted.pem").string();
    // Only the holder's certificate is extracted, without key or CA, so the chain must be
    // completed from the CA file. Each call overwrites the same PEM file, so two calls must not
    // overlap.
    auto [rc, out] = Shell("openssl pkcs12 -in " + pfx + " -passin pass:s3nha -nokeys -clcerts -out " + pem);
    if (rc != 0) return "pkcs12: " + out;
    std::string cmd = "openssl verify -CAfile " + files_.caPem;
    if (withCrl) cmd += " -crl_check -CRLfile " + files_.crlPem;
    return Shell(cmd + " " + pem).second;
  }

  static inline std::filesystem::path dir_;
  static inline std::unique_ptr<crypto::TestCertificateSet> set_;
  static inline crypto::TestCertificateFiles files_;
};

TEST_F(TestCertificatesTest, OpenSslJudgesEachVariantAsIntended) {
  struct Case {
    const char* name;
    std::string pfx;
    bool crl;
    const char* expect;
  };
  // The expired row leaves the revocation list out, so its verdict rests on the validity dates.
  // The revoked row needs the list, since the certificate itself does not say it was revoked.
  const Case cases[] = {
      {"server", files_.serverPfx, true, ": OK"},
      {"company", files_.companyPfx, true, ": OK"},
      {"expired", files_.expiredPfx, false, "certificate has expired"},
      {"revoked", files_.revokedPfx, true, "certificate revoked"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The second Verify runs only when the expectation fails, to show the full text.
    EXPECT_NE(Verify(c.pfx, c.crl).find(c.expect), std::string::npos) << Verify(c.pfx, c.crl);
  }
}

// The keys and the PKCS#12 files that hold them, and their folder, are the owner's alone.
TEST_F(TestCertificatesTest, KeysAndTheirFolderAreTheOwnersAlone) {
  namespace fs = std::filesystem;
  // The mask keeps the nine read, write and execute bits and drops set-id and sticky bits, so the
  // comparisons are exactly 0600 for the files and 0700 for the folder.
  const auto modo = [](const std::string& p) { return fs::status(p).permissions() & fs::perms::all; };
  const fs::perms dono = fs::perms::owner_read | fs::perms::owner_write;
  for (const std::string& p :
       {files_.serverKeyPem, files_.serverPfx, files_.companyKeyPem, files_.companyPfx, files_.expiredPfx,
        files_.revokedPfx, files_.noClientAuthPfx, files_.revokedServerKeyPem})
    EXPECT_EQ(modo(p), dono) << p;
  EXPECT_EQ(modo(dir_.string()), fs::perms::owner_all);
}

TEST_F(TestCertificatesTest, CompanyCarriesCnpjInSubjectAndIcpBrasilOtherName) {
  EXPECT_NE(set_->company.subject.find("CN=EMPRESA TESTE LTDA:12345678000195"), std::string::npos);
  auto [rc, text] = Shell("openssl x509 -noout -text -in " + files_.companyCertPem);
  ASSERT_EQ(rc, 0) << text;
  EXPECT_NE(text.find("2.16.76.1.3.3"), std::string::npos) << text;
  EXPECT_NE(text.find("12345678000195"), std::string::npos);
}

TEST_F(TestCertificatesTest, ServerCertificateNamesTheLoopback) {
  auto [rc, text] = Shell("openssl x509 -noout -ext subjectAltName -in " + files_.serverCertPem);
  ASSERT_EQ(rc, 0) << text;
  EXPECT_NE(text.find("DNS:localhost"), std::string::npos) << text;
  EXPECT_NE(text.find("IP Address:127.0.0.1"), std::string::npos) << text;
  // The PEM key matches the certificate: both give the same public key.
  auto a = Shell("openssl pkey -pubout -in " + files_.serverKeyPem).second;
  auto b = Shell("openssl x509 -noout -pubkey -in " + files_.serverCertPem).second;
  // Both commands write the public key in the same PEM form, so plain text comparison is enough.
  EXPECT_EQ(a, b);
}

TEST_F(TestCertificatesTest, EachCallMakesAFreshCa) {
  // The CA name is the same as the fixture's, so a difference must come from what is made anew on
  // each call.
  crypto::TestCertificateMaker other("Korda Test CA", 1024);
  EXPECT_NE(other.Ca().certificatePem, set_->ca.certificatePem);
  EXPECT_NE(set_->company.serialHex, set_->revoked.serialHex);
}

}  // namespace

TEST_F(TestCertificatesTest, ClientAuthenticationUsageAndRevokedServerVariants) {
  // The certificate is loaded without its private key, which reading its usage and checking its
  // chain do not need.
  const auto cert = [](const crypto::TestCertificate& t) { return crypto::Certificate::FromPem(t.certificatePem); };
  EXPECT_TRUE(cert(set_->company).AllowsClientAuthentication());
  EXPECT_FALSE(cert(set_->noClientAuth).AllowsClientAuthentication());
  EXPECT_FALSE(cert(set_->server).AllowsClientAuthentication());
  // OpenSSL agrees: the variant is no TLS client certificate, though its chain is fine.
  auto [rc, out] = Shell("openssl pkcs12 -in " + files_.noClientAuthPfx + " -passin pass:s3nha -nokeys -clcerts | " +
                         "openssl verify -purpose sslclient -CAfile " + files_.caPem);
  EXPECT_NE(out.find("unsuitable certificate purpose"), std::string::npos) << out;
  EXPECT_EQ(cert(set_->noClientAuth).VerifyChain(set_->ca.certificatePem, set_->crlPem), "");
  // The two calls differ only in the revocation list: with it the certificate is refused, without
  // it the same chain passes. A caller that gives no list gets no revocation check.
  EXPECT_EQ(cert(set_->revokedServer).VerifyChain(set_->ca.certificatePem, set_->crlPem), "certificate revoked");
  EXPECT_EQ(cert(set_->revokedServer).VerifyChain(set_->ca.certificatePem), "");
}

#pragma once
// Makes throw-away certificates for tests and the demo: a CA, a loopback server certificate,
// a company e-CNPJ-like certificate and its expired, revoked and no-client-authentication variants,
// a revoked loopback server certificate, with the CA's CRL.
// Nothing here is for production use; it exists so that no certificate file is kept in the tree.
#include <string>
#include <vector>

namespace crypto {

// One issued certificate with its key, in the forms the tests and peers load.
struct TestCertificate {
  std::string certificatePem;  // "-----BEGIN CERTIFICATE-----" ...
  std::string privateKeyPem;   // unencrypted PKCS#8 "-----BEGIN PRIVATE KEY-----"
  std::string pkcs12;          // DER bytes of a PKCS#12 holding key, certificate and the CA
  std::string password;        // password of the PKCS#12 blob
  std::string serialHex;       // serial number, upper-case hex
  std::string subject;         // subject in RFC 2253 form
};

// What to put in a certificate issued by TestCertificateMaker::Issue.
struct TestCertificateRequest {
  std::string commonName;  // CN; e-CNPJ style is "RAZAO SOCIAL:12345678000195"
  std::string organization = "ICP-Brasil";
  std::string organizationalUnit;        // optional OU
  std::string cnpj;                      // put in the otherName 2.16.76.1.3.3 when not empty
  std::string cpf;                       // put in the otherName 2.16.76.1.3.1 when not empty
  std::string responsibleCpf;            // e-CNPJ holder's CPF, otherName 2.16.76.1.3.4
  std::vector<std::string> dnsNames;     // subjectAltName DNS entries
  std::vector<std::string> ipAddresses;  // subjectAltName IP entries ("127.0.0.1")
  long notBeforeDays = -1;               // start of validity, days from now
  long notAfterDays = 365;               // end of validity, days from now
  bool serverAuth = false;               // extendedKeyUsage serverAuth
  bool clientAuth = true;                // extendedKeyUsage clientAuth (+ emailProtection)
};

// The usual set issued by one fresh CA.
struct TestCertificateSet {
  TestCertificate ca;       // self-signed CA "CN=Korda Test CA"
  TestCertificate server;   // CN=localhost, SAN DNS:localhost and IP:127.0.0.1, serverAuth
  TestCertificate company;  // "EMPRESA TESTE LTDA:12345678000195", valid now
  TestCertificate expired;  // same company, validity ended yesterday
  TestCertificate revoked;  // same company, valid dates but listed in crlPem
  TestCertificate noClientAuth;   // same company, valid, but its extended key usage lacks clientAuth
  TestCertificate revokedServer;  // like `server`, but listed in crlPem
  std::string crlPem;       // the CA's CRL listing `revoked` and `revokedServer`
  std::string crlDer;       // a CRL listing the same, in DER form
};

// Paths of a set written to a folder by WriteTestCertificates.
struct TestCertificateFiles {
  std::string caPem;           // ca.pem
  std::string serverCertPem;   // server.pem
  std::string serverKeyPem;    // server.key
  std::string serverPfx;       // server.pfx
  std::string companyCertPem;  // company.pem
  std::string companyKeyPem;   // company.key
  std::string companyPfx;      // company.pfx
  std::string expiredPfx;      // expired.pfx
  std::string revokedPfx;      // revoked.pfx
  std::string noClientAuthPfx;        // noclientauth.pfx
  std::string revokedServerCertPem;   // revoked-server.pem
  std::string revokedServerKeyPem;    // revoked-server.key
  std::string crlPem;          // ca.crl
  std::string crlDer;          // ca-der.crl
};

// A CA that issues certificates on request. Keys are RSA.
class TestCertificateMaker {
 public:
  // Creates a fresh self-signed CA with the given common name.
  explicit TestCertificateMaker(std::string caCommonName = "Korda Test CA", int keyBits = 2048,
                                std::string password = "1234");
  ~TestCertificateMaker();
  TestCertificateMaker(const TestCertificateMaker&) = delete;
  TestCertificateMaker& operator=(const TestCertificateMaker&) = delete;

  // The CA's own certificate and key.
  const TestCertificate& Ca() const;

  // Issues a certificate signed by the CA.
  TestCertificate Issue(const TestCertificateRequest& request);

  // Marks a certificate (by its serial) as revoked in the CRL this CA publishes.
  void Revoke(const std::string& serialHex);

  // The CA's current CRL as PEM, valid from yesterday for 30 days.
  std::string CrlPem() const;
  // A CRL listing the same, in DER form.
  std::string CrlDer() const;

  // The usual set: CA, loopback server, company valid/expired/revoked, CRL.
  TestCertificateSet MakeSet();

 private:
  struct Impl;
  Impl* impl_;
};

// Makes a full set with a fresh CA (password "1234" on every PKCS#12).
TestCertificateSet MakeTestCertificates(const std::string& password = "1234");

// Writes the set's files into the folder (created when missing) and answers their paths.
TestCertificateFiles WriteTestCertificates(const TestCertificateSet& set, const std::string& folder);

}  // namespace crypto

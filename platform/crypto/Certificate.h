#pragma once
// An X.509 certificate with its private key, as loaded from a PKCS#12 (A1) file. Copies share the same key.
#include <compare>  // platform/rtl/Types.h uses <=> without including it
#include "platform/rtl/Types.h"

#include <ctime>
#include <memory>
#include <string>

struct x509_st;
struct evp_pkey_st;

namespace crypto {

class RevocationList;

class Certificate {
 public:
  // Loads a PKCS#12 blob; a wrong password or a damaged blob raises ECryptoError (the password is never in the
  // message).
  static Certificate FromPkcs12(const std::string& bytes, const std::string& password);
  // Reads and loads a PKCS#12 file.
  static Certificate LoadPkcs12File(const std::string& path, const std::string& password);
  // Reads a PKCS#12 file and hands back the certificate already opened from the same bytes with the
  // same password, opening it only when none was: opening one costs milliseconds, and every signature
  // and connection of a batch uses the same file. The file is read on every call, so a certificate
  // replaced on disk under the same name is opened again; a wrong password fails every time (only
  // what opened is kept). The password is kept only as a salted digest.
  static Certificate OpenPkcs12File(const std::string& path, const std::string& password);
  // Loads a PEM certificate, with its PEM private key when given.
  static Certificate FromPem(const std::string& certificatePem, const std::string& privateKeyPem = {});

  // Subject in RFC 2253 form ("CN=EMPRESA:12345678000195,OU=...,O=ICP-Brasil,C=BR").
  std::string Subject() const;
  // Issuer in the same form.
  std::string Issuer() const;
  // The subject's CN.
  std::string CommonName() const;
  // Serial number, upper-case hex without leading zeros.
  std::string SerialHex() const;
  // CNPJ of the holder: ICP-Brasil otherName 2.16.76.1.3.3, else the 14 digits after ':' in the CN; empty if none.
  std::string Cnpj() const;
  // CPF of the holder: ICP-Brasil otherName 2.16.76.1.3.1, else the 11 digits after ':' in the CN; empty if none.
  std::string Cpf() const;
  // Start and end of validity, seconds since 1970 (UTC).
  std::time_t NotBeforeTime() const;
  std::time_t NotAfterTime() const;
  // Start and end of validity as TDateTime (UTC).
  rtl::TDateTime NotBefore() const;
  rtl::TDateTime NotAfter() const;
  // True when `now` lies outside the validity period.
  bool IsExpired(std::time_t now = std::time(nullptr)) const;
  // True when the private key came with the certificate.
  bool HasPrivateKey() const;
  // True when the certificate may authenticate a TLS client: its extended key usage lists clientAuth
  // (a certificate without that extension allows every usage).
  bool AllowsClientAuthentication() const;

  // The certificate's DER bytes.
  std::string Der() const;
  // The DER bytes in base64 on one line, as in <X509Certificate>.
  std::string Base64() const;
  // The certificate as PEM.
  std::string Pem() const;

  // Signs the bytes with the private key (RSA PKCS#1 v1.5) using the digest ("SHA1", "SHA256").
  std::string Sign(const std::string& data, const std::string& digest = "SHA1") const;
  // Checks the certificate against trusted CA certificates (PEM, one or more) and, when given, the
  // revocation lists (PEM, one or more, or one DER list; invalid bytes raise ECryptoError).
  // Answers an empty text when trusted, else the reason.
  std::string VerifyChain(const std::string& trustedCaPem, const std::string& crlPem = {}, std::time_t at = 0) const;
  // The same against the lists already read.
  std::string VerifyChain(const std::string& trustedCaPem, const RevocationList& crls, std::time_t at = 0) const;

  // The OpenSSL certificate and key (owned by this object), for the signature layer.
  x509_st* RawCertificate() const;
  evp_pkey_st* RawKey() const;
  // Shows this certificate, its key and its chain in a TLS client context (an OpenSSL SSL_CTX*), as a
  // connection's client certificate; false when the context takes none of them.
  bool UseInTlsContext(void* sslContext) const;
  // An opaque per-certificate cache slot for the signature layer (built on first use).
  std::shared_ptr<void>& SignerCache() const;

 private:
  std::string Verify(const std::string& trustedCaPem, const RevocationList* crls, std::time_t at) const;
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace crypto

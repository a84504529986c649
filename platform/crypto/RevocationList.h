#pragma once
// Certificate revocation lists as a configured file holds them: the lists every certificate check
// (the signer's chain, the TLS check of a server) is made against.
#include <cstddef>
#include <memory>
#include <string>

namespace crypto {

class RevocationList {
 public:
  // The lists of a configured file: PEM with one or more lists (one per authority; other blocks,
  // such as certificates, skipped) or one DER list. A file that is missing, unreadable, empty, cut
  // short or holds no list raises ECryptoError naming the file: a configured list never reads as
  // "no list".
  static RevocationList LoadFile(const std::string& path);
  // The lists of PEM or DER bytes; empty or invalid bytes raise ECryptoError.
  static RevocationList FromBytes(const std::string& bytes);

  // How many lists were read (at least one).
  std::size_t Count() const;
  // Adds the lists to an OpenSSL certificate store (an X509_STORE*) and turns its revocation check
  // on: for the end certificate, or with aWholeChain for every certificate of the chain.
  void AddToStore(void* x509Store, bool aWholeChain) const;
  // The same for the store of a TLS client context (an OpenSSL SSL_CTX*), the whole chain checked.
  void AddToTlsContext(void* sslContext) const;

 private:
  static RevocationList Parse(const std::string& bytes, const std::string& aEmpty, const std::string& aInvalid);
  struct Impl;
  std::shared_ptr<const Impl> impl_;
};

}  // namespace crypto

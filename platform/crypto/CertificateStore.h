#pragma once
// A folder of PKCS#12 files standing in for the Windows certificate store.
// The password comes from a setting and is never written to a message or a log.
#include "platform/crypto/Certificate.h"

#include <optional>
#include <string>
#include <vector>

namespace crypto {

// One certificate of the store and the file it came from.
struct StoredCertificate {
  std::string path;
  Certificate certificate;
};

class CertificateStore {
 public:
  // A store over the folder; every ".pfx"/".p12" file is opened with the password.
  CertificateStore(std::string folder, std::string password);

  // Every certificate that opens with the password, in file-name order. Files that do not open are
  // left out and named in Problems().
  std::vector<StoredCertificate> List() const;
  // Files left out by the last List() or Find, each with the reason.
  const std::vector<std::string>& Problems() const { return problems_; }

  // The certificate with this serial (hex; case, spaces, colons and leading zeros ignored), if any.
  std::optional<Certificate> FindBySerial(const std::string& serial) const;
  // Certificates whose subject contains the text (case-insensitive), the valid ones first and the
  // one lasting longest first among them; empty when none.
  std::vector<Certificate> FindBySubject(const std::string& text) const;
  // The serial's certificate, or ECryptoError "Certificado digital não encontrado: <serial>".
  Certificate GetBySerial(const std::string& serial) const;

  // Copies a PKCS#12 blob into the folder under fileName, after checking it opens with the password.
  std::string Import(const std::string& pkcs12, const std::string& fileName);

 private:
  std::string folder_;
  std::string password_;
  mutable std::vector<std::string> problems_;
};

}  // namespace crypto

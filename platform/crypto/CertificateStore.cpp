/*
 * Serves certificates from a folder of PKCS#12 files, all opened with one password. Nothing loaded
 * is kept between calls: both searches go through List(), which reads the folder again and
 * rewrites problems_. GetBySerial builds on FindBySerial and turns an empty result into an
 * exception. Import adds a file that the next List() can pick up.
 */
#include "platform/crypto/CertificateStore.h"

#include "platform/crypto/CryptoError.h"
#include "platform/rtl/Classes.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace crypto {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Drops separators, then leading zeros, so that two spellings of a serial compare equal: "00:1a
// 2b" becomes "001A2B", then "1A2B". A serial of zeros only becomes "0", not an empty text.
std::string NormalSerial(const std::string& serial) {
  std::string out;
  for (char c : serial)
    if (std::isxdigit(static_cast<unsigned char>(c)))
      out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const size_t first = out.find_first_not_of('0');
  return first == std::string::npos ? "0" : out.substr(first);
}

}  // namespace

CertificateStore::CertificateStore(std::string folder, std::string password)
    : folder_(std::move(folder)), password_(std::move(password)) {}

std::vector<StoredCertificate> CertificateStore::List() const {
  problems_.clear();
  std::vector<StoredCertificate> out;
  std::error_code ec;
  if (!fs::is_directory(folder_, ec)) {
    problems_.push_back("Pasta de certificados inexistente: " + folder_);
    return out;
  }
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder_, ec)) {
    const std::string ext = Lower(entry.path().extension().string());
    if (entry.is_regular_file() && (ext == ".pfx" || ext == ".p12")) files.push_back(entry.path());
  }
  // Directory iteration has no guaranteed order; sorting makes the first match of FindBySerial
  // repeatable.
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    // Caught per file, so one that does not open leaves the others listed. Only ECryptoError is
    // absorbed; other exceptions end the listing.
    try {
      out.push_back({path.string(), Certificate::LoadPkcs12File(path.string(), password_)});
    } catch (const ECryptoError& e) {
      problems_.push_back(e.what());
    }
  }
  return out;
}

std::optional<Certificate> CertificateStore::FindBySerial(const std::string& serial) const {
  const std::string wanted = NormalSerial(serial);
  for (auto& stored : List())
    if (NormalSerial(stored.certificate.SerialHex()) == wanted) return stored.certificate;
  return std::nullopt;
}

std::vector<Certificate> CertificateStore::FindBySubject(const std::string& text) const {
  const std::string wanted = Lower(text);
  std::vector<Certificate> out;
  for (auto& stored : List())
    if (Lower(stored.certificate.Subject()).find(wanted) != std::string::npos) out.push_back(stored.certificate);
  // Read once, so that a certificate expiring during the sort cannot make the comparisons
  // contradict each other.
  const std::time_t now = std::time(nullptr);
  std::stable_sort(out.begin(), out.end(), [now](const Certificate& a, const Certificate& b) {
    if (a.IsExpired(now) != b.IsExpired(now)) return !a.IsExpired(now);
    // Equal expiry times keep List()'s path order, since the sort is stable.
    return a.NotAfterTime() > b.NotAfterTime();
  });
  return out;
}

Certificate CertificateStore::GetBySerial(const std::string& serial) const {
  if (auto found = FindBySerial(serial)) return *found;
  throw ECryptoError("Certificado digital não encontrado: " + serial);
}

std::string CertificateStore::Import(const std::string& pkcs12, const std::string& fileName) {
  // The result is dropped: the call is there to throw on a blob that does not open, before the
  // disk is touched.
  Certificate::FromPkcs12(pkcs12, password_);
  const fs::path name = fs::path(fileName).filename();
  // Only a plain file name: a name like "../x.pfx" must not leave the store's folder.
  if (name.empty() || name != fs::path(fileName) || name == "." || name == "..")
    throw ECryptoError("Nome de arquivo de certificado inválido: " + fileName);
  fs::create_directories(folder_);
  const fs::path path = fs::path(folder_) / name;
  rtl::SaveFileBytesOr<ECryptoError>(path.string(), pkcs12,
                                     "Não foi possível gravar o certificado em " + path.string());
  return path.string();
}

}  // namespace crypto

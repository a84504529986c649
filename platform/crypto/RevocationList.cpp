/*
 * Reads revocation lists from PEM or DER bytes and hands them to OpenSSL stores. LoadFile and
 * FromBytes differ in their source and messages; both end in Parse, which turns the outcome of
 * ReadLists into an object or an exception. AddToTlsContext is AddToStore applied to the context's
 * own store.
 */
#include "platform/crypto/RevocationList.h"

#include "platform/crypto/CryptoError.h"
#include "platform/crypto/OpenSsl.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace crypto {

using namespace ossl;

// Held through a shared pointer to const, so copies of a RevocationList share the same decoded
// lists.
struct RevocationList::Impl {
  std::vector<CrlPtr> crls;
};

namespace {

// Empty is kept apart from Invalid because Parse has a separate message for each.
enum class Reading { Ok, Empty, Invalid };

// One DER list that fills the bytes exactly.
CrlPtr DerList(const unsigned char* data, long length) {
  const unsigned char* p = data;
  CrlPtr crl(d2i_X509_CRL(nullptr, &p, length));
  // d2i_X509_CRL leaves p after the last byte it used. A 500-byte list followed by one more byte
  // stops at data + 500, not data + 501, and is refused.
  if (crl && p != data + length) crl.reset();
  return crl;
}

// Every list of the bytes; a block cut short or a list that does not decode makes the whole text
// invalid, never a shorter list.
Reading ReadLists(const std::string& bytes, std::vector<CrlPtr>& out) {
  if (bytes.find_first_not_of(" \t\r\n") == std::string::npos) return Reading::Empty;
  // Without a PEM start marker the bytes can only be accepted as a single DER list.
  if (bytes.find("-----BEGIN ") == std::string::npos) {
    CrlPtr crl = DerList(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<long>(bytes.size()));
    ERR_clear_error();
    if (!crl) return Reading::Invalid;
    out.push_back(std::move(crl));
    return Reading::Ok;
  }
  BioPtr in = MemoryIn(bytes);
  // The queue must be empty here: the loop tells the normal end from damage by the last error in
  // it.
  ERR_clear_error();
  for (;;) {
    char* name = nullptr;
    char* header = nullptr;
    unsigned char* data = nullptr;
    long length = 0;
    if (PEM_read_bio(in.get(), &name, &header, &data, &length) != 1) {
      // Past the last block the reader finds no further start line; any other failure is a block
      // cut short or damaged.
      const bool end = ERR_GET_REASON(ERR_peek_last_error()) == PEM_R_NO_START_LINE;
      ERR_clear_error();
      if (!end) return Reading::Invalid;
      break;
    }
    CrlPtr crl;
    // Blocks of another type are read and freed but not decoded, so a certificate beside the lists
    // does no harm.
    const bool list = std::string(name) == PEM_STRING_X509_CRL;
    if (list) crl = DerList(data, length);
    // PEM_read_bio allocates all three for the caller. They are freed before the check below, so
    // that its early return leaks nothing.
    OPENSSL_free(name);
    OPENSSL_free(header);
    OPENSSL_free(data);
    ERR_clear_error();
    if (list && !crl) return Reading::Invalid;
    if (crl) out.push_back(std::move(crl));
  }
  // Well-formed PEM that holds only other blocks, such as certificates, counts as invalid.
  return out.empty() ? Reading::Invalid : Reading::Ok;
}

}  // namespace

RevocationList RevocationList::Parse(const std::string& bytes, const std::string& aEmpty, const std::string& aInvalid) {
  // Filled while still mutable, then moved into the const pointer. On a throw, lists already read
  // go away with it.
  auto impl = std::make_shared<Impl>();
  switch (ReadLists(bytes, impl->crls)) {
    case Reading::Empty: throw ECryptoError(aEmpty);
    case Reading::Invalid: throw ECryptoError(aInvalid);
    case Reading::Ok: break;
  }
  RevocationList list;
  list.impl_ = std::move(impl);
  return list;
}

RevocationList RevocationList::FromBytes(const std::string& bytes) {
  return Parse(bytes, "Lista de revogação de certificados vazia.",
               "Lista de revogação de certificados inválida: não é uma lista PEM ou DER íntegra.");
}

RevocationList RevocationList::LoadFile(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(path, ec)) throw ECryptoError("Arquivo da lista de revogação não encontrado: " + path);
  std::ifstream in;
  // A directory or other special file is not opened, so it ends in the "ilegível" error below.
  if (fs::is_regular_file(path, ec)) in.open(path, std::ios::binary);
  std::string bytes;
  if (in.is_open()) bytes.assign(std::istreambuf_iterator<char>(in), {});
  if (!in.is_open() || in.bad()) throw ECryptoError("Arquivo da lista de revogação ilegível: " + path);
  return Parse(bytes, "Arquivo da lista de revogação vazio: " + path,
               "Arquivo da lista de revogação inválido (não é uma lista de revogação de certificados PEM ou DER "
               "íntegra): " +
                   path);
}

std::size_t RevocationList::Count() const { return impl_ ? impl_->crls.size() : 0; }

void RevocationList::AddToStore(void* x509Store, bool aWholeChain) const {
  auto* store = static_cast<X509_STORE*>(x509Store);
  // The store takes its own reference to each list, so this object keeps its own and can be added
  // to several stores.
  for (const auto& crl : impl_->crls) X509_STORE_add_crl(store, crl.get());
  ERR_clear_error();
  // CRL_CHECK_ALL has no effect without CRL_CHECK, so the whole-chain case sets both.
  X509_STORE_set_flags(store, X509_V_FLAG_CRL_CHECK | (aWholeChain ? X509_V_FLAG_CRL_CHECK_ALL : 0));
}

void RevocationList::AddToTlsContext(void* sslContext) const {
  // The context keeps ownership of the store returned here, so it is not freed.
  AddToStore(SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext)), true);
}

}  // namespace crypto

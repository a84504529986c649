// SHA1_Transform is the only public way to run one raw compression step.
#define OPENSSL_SUPPRESS_DEPRECATED
#include "platform/crypto/Digest.h"

#include "platform/crypto/CryptoError.h"
#include "platform/crypto/OpenSsl.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace crypto {

namespace {

// The digest of that name, fetched once for the process and kept for it: a look-up by name on
// every use (what EVP_Q_digest, EVP_get_digestbyname and the one-shot HMAC do) costs more than
// hashing a short text. None for a name the library does not know. The list is never destroyed,
// so that what it holds stays reachable to the end, as the signing's own SHA-1 does.
const EVP_MD* FetchedDigest(const std::string& aName) {
  static std::mutex lock;
  static auto* const fetched = new std::vector<std::pair<std::string, EVP_MD*>>();
  const std::lock_guard<std::mutex> guard(lock);
  for (const auto& [name, md] : *fetched)
    if (name == aName) return md;
  EVP_MD* md = EVP_MD_fetch(nullptr, aName.c_str(), nullptr);
  if (md) fetched->emplace_back(aName, md);
  return md;
}

struct HmacCtxFree {
  void operator()(HMAC_CTX* c) const { HMAC_CTX_free(c); }
};

}  // namespace

std::string ToHex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 0xF];
  }
  return out;
}

std::string Digest(std::string_view algorithm, std::string_view data) {
  const std::string name(algorithm);
  const EVP_MD* type = FetchedDigest(name);
  const ossl::MdCtxPtr ctx(EVP_MD_CTX_new());
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (!type || !ctx || EVP_DigestInit_ex(ctx.get(), type, nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), data.data(), data.size()) != 1 || EVP_DigestFinal_ex(ctx.get(), md, &len) != 1)
    ossl::Fail("Falha ao calcular o resumo " + name);
  return std::string(reinterpret_cast<char*>(md), len);
}

std::string Hmac(std::string_view algorithm, std::string_view key, std::string_view data) {
  const std::string name(algorithm);
  const EVP_MD* md = FetchedDigest(name);
  if (!md) throw ECryptoError("Algoritmo de resumo desconhecido: " + name);
  const std::unique_ptr<HMAC_CTX, HmacCtxFree> ctx(HMAC_CTX_new());
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // The library takes a key it is not given as "keep the one before", which a new context has none of.
  const char* const k = key.data() ? key.data() : "";
  if (!ctx || !HMAC_Init_ex(ctx.get(), k, static_cast<int>(key.size()), md, nullptr) ||
      !HMAC_Update(ctx.get(), reinterpret_cast<const unsigned char*>(data.data()), data.size()) ||
      !HMAC_Final(ctx.get(), out, &len))
    ossl::Fail("Falha ao calcular o HMAC " + name);
  return std::string(reinterpret_cast<char*>(out), len);
}

std::string HmacHex(std::string_view algorithm, std::string_view key, std::string_view data) {
  return ToHex(Hmac(algorithm, key, data));
}

struct DigestStream::Impl {
  ossl::MdCtxPtr ctx{EVP_MD_CTX_new()};
};

DigestStream::DigestStream(std::string_view algorithm) : impl_(std::make_unique<Impl>()) {
  const std::string name(algorithm);
  const EVP_MD* md = FetchedDigest(name);
  if (!md) throw ECryptoError("Algoritmo de resumo desconhecido: " + name);
  if (!impl_->ctx || EVP_DigestInit_ex(impl_->ctx.get(), md, nullptr) != 1)
    ossl::Fail("Falha ao iniciar o resumo " + name);
}

DigestStream::~DigestStream() = default;

void DigestStream::Update(const void* data, std::size_t size) {
  if (EVP_DigestUpdate(impl_->ctx.get(), data, size) != 1) ossl::Fail("Falha ao calcular o resumo");
}

std::string DigestStream::Final() {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_DigestFinal_ex(impl_->ctx.get(), md, &len) != 1) ossl::Fail("Falha ao calcular o resumo");
  return std::string(reinterpret_cast<char*>(md), len);
}

void Sha1Compress(std::uint32_t state[5], const unsigned char block[64]) {
  SHA_CTX c{};
  c.h0 = state[0], c.h1 = state[1], c.h2 = state[2], c.h3 = state[3], c.h4 = state[4];
  SHA1_Transform(&c, block);
  state[0] = c.h0, state[1] = c.h1, state[2] = c.h2, state[3] = c.h3, state[4] = c.h4;
  OPENSSL_cleanse(&c, sizeof c);
}

std::string Sha1Hex(std::string_view data) { return ToHex(Digest("SHA1", data)); }
std::string Sha256Hex(std::string_view data) { return ToHex(Digest("SHA256", data)); }
std::string Md5Hex(std::string_view data) { return ToHex(Digest("MD5", data)); }

}  // namespace crypto

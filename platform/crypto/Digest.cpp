#include "platform/crypto/Digest.h"

#include "platform/crypto/CryptoError.h"
#include "platform/crypto/OpenSsl.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace crypto {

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
  unsigned char md[EVP_MAX_MD_SIZE];
  size_t len = 0;
  if (EVP_Q_digest(nullptr, name.c_str(), nullptr, data.data(), data.size(), md, &len) != 1)
    ossl::Fail("Falha ao calcular o resumo " + name);
  return std::string(reinterpret_cast<char*>(md), len);
}

std::string Hmac(std::string_view algorithm, std::string_view key, std::string_view data) {
  const std::string name(algorithm);
  const EVP_MD* md = EVP_get_digestbyname(name.c_str());
  if (!md) throw ECryptoError("Algoritmo de resumo desconhecido: " + name);
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (!HMAC(md, key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
            data.size(), out, &len))
    ossl::Fail("Falha ao calcular o HMAC " + name);
  return std::string(reinterpret_cast<char*>(out), len);
}

std::string HmacHex(std::string_view algorithm, std::string_view key, std::string_view data) {
  return ToHex(Hmac(algorithm, key, data));
}

std::string Sha1Hex(std::string_view data) { return ToHex(Digest("SHA1", data)); }
std::string Sha256Hex(std::string_view data) { return ToHex(Digest("SHA256", data)); }
std::string Md5Hex(std::string_view data) { return ToHex(Digest("MD5", data)); }

}  // namespace crypto

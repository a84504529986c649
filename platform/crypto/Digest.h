#pragma once
// Message digests and HMACs as the fiscal documents and peers use them (lower-case hex or raw bytes).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace crypto {

// SHA-1 of the bytes, 40 lower-case hex characters.
std::string Sha1Hex(std::string_view data);
// SHA-256 of the bytes, 64 lower-case hex characters.
std::string Sha256Hex(std::string_view data);
// MD5 of the bytes, 32 lower-case hex characters.
std::string Md5Hex(std::string_view data);
// Raw digest bytes; algorithm is an OpenSSL digest name ("SHA1", "SHA256", "MD5"...). Raises ECryptoError for an
// unknown one.
std::string Digest(std::string_view algorithm, std::string_view data);
// Raw HMAC bytes with the key; algorithm as in Digest.
std::string Hmac(std::string_view algorithm, std::string_view key, std::string_view data);
// HMAC as lower-case hex.
std::string HmacHex(std::string_view algorithm, std::string_view key, std::string_view data);
// A digest fed in pieces; algorithm as in Digest.
class DigestStream {
 public:
  explicit DigestStream(std::string_view algorithm);
  ~DigestStream();
  DigestStream(const DigestStream&) = delete;
  DigestStream& operator=(const DigestStream&) = delete;
  void Update(const void* data, std::size_t size);
  // The raw digest; the stream is spent afterwards.
  std::string Final();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
// One SHA-1 compression step: the 64-byte block folded into the five state words.
void Sha1Compress(std::uint32_t state[5], const unsigned char block[64]);
// Bytes as lower-case hex.
std::string ToHex(std::string_view bytes);

}  // namespace crypto

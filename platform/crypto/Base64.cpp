/*
 * Turns the text layer's false return for undecodable text into an ECryptoError exception.
 */
#include "platform/crypto/Base64.h"

#include "platform/crypto/CryptoError.h"

namespace crypto {

std::string Base64Decode(std::string_view text) {
  std::string out;
  if (!rtl::TryBase64Decode(text, out)) throw ECryptoError("Texto base64 inválido");
  return out;
}

}  // namespace crypto

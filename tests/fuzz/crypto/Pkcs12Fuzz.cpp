// Loading a PKCS#12 file (certificate and key) from any bytes: a certificate or a crypto error,
// nothing else. The seeds are protected with the password "1234".
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/crypto/Certificate.h"
#include "platform/crypto/CryptoError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    const crypto::Certificate c = crypto::Certificate::FromPkcs12(bytes, "1234");
    c.Subject();
    c.SerialHex();
  } catch (const crypto::ECryptoError&) {
  }
  return 0;
}

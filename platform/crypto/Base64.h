#pragma once
// Base64 (RFC 4648, standard alphabet with padding) for certificates, signatures and wire fields.
#include <string>
#include <string_view>

namespace crypto {

// Encodes bytes; with lineLength > 0 a "\n" is put after each run of that many characters.
std::string Base64Encode(std::string_view bytes, size_t lineLength = 0);
// Decodes text, ignoring whitespace; raises ECryptoError for any other character or a bad length.
std::string Base64Decode(std::string_view text);

}  // namespace crypto

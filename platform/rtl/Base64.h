#pragma once
// Base64 (RFC 4648, standard alphabet with padding): certificates, signatures, mail parts, pictures.
#include <string>
#include <string_view>

namespace rtl {

// Encodes bytes; with lineLength > 0 a "\n" is put after each run of that many characters.
std::string Base64Encode(std::string_view bytes, size_t lineLength = 0);
// Decodes text, skipping blanks and line breaks; false for any other character outside the
// alphabet, for text after the padding, or (when padding is required) a length not a multiple of 4.
bool TryBase64Decode(std::string_view text, std::string& out, bool paddingRequired = true);

}  // namespace rtl

#pragma once
// Base64 for certificates, signatures and wire fields: the text layer's codec, raising ECryptoError.
#include <string>
#include <string_view>

#include "platform/rtl/Base64.h"

namespace crypto {

using rtl::Base64Encode;
// Decodes text, ignoring whitespace; raises ECryptoError for any other character or a bad length.
std::string Base64Decode(std::string_view text);

}  // namespace crypto

#pragma once
// Exceptions of the certificate and signature layer.
#include "platform/rtl/SysUtils.h"

namespace crypto {

// A certificate, key, hash or signature operation failed; the message says which and why.
class ECryptoError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
  const char* ClassName() const override { return "ECryptoError"; }
};

}  // namespace crypto

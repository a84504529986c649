#pragma once
// Exceptions of the run-time library.
#include <string.h>

#include <stdexcept>
#include <string>

namespace rtl {

// Base of every exception the module raises; Message() is what a user sees.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& msg) : std::runtime_error(msg) {}
  const std::string& Message() const { return msg_ = what(), msg_; }
  virtual const char* ClassName() const { return "Exception"; }

 private:
  mutable std::string msg_;
};

#define KORDA_RTL_EXCEPTION(Name, Base)                      \
  class Name : public Base {                                 \
   public:                                                   \
    using Base::Base;                                        \
    const char* ClassName() const override { return #Name; } \
  }

// The silent abort: handlers end the operation without showing anything.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
  explicit EAbort(const std::string& m) : Exception(m) {}
  const char* ClassName() const override { return "EAbort"; }
};
KORDA_RTL_EXCEPTION(EConvertError, Exception);
KORDA_RTL_EXCEPTION(EVariantError, Exception);
KORDA_RTL_EXCEPTION(EVariantTypeCastError, EVariantError);
KORDA_RTL_EXCEPTION(EInOutError, Exception);
KORDA_RTL_EXCEPTION(EListError, Exception);
KORDA_RTL_EXCEPTION(EStringListError, EListError);
KORDA_RTL_EXCEPTION(EIniFileException, Exception);
KORDA_RTL_EXCEPTION(EArgumentException, Exception);
KORDA_RTL_EXCEPTION(EStreamError, Exception);
KORDA_RTL_EXCEPTION(EFOpenError, EStreamError);
KORDA_RTL_EXCEPTION(EFCreateError, EStreamError);
KORDA_RTL_EXCEPTION(EEncodingError, Exception);

// Raises the silent abort.
[[noreturn]] void Abort();

// The system's text for an errno value ("Permission denied"), the same whatever the locale:
// std::strerror follows the process's messages locale, so under pt_BR each machine's translation
// would show in a message.
inline std::string SysErrorMessage(int aErro) {
  const char* texto = ::strerrordesc_np(aErro);
  return texto ? texto : "Unknown error " + std::to_string(aErro);
}

}  // namespace rtl

#pragma once
// Exceptions of the XML layer.
#include "platform/rtl/SysUtils.h"

namespace xml {

// Loading, selecting or writing XML failed. For a load failure Line() and Reason() tell where and why.
class EXmlError : public rtl::Exception {
 public:
  explicit EXmlError(const std::string& msg, int line = 0, std::string reason = {})
      : rtl::Exception(msg), line_(line), reason_(std::move(reason)) {}
  const char* ClassName() const override { return "EXmlError"; }
  // The line of the input where the parser stopped (1-based), or 0.
  int Line() const { return line_; }
  // The parser's own reason for the failure.
  const std::string& Reason() const { return reason_; }

 private:
  int line_;
  std::string reason_;
};

}  // namespace xml

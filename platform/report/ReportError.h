#pragma once
// Errors of the report engine and the text printer.
#include "platform/rtl/SysUtils.h"

namespace report {

// A report definition, report data or output that cannot be used; the message says why, in Portuguese.
class EReportError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
  const char* ClassName() const override { return "EReportError"; }
};

}  // namespace report

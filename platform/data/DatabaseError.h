#pragma once
// The dataset layer's exception and the routine that raises it.
#include <string>

#include "platform/rtl/SysUtils.h"

namespace data {

class TDataSet;
class TField;

// Raised by datasets and fields for every misuse and bad value (messages in Delphi's English).
class EDatabaseError : public rtl::Exception {
 public:
  using Exception::Exception;
  const char* ClassName() const override { return "EDatabaseError"; }
};

// Raises EDatabaseError; a named dataset prefixes its name ("Q_Nota: Field 'X' not found").
[[noreturn]] void DatabaseError(const std::string& message, const TDataSet* component = nullptr);

}  // namespace data

#pragma once
// Database errors with the Oracle-like codes and texts that the error window translates.
#include <string>

#include "platform/data/DatabaseError.h"

namespace db {

// An error reported by the database: Message() is "ORA-nnnnn: text", ErrorCode() the number.
class EDBEngineError : public data::EDatabaseError {
 public:
  EDBEngineError(int code, const std::string& text);
  const char* ClassName() const override { return "EDBEngineError"; }
  // The Oracle error number (1 for a unique key, 1403 for no data, 20000-20999 for packages).
  int ErrorCode() const { return code_; }
  // The text after "ORA-nnnnn: ".
  const std::string& ErrorText() const { return text_; }

 private:
  int code_;
  std::string text_;
};

// Formats "ORA-00001: text" (five-digit code).
std::string OraMessage(int code, const std::string& text);

// Raises EDBEngineError with that code and text.
[[noreturn]] void RaiseOra(int code, const std::string& text);

// Parses a message that begins "ORA-nnnnn: " into code and text; false when it does not.
bool ParseOraMessage(const std::string& msg, int& code, std::string& text);

}  // namespace db

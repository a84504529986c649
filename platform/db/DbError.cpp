/*
 * Formats and parses the "ORA-nnnnn: text" form, so an error carries its number and text both
 * separately and joined in its message.
 */
#include "platform/db/DbError.h"

#include <cctype>
#include <cstdio>

namespace db {

std::string OraMessage(int code, const std::string& text) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "ORA-%05d: ", code);
  return buf + text;
}

EDBEngineError::EDBEngineError(int code, const std::string& text)
    : data::EDatabaseError(OraMessage(code, text)), code_(code), text_(text) {}

void RaiseOra(int code, const std::string& text) { throw EDBEngineError(code, text); }

// Leaves code and text untouched on failure. "ORA-01722: invalid number" gives 1722 and "invalid
// number"; the blank after the colon is optional.
bool ParseOraMessage(const std::string& msg, int& code, std::string& text) {
  if (msg.size() < 11 || msg.compare(0, 4, "ORA-") != 0) return false;
  int c = 0;
  for (size_t i = 4; i < 9; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(msg[i]))) return false;
    c = c * 10 + (msg[i] - '0');
  }
  if (msg[9] != ':') return false;
  code = c;
  text = msg.substr(msg[10] == ' ' ? 11 : 10);
  return true;
}

}  // namespace db

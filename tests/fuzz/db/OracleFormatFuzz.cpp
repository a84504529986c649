// Oracle's TO_CHAR / TO_DATE / TO_NUMBER conversions on any mask and text: a result or an Oracle
// error, nothing else. Input: one digit choosing the conversion (0 to 4 with Brazilian settings,
// 5 to 9 with the default ones), the mask up to a line break, then the text (read as a number by
// the conversions that take one).
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/db/DbError.h"
#include "platform/db/OracleFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string in(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t nl = in.find('\n');
  const std::string mask = in.substr(0, nl);
  const std::string text = nl == std::string::npos ? std::string() : in.substr(nl + 1);
  double number = 0;
  std::from_chars(text.data(), text.data() + text.size(), number);
  static const db::NlsSettings nls[] = {db::NlsSettings::Brazilian(), db::NlsSettings{}};
  const unsigned choice = static_cast<unsigned char>(data[0] - '0');
  const db::NlsSettings& n = nls[choice / 5 % 2];
  try {
    switch (choice % 5) {
      case 0: db::OraDateToChar(number, mask, n); break;
      case 1: db::OraCharToDate(text, mask, n); break;
      case 2: db::OraNumberToChar(number, mask, n); break;
      case 3: db::OraCharToNumber(text, mask, n); break;
      default:
        db::OraNumberToText(number, n);
        db::OraAddMonths(number, static_cast<int>(text.size()) - 100);
        break;
    }
  } catch (const db::EDBEngineError&) {
  }
  return 0;
}

#include "platform/data/FieldText.h"

#include <cctype>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"

namespace data::fieldtext {

namespace {

// Fields read and write under the Brazilian settings whatever the process-wide ones say.
const rtl::TFormatSettings& Brazilian() {
  static const rtl::TFormatSettings fs = rtl::TFormatSettings::Brazilian();
  return fs;
}

// Rewrites a typed number to the plain "1234,5" form: dots grouping thousands are dropped
// ("1.234,56", "1.234"), and a lone dot without a comma is taken as the decimal point ("1.5").
// Empty when the grouping is malformed ("1.23,4").
std::optional<std::string> PlainNumber(const std::string& s) {
  const bool hasComma = s.find(',') != std::string::npos;
  std::string t;
  t.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c != '.') {
      t += c;
      continue;
    }
    size_t j = i + 1, n = 0;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j, ++n;
    const bool grouping = n == 3 && (j == s.size() || s[j] == '.' || s[j] == ',');
    if (hasComma || grouping) {
      if (n != 3) return std::nullopt;
      continue;
    }
    t += ',';
  }
  return t;
}

}  // namespace

std::string FloatToText(double v, int precision) {
  return rtl::FloatToStrF(v, rtl::TFloatFormat::ffGeneral, precision, 0, Brazilian());
}

std::optional<double> TextToFloat(const std::string& in) {
  auto plain = PlainNumber(rtl::Trim(in));
  double d = 0;
  if (!plain || !rtl::TryStrToFloat(*plain, d, Brazilian())) return std::nullopt;
  return d;
}

std::optional<long long> TextToInt(const std::string& in) {
  std::int64_t v = 0;
  if (!rtl::TryStrToInt64(rtl::Trim(in), v)) return std::nullopt;
  return v;
}

std::string CurrencyText(double v) {
  const auto& fs = Brazilian();
  return rtl::FloatToStrF(v, rtl::TFloatFormat::ffCurrency, 15, fs.CurrencyDecimals, fs);
}

std::string DateText(rtl::TDateTime v) { return rtl::DateToStr(v, Brazilian()); }
std::string TimeText(rtl::TDateTime v) { return rtl::TimeToStr(v, Brazilian()); }
std::string DateTimeText(rtl::TDateTime v) { return rtl::DateTimeToStr(v, Brazilian()); }

std::optional<rtl::TDateTime> TextToDateTime(const std::string& in) {
  const std::string s = rtl::Trim(in);
  if (s.empty()) return std::nullopt;
  rtl::TDateTime v = 0;
  if (rtl::TryStrToDateTime(s, v, Brazilian()) || rtl::TryStrToTime(s, v, Brazilian())) return v;
  // ISO dates come from XML and JSON; the zone, if any, is dropped to keep the wall-clock time.
  std::optional<int> offset;
  if (rtl::TryParseISO8601(s, v, offset)) return v;
  return std::nullopt;
}

std::string CutChars(const std::string& s, int chars) {
  if (chars <= 0 || static_cast<int>(s.size()) <= chars) return s;
  return rtl::LeftStr(s, chars);
}

}  // namespace data::fieldtext

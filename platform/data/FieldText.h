#pragma once
// Text forms of field values under the Brazilian settings (decimal comma, "dd/mm/yyyy"): the
// readings fields accept beyond the run-time library's strict parsers.
#include <optional>
#include <string>

#include "platform/rtl/Types.h"

namespace data::fieldtext {

// Shortest text of a number with up to `precision` significant digits ("1234,5", "0,1").
std::string FloatToText(double v, int precision = 15);
// Parses "1234,5", "1.234,56", "-0,5", "1e3" (a lone "." with no comma group is a decimal point).
std::optional<double> TextToFloat(const std::string& s);
// Parses a whole number with optional sign and blanks around.
std::optional<long long> TextToInt(const std::string& s);
// Money with the currency symbol and two decimals: "R$ 1.234,50", "-R$ 0,10".
std::string CurrencyText(double v);
// "dd/mm/yyyy", "hh:nn:ss" and "dd/mm/yyyy hh:nn:ss" (the time left out at midnight).
std::string DateText(rtl::TDateTime v);
std::string TimeText(rtl::TDateTime v);
std::string DateTimeText(rtl::TDateTime v);
// Parses "dd/mm/yyyy", "d/m/yy", "dd/mm/yyyy hh:nn[:ss]", "hh:nn[:ss]" and ISO "yyyy-mm-dd[Thh:nn:ss]".
std::optional<rtl::TDateTime> TextToDateTime(const std::string& s);
// Cuts UTF-8 text to at most `chars` characters (no cut for chars <= 0).
std::string CutChars(const std::string& s, int chars);

}  // namespace data::fieldtext

#pragma once
// Text forms of field values under the Brazilian settings (decimal comma, "dd/mm/yyyy"):
// the conversions fields use for AsString, Text, DisplayText and DisplayFormat.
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
// Number by a Delphi FormatFloat pattern ("#,##0.00", ",0.000", "0;-0;zero", literals, quotes).
std::string FormatFloat(const std::string& pattern, double v);
// Money with two decimals and the currency symbol: "R$ 1.234,50", "-R$ 0,10".
std::string CurrencyText(double v);
// Date-time by a Delphi FormatDateTime pattern (d dd m mm mmm yy yyyy h hh n nn s ss zzz, / :, quotes).
std::string FormatDateTime(const std::string& pattern, rtl::TDateTime v);
// "dd/mm/yyyy", "hh:nn:ss" and "dd/mm/yyyy hh:nn:ss" (the time left out at midnight).
std::string DateText(rtl::TDateTime v);
std::string TimeText(rtl::TDateTime v);
std::string DateTimeText(rtl::TDateTime v);
// Parses "dd/mm/yyyy", "d/m/yy", "dd/mm/yyyy hh:nn[:ss]", "hh:nn[:ss]" and ISO "yyyy-mm-dd[Thh:nn:ss]".
std::optional<rtl::TDateTime> TextToDateTime(const std::string& s);
// Upper-cases ASCII letters and the Latin-1 accented letters in UTF-8 (for case-free compares).
std::string UpperText(const std::string& s);
// Equality ignoring letter case (ASCII and Latin-1 accented letters), without allocating.
bool SameText(const std::string& a, const std::string& b);
// Three-way comparison ignoring letter case as SameText does.
int CompareText(const std::string& a, const std::string& b);
// Cuts UTF-8 text to at most `chars` characters.
std::string CutChars(const std::string& s, int chars);

}  // namespace data::fieldtext

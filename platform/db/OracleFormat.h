#pragma once
// Oracle's conversions between numbers, dates and text under a session's NLS settings.
#include <string>

#include "platform/db/SessionContext.h"

namespace db {

// A date as TDateTime days since 1899-12-30 (the fraction is the time of day).
using OraDate = double;

// Days for a calendar date and time; false when the date does not exist.
bool OraEncode(int y, int m, int d, int hh, int mi, int ss, OraDate& out);
// Calendar parts of a date (seconds rounded to the nearest second).
void OraDecode(OraDate v, int& y, int& m, int& d, int& hh, int& mi, int& ss);
// Day of the week, 1 = Sunday ... 7 = Saturday.
int OraDayOfWeek(OraDate v);

// TO_CHAR of a date with a mask (empty mask: the session's date format).
std::string OraDateToChar(OraDate v, const std::string& mask, const NlsSettings& nls);
// TO_DATE of a text (empty mask: the session's date format); raises the ORA error of a bad text.
OraDate OraCharToDate(const std::string& text, const std::string& mask, const NlsSettings& nls);
// TO_CHAR of a number without a mask: shortest form, no leading zero (".5"), NLS decimal.
std::string OraNumberToText(double v, const NlsSettings& nls);
// TO_CHAR of a number with a mask of 9 0 D G , . L S FM (width = mask plus a sign position).
std::string OraNumberToChar(double v, const std::string& mask, const NlsSettings& nls);
// TO_NUMBER of a text (empty mask: NLS decimal character); raises ORA-01722 for a bad text.
double OraCharToNumber(const std::string& text, const std::string& mask, const NlsSettings& nls);
// True when a TO_CHAR mask is a date mask rather than a number mask.
bool OraIsDateMask(const std::string& mask);
// ADD_MONTHS: the last day of a month maps to the last day of the target month.
OraDate OraAddMonths(OraDate v, int months);
// TRUNC of a date to a unit ("DD" default, "MM", "YYYY"/"YEAR", "HH", "MI", "D"/"DAY" week start).
OraDate OraTruncDate(OraDate v, const std::string& unit);

}  // namespace db

#pragma once
// Encoding, arithmetic, formatting and parsing of TDateTime values.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Types.h"

namespace rtl {

// Date of the given year, month and day; raises EConvertError when it does not exist.
TDateTime EncodeDate(int year, int month, int day);
// Fraction of a day for the given time; raises EConvertError when out of range.
TDateTime EncodeTime(int hour, int min, int sec, int msec);
// Date plus time in one value; raises EConvertError for an invalid part.
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
// Like EncodeDate but reports an invalid date by returning false.
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
// Like EncodeTime but reports an invalid time by returning false.
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out);
// Splits the date part into year, month (1-12) and day (1-31).
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
// Splits the time part into hour, minute, second and millisecond.
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec);
// Splits both parts at once.
void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec);
// Year, month and day of the date part.
int YearOf(TDateTime dt);
int MonthOf(TDateTime dt);
int DayOf(TDateTime dt);
// True for leap years of the Gregorian calendar.
bool IsLeapYear(int year);
// Number of days of the month (28-31).
int DaysInAMonth(int year, int month);

// Local date and time of the machine clock, to the millisecond.
TDateTime Now();
// Today at midnight.
TDateTime Date();
// The time of day only.
TDateTime Time();
// Date part only (midnight of that day) and time part only.
TDateTime DateOf(TDateTime dt);
TDateTime TimeOf(TDateTime dt);

// Adds days, keeping the time of day.
TDateTime IncDay(TDateTime dt, int days = 1);
// Adds months; the day is clamped to the last of the target month (31/01 + 1 month = 28 or 29/02).
TDateTime IncMonth(TDateTime dt, int months = 1);
// Adds years, clamping 29/02 to 28/02 in common years.
TDateTime IncYear(TDateTime dt, int years = 1);
// Adds hours, minutes or seconds.
TDateTime IncHour(TDateTime dt, std::int64_t hours = 1);
TDateTime IncMinute(TDateTime dt, std::int64_t minutes = 1);
TDateTime IncSecond(TDateTime dt, std::int64_t seconds = 1);
// Day of the week, 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime dt);
// Whole days between two moments (always positive; a partial day does not count).
int DaysBetween(TDateTime a, TDateTime b);
// Whole seconds between two moments (always positive).
std::int64_t SecondsBetween(TDateTime a, TDateTime b);
// First day of the month at 00:00:00.000 and last day at 23:59:59.999.
TDateTime StartOfTheMonth(TDateTime dt);
TDateTime EndOfTheMonth(TDateTime dt);
// The day at 00:00:00.000 and at 23:59:59.999.
TDateTime StartOfTheDay(TDateTime dt);
TDateTime EndOfTheDay(TDateTime dt);
// True when both fall on the same calendar day.
bool SameDate(TDateTime a, TDateTime b);

// Text of a date-time by a pattern: d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy h hh n nn s ss
// z zzz t tt c am/pm a/p ampm / : 'literal' "literal" (letters in either case).
std::string FormatDateTime(const std::string& fmt, TDateTime dt);
std::string FormatDateTime(const std::string& fmt, TDateTime dt, const TFormatSettings& fs);
// Date as ShortDateFormat, time as LongTimeFormat, date-time as both (time left out at midnight).
std::string DateToStr(TDateTime dt);
std::string DateToStr(TDateTime dt, const TFormatSettings& fs);
std::string TimeToStr(TDateTime dt);
std::string TimeToStr(TDateTime dt, const TFormatSettings& fs);
std::string DateTimeToStr(TDateTime dt);
std::string DateTimeToStr(TDateTime dt, const TFormatSettings& fs);

// Parses a date in the order of ShortDateFormat ("dd/mm/yyyy": 5/1/26, 05/01/2026; a missing year
// is the current one); raises EConvertError for a bad text.
TDateTime StrToDate(const std::string& s);
TDateTime StrToDate(const std::string& s, const TFormatSettings& fs);
bool TryStrToDate(const std::string& s, TDateTime& out);
bool TryStrToDate(const std::string& s, TDateTime& out, const TFormatSettings& fs);
TDateTime StrToDateDef(const std::string& s, TDateTime def);
// Parses a time "hh:nn[:ss[.zzz]]" with an optional AM/PM; raises EConvertError for a bad text.
TDateTime StrToTime(const std::string& s);
TDateTime StrToTime(const std::string& s, const TFormatSettings& fs);
bool TryStrToTime(const std::string& s, TDateTime& out);
bool TryStrToTime(const std::string& s, TDateTime& out, const TFormatSettings& fs);
TDateTime StrToTimeDef(const std::string& s, TDateTime def);
// Parses a date optionally followed by a blank and a time; raises EConvertError for a bad text.
TDateTime StrToDateTime(const std::string& s);
TDateTime StrToDateTime(const std::string& s, const TFormatSettings& fs);
bool TryStrToDateTime(const std::string& s, TDateTime& out);
bool TryStrToDateTime(const std::string& s, TDateTime& out, const TFormatSettings& fs);
TDateTime StrToDateTimeDef(const std::string& s, TDateTime def);

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar (any year, Oracle's
// negative ones too), and back.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day);
void CivilFromDays(std::int64_t days, int& year, int& month, int& day);

// Offset of the machine's local time from UTC at that local moment, in minutes (-180 in Brasília).
int LocalUtcOffsetMinutes(TDateTime local);
// Local time to UTC and back, by the machine's time zone.
TDateTime LocalToUTC(TDateTime local);
TDateTime UTCToLocal(TDateTime utc);
// "yyyy-mm-ddThh:nn:ss.zzzZ" for a UTC value, or with the machine's offset ("...-03:00") for local.
std::string DateToISO8601(TDateTime dt, bool inputIsUTC = true);
// "yyyy-mm-ddThh:nn:ss" followed by the given offset as "-03:00" (the fiscal documents' form).
std::string FormatISO8601(TDateTime dt, int offsetMinutes);
// The local time as an e-mail Date field wants it, in English whatever the locale:
// "Thu, 7 Mar 2024 14:05:09 -0300" (RFC 5322), with the machine's offset at that moment.
std::string FormatRFC5322(TDateTime local);
// "yyyy-mm-ddThh:nn:ss" without a zone.
std::string FormatISO8601(TDateTime dt);
// Parses "yyyy-mm-dd[Thh:nn[:ss[.fff]]][Z|±hh:mm|±hhmm]" into the wall-clock time written and its
// offset (none when the text has no zone); false for a bad text.
bool TryParseISO8601(const std::string& s, TDateTime& wall, std::optional<int>& offsetMinutes);
// Parses an ISO-8601 text into UTC (returnUTC) or the machine's local time; a text without zone is
// taken as UTC when returnUTC, else as local. Raises EConvertError for a bad text.
TDateTime ISO8601ToDate(const std::string& s, bool returnUTC = true);

}  // namespace rtl

/*
 * Converts TDateTime values to and from calendar fields, text and UTC. A TDateTime is a double
 * counting days from 1899-12-30, and Split and Join are the pair that turn it into whole days plus
 * milliseconds and back, including the mirrored fraction of negative values. Decoding, arithmetic
 * and pattern formatting start from Split, which raises for values outside years 1 to 9999.
 * Parsing runs a Scanner over the text and ends in TryEncodeDate and TryEncodeTime, so both
 * directions share one set of range rules. The zone functions ask the C library for the offset at
 * a given instant.
 */
#include "platform/rtl/DateUtils.h"

#include <cmath>
#include <ctime>

#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace rtl {

namespace {

// 64 bits wide so that days times milliseconds does not overflow: 50000 days are already
// 4320000000000 ms.
constexpr std::int64_t kMsPerDay = 86400000;
// 1970-01-01 in days since 1899-12-30.
constexpr std::int64_t kUnixEpoch = 25569;

// Splits a TDateTime into whole days since 1899-12-30 and milliseconds of the day. Before
// 1899-12-30 the fraction still counts forward from midnight (-1.25 is 29/12/1899 06:00).
void Split(TDateTime dt, std::int64_t& days, std::int64_t& ms) {
  // Outside 0001-01-01 .. 9999-12-31 (or NaN) there is no calendar date to give.
  if (!(dt > -693594.0 && dt < 2958466.0)) throw EConvertError("Data fora do intervalo válido: " + FloatToText(dt));
  if (dt >= 0) {
    // The whole value is rounded to milliseconds before it is divided, so a time within half a
    // millisecond of midnight carries into the next day instead of giving 24:00. 2.25 becomes
    // 194400000 ms, which is day 2 and 21600000 ms (06:00).
    auto total = static_cast<std::int64_t>(std::llround(dt * kMsPerDay));
    days = total / kMsPerDay;
    ms = total % kMsPerDay;
  } else {
    // trunc goes towards zero, so -1.25 gives day -1 and a remainder of -0.25, negated here to
    // 21600000 ms after midnight.
    days = static_cast<std::int64_t>(std::trunc(dt));
    ms = std::llround(-(dt - std::trunc(dt)) * kMsPerDay);
    if (ms >= kMsPerDay) {
      ms = 0;
      --days;
    }
  }
}

// Inverse of Split. Below day zero the time is subtracted, because the fraction's size counts
// forward from midnight: day -1 with 21600000 ms is -1.25, not -0.75.
TDateTime Join(std::int64_t days, std::int64_t ms) {
  double t = static_cast<double>(ms) / kMsPerDay;
  return days < 0 ? static_cast<double>(days) - t : static_cast<double>(days) + t;
}

// Milliseconds since 1899-12-30 00:00 on a linear time line.
std::int64_t LinearMs(TDateTime dt) {
  // Negative TDateTime values do not grow evenly with time, so differences and second arithmetic
  // go through this scale: -1.25 becomes -86400000 + 21600000 = -64800000, 18 hours before the
  // zero point.
  std::int64_t d, ms;
  Split(dt, d, ms);
  return d * kMsPerDay + ms;
}

// Inverse of LinearMs. The division is rounded down, not towards zero, so the remainder passed to
// Join stays within 0 to 86399999: -64800000 gives day -1 and 21600000 ms, hence -1.25.
TDateTime FromLinearMs(std::int64_t total) {
  std::int64_t d = total >= 0 ? total / kMsPerDay : -((-total + kMsPerDay - 1) / kMsPerDay);
  return Join(d, total - d * kMsPerDay);
}

// Being noreturn, it lets callers return a variable that is set only on the success path.
[[noreturn]] void ConvertError(const std::string& msg) { throw EConvertError(msg); }

// Pads with zeros on the left. A number longer than the width is kept whole, never cut.
std::string Pad(int v, int width) {
  std::string s = std::to_string(v);
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
  return s;
}

// Changes ASCII letters only, without regard to the locale, so the bytes of UTF-8 text pass
// through unaltered.
char Up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// The length test comes first, so the loop never reads past the end of s. A word cut short by the
// end of the text does not match.
bool StartsNoCase(const std::string& s, std::size_t i, std::string_view word) {
  if (i + word.size() > s.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (Up(s[i + k]) != Up(word[k])) return false;
  return true;
}

void AppendFormatted(std::string& out, const std::string& fmt, TDateTime dt, const TFormatSettings& fs, int depth);

// The caller must already have matched one of the three markers at i, since the last branch
// assumes ampm without testing. For am/pm and a/p the output is copied from the pattern and so
// keeps its letter case; ampm takes the texts from the settings. i is moved past the marker.
void AppendTwelveHourMarker(std::string& out, const std::string& fmt, std::size_t& i, int hour,
                            const TFormatSettings& fs) {
  if (StartsNoCase(fmt, i, "am/pm")) {
    std::string t = fmt.substr(i, 5);
    out += hour < 12 ? t.substr(0, 2) : t.substr(3, 2);
    i += 5;
  } else if (StartsNoCase(fmt, i, "a/p")) {
    out += hour < 12 ? fmt[i] : fmt[i + 2];
    i += 3;
  } else {  // ampm
    out += hour < 12 ? fs.TimeAMString : fs.TimePMString;
    i += 4;
  }
}

// Tells the hour code whether to write a 12-hour value, which it must know before the marker
// itself is reached. Only the rest of the same pattern is searched.
bool IsTwelveHourAhead(const std::string& fmt, std::size_t i) {
  char quote = 0;
  for (; i < fmt.size(); ++i) {
    // Quoted text is skipped, so a literal that happens to contain a/p does not switch the hour to
    // 12-hour form.
    if (quote) {
      if (fmt[i] == quote) quote = 0;
    } else if (fmt[i] == '"' || fmt[i] == '\'') {
      quote = fmt[i];
    } else if (StartsNoCase(fmt, i, "am/pm") || StartsNoCase(fmt, i, "a/p") || StartsNoCase(fmt, i, "ampm")) {
      return true;
    }
  }
  return false;
}

// Walks the pattern once, appending to out. Each run of equal letters is one code; the codes c,
// ddddd, dddddd, t and tt call this method again with a pattern from the settings.
void AppendFormatted(std::string& out, const std::string& fmt, TDateTime dt, const TFormatSettings& fs, int depth) {
  // The first call has depth 0 and each nested pattern adds one, so a self-referring pattern stops
  // adding text after two nested levels instead of recursing without end.
  if (depth > 2) return;  // a settings pattern naming itself
  int y, mo, d, h, mi, s, ms;
  DecodeDateTime(dt, y, mo, d, h, mi, s, ms);
  // Set by an hour code and still set after a separator or a literal, so the m codes in "hh:mm"
  // are read as minutes. Day, month, year, minute and second codes clear it, which makes the mm in
  // "yyyy-mm" a month.
  bool afterHour = false;
  std::size_t i = 0;
  while (i < fmt.size()) {
    char c = fmt[i];
    char u = Up(c);
    std::size_t run = 1;
    while (i + run < fmt.size() && Up(fmt[i + run]) == u) ++run;
    switch (u) {
      case '"':
      case '\'': {
        auto close = fmt.find(c, i + 1);
        // An unclosed quote makes the rest of the pattern literal. i then lands beyond the end,
        // which ends the loop.
        if (close == std::string::npos) close = fmt.size();
        out += fmt.substr(i + 1, close - i - 1);
        i = close + 1;
        continue;
      }
      case 'C':
        AppendFormatted(out, fs.ShortDateFormat, dt, fs, depth + 1);
        if (h || mi || s || ms) {
          out += ' ';
          AppendFormatted(out, fs.LongTimeFormat, dt, fs, depth + 1);
        }
        i += 1;
        continue;
      case 'D': {
        // Runs are capped at the longest known code. Letters beyond the cap stay in the pattern
        // and are read as a new code on the next pass.
        run = std::min<std::size_t>(run, 6);
        // DayOfWeek gives 1 for Sunday, while the name tables are indexed from 0.
        int dow = DayOfWeek(dt) - 1;
        if (run == 1) out += std::to_string(d);
        else if (run == 2) out += Pad(d, 2);
        else if (run == 3) out += fs.ShortDayNames[dow];
        else if (run == 4) out += fs.LongDayNames[dow];
        else AppendFormatted(out, run == 5 ? fs.ShortDateFormat : fs.LongDateFormat, dt, fs, depth + 1);
        i += run;
        afterHour = false;
        continue;
      }
      case 'M':
        run = std::min<std::size_t>(run, 4);
        if (afterHour && run <= 2) out += run == 1 ? std::to_string(mi) : Pad(mi, 2);  // "hh:mm" means minutes
        else if (run == 1) out += std::to_string(mo);
        else if (run == 2) out += Pad(mo, 2);
        else if (run == 3) out += fs.ShortMonthNames[mo - 1];
        else out += fs.LongMonthNames[mo - 1];
        i += run;
        afterHour = false;
        continue;
      case 'Y':
        // One or two letters give the last two digits (2026 as 26); three or more give at least
        // four digits (year 50 as 0050).
        out += run <= 2 ? Pad(y % 100, 2) : Pad(y, 4);
        i += run;
        afterHour = false;
        continue;
      case 'H': {
        run = std::min<std::size_t>(run, 2);
        int hh = h;
        if (IsTwelveHourAhead(fmt, i + run)) {
          // Hours 0 and 12 both leave remainder 0 and are written as 12; 14 is written as 2.
          hh = h % 12;
          if (hh == 0) hh = 12;
        }
        out += run == 1 ? std::to_string(hh) : Pad(hh, 2);
        i += run;
        afterHour = true;
        continue;
      }
      case 'N':
        run = std::min<std::size_t>(run, 2);
        out += run == 1 ? std::to_string(mi) : Pad(mi, 2);
        i += run;
        afterHour = false;
        continue;
      case 'S':
        run = std::min<std::size_t>(run, 2);
        out += run == 1 ? std::to_string(s) : Pad(s, 2);
        i += run;
        afterHour = false;
        continue;
      case 'Z':
        run = std::min<std::size_t>(run, 3);
        // Two letters give three digits just as three do; only a single z leaves out the leading
        // zeros.
        out += run == 1 ? std::to_string(ms) : Pad(ms, 3);
        i += run;
        continue;
      case 'T':
        run = std::min<std::size_t>(run, 2);
        AppendFormatted(out, run == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, dt, fs, depth + 1);
        i += run;
        continue;
      case 'A':
        if (StartsNoCase(fmt, i, "am/pm") || StartsNoCase(fmt, i, "a/p") || StartsNoCase(fmt, i, "ampm")) {
          AppendTwelveHourMarker(out, fmt, i, h, fs);
          continue;
        }
        // An a that starts no marker is ordinary text.
        out += c;
        ++i;
        continue;
      case '/':
        // The slash, like the colon below, stands for the separator in the settings. A pattern
        // that needs the character itself must quote it or use settings that hold it.
        out += fs.DateSeparator;
        ++i;
        continue;
      case ':':
        out += fs.TimeSeparator;
        ++i;
        continue;
      default: out += c; ++i;
    }
  }
}

// ---- Parsing --------------------------------------------------------------------------------

struct Scanner {
  // Held by reference, so the text must outlive the scanner.
  const std::string& s;
  std::size_t i = 0;
  void SkipBlanks() {
    while (i < s.size() && s[i] == ' ') ++i;
  }
  // Reads at most maxLen digits and leaves any others for the next read. The small limits used by
  // the callers keep v from overflowing. With no digit at the position it returns false and does
  // not move; len lets callers tell "26" from "0026".
  bool Number(int& v, int& len, int maxLen) {
    len = 0;
    v = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && len < maxLen) v = v * 10 + (s[i++] - '0'), ++len;
    return len > 0;
  }
  // Moves forward only on a match, so calls can be chained with || to try alternatives.
  bool Char(char c) {
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
  bool AtEnd() const { return i >= s.size(); }
};

// Order of day, month and year in the short date pattern.
enum class DateOrder { DMY, MDY, YMD };

// The first d, m or y in the pattern decides, in either case; a pattern with none of them counts
// as day first.
DateOrder OrderOf(const std::string& fmt) {
  for (char c : fmt) {
    char u = Up(c);
    if (u == 'D') return DateOrder::DMY;
    if (u == 'M') return DateOrder::MDY;
    if (u == 'Y') return DateOrder::YMD;
  }
  return DateOrder::DMY;
}

int CurrentYear() {
  int y, m, d;
  DecodeDate(Date(), y, m, d);
  return y;
}

// Reads two or three numbers of up to four digits joined by the date separator. It does not look
// at what follows them; ParseAll rejects leftovers.
bool ScanDate(Scanner& sc, TDateTime& out, const TFormatSettings& fs) {
  sc.SkipBlanks();
  int n[3], len[3];
  int count = 0;
  if (!sc.Number(n[0], len[0], 4)) return false;
  count = 1;
  while (count < 3 && sc.Char(fs.DateSeparator)) {
    if (!sc.Number(n[count], len[count], 4)) return false;
    ++count;
  }
  if (count < 2) return false;
  DateOrder order = OrderOf(fs.ShortDateFormat);
  if (count == 3 && len[0] > 2) order = DateOrder::YMD;  // "2026/12/17" reads year first
  int y, m, d, yLen;
  // With two numbers the year is the current one, and only a day-first pattern reads the day
  // first; the other two orders read month, then day.
  if (count == 2) {
    y = CurrentYear();
    yLen = 4;
    if (order == DateOrder::MDY) m = n[0], d = n[1];
    else if (order == DateOrder::YMD) m = n[0], d = n[1];
    else d = n[0], m = n[1];
  } else if (order == DateOrder::DMY) {
    d = n[0], m = n[1], y = n[2], yLen = len[2];
  } else if (order == DateOrder::MDY) {
    m = n[0], d = n[1], y = n[2], yLen = len[2];
  } else {
    y = n[0], yLen = len[0], m = n[1], d = n[2];
  }
  if (yLen <= 2) {
    // Two-digit years fall in the window that ends TwoDigitYearCenturyWindow years ahead.
    int base = CurrentYear() - fs.TwoDigitYearCenturyWindow;
    // The year is first placed in the century of base, then moved up by 100 if it falls before
    // base. With the current year 2026 and a window of 50, base is 1976: 80 becomes 1980, while 75
    // becomes 1975 and then 2075. A window of 0 keeps the current century.
    y += base / 100 * 100;
    if (fs.TwoDigitYearCenturyWindow > 0 && y < base) y += 100;
  }
  // Rejects days that do not exist, such as 31/04, whatever order the numbers came in.
  return TryEncodeDate(y, m, d, out);
}

bool ScanTime(Scanner& sc, TDateTime& out, const TFormatSettings& fs) {
  sc.SkipBlanks();
  int h = 0, mi = 0, s = 0, ms = 0, len;
  if (!sc.Number(h, len, 2)) return false;
  bool hasMinutes = false;
  if (sc.Char(fs.TimeSeparator)) {
    if (!sc.Number(mi, len, 2)) return false;
    hasMinutes = true;
    if (sc.Char(fs.TimeSeparator)) {
      if (!sc.Number(s, len, 2)) return false;
      if (sc.Char('.') || sc.Char(fs.DecimalSeparator)) {
        int digits;
        // The fraction is scaled by its digit count: "5" is one digit and becomes 500 ms, "05"
        // becomes 50 ms. Digits after the third are dropped, not rounded.
        if (!sc.Number(ms, digits, 3)) return false;
        while (digits++ < 3) ms *= 10;
        while (!sc.AtEnd() && sc.s[sc.i] >= '0' && sc.s[sc.i] <= '9') ++sc.i;  // beyond milliseconds
      }
    }
  }
  sc.SkipBlanks();
  bool marker = false;
  // Converts h to the 24-hour clock when the word stands at the current position. 12 AM becomes 0
  // and 12 PM stays 12, because 12 % 12 is 0 before the 12 is added. An empty word from the
  // settings never matches.
  auto tryMarker = [&](const std::string& word, bool pm) {
    if (word.empty() || !StartsNoCase(sc.s, sc.i, word)) return false;
    sc.i += word.size();
    if (h < 1 || h > 12) return (marker = false, false);
    h = pm ? (h % 12) + 12 : h % 12;
    return marker = true;
  };
  if (!tryMarker("AM", false) && !tryMarker("PM", true) && !tryMarker(fs.TimeAMString, false))
    tryMarker(fs.TimePMString, true);
  // A bare number is not a time: "3 PM" passes, "3" does not.
  if (!hasMinutes && !marker) return false;
  return TryEncodeTime(h, mi, s, ms, out);
}

// Shared by the date, time and date-time parsers. A date-time may leave out the time, which is
// then midnight, but a time-only parse fails on blank text. out is written only on success.
bool ParseAll(const std::string& s, TDateTime& out, const TFormatSettings& fs, bool date, bool time) {
  Scanner sc{s};
  TDateTime d = 0, t = 0;
  if (date && !ScanDate(sc, d, fs)) return false;
  sc.SkipBlanks();
  if (time && !sc.AtEnd()) {
    if (!ScanTime(sc, t, fs)) return false;
    sc.SkipBlanks();
  } else if (time && !date) {
    return false;
  }
  // Text left over after the expected parts makes the whole parse fail.
  if (!sc.AtEnd()) return false;
  out = d < 0 ? d - t : d + t;
  return true;
}

}  // namespace

// Counts years from 1 March, so the leap day is the last day of the year and month lengths follow
// one formula. Blocks of 400 years always have 146097 days. For 2000-03-01 the block is 5 and the
// day within it 0, so the result is 5 * 146097 - 719468 = 11017. Month and day are not checked
// here; TryEncodeDate does that before calling.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  y -= m <= 2;
  // Subtracting 399 first makes the division round down for negative years, so yoe stays within 0
  // to 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Undoes DaysFromCivil with the same March-based years: 11017 + 719468 = 730485, which is block 5,
// day 0, hence 2000-03-01.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Leap days are taken out before dividing by 365; without that, the last days of a block would
  // be counted into a later year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the March-based year before, so one is added back for them.
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// ---- Encoding and decoding ----------------------------------------------------------------

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInAMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // An impossible month gives 0 days instead of reading outside the table.
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// out is left alone when the date is refused. The sum moves the count from 1970 to the 1899 base:
// 1970-01-01 is 0 + 25569.
bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month)) return false;
  out = static_cast<double>(DaysFromCivil(year, month, day) + kUnixEpoch);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime d;
  if (!TryEncodeDate(year, month, day, d))
    ConvertError("Data inválida: " + Pad(day, 2) + "/" + Pad(month, 2) + "/" + Pad(year, 4));
  return d;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out) {
  // 24:00:00.000 is accepted as the end of the day, as Delphi does.
  bool endOfDay = hour == 24 && min == 0 && sec == 0 && msec == 0;
  if (!endOfDay && (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999))
    return false;
  // 06:00 is 21600000 ms, or 0.25. The accepted 24:00 gives exactly 1.0, a full day.
  out = static_cast<double>(((hour * 60 + min) * 60 + sec) * 1000LL + msec) / kMsPerDay;
  return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
  TDateTime t;
  if (!TryEncodeTime(hour, min, sec, msec, t))
    ConvertError("Hora inválida: " + Pad(hour, 2) + ":" + Pad(min, 2) + ":" + Pad(sec, 2) + "." + Pad(msec, 3));
  return t;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
  TDateTime d = EncodeDate(year, month, day);
  TDateTime t = EncodeTime(hour, min, sec, msec);
  // For dates before 1899-12-30 the time is subtracted, the same convention as in Join.
  return d < 0 ? d - t : d + t;
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day) {
  std::int64_t days, ms;
  Split(dt, days, ms);
  CivilFromDays(days - kUnixEpoch, year, month, day);
}

void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec) {
  std::int64_t days, ms;
  Split(dt, days, ms);
  msec = static_cast<int>(ms % 1000);
  sec = static_cast<int>(ms / 1000 % 60);
  min = static_cast<int>(ms / 60000 % 60);
  // No remainder is needed for the hour, as Split keeps ms below one day.
  hour = static_cast<int>(ms / 3600000);
}

void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec) {
  DecodeDate(dt, year, month, day);
  DecodeTime(dt, hour, min, sec, msec);
}

int YearOf(TDateTime dt) {
  int y, m, d;
  DecodeDate(dt, y, m, d);
  return y;
}
int MonthOf(TDateTime dt) {
  int y, m, d;
  DecodeDate(dt, y, m, d);
  return m;
}
int DayOf(TDateTime dt) {
  int y, m, d;
  DecodeDate(dt, y, m, d);
  return d;
}

// ---- Clock --------------------------------------------------------------------------------

TDateTime Now() {
  // All fields come from one clock reading, so date and time cannot fall on different sides of
  // midnight.
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  // tm counts years from 1900 and months from 0. Seconds can be 60 in a leap second, which
  // EncodeTime would refuse, so they are held at 59.
  return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59),
                        static_cast<int>(ts.tv_nsec / 1000000));
}

TDateTime Date() { return DateOf(Now()); }
TDateTime Time() { return TimeOf(Now()); }

TDateTime DateOf(TDateTime dt) {
  std::int64_t days, ms;
  Split(dt, days, ms);
  return static_cast<double>(days);
}

// The result is never negative, even for dates before 1899-12-30: -1.25 gives 0.25.
TDateTime TimeOf(TDateTime dt) {
  std::int64_t days, ms;
  Split(dt, days, ms);
  return static_cast<double>(ms) / kMsPerDay;
}

// ---- Arithmetic ---------------------------------------------------------------------------

TDateTime IncDay(TDateTime dt, int days) {
  std::int64_t d, ms;
  Split(dt, d, ms);
  // Adding to the day count keeps the time when the sign changes: -1.25 plus 2 days is 1.25
  // (06:00), where plain addition would give 0.75 (18:00).
  return Join(d + days, ms);
}

TDateTime IncMonth(TDateTime dt, int months) {
  int y, m, d;
  DecodeDate(dt, y, m, d);
  // Months are counted from year 0 so that year changes need no special case: January 2024 plus 1
  // is 24289, which is 2024 and remainder 1, February. The day is then cut from 31 to 29.
  // EncodeDate raises if the year leaves 1 to 9999.
  std::int64_t total = static_cast<std::int64_t>(y) * 12 + (m - 1) + months;
  int ny = static_cast<int>(total / 12), nm = static_cast<int>(total % 12) + 1;
  d = std::min(d, DaysInAMonth(ny, nm));
  std::int64_t days, ms;
  Split(dt, days, ms);
  return Join(static_cast<std::int64_t>(EncodeDate(ny, nm, d)), ms);
}

TDateTime IncYear(TDateTime dt, int years) { return IncMonth(dt, years * 12); }

TDateTime IncHour(TDateTime dt, std::int64_t hours) { return IncSecond(dt, hours * 3600); }
TDateTime IncMinute(TDateTime dt, std::int64_t minutes) { return IncSecond(dt, minutes * 60); }

// Works in whole milliseconds on the linear scale, so steps across 1899-12-30 come out right and
// the hour and minute versions share it.
TDateTime IncSecond(TDateTime dt, std::int64_t seconds) { return FromLinearMs(LinearMs(dt) + seconds * 1000); }

int DayOfWeek(TDateTime dt) {
  std::int64_t days, ms;
  Split(dt, days, ms);
  // 1899-12-30 was a Saturday.
  std::int64_t w = (days + 6) % 7;
  // The remainder is negative for days before -6, so it is moved back into 0 to 6. Day 0 gives 6
  // and returns 7, Saturday.
  if (w < 0) w += 7;
  return static_cast<int>(w) + 1;
}

// Counts full 24-hour spans, not calendar days: from 23:00 to 01:00 the next day is 0.
int DaysBetween(TDateTime a, TDateTime b) {
  std::int64_t diff = LinearMs(a) - LinearMs(b);
  if (diff < 0) diff = -diff;
  return static_cast<int>(diff / kMsPerDay);
}

std::int64_t SecondsBetween(TDateTime a, TDateTime b) {
  std::int64_t diff = LinearMs(a) - LinearMs(b);
  if (diff < 0) diff = -diff;
  return diff / 1000;
}

TDateTime StartOfTheMonth(TDateTime dt) {
  int y, m, d;
  DecodeDate(dt, y, m, d);
  return EncodeDate(y, m, 1);
}

TDateTime EndOfTheMonth(TDateTime dt) {
  int y, m, d;
  DecodeDate(dt, y, m, d);
  return EncodeDateTime(y, m, DaysInAMonth(y, m), 23, 59, 59, 999);
}

TDateTime StartOfTheDay(TDateTime dt) { return DateOf(dt); }

TDateTime EndOfTheDay(TDateTime dt) {
  int y, m, d;
  DecodeDate(dt, y, m, d);
  return EncodeDateTime(y, m, d, 23, 59, 59, 999);
}

// Exact comparison of doubles works here because DateOf returns whole numbers.
bool SameDate(TDateTime a, TDateTime b) { return DateOf(a) == DateOf(b); }

// ---- Text ---------------------------------------------------------------------------------

std::string FormatDateTime(const std::string& fmt, TDateTime dt) { return FormatDateTime(fmt, dt, FormatSettings()); }

std::string FormatDateTime(const std::string& fmt, TDateTime dt, const TFormatSettings& fs) {
  std::string out;
  // An empty pattern is treated as "c", the short date followed by the time unless it is midnight.
  AppendFormatted(out, fmt.empty() ? std::string("c") : fmt, dt, fs, 0);
  return out;
}

std::string DateToStr(TDateTime dt) { return DateToStr(dt, FormatSettings()); }
std::string DateToStr(TDateTime dt, const TFormatSettings& fs) { return FormatDateTime(fs.ShortDateFormat, dt, fs); }
std::string TimeToStr(TDateTime dt) { return TimeToStr(dt, FormatSettings()); }
std::string TimeToStr(TDateTime dt, const TFormatSettings& fs) { return FormatDateTime(fs.LongTimeFormat, dt, fs); }
std::string DateTimeToStr(TDateTime dt) { return DateTimeToStr(dt, FormatSettings()); }
std::string DateTimeToStr(TDateTime dt, const TFormatSettings& fs) { return FormatDateTime("c", dt, fs); }

bool TryStrToDate(const std::string& s, TDateTime& out) { return TryStrToDate(s, out, FormatSettings()); }
bool TryStrToDate(const std::string& s, TDateTime& out, const TFormatSettings& fs) {
  return ParseAll(s, out, fs, true, false);
}
TDateTime StrToDate(const std::string& s) { return StrToDate(s, FormatSettings()); }
TDateTime StrToDate(const std::string& s, const TFormatSettings& fs) {
  TDateTime d;
  if (!TryStrToDate(s, d, fs)) ConvertError("'" + s + "' não é uma data válida");
  return d;
}
TDateTime StrToDateDef(const std::string& s, TDateTime def) {
  TDateTime d;
  return TryStrToDate(s, d) ? d : def;
}

bool TryStrToTime(const std::string& s, TDateTime& out) { return TryStrToTime(s, out, FormatSettings()); }
bool TryStrToTime(const std::string& s, TDateTime& out, const TFormatSettings& fs) {
  return ParseAll(s, out, fs, false, true);
}
TDateTime StrToTime(const std::string& s) { return StrToTime(s, FormatSettings()); }
TDateTime StrToTime(const std::string& s, const TFormatSettings& fs) {
  TDateTime d;
  if (!TryStrToTime(s, d, fs)) ConvertError("'" + s + "' não é uma hora válida");
  return d;
}
TDateTime StrToTimeDef(const std::string& s, TDateTime def) {
  TDateTime d;
  return TryStrToTime(s, d) ? d : def;
}

bool TryStrToDateTime(const std::string& s, TDateTime& out) { return TryStrToDateTime(s, out, FormatSettings()); }
bool TryStrToDateTime(const std::string& s, TDateTime& out, const TFormatSettings& fs) {
  return ParseAll(s, out, fs, true, true);
}
TDateTime StrToDateTime(const std::string& s) { return StrToDateTime(s, FormatSettings()); }
TDateTime StrToDateTime(const std::string& s, const TFormatSettings& fs) {
  TDateTime d;
  if (!TryStrToDateTime(s, d, fs)) ConvertError("'" + s + "' não é uma data e hora válida");
  return d;
}
TDateTime StrToDateTimeDef(const std::string& s, TDateTime def) {
  TDateTime d;
  return TryStrToDateTime(s, d) ? d : def;
}

// ---- Time zones and ISO 8601 --------------------------------------------------------------

namespace {
// Only moves the zero point to 1970 and the unit to seconds; no zone is applied, so a local value
// gives local seconds.
std::int64_t ToUnixSeconds(TDateTime dt) { return (LinearMs(dt) - kUnixEpoch * kMsPerDay) / 1000; }
int OffsetOfUtcSeconds(std::int64_t utc) {
  time_t t = static_cast<time_t>(utc);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm_gmtoff is in seconds east of UTC and includes daylight saving time: -10800 gives -180.
  return static_cast<int>(tm.tm_gmtoff / 60);
}
}  // namespace

int LocalUtcOffsetMinutes(TDateTime local) {
  // Guess with the offset at the local moment read as UTC, then settle on the offset that maps back.
  std::int64_t asUtc = ToUnixSeconds(local);
  int off = OffsetOfUtcSeconds(asUtc);
  // The offset must be looked up at the real UTC instant, which matters near a daylight saving
  // change. With -180, local noon is first looked up as 12:00 UTC, then again at 15:00 UTC.
  int off2 = OffsetOfUtcSeconds(asUtc - off * 60);
  return off2;
}

TDateTime LocalToUTC(TDateTime local) { return IncMinute(local, -LocalUtcOffsetMinutes(local)); }

// One lookup is enough here, since the value is already UTC.
TDateTime UTCToLocal(TDateTime utc) { return IncMinute(utc, OffsetOfUtcSeconds(ToUnixSeconds(utc))); }

namespace {
// Built once on first use. Fixed settings keep separators and names in the exchange formats
// independent of the user's own settings.
const TFormatSettings& InvariantSettings() {
  static const TFormatSettings fs = TFormatSettings::Invariant();
  return fs;
}
}  // namespace

// The T is quoted because a bare t is the pattern code for the short time.
std::string FormatISO8601(TDateTime dt) { return FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", dt, InvariantSettings()); }

std::string FormatISO8601(TDateTime dt, int offsetMinutes) {
  // The sign is written separately from the size, so -30 gives "-00:30" and does not lose its
  // minus. dt is not shifted; it must already be the wall-clock time at that offset.
  int a = std::abs(offsetMinutes);
  return FormatISO8601(dt) + (offsetMinutes < 0 ? "-" : "+") + Pad(a / 60, 2) + ":" + Pad(a % 60, 2);
}

std::string FormatRFC5322(TDateTime local) {
  const int off = LocalUtcOffsetMinutes(local), a = std::abs(off);
  return FormatDateTime("ddd, d mmm yyyy hh:nn:ss", local, InvariantSettings()) + (off < 0 ? " -" : " +") +
         Pad(a / 60, 2) + Pad(a % 60, 2);
}

std::string DateToISO8601(TDateTime dt, bool inputIsUTC) {
  std::string base = FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss.zzz", dt, InvariantSettings());
  if (inputIsUTC) return base + "Z";
  int off = LocalUtcOffsetMinutes(dt);
  // A local time with offset zero is written with Z, the same as a UTC value.
  if (off == 0) return base + "Z";
  int a = std::abs(off);
  return base + (off < 0 ? "-" : "+") + Pad(a / 60, 2) + ":" + Pad(a % 60, 2);
}

// Field widths are strict, unlike in ScanDate: "2024-3-7" is refused. Both outputs are written
// only when the whole text is valid.
bool TryParseISO8601(const std::string& s, TDateTime& wall, std::optional<int>& offsetMinutes) {
  Scanner sc{s};
  int y, mo, d, len;
  if (!sc.Number(y, len, 4) || len != 4 || !sc.Char('-')) return false;
  if (!sc.Number(mo, len, 2) || len != 2 || !sc.Char('-')) return false;
  if (!sc.Number(d, len, 2) || len != 2) return false;
  TDateTime date;
  if (!TryEncodeDate(y, mo, d, date)) return false;
  int h = 0, mi = 0, sec = 0, ms = 0;
  std::optional<int> off;
  if (sc.Char('T') || sc.Char(' ')) {
    if (!sc.Number(h, len, 2) || len != 2 || !sc.Char(':')) return false;
    if (!sc.Number(mi, len, 2) || len != 2) return false;
    if (sc.Char(':')) {
      if (!sc.Number(sec, len, 2) || len != 2) return false;
      if (sc.Char('.') || sc.Char(',')) {
        int digits;
        if (!sc.Number(ms, digits, 3)) return false;
        while (digits++ < 3) ms *= 10;
        while (!sc.AtEnd() && s[sc.i] >= '0' && s[sc.i] <= '9') ++sc.i;
      }
    }
    // A zone is looked for only after a time, so a date alone followed by Z fails the end test. An
    // empty off means no zone was written, which differs from an offset of 0.
    if (sc.Char('Z') || sc.Char('z')) {
      off = 0;
    } else if (!sc.AtEnd() && (s[sc.i] == '+' || s[sc.i] == '-')) {
      bool neg = s[sc.i++] == '-';
      int oh, om = 0;
      if (!sc.Number(oh, len, 2) || len != 2) return false;
      sc.Char(':');
      if (!sc.AtEnd() && (!sc.Number(om, len, 2) || len != 2)) return false;
      if (oh > 18 || om > 59) return false;
      // The sign covers hours and minutes together: "-03:30" is -(3 * 60 + 30) = -210.
      off = (neg ? -1 : 1) * (oh * 60 + om);
    }
  }
  if (!sc.AtEnd()) return false;
  TDateTime time;
  if (!TryEncodeTime(h, mi, sec, ms, time)) return false;
  wall = date + time;
  offsetMinutes = off;
  return true;
}

TDateTime ISO8601ToDate(const std::string& s, bool returnUTC) {
  TDateTime wall;
  std::optional<int> off;
  if (!TryParseISO8601(s, wall, off)) ConvertError("'" + s + "' não é uma data e hora ISO 8601 válida");
  // Without a zone there is nothing to convert, so the written time is returned whichever form was
  // asked for.
  if (!off) return wall;
  // UTC is the wall time minus its offset: 14:05 at -03:00 has off -180, so 180 minutes are added,
  // giving 17:05.
  TDateTime utc = IncMinute(wall, -*off);
  return returnUTC ? utc : UTCToLocal(utc);
}

}  // namespace rtl

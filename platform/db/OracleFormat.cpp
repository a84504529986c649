/*
 * Converts dates and numbers to and from text by Oracle-style masks, and does month arithmetic and
 * truncation on dates. A date is a double counting days from 1899-12-30, with the time as the
 * fraction; OraEncode and OraDecode translate between it and calendar parts, and the other date
 * routines build on them. Masks are scanned left to right, with longer elements tested before
 * their own prefixes. An empty date mask falls back to the session's date format, and the session
 * settings also supply separators, currency and the language of names. Bad input raises the
 * matching ORA error through RaiseOra.
 */
#include "platform/db/OracleFormat.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/db/DbError.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/StrUtils.h"

namespace db {
namespace {

using rtl::CivilFromDays;
using rtl::DaysFromCivil;
// 1899-12-30 relative to 1970-01-01.
const long long kEpoch = -25569;

// The month must already be 1 to 12, since it indexes the table. Centuries are leap only when
// divisible by 400: February has 28 days in 1900 and 29 in 2000.
int DaysIn(int y, int m) {
  static const int dm[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : dm[m - 1];
}

// Names are stored in upper case because CaseLike derives the other cases from them and StartsCI
// compares against upper-case words. Month tables are indexed by month - 1.
const char* kMonthsPt[] = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                           "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
const char* kMonPt[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
// Sunday comes first, so the index is OraDayOfWeek - 1.
const char* kDaysPt[] = {"DOMINGO",      "SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA",
                         "QUINTA-FEIRA", "SEXTA-FEIRA",   "SÁBADO"};
const char* kMonthsEn[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                           "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
const char* kMonEn[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
const char* kDaysEn[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};

// A substring test, so "BRAZILIAN PORTUGUESE" qualifies too; other languages get the English
// names.
bool Portuguese(const NlsSettings& n) { return n.language.find("PORTUGUESE") != std::string::npos; }

size_t Utf8Len(const std::string& s) { return rtl::Utf8Length(s); }

// Case of a name element follows the mask: "MONTH" upper, "Month" capitalised, "month" lower.
std::string CaseLike(const std::string& upperName, const std::string& maskTok) {
  // The first two letters of the mask element decide the case, so the element must not be empty.
  bool first = std::isupper(static_cast<unsigned char>(maskTok[0]));
  bool second = maskTok.size() > 1 && std::isupper(static_cast<unsigned char>(maskTok[1]));
  if (first && second) return upperName;
  std::string r;
  bool atStart = true;
  for (size_t i = 0; i < upperName.size(); ++i) {
    unsigned char c = upperName[i];
    if (c == 0xC3 && i + 1 < upperName.size()) {  // Ç, Á: lower by +0x20 on the second byte
      unsigned char c2 = upperName[i + 1];
      r += static_cast<char>(c);
      r += static_cast<char>((atStart && first) ? c2 : (c2 >= 0x80 && c2 <= 0x9E ? c2 + 0x20 : c2));
      ++i;
      atStart = false;
      continue;
    }
    if (std::isalpha(c)) {
      r += static_cast<char>((atStart && first) ? c : std::tolower(c));
      atStart = false;
    } else {
      r += static_cast<char>(c);
      // A hyphen does not start a new capital: "Day" gives "Segunda-feira".
      atStart = (c == '-' || c == ' ') ? false : atStart;
    }
  }
  return r;
}

// Width counts characters, not bytes: "MARÇO" is 6 bytes in UTF-8 but 5 characters, so a width of
// 9 adds 4 blanks. Longer text is not cut.
std::string Pad(const std::string& s, size_t width) {
  size_t l = Utf8Len(s);
  return l >= width ? s : s + std::string(width - l, ' ');
}

std::string Num(int v, int width) {
  char b[16];
  std::snprintf(b, sizeof b, "%0*d", width, v);
  return b;
}

// The dates Oracle holds: 1 January 4712 BC (year -4711 counted astronomically) to the last
// second of 9999.
const double kFirstDay = static_cast<double>(DaysFromCivil(-4711, 1, 1) - kEpoch);
// Half a second short of year 10000, because OraDecode rounds to the nearest second and a later
// value would round up into that year.
const double kLastDay = static_cast<double>(DaysFromCivil(10000, 1, 1) - kEpoch) - 0.5 / 86400.0;

// The year as written without a sign: year 0 is 1 BC, -1 is 2 BC.
int YearOfEra(int y) { return y > 0 ? y : 1 - y; }

[[noreturn]] void RaiseYearRange() { RaiseOra(1841, "(full) year must be between -4713 and +9999, and not be 0"); }

// The word w must be in upper case; only the text side is folded. Text that ends before the word
// does is a mismatch, so callers may pass a position at or past the end.
bool StartsCI(const std::string& s, size_t i, const char* w) {
  for (size_t k = 0; w[k]; ++k)
    if (i + k >= s.size() || std::toupper(static_cast<unsigned char>(s[i + k])) != w[k]) return false;
  return true;
}

}  // namespace

bool OraEncode(int y, int m, int d, int hh, int mi, int ss, OraDate& out) {
  // The month is tested before DaysIn uses it as a table index. On false, out keeps its earlier
  // value, so a caller that ignores the result must have checked the parts itself.
  if (m < 1 || m > 12 || d < 1 || d > DaysIn(y, m) || hh < 0 || hh > 23 || mi < 0 || mi > 59 || ss < 0 || ss > 59)
    return false;
  out = static_cast<double>(DaysFromCivil(y, m, d) - kEpoch) + (hh * 3600 + mi * 60 + ss) / 86400.0;
  return true;
}

void OraDecode(OraDate v, int& y, int& m, int& d, int& hh, int& mi, int& ss) {
  // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
  if (!(v >= kFirstDay && v <= kLastDay)) RaiseYearRange();
  // Rounding to whole seconds first absorbs the error of binary fractions, so a time stored a hair
  // below 10:00:00 does not decode as 09:59:59.
  long long secs = std::llround(v * 86400.0);
  // Floor division keeps the time of day positive before the epoch. For -0.25, secs is -21600,
  // days becomes -1 and rem 64800, which is 18:00 on 1899-12-29.
  long long days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
  long long rem = secs - days * 86400;
  CivilFromDays(days + kEpoch, y, m, d);
  hh = static_cast<int>(rem / 3600);
  mi = static_cast<int>(rem / 60 % 60);
  ss = static_cast<int>(rem % 60);
}

// Returns 1 for Sunday to 7 for Saturday. Day 0 gives (0 + 7 + 6) % 7 + 1 = 7 and day 1 gives 1;
// the added 7 keeps the remainder positive for days before the epoch.
int OraDayOfWeek(OraDate v) {
  long long days = static_cast<long long>(std::floor(v + 1e-9));
  // 1899-12-30 was a Saturday (7).
  long long r = ((days % 7) + 7 + 6) % 7;
  return static_cast<int>(r) + 1;
}

bool OraIsDateMask(const std::string& mask) {
  // Digits are tested first because D is also the decimal mark of number masks: "9D99" would
  // otherwise pass as a date. "HH24" is unaffected, as it holds neither 9 nor 0.
  for (char c : mask)
    if (c == '9' || c == '0') return false;
  for (const char* w : {"DD", "MM", "YY", "HH", "MI", "SS", "MON", "DAY", "RR", "D"}) {
    for (size_t i = 0; i < mask.size(); ++i)
      if (StartsCI(mask, i, w)) return true;
  }
  return false;
}

std::string OraDateToChar(OraDate v, const std::string& maskIn, const NlsSettings& nls) {
  const std::string& mask = maskIn.empty() ? nls.dateFormat : maskIn;
  int y, m, d, hh, mi, ss;
  OraDecode(v, y, m, d, hh, mi, ss);
  bool pt = Portuguese(nls);
  bool fm = false;
  std::string r;
  size_t i = 0;
  while (i < mask.size()) {
    char c = mask[i];
    // Returns the element as spelled in the mask and moves past it, because CaseLike needs the
    // original letters.
    auto tok = [&](size_t len) {
      std::string t = mask.substr(i, len);
      i += len;
      return t;
    };
    // FM is a switch: a second one turns padding back on for the elements after it. Years, SSSSS
    // and DDD ignore it.
    if (StartsCI(mask, i, "FM")) {
      fm = !fm;
      i += 2;
    } else if (StartsCI(mask, i, "HH24")) {
      i += 4;
      r += fm ? std::to_string(hh) : Num(hh, 2);
    } else if (StartsCI(mask, i, "HH12")) {
      i += 4;
      // Midnight and noon both show as 12, and 13 shows as 1.
      int h = hh % 12 ? hh % 12 : 12;
      r += fm ? std::to_string(h) : Num(h, 2);
    } else if (StartsCI(mask, i, "HH")) {
      i += 2;
      int h = hh % 12 ? hh % 12 : 12;
      r += fm ? std::to_string(h) : Num(h, 2);
    } else if (StartsCI(mask, i, "MI")) {
      i += 2;
      r += fm ? std::to_string(mi) : Num(mi, 2);
    } else if (StartsCI(mask, i, "SSSSS")) {
      // Seconds since midnight; this must be tested before SS, which would match its first two
      // letters.
      i += 5;
      r += std::to_string(hh * 3600 + mi * 60 + ss);
    } else if (StartsCI(mask, i, "SS")) {
      i += 2;
      r += fm ? std::to_string(ss) : Num(ss, 2);
    } else if (StartsCI(mask, i, "YYYY") || StartsCI(mask, i, "RRRR")) {
      i += 4;
      // The era is dropped: astronomical year -4711 prints as 4712.
      r += Num(YearOfEra(y), 4);
    } else if (StartsCI(mask, i, "YY") || StartsCI(mask, i, "RR")) {
      i += 2;
      r += Num(YearOfEra(y) % 100, 2);
    } else if (StartsCI(mask, i, "MONTH")) {
      std::string t = tok(5);
      std::string name = CaseLike(pt ? kMonthsPt[m - 1] : kMonthsEn[m - 1], t);
      r += fm ? name : Pad(name, 9);
    } else if (StartsCI(mask, i, "MON")) {
      std::string t = tok(3);
      r += CaseLike(pt ? kMonPt[m - 1] : kMonEn[m - 1], t);
    } else if (StartsCI(mask, i, "MM")) {
      i += 2;
      r += fm ? std::to_string(m) : Num(m, 2);
    } else if (StartsCI(mask, i, "DAY")) {
      std::string t = tok(3);
      int w = OraDayOfWeek(v) - 1;
      std::string name = CaseLike(pt ? kDaysPt[w] : kDaysEn[w], t);
      // The pad width is the longest name of the language: 13 for "SEGUNDA-FEIRA", 9 for
      // "WEDNESDAY".
      r += fm ? name : Pad(name, pt ? 13 : 9);
    } else if (StartsCI(mask, i, "DDD")) {
      i += 3;
      OraDate jan1;
      OraEncode(y, 1, 1, 0, 0, 0, jan1);
      // Day of the year counted from 1: 1 February is 31 days after 1 January and prints as 032.
      r += Num(static_cast<int>(std::floor(v) - jan1) + 1, 3);
    } else if (StartsCI(mask, i, "DD")) {
      i += 2;
      r += fm ? std::to_string(d) : Num(d, 2);
    } else if (StartsCI(mask, i, "D")) {
      i += 1;
      r += std::to_string(OraDayOfWeek(v));
    } else if (StartsCI(mask, i, "AM") || StartsCI(mask, i, "PM")) {
      i += 2;
      // Either marker in the mask prints the half of the day that applies, so "AM" yields "PM" at
      // 15:00.
      r += hh < 12 ? "AM" : "PM";
    } else if (StartsCI(mask, i, "Q")) {
      i += 1;
      r += std::to_string((m - 1) / 3 + 1);
    } else if (c == '"') {
      // Quoted text is copied without its quotes; an unclosed quote runs to the end of the mask,
      // which ends the loop.
      size_t e = mask.find('"', i + 1);
      if (e == std::string::npos) e = mask.size();
      r += mask.substr(i + 1, e - i - 1);
      i = e + 1;
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      RaiseOra(1821, "date format not recognized");
    } else {
      r += c;
      ++i;
    }
  }
  return r;
}

OraDate OraCharToDate(const std::string& text, const std::string& maskIn, const NlsSettings& nls) {
  const std::string& mask = maskIn.empty() ? nls.dateFormat : maskIn;
  // Elements absent from the mask keep these defaults. A year of -1 marks "not given", which is
  // unambiguous because readInt yields no negative number.
  int y = -1, m = 1, d = 1, hh = 0, mi = 0, ss = 0;
  bool pm = false, ampm = false;
  size_t t = 0, i = 0;
  // Skips ASCII punctuation and blanks in the text. Separators therefore need not match the mask:
  // "01-02-2020" reads under "DD/MM/YYYY". Bytes from 0x80 up are left in place, since they may
  // belong to a name.
  auto skipSep = [&]() {
    while (t < text.size() && !std::isalnum(static_cast<unsigned char>(text[t])) &&
           static_cast<unsigned char>(text[t]) < 0x80)
      ++t;
  };
  // Reads at most maxDigits digits and returns how many it took. The cap lets unseparated text
  // work: "01022020" under "DDMMYYYY" splits into 01, 02 and 2020. The count tells a short year
  // from a full one.
  auto readInt = [&](size_t maxDigits, int& out) {
    skipSep();
    size_t st = t;
    int v = 0;
    while (t < text.size() && t - st < maxDigits && std::isdigit(static_cast<unsigned char>(text[t])))
      v = v * 10 + (text[t++] - '0');
    if (t == st) RaiseOra(1858, "a non-numeric character was found where a numeric was expected");
    out = v;
    return t - st;
  };
  // Tries the Portuguese and the English name of each month whatever the session language, and
  // moves past the name it matched.
  auto readName = [&](const char* const* pt, const char* const* en, int count, int& out) {
    skipSep();
    for (int k = 0; k < count; ++k)
      for (auto names : {pt, en}) {
        std::string nm = names[k];
        if (StartsCI(text, t, nm.c_str())) {
          out = k + 1;
          t += nm.size();
          return;
        }
      }
    RaiseOra(1843, "not a valid month");
  };
  while (i < mask.size()) {
    char c = mask[i];
    if (StartsCI(mask, i, "FM") || StartsCI(mask, i, "FX")) {
      i += 2;
    } else if (StartsCI(mask, i, "HH24")) {
      i += 4;
      readInt(2, hh);
    } else if (StartsCI(mask, i, "HH12")) {
      i += 4;
      readInt(2, hh);
      ampm = true;
    } else if (StartsCI(mask, i, "HH")) {
      i += 2;
      readInt(2, hh);
      ampm = true;
    } else if (StartsCI(mask, i, "MI")) {
      i += 2;
      readInt(2, mi);
    } else if (StartsCI(mask, i, "SS")) {
      i += 2;
      readInt(2, ss);
    } else if (StartsCI(mask, i, "YYYY") || StartsCI(mask, i, "RRRR")) {
      bool rr = std::toupper(static_cast<unsigned char>(mask[i])) == 'R';
      i += 4;
      size_t n = readInt(4, y);
      // RRRR completes a year of one or two digits: 24 becomes 2024 and 75 becomes 1975. YYYY
      // takes the digits as written, so 24 stays year 24.
      if (n <= 2 && rr) y += y < 50 ? 2000 : 1900;
    } else if (StartsCI(mask, i, "YY") || StartsCI(mask, i, "RR")) {
      i += 2;
      // Up to four digits are accepted even for a two-letter year, so "2024" under "YY" is kept
      // whole; one or two digits get a century, with the split at 50.
      size_t n = readInt(4, y);
      if (n <= 2) y += y < 50 ? 2000 : 1900;
    } else if (StartsCI(mask, i, "MONTH")) {
      i += 5;
      readName(kMonthsPt, kMonthsEn, 12, m);
    } else if (StartsCI(mask, i, "MON")) {
      i += 3;
      readName(kMonPt, kMonEn, 12, m);
    } else if (StartsCI(mask, i, "MM")) {
      i += 2;
      readInt(2, m);
    } else if (StartsCI(mask, i, "DD")) {
      i += 2;
      readInt(2, d);
    } else if (StartsCI(mask, i, "AM") || StartsCI(mask, i, "PM")) {
      i += 2;
      skipSep();
      // Either marker in the mask accepts AM or PM in the text, and a missing marker is tolerated
      // and counts as AM.
      if (StartsCI(text, t, "PM")) pm = true;
      if (StartsCI(text, t, "AM") || StartsCI(text, t, "PM")) t += 2;
    } else if (c == '"') {
      size_t e = mask.find('"', i + 1);
      size_t len = (e == std::string::npos ? mask.size() : e) - i - 1;
      // The literal's length is skipped in the text without comparing its characters.
      t += len;
      i = e == std::string::npos ? mask.size() : e + 1;
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      RaiseOra(1821, "date format not recognized");
    } else {
      // Mask punctuation consumes no text here; skipSep drops the text's own separators before the
      // next element.
      ++i;
    }
    // A text that ends early leaves the remaining parts at their defaults, as Oracle does.
    bool rest = false;
    // Only blanks count as ended. "01/02/" under "DD/MM/YYYY" still has a slash left, so the year
    // is demanded and raises 1858, while "01/02/2020" under a mask that goes on with a time gets
    // midnight.
    for (size_t k = t; k < text.size(); ++k)
      if (!std::isspace(static_cast<unsigned char>(text[k]))) rest = true;
    if (!rest) break;
  }
  skipSep();
  while (t < text.size() && std::isspace(static_cast<unsigned char>(text[t]))) ++t;
  if (t < text.size()) RaiseOra(1830, "date format picture ends before converting entire input string");
  // Applies when HH or HH12 was read: 3 PM becomes 15, 12 PM stays 12 and 12 AM becomes 0. HH24
  // hours are left as read.
  if (ampm && pm && hh < 12) hh += 12;
  if (ampm && !pm && hh == 12) hh = 0;
  if (y < 0) {
    // A missing year is the current one in Oracle; the module always gives it.
    y = 2000;
  }
  if (y == 0) RaiseYearRange();
  // The month must be checked before the day, because DaysIn indexes its table with it.
  if (m < 1 || m > 12) RaiseOra(1843, "not a valid month");
  if (d < 1 || d > DaysIn(y, m)) RaiseOra(1847, "day of month must be between 1 and last day of month");
  if (hh > 23) RaiseOra(1850, "hour must be between 0 and 23");
  if (mi > 59) RaiseOra(1851, "minutes must be between 0 and 59");
  if (ss > 59) RaiseOra(1852, "seconds must be between 0 and 59");
  OraDate out;
  // The result can be ignored because the checks above cover the ranges OraEncode tests; relaxing
  // one of them would leave out unset.
  OraEncode(y, m, d, hh, mi, ss, out);
  return out;
}

std::string OraNumberToText(double v, const NlsSettings& nls) {
  // NaN becomes empty text.
  if (std::isnan(v)) return "";
  // The shortest text that reads back the same value, written without exponent and with a
  // point whatever the process locale.
  char b[400];
  // Fixed notation of the largest doubles takes 309 digits and the smallest ones stay under 400
  // characters, so the buffer suffices.
  auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed);
  std::string s(b, r.ptr);
  if (s == "-0") s = "0";
  // Oracle writes no zero before the decimal character: 0.5 is ".5", -0.5 is "-.5".
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  else if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  // Replaced last, because the zero removal above looks for a point. With a comma as separator,
  // 0.5 becomes ".5" and then ",5".
  for (auto& c : s)
    if (c == '.') c = nls.decimalSep;
  return s;
}

std::string OraNumberToChar(double v, const std::string& maskIn, const NlsSettings& nls) {
  std::string mask;
  bool fm = false, sLead = false, sTrail = false, cur = false;
  // FM, S and L are taken out of the mask as flags, leaving digit positions and separators. An S
  // before any other kept character is a leading sign, otherwise a trailing one; the currency goes
  // before the digits wherever L stood.
  for (size_t i = 0; i < maskIn.size();) {
    if (StartsCI(maskIn, i, "FM")) {
      fm = true;
      i += 2;
      continue;
    }
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(maskIn[i])));
    if (c == 'S') {
      (mask.empty() ? sLead : sTrail) = true;
      ++i;
      continue;
    }
    if (c == 'L') {
      cur = true;
      ++i;
      continue;
    }
    mask += c;
    ++i;
  }
  // Integer and fraction parts of the mask.
  size_t dp = mask.find_first_of("D.");
  std::string intMask = mask.substr(0, dp);
  std::string fracMask = dp == std::string::npos ? "" : mask.substr(dp + 1);
  // A second decimal mark lands in the fraction part and is refused here too.
  for (char c : intMask + fracMask)
    if (c != '9' && c != '0' && c != 'G' && c != ',') RaiseOra(1481, "invalid number format model");
  int fracDigits = static_cast<int>(fracMask.size());
  int intDigits = 0;
  for (char c : intMask) intDigits += (c == '9' || c == '0');
  double av = std::fabs(v);
  // Rounds to the mask's decimals by scaling to a whole number, with halves going away from zero.
  // 1234.5 under "9G999D99" gives 123450, later split into "1234" and "50".
  double scaled = std::round(av * std::pow(10.0, fracDigits));
  char buf[400];
  std::string digits(buf, std::to_chars(buf, buf + sizeof buf, scaled, std::chars_format::fixed, 0).ptr);
  while (static_cast<int>(digits.size()) <= fracDigits) digits = "0" + digits;
  std::string ip = digits.substr(0, digits.size() - fracDigits);
  std::string fp = digits.substr(digits.size() - fracDigits);
  if (ip == "0") ip = "";
  // A negative value that rounds to zero loses its sign: -0.004 with two decimals prints as zero
  // without a minus.
  bool neg = v < 0 && scaled != 0;
  size_t width = mask.size() + 1 + (cur ? nls.currency.size() : 0);
  // A number too large for the mask is shown as hash marks instead of being cut: 1000 under "999"
  // gives "####".
  if (static_cast<int>(ip.size()) > intDigits) return std::string(width, '#');
  // Integer part right to left: digits, then '0' positions padded with zeros, '9' positions blank.
  size_t firstZero = intMask.find('0');
  std::string out;
  int di = static_cast<int>(ip.size()) - 1;
  bool anyDigit = !ip.empty();
  for (int k = static_cast<int>(intMask.size()) - 1; k >= 0; --k) {
    char c = intMask[k];
    // From the first 0 of the mask rightwards, 9 positions are zero-filled as well: 7 under "0999"
    // gives 0007.
    bool forced = firstZero != std::string::npos && static_cast<size_t>(k) >= firstZero;
    if (c == '9' || c == '0') {
      if (di >= 0) out.insert(out.begin(), ip[di--]);
      else if (forced) out.insert(out.begin(), '0');
      else if (!anyDigit && fracDigits == 0 && k == static_cast<int>(intMask.size()) - 1) {
        out.insert(out.begin(), '0');
        anyDigit = true;
      } else out.insert(out.begin(), ' ');
    } else {  // group separator: shown between digits only
      char g = c == 'G' ? nls.groupSep : ',';
      // A separator needs a digit to its left, real or forced: 7 under "0G999" keeps it, while
      // under "9G999" it turns into a blank.
      bool digitLeft = di >= 0 || (firstZero != std::string::npos && static_cast<size_t>(k) > firstZero);
      out.insert(out.begin(), digitLeft ? g : ' ');
    }
  }
  std::string frac;
  if (dp != std::string::npos) {
    frac += mask[dp] == 'D' ? nls.decimalSep : '.';
    frac += fp;
    if (fm) {  // FM drops trailing zeros of '9' positions
      size_t k = fracMask.size();
      // The limit k keeps the decimal mark itself: 2 under "FM9D99" ends as the digit followed by
      // the bare mark. A 0 in the mask stops the trimming.
      while (k > 0 && fracMask[k - 1] == '9' && frac.back() == '0') {
        frac.pop_back();
        --k;
      }
    }
  }
  // The sign goes just before the first digit; without S a positive number gets a blank.
  size_t firstNon = out.find_first_not_of(' ');
  std::string lead = out.substr(0, firstNon == std::string::npos ? out.size() : firstNon);
  std::string body = firstNon == std::string::npos ? "" : out.substr(firstNon);
  std::string sign = neg ? "-" : (sLead || sTrail ? "+" : (fm ? "" : " "));
  std::string curr = cur ? nls.currency : "";
  std::string r;
  // A trailing S moves the sign behind the digits and takes precedence when the mask holds a
  // leading one as well.
  if (sTrail) r = lead + curr + body + frac + sign;
  else r = lead + sign + curr + body + frac;
  if (fm) {
    size_t a = r.find_first_not_of(' ');
    r = a == std::string::npos ? "" : r.substr(a);
  }
  return r;
}

double OraCharToNumber(const std::string& text, const std::string& mask, const NlsSettings& nls) {
  std::string s;
  bool hasDigit = false;
  char dec = nls.decimalSep, grp = nls.groupSep;
  // The mask selects the separators and permits grouping and currency; digits are not matched
  // against its positions.
  if (!mask.empty()) {
    // With a mask, '.' and ',' are literal decimal/group characters unless D/G appear.
    bool hasD = mask.find_first_of("Dd") != std::string::npos;
    if (!hasD) {
      dec = '.';
      grp = ',';
    }
  }
  size_t a = text.find_first_not_of(' ');
  size_t b = text.find_last_not_of(' ');
  if (a == std::string::npos) RaiseOra(1722, "invalid number");
  std::string t = text.substr(a, b - a + 1);
  if (!nls.currency.empty() && t.find(nls.currency) != std::string::npos && !mask.empty())
    t.erase(t.find(nls.currency), nls.currency.size());
  bool seenDec = false;
  for (size_t i = 0; i < t.size(); ++i) {
    char c = t[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      s += c;
      hasDigit = true;
    } else if (c == dec && !seenDec) {
      // Written as a point because from_chars expects one whatever the session's separator.
      // "1.234,56" with comma decimals and a mask holding D becomes "1234.56".
      s += '.';
      seenDec = true;
    } else if (c == grp && !mask.empty()) continue;
    else if ((c == '-' || c == '+') && (i == 0 || i == t.size() - 1)) {
      // A trailing minus moves to the front, so "12-" reads as -12. A plus is dropped because
      // from_chars does not accept it. Signs at both ends, as in "-5-", give "--5", which the
      // final parse refuses.
      if (c == '-') s.insert(s.begin(), '-');
    } else if ((c == 'e' || c == 'E') && mask.empty() && hasDigit) s += 'e';
    else RaiseOra(1722, "invalid number");
  }
  if (!hasDigit) RaiseOra(1722, "invalid number");
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be consumed, which refuses an unfinished exponent such as "1e"; a value
  // out of range for a double raises the same error.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) RaiseOra(1722, "invalid number");
  return v;
}

OraDate OraAddMonths(OraDate v, int months) {
  int y, m, d, hh, mi, ss;
  OraDecode(v, y, m, d, hh, mi, ss);
  // The last day of a month maps to the last day of the target month: 28 February 2023 plus one
  // month is 31 March. Other days are only capped, so 30 January 2024 plus one is 29 February.
  bool last = d == DaysIn(y, m);
  // Months counted from year 0 (floor division: a total before it stays in range of the table).
  const long long total = static_cast<long long>(y) * 12 + (m - 1) + months;
  const long long fy = total >= 0 ? total / 12 : -((-total + 11) / 12);
  if (fy < -4711 || fy > 9999) RaiseYearRange();
  // Floor division keeps the month within 1 to 12: a total of -1 gives year -1 and month 12.
  const int ny = static_cast<int>(fy), nm = static_cast<int>(total - fy * 12) + 1;
  int nd = last ? DaysIn(ny, nm) : std::min(d, DaysIn(ny, nm));
  OraDate out;
  OraEncode(ny, nm, nd, hh, mi, ss, out);
  return out;
}

OraDate OraTruncDate(OraDate v, const std::string& unitIn) {
  std::string unit;
  for (char c : unitIn) unit += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int y, m, d, hh, mi, ss;
  OraDecode(v, y, m, d, hh, mi, ss);
  OraDate out = 0;
  if (unit.empty() || unit == "DD" || unit == "DDD" || unit == "J") OraEncode(y, m, d, 0, 0, 0, out);
  else if (unit == "MM" || unit == "MON" || unit == "MONTH" || unit == "RM") OraEncode(y, m, 1, 0, 0, 0, out);
  else if (unit == "YYYY" || unit == "YY" || unit == "YEAR" || unit == "RRRR" || unit == "RR" || unit == "Y")
    OraEncode(y, 1, 1, 0, 0, 0, out);
  else if (unit == "Q") OraEncode(y, (m - 1) / 3 * 3 + 1, 1, 0, 0, 0, out);
  else if (unit == "HH" || unit == "HH24" || unit == "HH12") OraEncode(y, m, d, hh, 0, 0, out);
  else if (unit == "MI") OraEncode(y, m, d, hh, mi, 0, out);
  else if (unit == "D" || unit == "DAY" || unit == "DY") {
    OraEncode(y, m, d, 0, 0, 0, out);
    // Goes back to Sunday, the first day of the week here: a Wednesday is day 4 and loses 3 days.
    // The time was already cleared, so the result is midnight.
    out -= OraDayOfWeek(out) - 1;
  } else RaiseOra(1898, "too many precision specifiers");
  return out;
}

}  // namespace db

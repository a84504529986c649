// Oracle built-in functions and the catalog's routines as SQLite functions, with Oracle's NULL
// rules: an empty text result is NULL, and most functions give NULL for a NULL argument.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/DbError.h"
#include "platform/db/OracleFormat.h"
#include "platform/db/SqliteEngine.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/StrUtils.h"

namespace db {
namespace {

// A date travels through SQL as a REAL day number whose fraction is the time of day, and this tag
// tells it from an ordinary number. SQLite does not store subtypes, so a date read straight from a
// table column comes without the tag; that is why several functions below also accept a plain
// number as a date.
const unsigned kDate = 'D';  // subtype of values that carry a date

// Valid just for functions registered with the engine itself as user data, as
// RegisterOracleFunctions does. Routine functions carry a RoutineData there, so this cast, and Nls
// which builds on it, must not be reached from CallRoutine.
SqliteEngine& Eng(sqlite3_context* c) { return *static_cast<SqliteEngine*>(sqlite3_user_data(c)); }
// Read from the current session on each call, so a changed NLS setting applies from the next call
// on.
NlsSettings& Nls(sqlite3_context* c) { return Eng(c).Current().nls; }
bool IsNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }
bool IsDate(sqlite3_value* v) { return sqlite3_value_subtype(v) == kDate; }
// True for dates as well, since a date is a number with a subtype. Code that treats the two
// differently has to ask IsDate too.
bool IsNum(sqlite3_value* v) {
  int t = sqlite3_value_type(v);
  return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// The text Oracle would show for a value: a tagged date in the session's date format, a number by
// the session's number rules, and NULL as an empty string. A caller that must tell NULL from empty
// text checks IsNull first.
std::string Text(sqlite3_context* c, sqlite3_value* v) {
  if (IsNum(v)) {
    if (IsDate(v)) return OraDateToChar(sqlite3_value_double(v), "", Nls(c));
    return OraNumberToText(sqlite3_value_double(v), Nls(c));
  }
  // The text is fetched before its size is asked for, because the fetch may convert the value and
  // the byte count is that of the converted form.
  const unsigned char* s = sqlite3_value_text(v);
  return s ? std::string(reinterpret_cast<const char*>(s), sqlite3_value_bytes(v)) : std::string();
}
// A text is converted by the session's number rules, and one that is no number raises, which Guard
// turns into the statement's error. Callers test for NULL beforehand, as NULL would arrive here as
// an empty text.
double Number(sqlite3_context* c, sqlite3_value* v) {
  if (IsNum(v)) return sqlite3_value_double(v);
  return OraCharToNumber(Text(c, v), "", Nls(c));
}
// Any number is taken as a day number, tagged or not, so dates from table columns work. A text is
// read with the session's date format.
double DateArg(sqlite3_context* c, sqlite3_value* v) {
  if (IsNum(v)) return sqlite3_value_double(v);
  return OraCharToDate(Text(c, v), "", Nls(c));
}
// SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because callers pass temporaries
// that die on return.
void ResultText(sqlite3_context* c, const std::string& s) {
  if (s.empty()) sqlite3_result_null(c);
  else sqlite3_result_text64(c, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}
// Whole values go back as INTEGER, so 10 / 2 rounded gives 5 and not 5.0. The limit of 9.0e15 lies
// just under 2^53, up to which a double holds each whole number exactly; larger values stay REAL.
void ResultNumber(sqlite3_context* c, double d) {
  if (d == std::floor(d) && std::fabs(d) < 9.0e15) sqlite3_result_int64(c, static_cast<sqlite3_int64>(d));
  else sqlite3_result_double(c, d);
}
// The subtype is set after the value, because setting a result clears the subtype given before.
void ResultDate(sqlite3_context* c, double d) {
  sqlite3_result_double(c, d);
  sqlite3_result_subtype(c, kDate);
}

// UTF-8 helpers: characters are code points; case maps cover ASCII and Latin-1.
std::vector<std::string> Chars(const std::string& s) {
  std::vector<std::string> r;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    // The lead byte gives the length: 0xC3 shifted right by 5 is 6, so two bytes. A stray
    // continuation byte or an invalid lead counts as one character, and a sequence cut off at the
    // end of the text yields the bytes that are there, so malformed text still moves forward.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    r.push_back(s.substr(i, n));
    i += n;
  }
  return r;
}
// Joins the characters from a up to but not including b; a b past the end is cut to the end.
std::string JoinChars(const std::vector<std::string>& v, size_t a, size_t b) {
  std::string r;
  for (size_t i = a; i < b && i < v.size(); ++i) r += v[i];
  return r;
}
// The byte length never changes. Latin-1 letters are the pairs led by 0xC3, whose cases lie 0x20
// apart: é is C3 A9 and É is C3 89. The signs × (0x97) and ÷ (0xB7) sit inside the letter ranges
// and are left alone, as are ß and ÿ, which have no partner in this range.
std::string CaseMap(const std::string& s, bool up) {
  std::string r = s;
  for (size_t i = 0; i < r.size(); ++i) {
    unsigned char c = r[i];
    if (c < 0x80) r[i] = static_cast<char>(up ? std::toupper(c) : std::tolower(c));
    else if (c == 0xC3 && i + 1 < r.size()) {
      unsigned char d = r[i + 1];
      if (up && d >= 0xA0 && d <= 0xBE && d != 0xB7) r[i + 1] = static_cast<char>(d - 0x20);
      if (!up && d >= 0x80 && d <= 0x9E && d != 0x97) r[i + 1] = static_cast<char>(d + 0x20);
      // Steps over the second byte of the pair, which has just been handled.
      ++i;
    }
  }
  return r;
}

using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);

// Wraps a function so that no C++ exception unwinds through SQLite's C frames. An exception
// becomes the result error of the call, which makes the running statement fail. Being a template
// on the function, each use is a plain function pointer that SQLite can take. Each function handed
// to SQLite has to go through it, because the bodies raise freely.
template <Fn F>
void Guard(sqlite3_context* c, int n, sqlite3_value** a) {
  try {
    F(c, n, a);
  } catch (const EDBEngineError& e) {
    sqlite3_result_error(c, e.what(), -1);
  } catch (const std::exception& e) {
    sqlite3_result_error(c, OraMessage(20000, e.what()).c_str(), -1);
  }
}

bool AnyNull(int n, sqlite3_value** a) {
  for (int i = 0; i < n; ++i)
    if (IsNull(a[i])) return true;
  return false;
}

void FSysdate(sqlite3_context* c, int, sqlite3_value**) {
  // The clock is read to the second and turned into local time. OraEncode takes the calendar year
  // and a month from 1, while tm counts years from 1900 and months from 0.
  std::time_t t = std::time(nullptr);
  std::tm lt{};
  localtime_r(&t, &lt);
  double d;
  OraEncode(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour, lt.tm_min, lt.tm_sec, d);
  ResultDate(c, d);
}
void FUser(sqlite3_context* c, int, sqlite3_value**) { ResultText(c, Eng(c).Current().user); }
void FNextval(sqlite3_context* c, int, sqlite3_value** a) { ResultNumber(c, Eng(c).NextVal(Text(c, a[0]))); }
void FCurrval(sqlite3_context* c, int, sqlite3_value** a) {
  ResultNumber(c, Eng(c).CurrVal(Eng(c).Current(), Text(c, a[0])));
}
void FConcat(sqlite3_context* c, int n, sqlite3_value** a) {
  std::string r;
  bool any = false;
  for (int i = 0; i < n; ++i) {
    // NULL adds nothing instead of making the whole result NULL, as with Oracle's || operator: 'A'
    // || NULL || 'B' is 'AB'.
    if (IsNull(a[i])) continue;
    any = true;
    r += Text(c, a[i]);
  }
  if (!any) sqlite3_result_null(c);
  else ResultText(c, r);
}
void FExtract(sqlite3_context* c, int, sqlite3_value** a) {
  if (IsNull(a[1])) return sqlite3_result_null(c);
  std::string u = UpperName(Text(c, a[0]));
  int y, m, d, hh, mi, ss;
  OraDecode(DateArg(c, a[1]), y, m, d, hh, mi, ss);
  // The field name is compared in upper case, and -1 marks one that is not known, which is raised
  // as ORA-30076 below.
  int v = u == "YEAR"     ? y
          : u == "MONTH"  ? m
          : u == "DAY"    ? d
          : u == "HOUR"   ? hh
          : u == "MINUTE" ? mi
          : u == "SECOND" ? ss
                          : -1;
  if (v < 0) RaiseOra(30076, "invalid extract field for extract source");
  sqlite3_result_int(c, v);
}
void FImplicitDate(sqlite3_context* c, int, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_null(c);
  // A number is taken to be a date already and passes unchanged; just text is converted.
  if (IsNum(a[0])) return sqlite3_result_value(c, a[0]);
  std::string s = Text(c, a[0]);
  // A text with a time after the date format (dd/mm/yyyy hh24:mi:ss) is accepted as well.
  try {
    ResultDate(c, OraCharToDate(s, "", Nls(c)));
  } catch (const EDBEngineError&) {
    // An error from this second attempt is not caught here, so a text that fits neither form makes
    // the statement fail.
    ResultDate(c, OraCharToDate(s, Nls(c).dateFormat + " HH24:MI:SS", Nls(c)));
  }
}
void FImplicitNumber(sqlite3_context* c, int, sqlite3_value** a) {
  if (IsNull(a[0]) || IsNum(a[0])) return sqlite3_result_value(c, a[0]);
  ResultNumber(c, OraCharToNumber(Text(c, a[0]), "", Nls(c)));
}
void FNvl(sqlite3_context* c, int, sqlite3_value** a) { sqlite3_result_value(c, IsNull(a[0]) ? a[1] : a[0]); }
void FNvl2(sqlite3_context* c, int, sqlite3_value** a) { sqlite3_result_value(c, IsNull(a[0]) ? a[2] : a[1]); }
// The equality DECODE uses. Two texts must match byte for byte, with no case folding.
bool SameValue(sqlite3_context* c, sqlite3_value* x, sqlite3_value* y) {
  if (IsNull(x) || IsNull(y)) return IsNull(x) && IsNull(y);  // DECODE matches NULL with NULL
  if (IsNum(x) && IsNum(y)) return sqlite3_value_double(x) == sqlite3_value_double(y);
  if (IsNum(x) != IsNum(y)) {
    // Oracle converts the text to the number of the first argument.
    try {
      return Number(c, x) == Number(c, y);
    } catch (const EDBEngineError&) {
      // A text that is no number simply does not match, so decode('A', 1, 'x', 'y') goes on to 'y'
      // and raises nothing.
      return false;
    }
  }
  return Text(c, x) == Text(c, y);
}
void FDecode(sqlite3_context* c, int n, sqlite3_value** a) {
  if (n < 3) RaiseOra(938, "not enough arguments for function");
  // Arguments after the first come in pairs of search value and result, and the first match wins.
  // With four arguments one pair is tested and the last is the default, so an even count means a
  // default is present. With five there are two pairs and no default, and no match gives NULL.
  for (int i = 1; i + 1 < n; i += 2)
    if (SameValue(c, a[0], a[i])) return sqlite3_result_value(c, a[i + 1]);
  if (n % 2 == 0) sqlite3_result_value(c, a[n - 1]);
  else sqlite3_result_null(c);
}
// The first argument decides how all are compared: as numbers if it is one, otherwise as text in
// byte order. So greatest(2, '10') gives '10', while greatest('2', 10) gives '2'. The chosen
// argument is returned as it came, without conversion, and on a tie the earlier one stays.
void FGreatestLeast(sqlite3_context* c, int n, sqlite3_value** a, bool greatest) {
  if (AnyNull(n, a)) return sqlite3_result_null(c);
  int best = 0;
  for (int i = 1; i < n; ++i) {
    bool better;
    if (IsNum(a[0])) better = greatest ? Number(c, a[i]) > Number(c, a[best]) : Number(c, a[i]) < Number(c, a[best]);
    else better = greatest ? Text(c, a[i]) > Text(c, a[best]) : Text(c, a[i]) < Text(c, a[best]);
    if (better) best = i;
  }
  sqlite3_result_value(c, a[best]);
}
void FGreatest(sqlite3_context* c, int n, sqlite3_value** a) { FGreatestLeast(c, n, a, true); }
void FLeast(sqlite3_context* c, int n, sqlite3_value** a) { FGreatestLeast(c, n, a, false); }
void FToChar(sqlite3_context* c, int n, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_null(c);
  // A text without a mask is returned as it is. With a mask it goes on and is converted to a date
  // or number first, according to the kind of mask.
  if (!IsNum(a[0])) {
    if (n < 2) return ResultText(c, Text(c, a[0]));
  }
  std::string mask = n >= 2 && !IsNull(a[1]) ? Text(c, a[1]) : "";
  // An explicit NULL mask gives NULL, unlike in FToDate and FToNumber, where it counts as no mask.
  if (n >= 2 && IsNull(a[1])) return sqlite3_result_null(c);
  // The mask decides before the subtype does, so a date that lost its tag in a table column is
  // still formatted as a date.
  if (!mask.empty() && OraIsDateMask(mask)) return ResultText(c, OraDateToChar(DateArg(c, a[0]), mask, Nls(c)));
  if (mask.empty()) {
    if (IsDate(a[0])) return ResultText(c, OraDateToChar(sqlite3_value_double(a[0]), "", Nls(c)));
    return ResultText(c, OraNumberToText(Number(c, a[0]), Nls(c)));
  }
  ResultText(c, OraNumberToChar(Number(c, a[0]), mask, Nls(c)));
}
void FToDate(sqlite3_context* c, int n, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_null(c);
  // A number is taken as a day number and gains the date tag; the mask plays no part.
  if (IsNum(a[0])) return ResultDate(c, sqlite3_value_double(a[0]));
  std::string mask = n >= 2 && !IsNull(a[1]) ? Text(c, a[1]) : "";
  ResultDate(c, OraCharToDate(Text(c, a[0]), mask, Nls(c)));
}
void FToNumber(sqlite3_context* c, int n, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_null(c);
  if (IsNum(a[0])) return sqlite3_result_value(c, a[0]);
  std::string mask = n >= 2 && !IsNull(a[1]) ? Text(c, a[1]) : "";
  ResultNumber(c, OraCharToNumber(Text(c, a[0]), mask, Nls(c)));
}
// Scales by 10^digits, rounds and scales back. For 1.005 to 2 digits the product is
// 100.49999999999999; its fraction is within the tolerance of one half, so it becomes 101 and the
// result is 1.01. The tolerance grows with the value, as the error of a double does. Negative
// digits round left of the point: 1250 at -2 gives 1300.
double RoundHalfAway(double x, int digits) {
  double p = std::pow(10.0, digits);
  double s = x * p;
  double t = std::trunc(s);
  double f = s - t;
  // Decimal halves stored as binary (2.675) round away from zero as Oracle's decimal numbers do.
  if (std::fabs(std::fabs(f) - 0.5) < 1e-9 * std::max(1.0, std::fabs(s))) s = t + (s >= 0 ? 1 : -1);
  else s = std::round(s);
  return s / p;
}
void FTrunc(sqlite3_context* c, int n, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_null(c);
  if (n >= 2 && IsNull(a[1])) return sqlite3_result_null(c);
  // A text as second argument is a date unit such as 'MM', which marks the first argument as a
  // date even when it is an untagged number. A numeric one is a count of digits.
  bool dateUnit = n >= 2 && !IsNum(a[1]);
  if (dateUnit || IsDate(a[0]) || (!IsNum(a[0]))) {
    return ResultDate(c, OraTruncDate(DateArg(c, a[0]), n >= 2 ? Text(c, a[1]) : ""));
  }
  double x = Number(c, a[0]);
  int d = n >= 2 ? static_cast<int>(Number(c, a[1])) : 0;
  double p = std::pow(10.0, d);
  // The small nudge away from zero makes up for binary error: 0.29 * 100 is 28.999999999999996,
  // which would be cut to 28 and give 0.28 for trunc(0.29, 2).
  ResultNumber(c, std::trunc(x * p + (x >= 0 ? 1e-9 : -1e-9)) / p);
}
void FRound(sqlite3_context* c, int n, sqlite3_value** a) {
  if (AnyNull(n, a)) return sqlite3_result_null(c);
  // Rounds to the nearest midnight; a time of noon or later goes to the next day.
  if (IsDate(a[0]) && n == 1) return ResultDate(c, std::floor(sqlite3_value_double(a[0]) + 0.5));
  int d = n >= 2 ? static_cast<int>(Number(c, a[1])) : 0;
  ResultNumber(c, RoundHalfAway(Number(c, a[0]), d));
}
void FMod(sqlite3_context* c, int n, sqlite3_value** a) {
  if (AnyNull(n, a)) return sqlite3_result_null(c);
  double m = Number(c, a[0]), d = Number(c, a[1]);
  // The quotient is cut toward zero, so the result takes the sign of the first argument: mod(-7,
  // 3) is -7 + 6 = -1. A zero divisor returns the first argument, as in Oracle, and avoids the
  // division.
  ResultNumber(c, d == 0 ? m : m - d * std::trunc(m / d));
}
void FSign(sqlite3_context* c, int n, sqlite3_value** a) {
  if (AnyNull(n, a)) return sqlite3_result_null(c);
  double x = Number(c, a[0]);
  sqlite3_result_int(c, x > 0 ? 1 : x < 0 ? -1 : 0);
}
void FFloor(sqlite3_context* c, int n, sqlite3_value** a) {
  if (AnyNull(n, a)) return sqlite3_result_null(c);
  ResultNumber(c, std::floor(Number(c, a[0])));
}
void FCeil(sqlite3_context* c, int n, sqlite3_value** a) {
  if (AnyNull(n, a)) return sqlite3_result_null(c);
  ResultNumber(c, std::ceil(Number(c, a[0])));
}
void FAbs(sqlite3_context* c, int n, sqlite3_value** a) {
  if (AnyNull(n, a)) return sqlite3_result_null(c);
  ResultNumber(c, std::fabs(Number(c, a[0])));
}
void FPower(sqlite3_context* c, int n, sqlite3_value** a) {
  if (AnyNull(n, a)) return sqlite3_result_null(c);
  ResultNumber(c, std::pow(Number(c, a[0]), Number(c, a[1])));
}
// Widths count characters, not bytes. The pad text repeats from its start and is cut where the
// width is reached: lpad('abc', 8, 'xy') puts 'xyxyx' before 'abc'. A width of zero or less gives
// NULL.
void Pad(sqlite3_context* c, int n, sqlite3_value** a, bool left) {
  if (AnyNull(n, a)) return sqlite3_result_null(c);
  auto s = Chars(Text(c, a[0]));
  long w = static_cast<long>(Number(c, a[1]));
  if (w <= 0) return sqlite3_result_null(c);
  auto pad = Chars(n >= 3 ? Text(c, a[2]) : " ");
  // An empty pad text would make the remainder below divide by zero.
  if (pad.empty()) return sqlite3_result_null(c);
  if (static_cast<long>(s.size()) >= w) return ResultText(c, JoinChars(s, 0, w));  // Oracle truncates
  std::string fill;
  for (long i = 0, k = 0; i < w - static_cast<long>(s.size()); ++i, ++k) fill += pad[k % pad.size()];
  std::string body = JoinChars(s, 0, s.size());
  ResultText(c, left ? fill + body : body + fill);
}
void FLpad(sqlite3_context* c, int n, sqlite3_value** a) { Pad(c, n, a, true); }
void FRpad(sqlite3_context* c, int n, sqlite3_value** a) { Pad(c, n, a, false); }
// The second argument is a set of characters, not a word: ltrim('xyxabc', 'xy') gives 'abc'. A
// text made up of set characters alone is trimmed away whole and becomes NULL.
void TrimSet(sqlite3_context* c, int n, sqlite3_value** a, bool l, bool r) {
  if (AnyNull(n, a)) return sqlite3_result_null(c);
  auto s = Chars(Text(c, a[0]));
  auto set = Chars(n >= 2 ? Text(c, a[1]) : " ");
  auto in = [&](const std::string& ch) {
    for (auto& x : set)
      if (x == ch) return true;
    return false;
  };
  size_t b = 0, e = s.size();
  if (l)
    while (b < e && in(s[b])) ++b;
  if (r)
    while (e > b && in(s[e - 1])) --e;
  ResultText(c, JoinChars(s, b, e));
}
void FLtrim(sqlite3_context* c, int n, sqlite3_value** a) { TrimSet(c, n, a, true, false); }
void FRtrim(sqlite3_context* c, int n, sqlite3_value** a) { TrimSet(c, n, a, false, true); }
void FTrim(sqlite3_context* c, int n, sqlite3_value** a) { TrimSet(c, n, a, true, true); }
void FInstr(sqlite3_context* c, int n, sqlite3_value** a) {
  if (AnyNull(n, a)) return sqlite3_result_null(c);
  auto s = Chars(Text(c, a[0]));
  auto sub = Chars(Text(c, a[1]));
  long start = n >= 3 ? static_cast<long>(Number(c, a[2])) : 1;
  long occ = n >= 4 ? static_cast<long>(Number(c, a[3])) : 1;
  if (start == 0 || occ <= 0) return sqlite3_result_int(c, 0);
  // The test for a negative i comes first because the sum after it is unsigned.
  auto matchAt = [&](long i) {
    if (i < 0 || i + sub.size() > s.size()) return false;
    for (size_t k = 0; k < sub.size(); ++k)
      if (s[i + k] != sub[k]) return false;
    return true;
  };
  // Counts matches until the wanted occurrence. The search moves one character at a time, so
  // matches may overlap: the second 'AA' in 'AAA' is at 2.
  long found = 0;
  if (start > 0) {
    for (long i = start - 1; i < static_cast<long>(s.size()); ++i)
      if (matchAt(i) && ++found == occ) return sqlite3_result_int64(c, i + 1);
  } else {
    // A negative start counts from the end and searches backwards, yet the position returned still
    // counts from the beginning. In 'ABCAB', looking for 'AB' from -1 starts at index 4, matches
    // at index 3 and returns 4.
    for (long i = static_cast<long>(s.size()) + start; i >= 0; --i)
      if (matchAt(i) && ++found == occ) return sqlite3_result_int64(c, i + 1);
  }
  sqlite3_result_int(c, 0);
}
void FSubstr(sqlite3_context* c, int n, sqlite3_value** a) {
  if (AnyNull(n, a)) return sqlite3_result_null(c);
  auto s = Chars(Text(c, a[0]));
  long st = static_cast<long>(Number(c, a[1]));
  long len = s.size();
  if (n >= 3) {
    double l = Number(c, a[2]);
    // Tested before the fraction is dropped, so a length of 0.5 gives NULL just as 0 does.
    if (l < 1) return sqlite3_result_null(c);
    len = static_cast<long>(l);
  }
  // Index from 0 of the first character taken. A negative position counts from the end:
  // substr('ABCDE', -3, 2) starts at 5 - 3 = 2 and gives 'CD'. A start before the first character
  // or after the last gives NULL.
  long from;
  if (st == 0) from = 0;  // Oracle takes 0 as 1
  else if (st > 0) from = st - 1;
  else from = static_cast<long>(s.size()) + st;
  if (from < 0 || from >= static_cast<long>(s.size())) return sqlite3_result_null(c);
  ResultText(c, JoinChars(s, from, std::min<long>(s.size(), from + len)));
}
void FLength(sqlite3_context* c, int n, sqlite3_value** a) {
  if (AnyNull(n, a)) return sqlite3_result_null(c);
  auto s = Chars(Text(c, a[0]));
  // An empty text is NULL to Oracle, so its length is NULL and not 0.
  if (s.empty()) return sqlite3_result_null(c);
  sqlite3_result_int64(c, s.size());
}
// Oracle's LIKE: case-sensitive, '_' is one character (not one byte), '%' any run; the optional
// escape character makes the next one literal. SQLite calls like(pattern, text[, escape]).
bool LikeMatch(const std::vector<std::string>& p, size_t i, const std::vector<std::string>& s, size_t j,
               const std::string& esc) {
  // Matches the pattern from i against the text from j. The escape is tested before the wildcards,
  // so with escape '!' the pattern 'A!%' matches just 'A%'.
  while (i < p.size()) {
    if (!esc.empty() && p[i] == esc) {
      if (i + 1 >= p.size()) RaiseOra(1424, "missing or illegal character following the escape character");
      if (j >= s.size() || s[j] != p[i + 1]) return false;
      i += 2;
      ++j;
    } else if (p[i] == "%") {
      while (i < p.size() && p[i] == "%") ++i;
      if (i == p.size()) return true;
      // Tries each place where the run taken by '%' could end. The recursion goes one level deeper
      // for each run of '%' in the pattern, not for each character of the text.
      for (size_t k = j; k <= s.size(); ++k)
        if (LikeMatch(p, i, s, k, esc)) return true;
      return false;
    } else {
      if (j >= s.size() || (p[i] != "_" && p[i] != s[j])) return false;
      ++i;
      ++j;
    }
  }
  // The pattern is used up, so the text must be too; otherwise 'AB' would match 'ABC'.
  return j == s.size();
}
// Registered as "like", it is what SQLite's LIKE operator calls, with the pattern as the first
// argument.
void FLike(sqlite3_context* c, int n, sqlite3_value** a) {
  if (AnyNull(n, a)) return sqlite3_result_null(c);
  std::string esc = n > 2 ? Text(c, a[2]) : "";
  if (n > 2 && Chars(esc).size() != 1) RaiseOra(1425, "escape character must be character string of length 1");
  sqlite3_result_int(c, LikeMatch(Chars(Text(c, a[0])), 0, Chars(Text(c, a[1])), 0, esc) ? 1 : 0);
}

void FUpper(sqlite3_context* c, int n, sqlite3_value** a) {
  if (AnyNull(n, a)) return sqlite3_result_null(c);
  ResultText(c, CaseMap(Text(c, a[0]), true));
}
void FLower(sqlite3_context* c, int n, sqlite3_value** a) {
  if (AnyNull(n, a)) return sqlite3_result_null(c);
  ResultText(c, CaseMap(Text(c, a[0]), false));
}
void FInitcap(sqlite3_context* c, int n, sqlite3_value** a) {
  if (AnyNull(n, a)) return sqlite3_result_null(c);
  // All is lowered first, so that just the first character of each word ends up in upper case.
  auto s = Chars(CaseMap(Text(c, a[0]), false));
  bool start = true;
  std::string r;
  for (auto& ch : s) {
    // Multi-byte characters count as letters. Otherwise the ã in 'são' would end the word and the
    // result would be 'SãO'. A digit also opens a word, so '2nd' stays '2nd'.
    bool alnum = ch.size() > 1 || std::isalnum(static_cast<unsigned char>(ch[0]));
    r += start && alnum ? CaseMap(ch, true) : ch;
    start = !alnum;
  }
  ResultText(c, r);
}
void FReplace(sqlite3_context* c, int n, sqlite3_value** a) {
  if (IsNull(a[0])) return sqlite3_result_null(c);
  std::string s = Text(c, a[0]);
  // With a NULL search text the value comes back unchanged, while a NULL replacement removes each
  // match.
  if (IsNull(a[1])) return ResultText(c, s);
  std::string from = Text(c, a[1]);
  std::string to = n >= 3 && !IsNull(a[2]) ? Text(c, a[2]) : "";
  std::string r;
  size_t p = 0;
  while (true) {
    size_t q = s.find(from, p);
    if (q == std::string::npos) {
      r += s.substr(p);
      break;
    }
    r += s.substr(p, q - p) + to;
    // The search goes on after the match in the source text, so what was put in is not searched
    // again: replace('aa', 'a', 'aa') gives 'aaaa'.
    p = q + from.size();
  }
  ResultText(c, r);
}
void FTranslate(sqlite3_context* c, int n, sqlite3_value** a) {
  if (AnyNull(n, a)) return sqlite3_result_null(c);
  auto s = Chars(Text(c, a[0]));
  auto from = Chars(Text(c, a[1]));
  auto to = Chars(Text(c, a[2]));
  std::string r;
  for (auto& ch : s) {
    // The first place of the character in the from list counts. A character not in the list is
    // kept, and one whose place lies beyond the end of the to list is dropped: translate('a-bx',
    // '-x', '+') gives 'a+b'.
    size_t k = 0;
    while (k < from.size() && from[k] != ch) ++k;
    if (k == from.size()) r += ch;
    else if (k < to.size()) r += to[k];
  }
  ResultText(c, r);
}
void FChr(sqlite3_context* c, int n, sqlite3_value** a) {
  if (AnyNull(n, a)) return sqlite3_result_null(c);
  unsigned v = static_cast<unsigned>(Number(c, a[0]));
  std::string r;
  rtl::AppendUtf8(r, v);
  // The length of 1 is given explicitly, since a length found by searching for the terminating NUL
  // would be 0.
  if (v == 0) return sqlite3_result_text(c, "\0", 1, SQLITE_TRANSIENT);
  ResultText(c, r);
}
void FAscii(sqlite3_context* c, int n, sqlite3_value** a) {
  if (AnyNull(n, a)) return sqlite3_result_null(c);
  std::string s = Text(c, a[0]);
  if (s.empty()) return sqlite3_result_null(c);
  std::size_t i = 0;
  sqlite3_result_int(c, static_cast<int>(rtl::NextCodePointOrByte(s, i)));
}
void FAddMonths(sqlite3_context* c, int n, sqlite3_value** a) {
  if (AnyNull(n, a)) return sqlite3_result_null(c);
  // Any count beyond the span of Oracle's dates fails there as well; the clamp keeps it an int.
  const double months = std::clamp(std::trunc(Number(c, a[1])), -1.0e6, 1.0e6);
  ResultDate(c, OraAddMonths(DateArg(c, a[0]), static_cast<int>(months)));
}
void FLastDay(sqlite3_context* c, int n, sqlite3_value** a) {
  if (AnyNull(n, a)) return sqlite3_result_null(c);
  double d = DateArg(c, a[0]);
  // Goes to the first of the month, one month on and one day back, which needs no table of month
  // lengths. From 15 February 2024 18:00 this gives 1 February, 1 March and 29 February, and then
  // 0.75 is added back for the time.
  double first = OraTruncDate(d, "MM");
  double next = OraAddMonths(first, 1);
  ResultDate(c, next - 1 + (d - std::floor(d)));  // keeps the time of day, as Oracle does
}
void FMonthsBetween(sqlite3_context* c, int n, sqlite3_value** a) {
  if (AnyNull(n, a)) return sqlite3_result_null(c);
  double d1 = DateArg(c, a[0]), d2 = DateArg(c, a[1]);
  int y1, m1, dd1, h1, mi1, s1, y2, m2, dd2, h2, mi2, s2;
  OraDecode(d1, y1, m1, dd1, h1, mi1, s1);
  OraDecode(d2, y2, m2, dd2, h2, mi2, s2);
  double months = (y1 - y2) * 12 + (m1 - m2);
  // True when the day is the last of its own month, compared without the time of day.
  auto lastDay = [](double d) { return std::floor(OraAddMonths(OraTruncDate(d, "MM"), 1) - 1) == std::floor(d); };
  // Equal days, or two month ends, give a whole number and the time of day is ignored: 31 March
  // against 28 February 2023 is exactly 1.
  if (dd1 == dd2 || (lastDay(d1) && lastDay(d2))) return ResultNumber(c, months);
  // The rest is counted in months of 31 days, as Oracle does. For 10 March against 20 February the
  // whole part is 1 and the fraction -10 / 31, about 0.677 in all.
  double frac = ((dd1 - dd2) + ((h1 - h2) * 3600 + (mi1 - mi2) * 60 + (s1 - s2)) / 86400.0) / 31.0;
  ResultNumber(c, months + frac);
}

// One row for each name and argument count, since SQLite picks a function by both; -1 accepts any
// count. A row with det set promises SQLite the same result for the same arguments, which lets it
// reuse a result. Functions such as korda_nextval must not promise that, or a value could be
// computed once and shared by several rows.
struct Def {
  const char* name;
  int nargs;
  Fn fn;
  bool det;
};

// The catalog routine behind a SQL function: the name is in the function's user data.
struct RoutineData {
  SqliteEngine* e;
  std::string name;
};

// Lets a catalog routine run SQL on the very connection whose statement called it, so it works
// within the same transaction and sees the session's uncommitted changes.
class EngineRunner : public SqlRunner {
 public:
  explicit EngineRunner(SqliteEngine& e) : e_(e) {}
  std::vector<std::vector<rtl::Variant>> Select(const std::string& sql,
                                                const std::vector<rtl::Variant>& args) override {
    std::vector<std::vector<rtl::Variant>> rows;
    Run(sql, args, &rows);
    return rows;
  }
  long long Exec(const std::string& sql, const std::vector<rtl::Variant>& args) override {
    return Run(sql, args, nullptr);
  }

 private:
  // Shared by Select and Exec: with rows null, result rows are stepped through and dropped. The
  // statement is prepared while voz marks it as a caller's, because the authorizer judges a
  // statement when it is prepared.
  long long Run(const std::string& sql, const std::vector<rtl::Variant>& args,
                std::vector<std::vector<rtl::Variant>>* rows) {
    // A routine's SQL is Oracle SQL, held to what Oracle takes as a caller's is.
    SqliteEngine::Voz voz(e_, SqliteEngine::Origem::Chamador);
    // Holding the shared pointer keeps the translation alive even if a nested routine call pushes
    // it out of the cache, and devolve needs its text and hash at the very end.
    auto t = e_.Translate(sql);
    sqlite3_stmt* st = e_.Acquire(t->sql, t->sqlHash);
    std::vector<BindValue> b;
    for (auto& p : t->params) {
      size_t idx = 0;
      bool numeric = !p.empty() && std::isdigit(static_cast<unsigned char>(p[0]));
      // A name starting with a digit is a position from 1, any other takes the next place in
      // order. With params "2" and "1", args[1] is bound first and then args[0]. A position with
      // no argument binds NULL.
      idx = numeric ? std::stoul(p) - 1 : b.size();
      b.push_back(BindValue{idx < args.size() ? args[idx] : rtl::Variant::Null(), data::ftUnknown});
    }
    BindAll(st, b);
    int rc;
    // The statement goes back to the cache however the run ends.
    struct Devolve {
      SqliteEngine& e;
      const SqliteTranslation& t;
      sqlite3_stmt* st;
      ~Devolve() { e.Release(t.sql, t.sqlHash, st); }
    } devolve{e_, *t, st};
    while ((rc = e_.Step(st)) == SQLITE_ROW) {
      if (!rows) continue;
      std::vector<rtl::Variant> row;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        // No date tag is looked at here, so a date reaches the routine as its plain day number.
        switch (sqlite3_column_type(st, i)) {
          case SQLITE_INTEGER: row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(st, i))); break;
          case SQLITE_FLOAT: row.emplace_back(sqlite3_column_double(st, i)); break;
          case SQLITE_NULL: row.push_back(rtl::Variant::Null()); break;
          default:
            row.emplace_back(
                std::string(reinterpret_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
        }
      }
      rows->push_back(std::move(row));
    }
    // SQLite's count for the last INSERT, UPDATE or DELETE on the connection, so it has meaning
    // after DML; Select ignores it.
    return sqlite3_changes64(e_.Handle());
  }
  SqliteEngine& e_;
};

void CallRoutine(sqlite3_context* c, int n, sqlite3_value** a) {
  auto* rd = static_cast<RoutineData*>(sqlite3_user_data(c));
  // Looked up by name on each call, so no pointer into the catalog is kept between calls, and a
  // routine that is no longer there raises ORA-00904.
  const Routine* r = rd->e->GetCatalog().Find(rd->name);
  if (!r) RaiseOra(904, "\"" + rd->name + "\": invalid identifier");
  std::vector<rtl::Variant> args;
  for (int i = 0; i < n; ++i) {
    switch (sqlite3_value_type(a[i])) {
      case SQLITE_INTEGER: args.emplace_back(static_cast<std::int64_t>(sqlite3_value_int64(a[i]))); break;
      case SQLITE_FLOAT:
        args.push_back(IsDate(a[i]) ? rtl::Variant::FromDate(sqlite3_value_double(a[i]))
                                    : rtl::Variant(sqlite3_value_double(a[i])));
        break;
      case SQLITE_NULL: args.push_back(rtl::Variant::Null()); break;
      // Text is usable here just because texts and blobs never reach its number branch, which
      // would read the user data as an engine.
      default: args.emplace_back(Text(c, a[i]));
    }
  }
  EngineRunner runner(*rd->e);
  CallContext ctx{rd->e->Current(), args, runner};
  rtl::Variant v = r->fn(ctx);
  if (v.IsNullOrEmpty()) return sqlite3_result_null(c);
  // Dates are handled before the numeric cases so that they keep their tag; falling through would
  // return a bare number.
  if (v.Type() == rtl::VarType::Date) return ResultDate(c, v.AsFloat());
  if (v.IsString()) return ResultText(c, v.AsString());
  if (v.IsOrdinal() || v.Type() == rtl::VarType::Boolean) return sqlite3_result_int64(c, v.AsInt64());
  ResultNumber(c, v.AsFloat());
}

// The functions the bridge registers; those named korda_... are the translation's own helpers.
const std::vector<Def>& Defs() {
  static const std::vector<Def> defs = {
      {"korda_sysdate", 0, Guard<FSysdate>, false},
      {"korda_user", 0, Guard<FUser>, false},
      {"korda_nextval", 1, Guard<FNextval>, false},
      {"korda_currval", 1, Guard<FCurrval>, false},
      {"korda_concat", -1, Guard<FConcat>, false},
      {"korda_extract", 2, Guard<FExtract>, false},
      {"korda_implicit_date", 1, Guard<FImplicitDate>, false},
      {"korda_implicit_number", 1, Guard<FImplicitNumber>, false},
      {"nvl", 2, Guard<FNvl>, true},
      {"nvl2", 3, Guard<FNvl2>, true},
      {"decode", -1, Guard<FDecode>, false},
      {"greatest", -1, Guard<FGreatest>, false},
      {"least", -1, Guard<FLeast>, false},
      {"to_char", 1, Guard<FToChar>, false},
      {"to_char", 2, Guard<FToChar>, false},
      {"to_char", 3, Guard<FToChar>, false},
      {"to_date", 1, Guard<FToDate>, false},
      {"to_date", 2, Guard<FToDate>, false},
      {"to_date", 3, Guard<FToDate>, false},
      {"to_number", 1, Guard<FToNumber>, false},
      {"to_number", 2, Guard<FToNumber>, false},
      {"to_number", 3, Guard<FToNumber>, false},
      {"trunc", 1, Guard<FTrunc>, false},
      {"trunc", 2, Guard<FTrunc>, false},
      {"round", 1, Guard<FRound>, false},
      {"round", 2, Guard<FRound>, false},
      {"mod", 2, Guard<FMod>, true},
      {"sign", 1, Guard<FSign>, true},
      {"floor", 1, Guard<FFloor>, true},
      {"ceil", 1, Guard<FCeil>, true},
      {"abs", 1, Guard<FAbs>, true},
      {"power", 2, Guard<FPower>, true},
      {"lpad", 2, Guard<FLpad>, false},
      {"lpad", 3, Guard<FLpad>, false},
      {"rpad", 2, Guard<FRpad>, false},
      {"rpad", 3, Guard<FRpad>, false},
      {"ltrim", 1, Guard<FLtrim>, false},
      {"ltrim", 2, Guard<FLtrim>, false},
      {"rtrim", 1, Guard<FRtrim>, false},
      {"rtrim", 2, Guard<FRtrim>, false},
      {"trim", 1, Guard<FTrim>, false},
      {"instr", 2, Guard<FInstr>, false},
      {"instr", 3, Guard<FInstr>, false},
      {"instr", 4, Guard<FInstr>, false},
      {"substr", 2, Guard<FSubstr>, false},
      {"substr", 3, Guard<FSubstr>, false},
      {"length", 1, Guard<FLength>, false},
      {"upper", 1, Guard<FUpper>, false},
      {"lower", 1, Guard<FLower>, false},
      {"initcap", 1, Guard<FInitcap>, false},
      {"replace", 2, Guard<FReplace>, false},
      {"replace", 3, Guard<FReplace>, false},
      {"translate", 3, Guard<FTranslate>, false},
      {"chr", 1, Guard<FChr>, true},
      {"ascii", 1, Guard<FAscii>, false},
      {"add_months", 2, Guard<FAddMonths>, false},
      {"last_day", 1, Guard<FLastDay>, false},
      {"months_between", 2, Guard<FMonthsBetween>, false},
      {"like", 2, Guard<FLike>, true},
      {"like", 3, Guard<FLike>, true},
  };
  return defs;
}

// The prefix alone does not count as a helper; something must follow its six characters.
bool IsHelper(std::string_view name) { return name.size() > 6 && SameName(name.substr(0, 6), "korda_"); }

// Names of a function set, lower case, each once.
using Nomes = std::set<std::string, std::less<>>;
bool Tem(const Nomes& nomes, std::string_view name) { return nomes.count(rtl::LowerCase(name)) > 0; }

}  // namespace

// Built once, on first use, from the fixed names and the rows of Defs that are not helpers. The
// set folds rows that differ just in argument count, such as the three of to_char, into one name.
bool IsOracleFunction(std::string_view name) {
  static const Nomes nomes = [] {
    // The engine's own functions that Oracle has under the same name and meaning.
    Nomes n = {"count",        "sum",        "min",   "max",   "avg",  "coalesce",    "nullif",     "row_number",
               "rank",         "dense_rank", "ntile", "lag",   "lead", "first_value", "last_value", "nth_value",
               "percent_rank", "cume_dist",  "exp",   "ln",    "sqrt", "sin",         "cos",        "tan",
               "asin",         "acos",       "atan",  "atan2", "sinh", "cosh",        "tanh",       "soundex"};
    for (const Def& d : Defs())
      if (!IsHelper(d.name)) n.insert(d.name);
    return n;
  }();
  return Tem(nomes, name);
}

// Covers the helper rows that IsOracleFunction leaves out, so each name in Defs is known to
// exactly one of the two.
bool IsBridgeFunction(std::string_view name) {
  static const Nomes nomes = [] {
    Nomes n;
    for (const Def& d : Defs())
      if (IsHelper(d.name)) n.insert(d.name);
    return n;
  }();
  return Tem(nomes, name);
}

// Functions belong to one connection, so each engine needs its own registration. Names that SQLite
// already has, such as round, substr and like, are replaced by the versions here for these
// argument counts. The engine passed as user data is what Eng reads back.
void RegisterOracleFunctions(SqliteEngine& e) {
  for (auto& d : Defs()) {
    int flags = SQLITE_UTF8 | (d.det ? SQLITE_DETERMINISTIC : 0);
    sqlite3_create_function_v2(e.Handle(), d.name, d.nargs, flags, &e, d.fn, nullptr, nullptr, nullptr);
  }
}

// Registers routines added to the catalog after the engine opened.
void RegisterCatalogRoutine(SqliteEngine& e, const std::string& name) {
  // SQLite owns this from the next call on. It runs the callback when the function is replaced,
  // when the connection closes and also when the registration itself fails, so a delete here would
  // free it twice.
  auto* rd = new RoutineData{&e, UpperName(name)};
  // Any number of arguments is accepted and passed on to the routine. The deterministic flag is
  // left out, as a routine may run SQL and give a different result each time.
  sqlite3_create_function_v2(e.Handle(), rd->name.c_str(), -1, SQLITE_UTF8, rd, Guard<CallRoutine>, nullptr, nullptr,
                             [](void* p) { delete static_cast<RoutineData*>(p); });
}

}  // namespace db

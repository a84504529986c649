#include "platform/data/FieldText.h"

#include <cctype>
#include <cerrno>
#include <ctime>
#include <vector>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace data::fieldtext {

namespace {

constexpr double kUnixEpoch = 25569.0;  // 1970-01-01 as a TDateTime

long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long yy = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

struct Parts {
  int y, mo, d, h, mi, s, ms;
};

Parts Decode(rtl::TDateTime v) {
  double day = std::floor(v);
  long long ms = std::llround((v - day) * 86400000.0);
  if (ms >= 86400000) { day += 1; ms -= 86400000; }
  Parts p{};
  CivilFromDays(static_cast<long long>(day - kUnixEpoch), p.y, p.mo, p.d);
  p.h = static_cast<int>(ms / 3600000);
  p.mi = static_cast<int>(ms / 60000 % 60);
  p.s = static_cast<int>(ms / 1000 % 60);
  p.ms = static_cast<int>(ms % 1000);
  return p;
}

bool ValidDate(int y, int m, int d) {
  static const int dim[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  int max = dim[m - 1];
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) max = 29;
  return d <= max;
}

std::string Two(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

// Groups an integer digit string with dots: "1234567" -> "1.234.567".
std::string Group(const std::string& digits) {
  std::string out;
  int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += '.';
    out += digits[static_cast<size_t>(i)];
  }
  return out;
}

// Splits a FormatFloat pattern into its ';' sections, honouring quotes.
std::vector<std::string> Sections(const std::string& p) {
  std::vector<std::string> out(1);
  char quote = 0;
  for (char c : p) {
    if (quote) { if (c == quote) quote = 0; out.back() += c; continue; }
    if (c == '"' || c == '\'') { quote = c; out.back() += c; continue; }
    if (c == ';') { out.emplace_back(); continue; }
    out.back() += c;
  }
  return out;
}

std::string FormatSection(const std::string& sec, double v /* non-negative */) {
  // Locate the number placeholders; text before/after them is copied (quotes removed).
  int first = -1, last = -1;
  bool thousands = false, point = false;
  int intZeros = 0, decZeros = 0, decHashes = 0;
  char quote = 0;
  for (size_t i = 0; i < sec.size(); ++i) {
    char c = sec[i];
    if (quote) { if (c == quote) quote = 0; continue; }
    if (c == '"' || c == '\'') { quote = c; continue; }
    if (c == '0' || c == '#' || ((c == ',' || c == '.') && first >= 0) || ((c == ',' || c == '.') && first < 0 && i + 1 < sec.size() && (sec[i + 1] == '0' || sec[i + 1] == '#'))) {
      if (first < 0) first = static_cast<int>(i);
      last = static_cast<int>(i);
      if (c == ',') thousands = true;
      else if (c == '.') point = true;
      else if (point) (c == '0' ? decZeros : decHashes)++;
      else if (c == '0') intZeros++;
    }
  }
  auto literal = [](const std::string& s) {
    std::string out;
    char q = 0;
    for (char c : s) {
      if (q) { if (c == q) q = 0; else out += c; continue; }
      if (c == '"' || c == '\'') { q = c; continue; }
      out += c;
    }
    return out;
  };
  if (first < 0) return literal(sec);
  int decimals = decZeros + decHashes;
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  std::string ip = s, fp;
  if (auto dot = s.find('.'); dot != std::string::npos) { ip = s.substr(0, dot); fp = s.substr(dot + 1); }
  while (static_cast<int>(fp.size()) > decZeros && !fp.empty() && fp.back() == '0') fp.pop_back();
  if (ip == "0" && intZeros == 0) ip.clear();
  while (static_cast<int>(ip.size()) < intZeros) ip = "0" + ip;
  if (thousands) ip = Group(ip);
  std::string num = ip;
  if (!fp.empty()) num += "," + fp;
  return literal(sec.substr(0, static_cast<size_t>(first))) + num + literal(sec.substr(static_cast<size_t>(last) + 1));
}

}  // namespace

std::string FloatToText(double v, int precision) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", precision, v);
  std::string s = buf;
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '.') out += ',';
    else if (c == 'e') {
      // Delphi writes 1,5E20 / 1E-7: capital E, sign only when negative, no leading zeros.
      out += 'E';
      size_t j = i + 1;
      if (j < s.size() && (s[j] == '+' || s[j] == '-')) { if (s[j] == '-') out += '-'; ++j; }
      while (j + 1 < s.size() && s[j] == '0') ++j;
      out += s.substr(j);
      break;
    } else out += c;
  }
  if (out == "-0") out = "0";
  return out;
}

std::optional<double> TextToFloat(const std::string& in) {
  std::string s = Trim(in);
  if (s.empty()) return std::nullopt;
  std::string t;
  const bool hasComma = s.find(',') != std::string::npos;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == ',') t += '.';
    else if (c == '.') {
      // A dot is a thousands separator when a comma follows or when it is followed by exactly
      // three digits groups ("1.234"); otherwise it is a decimal point ("1.5").
      size_t j = i + 1, n = 0;
      while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) { ++j; ++n; }
      bool grouping = n == 3 && (j == s.size() || s[j] == '.' || s[j] == ',');
      if (hasComma || grouping) { if (n != 3) return std::nullopt; continue; }
      t += '.';
    } else t += c;
  }
  char* end = nullptr;
  errno = 0;
  double d = std::strtod(t.c_str(), &end);
  if (end == t.c_str() || *end != '\0' || errno == ERANGE) return std::nullopt;
  if (std::isnan(d) || std::isinf(d)) return std::nullopt;
  for (char c : t) if (std::isalpha(static_cast<unsigned char>(c)) && c != 'e' && c != 'E') return std::nullopt;
  return d;
}

std::optional<long long> TextToInt(const std::string& in) {
  std::string s = Trim(in);
  if (s.empty()) return std::nullopt;
  size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i == s.size()) return std::nullopt;
  for (size_t j = i; j < s.size(); ++j) if (!std::isdigit(static_cast<unsigned char>(s[j]))) return std::nullopt;
  errno = 0;
  long long v = std::strtoll(s.c_str(), nullptr, 10);
  if (errno == ERANGE) return std::nullopt;
  return v;
}

std::string FormatFloat(const std::string& pattern, double v) {
  if (pattern.empty()) return FloatToText(v);
  auto secs = Sections(pattern);
  if (v == 0 && secs.size() >= 3 && !secs[2].empty()) return FormatSection(secs[2], 0);
  if (v < 0 && secs.size() >= 2 && !secs[1].empty()) return FormatSection(secs[1], -v);
  std::string body = FormatSection(secs[0], std::fabs(v));
  // A value that rounds to zero loses its minus sign, as Delphi does.
  bool allZero = true;
  for (char c : body) if (c >= '1' && c <= '9') allZero = false;
  return (v < 0 && !allZero) ? "-" + body : body;
}

std::string CurrencyText(double v) {
  std::string n = FormatFloat("#,##0.00", std::fabs(v));
  bool zero = n.find_first_of("123456789") == std::string::npos;
  return (v < 0 && !zero ? "-R$ " : "R$ ") + n;
}

std::string FormatDateTime(const std::string& pattern, rtl::TDateTime v) {
  Parts p = Decode(v);
  std::string out;
  bool afterHour = false;
  size_t i = 0;
  auto count = [&](char c) { size_t n = 0; while (i + n < pattern.size() && std::tolower(static_cast<unsigned char>(pattern[i + n])) == c) ++n; return n; };
  while (i < pattern.size()) {
    char c = pattern[i];
    char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c == '"' || c == '\'') {
      size_t j = pattern.find(c, i + 1);
      if (j == std::string::npos) j = pattern.size();
      out += pattern.substr(i + 1, j - i - 1);
      i = j + 1;
      continue;
    }
    size_t n = count(lc);
    switch (lc) {
      case 'y': out += n <= 2 ? Two(p.y % 100) : std::to_string(p.y); i += n; break;
      case 'd': out += n == 1 ? std::to_string(p.d) : Two(p.d); i += n; break;
      case 'm':
        if (afterHour && n <= 2) out += n == 1 ? std::to_string(p.mi) : Two(p.mi);
        else out += n == 1 ? std::to_string(p.mo) : Two(p.mo);
        afterHour = false;
        i += n;
        break;
      case 'h': out += n == 1 ? std::to_string(p.h) : Two(p.h); afterHour = true; i += n; break;
      case 'n': out += n == 1 ? std::to_string(p.mi) : Two(p.mi); afterHour = false; i += n; break;
      case 's': out += n == 1 ? std::to_string(p.s) : Two(p.s); i += n; break;
      case 'z': {
        char b[8];
        std::snprintf(b, sizeof b, n >= 3 ? "%03d" : "%d", p.ms);
        out += b;
        i += n;
        break;
      }
      default: out += c; ++i; break;
    }
  }
  return out;
}

std::string DateText(rtl::TDateTime v) { return FormatDateTime("dd/mm/yyyy", v); }
std::string TimeText(rtl::TDateTime v) { return FormatDateTime("hh:nn:ss", v); }
std::string DateTimeText(rtl::TDateTime v) {
  if (v == std::floor(v)) return DateText(v);
  return FormatDateTime("dd/mm/yyyy hh:nn:ss", v);
}

std::optional<rtl::TDateTime> TextToDateTime(const std::string& in) {
  std::string s = Trim(in);
  if (s.empty()) return std::nullopt;
  std::vector<int> nums;
  std::vector<char> seps;
  size_t i = 0;
  while (i < s.size()) {
    if (std::isdigit(static_cast<unsigned char>(s[i]))) {
      size_t j = i;
      while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
      if (j - i > 4) return std::nullopt;
      nums.push_back(std::atoi(s.substr(i, j - i).c_str()));
      i = j;
    } else {
      char c = s[i];
      if (c != '/' && c != ':' && c != ' ' && c != '-' && c != 'T' && c != '.') return std::nullopt;
      if (c == ' ' && !seps.empty() && seps.back() == ' ') { ++i; continue; }
      seps.push_back(c);
      ++i;
    }
  }
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, ms = 0;
  size_t k = 0;
  bool hasDate = false;
  if (!seps.empty() && seps[0] == '-' && nums.size() >= 3) {  // ISO
    y = nums[0]; mo = nums[1]; d = nums[2]; k = 3; hasDate = true;
  } else if (!seps.empty() && seps[0] == '/' && nums.size() >= 2) {
    d = nums[0]; mo = nums[1];
    if (nums.size() >= 3 && seps.size() >= 2 && seps[1] == '/') {
      y = nums[2]; k = 3;
      if (y < 100) y += y < 50 ? 2000 : 1900;
    } else {
      y = Decode(static_cast<double>(std::time(nullptr)) / 86400.0 + kUnixEpoch).y; k = 2;
    }
    hasDate = true;
  }
  double date = 0;
  if (hasDate) {
    if (!ValidDate(y, mo, d)) return std::nullopt;
    date = static_cast<double>(DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d))) + kUnixEpoch;
  }
  if (k < nums.size()) {
    size_t left = nums.size() - k;
    if (left < 2 || left > 4) return std::nullopt;
    h = nums[k]; mi = nums[k + 1];
    if (left >= 3) sec = nums[k + 2];
    if (left == 4) ms = nums[k + 3];
    if (h > 23 || mi > 59 || sec > 59 || ms > 999) return std::nullopt;
  } else if (!hasDate) {
    return std::nullopt;
  }
  return date + (h * 3600000.0 + mi * 60000.0 + sec * 1000.0 + ms) / 86400000.0;
}

std::string UpperText(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) { out += static_cast<char>(std::toupper(c)); continue; }
    // Latin-1 supplement lower-case letters U+00E0..U+00FE (except U+00F7) are C3 A0..C3 BE.
    if (c == 0xC3 && i + 1 < s.size()) {
      unsigned char n = static_cast<unsigned char>(s[i + 1]);
      if (n >= 0xA0 && n <= 0xBE && n != 0xB7) n = static_cast<unsigned char>(n - 0x20);
      out += static_cast<char>(c);
      out += static_cast<char>(n);
      ++i;
      continue;
    }
    out += static_cast<char>(c);
  }
  return out;
}

namespace {
// Folds one character starting at s[i] to upper case; advances i past it.
unsigned Fold(const std::string& s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return static_cast<unsigned>(std::toupper(c));
  if (c == 0xC3 && i < s.size()) {
    unsigned char n = static_cast<unsigned char>(s[i++]);
    if (n >= 0xA0 && n <= 0xBE && n != 0xB7) n = static_cast<unsigned char>(n - 0x20);
    return 0xC300u | n;
  }
  return c;
}
}  // namespace

bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  return CompareText(a, b) == 0;
}

int CompareText(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    unsigned x = Fold(a, i), y = Fold(b, j);
    if (x != y) {
      // Compare as the bytes would: fold results keep UTF-8 lead byte order.
      unsigned xa = x > 0xFF ? x >> 8 : x, ya = y > 0xFF ? y >> 8 : y;
      if (xa != ya) return xa < ya ? -1 : 1;
      return x < y ? -1 : 1;
    }
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

std::string CutChars(const std::string& s, int chars) {
  if (chars <= 0 || static_cast<int>(s.size()) <= chars) return chars <= 0 ? s : s;
  int n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (n == chars) return s.substr(0, i);
      ++n;
    }
  }
  return s;
}

}  // namespace data::fieldtext

#include "platform/ui/ExtEdits.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/rtl/Format.h"

namespace ui {

namespace {
// Days from 0001-01-01 of the proleptic Gregorian calendar; the platform's day 0 is 1899-12-30.
long DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;  // days since 1970-01-01
}
constexpr long kEpoch1899 = -25569;  // 1899-12-30 relative to 1970-01-01

void CivilFromDays(long z, int& y, int& m, int& d) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

void Refuse(const std::string& name, const std::string& why) { throw EUiScriptError(name + ": " + why); }
}  // namespace

std::string FormatDateBR(rtl::TDateTime d) {
  if (d == NullDate) return "";
  int y, m, dd;
  CivilFromDays(static_cast<long>(std::floor(d)) + kEpoch1899, y, m, dd);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", dd, m, y);
  return buf;
}

bool ParseDateBR(const std::string& text, rtl::TDateTime& out) {
  int d = 0, m = 0, y = 0;
  char s1 = 0, s2 = 0;
  int n = 0;
  if (std::sscanf(text.c_str(), "%d%c%d%c%d%n", &d, &s1, &m, &s2, &y, &n) != 5) return false;
  if (static_cast<size_t>(n) != text.size() || s1 != '/' || s2 != '/') return false;
  if (y < 100) y += y < 50 ? 2000 : 1900;  // two-digit years as the platform's century window
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (m < 1 || m > 12 || d < 1) return false;
  if (d > kDays[m - 1] + (m == 2 && leap ? 1 : 0)) return false;
  out = static_cast<rtl::TDateTime>(DaysFromCivil(y, m, d) - kEpoch1899);
  return true;
}

void TMaskEdit::UserType(const std::string& text) {
  if (EditMask.empty()) {
    TEdit::UserType(text);
    return;
  }
  std::string mask = EditMask.substr(0, EditMask.find(';'));
  // Typed text may come with or without the mask's literals; digit positions must get digits.
  std::string digits;
  for (char c : text)
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  std::string shaped;
  size_t k = 0;
  size_t required = 0;
  for (char mc : mask) {
    if (mc == '9' || mc == '0' || mc == '#') {
      if (mc == '0') ++required;
      if (k < digits.size()) shaped += digits[k++];
    } else if (mc != '!' && mc != '>' && mc != '<') {
      if (k < digits.size() || k == 0) shaped += mc;
    }
  }
  if (k < digits.size() || (!digits.empty() && k < required))
    Refuse(Name(), "o texto \"" + text + "\" não cabe na máscara " + mask);
  TEdit::UserType(digits.empty() ? "" : shaped);
}

TDateEdit::TDateEdit(TComponent* AOwner) : TControl(AOwner) {
  TabStop = true;
  Color = clWindow;
}

void TDateEdit::SetDate(rtl::TDateTime d) {
  if (d == date_) return;
  date_ = d;
  if (OnChange) OnChange(this);
}

void TDateEdit::UserType(const std::string& text) {
  if (!Showing() || !Enabled || ReadOnly) Refuse(Name(), "o campo não aceita digitação");
  if (text.empty()) {
    SetDate(NullDate);
    return;
  }
  rtl::TDateTime d;
  if (!ParseDateBR(text, d)) Refuse(Name(), "'" + text + "' não é uma data válida");
  SetDate(d);
}

TNumericEdit::TNumericEdit(TComponent* AOwner) : TControl(AOwner) {
  TabStop = true;
  Color = clWindow;
}

void TNumericEdit::SetValue(double v) {
  if (v == value_) return;
  value_ = v;
  if (OnChange) OnChange(this);
}

std::string TNumericEdit::Text() const {
  char buf[400];
  std::string s(buf, std::to_chars(buf, buf + sizeof buf, std::fabs(value_), std::chars_format::fixed, DecimalPlaces).ptr);
  std::string ip = s.substr(0, s.find('.'));
  std::string fp = s.find('.') == std::string::npos ? "" : s.substr(s.find('.') + 1);
  std::string grouped;
  for (size_t i = 0; i < ip.size(); ++i) {
    if (i > 0 && (ip.size() - i) % 3 == 0) grouped += '.';
    grouped += ip[i];
  }
  bool negative = value_ < 0 && std::round(std::fabs(value_) * std::pow(10, DecimalPlaces)) != 0;
  return (negative ? "-" : "") + grouped + (fp.empty() ? "" : "," + fp);
}

void TNumericEdit::UserType(const std::string& text) {
  if (!Showing() || !Enabled || ReadOnly) Refuse(Name(), "o campo não aceita digitação");
  std::string plain;
  for (char c : text) {
    if (c == '.') continue;  // thousands separator
    plain += c == ',' ? '.' : c;
  }
  if (plain.empty()) {
    SetValue(0);
    return;
  }
  double v = 0;
  if (!rtl::TextToFloat(plain, v) || !std::isfinite(v))
    Refuse(Name(), "'" + text + "' não é um valor numérico válido");
  SetValue(v);
}

}  // namespace ui

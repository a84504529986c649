/*
 * Turns typed text into stored values for masked, date and numeric edits, and formats dates and
 * numbers back in Brazilian form. Each UserType checks the text first and throws through Refuse
 * when it does not fit, so the old value stays. Accepted dates and numbers go through SetDate or
 * SetValue, which fire OnChange on a real change; masked text is passed on to TEdit.
 */
#include "platform/ui/ExtEdits.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Format.h"

namespace ui {

namespace {
// Callers rely on this not returning: in TDateEdit::UserType, d has a value only when ParseDateBR
// succeeded.
void Refuse(const std::string& name, const std::string& why) { throw EUiScriptError(name + ": " + why); }
}  // namespace

std::string FormatDateBR(rtl::TDateTime d) {
  if (d == NullDate) return "";
  return rtl::FormatDateTime("dd/mm/yyyy", d, rtl::TFormatSettings::Brazilian());
}

bool ParseDateBR(const std::string& text, rtl::TDateTime& out) {
  // Day, month and year, all three: the platform's reading (two-digit years by its century window).
  if (std::count(text.begin(), text.end(), '/') != 2 || text.find(' ') != std::string::npos) return false;
  return rtl::TryStrToDate(text, out, rtl::TFormatSettings::Brazilian());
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
  // Literals are written before the first digit and while digits remain, so with mask "99/99/9999"
  // the text "01022024" becomes "01/02/2024" and "0102" becomes "01/02".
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
  // Leftover digits are refused, and so are fewer digits than the mask has '0' positions: "00/00"
  // needs four, so "123" stops at k = 3 and "12345" leaves one unplaced.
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
  std::string s(buf,
                std::to_chars(buf, buf + sizeof buf, std::fabs(value_), std::chars_format::fixed, DecimalPlaces).ptr);
  std::string ip = s.substr(0, s.find('.'));
  std::string fp = s.find('.') == std::string::npos ? "" : s.substr(s.find('.') + 1);
  std::string grouped;
  for (size_t i = 0; i < ip.size(); ++i) {
    // A dot goes in wherever the digits left are a multiple of three: 1234567 gets one at i = 1
    // (six left) and at i = 4 (three left), giving "1.234.567".
    if (i > 0 && (ip.size() - i) % 3 == 0) grouped += '.';
    grouped += ip[i];
  }
  // A value that rounds to zero loses its sign: -0.001 with two places shows "0,00", not "-0,00".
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
  if (!rtl::TextToFloat(plain, v) || !std::isfinite(v)) Refuse(Name(), "'" + text + "' não é um valor numérico válido");
  SetValue(v);
}

}  // namespace ui

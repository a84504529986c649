#pragma once
// Locale settings used to format and parse numbers, money and dates.
#include <array>
#include <string>

namespace rtl {

// The separators, patterns and names that formatting and parsing routines follow.
struct TFormatSettings {
  char DecimalSeparator = ',';
  char ThousandSeparator = '.';
  char DateSeparator = '/';
  char TimeSeparator = ':';
  char ListSeparator = ';';
  std::string ShortDateFormat = "dd/mm/yyyy";
  std::string LongDateFormat = "dddd, d' de 'mmmm' de 'yyyy";
  std::string ShortTimeFormat = "hh:nn";
  std::string LongTimeFormat = "hh:nn:ss";
  std::string TimeAMString;  // empty: the 24-hour clock
  std::string TimePMString;
  std::string CurrencyString = "R$";
  // Position of the currency symbol: 0 "R$1", 1 "1R$", 2 "R$ 1", 3 "1 R$".
  int CurrencyFormat = 2;
  // Negative money layout, the sixteen Windows forms (0 "(R$1)" ... 9 "-R$ 1" ... 15 "(1 R$)").
  int NegCurrFormat = 9;
  int CurrencyDecimals = 2;
  // Years written with two digits fall within this many years of the current one.
  int TwoDigitYearCenturyWindow = 50;
  std::array<std::string, 12> ShortMonthNames;
  std::array<std::string, 12> LongMonthNames;
  std::array<std::string, 7> ShortDayNames;  // Sunday first
  std::array<std::string, 7> LongDayNames;   // Sunday first

  // The Portuguese (Brazil) settings: decimal comma, thousands dot, "dd/mm/yyyy", "R$".
  static TFormatSettings Brazilian();
  // Culture-neutral settings for wire formats: decimal point, dates "yyyy-mm-dd", 24-hour "hh:nn:ss".
  static TFormatSettings Invariant();
};

// The process-wide settings, Brazilian unless changed; routines without a settings argument use them.
TFormatSettings& FormatSettings();

}  // namespace rtl

#include "platform/rtl/FormatSettings.h"

namespace rtl {

TFormatSettings TFormatSettings::Brazilian() {
  TFormatSettings fs;
  fs.ShortMonthNames = {"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"};
  fs.LongMonthNames = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                       "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
  fs.ShortDayNames = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
  fs.LongDayNames = {"domingo",      "segunda-feira", "terça-feira", "quarta-feira",
                     "quinta-feira", "sexta-feira",   "sábado"};
  return fs;
}

TFormatSettings TFormatSettings::Invariant() {
  TFormatSettings fs;
  fs.DecimalSeparator = '.';
  fs.ThousandSeparator = ',';
  fs.DateSeparator = '-';
  fs.ListSeparator = ',';
  fs.ShortDateFormat = "yyyy/mm/dd";
  fs.LongDateFormat = "dddd, d mmmm yyyy";
  fs.ShortTimeFormat = "hh:nn";
  fs.LongTimeFormat = "hh:nn:ss";
  fs.CurrencyString = "\xC2\xA4";
  fs.CurrencyFormat = 0;
  fs.NegCurrFormat = 0;
  fs.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  fs.LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                       "July",    "August",   "September", "October", "November", "December"};
  fs.ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  fs.LongDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  return fs;
}

TFormatSettings& FormatSettings() {
  static TFormatSettings settings = TFormatSettings::Brazilian();
  return settings;
}

}  // namespace rtl

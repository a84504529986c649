/*
 * Turns XML date and time texts into date values or printable texts, mostly by picking fixed
 * character positions instead of parsing. The templates in the unnamed namespace hold the shared
 * logic and take the exception class as a parameter, so each document family raises its own type
 * through thin wrappers. TryXsdDateTimeToDateTime works differently: it reads runs of digits and
 * reports failure by its result, which lets each caller choose the error. Offsets are never
 * applied; times stay as written.
 */
#include "fiscalkit/foundation/DateConv.h"

#include <functional>

#include "fiscalkit/foundation/vizExceptions.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace {

constexpr const char* kDiaInvalido = "Erro na conversão de datas: dia inválido";
constexpr const char* kMesInvalido = "Erro na conversão de datas: mês inválido";
constexpr const char* kAnoInvalido = "Erro na conversão de datas: ano inválido";
constexpr const char* kDataInvalida = "Erro na conversão de datas: data inválida";
constexpr const char* kHoraInvalida = "Erro na conversão de horas: hora inválida";

// The date of an XML date text; E is the family's date exception.
template <typename E>
rtl::TDateTime DataDeXml(const std::string& aData, const std::string& aPathLog) {
  // rtl::Copy counts from 1, so "2024-05-31" gives "31", "05" and "2024". The day is taken first
  // because it lies furthest right: a text cut short, such as "2024-05", is reported as an invalid
  // day.
  const std::string dia = rtl::Copy(aData, 9, 2);
  if (dia.size() < 2) throw E(kDiaInvalido, aPathLog);
  const std::string mes = rtl::Copy(aData, 6, 2);
  if (mes.size() < 2) throw E(kMesInvalido, aPathLog);
  const std::string ano = rtl::Copy(aData, 1, 4);
  if (ano.size() < 4) throw E(kAnoInvalido, aPathLog);
  // Characters that are not a number raise the platform's own conversion error here, not E; E
  // covers short texts and impossible dates such as 2024-02-30.
  const int d = rtl::StrToInt(dia), m = rtl::StrToInt(mes), a = rtl::StrToInt(ano);
  rtl::TDateTime out{};
  if (!rtl::TryEncodeDate(a, m, d, out)) throw E(kDataInvalida, aPathLog);
  return out;
}

// Runs one step of a conversion; any failure inside it is raised again as E with the step's
// message (the inner fiscal exception has already written its own log line).
template <typename E>
void Passo(const char* aMensagem, const std::string& aPathLog, const std::function<void()>& aPasso) {
  try {
    // Whatever the step throws as rtl::Exception, a conversion error or an E of its own, leaves
    // here as E with the one message, so callers need to handle a single type.
    aPasso();
  } catch (const rtl::Exception&) {
    throw E(aMensagem, aPathLog);
  }
}

// "dd/mm/yyyy" of the year, month and day positions of an XML date; the length was checked.
template <typename E>
std::string DataImpressa(const std::string& aData, const std::string& aPathLog) {
  std::string ano, mes, dia;
  Passo<E>(kAnoInvalido, aPathLog, [&] {
    ano = rtl::Copy(aData, 1, 4);
    if (ano.size() != 4) throw E(kAnoInvalido, aPathLog);
    // The converted number is thrown away; the call is there to raise an error for characters that
    // are not digits.
    rtl::StrToInt(ano);
  });
  Passo<E>(kMesInvalido, aPathLog, [&] {
    mes = rtl::Copy(aData, 6, 2);
    if (mes.size() != 2) throw E(kMesInvalido, aPathLog);
    rtl::StrToInt(mes);
  });
  Passo<E>(kDiaInvalido, aPathLog, [&] {
    dia = rtl::Copy(aData, 9, 2);
    // A one-digit day can arrive when the caller put no limit on the length: "2024-05-7" becomes
    // "07/05/2024".
    if (dia.size() == 1 && dia[0] >= '1' && dia[0] <= '9') dia = "0" + dia;
    if (dia.empty()) throw E(kDiaInvalido, aPathLog);
  });
  return dia + "/" + mes + "/" + ano;
}

// "hh:mm:ss" of a 25-character XML date-time; E is the family's exception.
template <typename E>
std::string HoraImpressa(const std::string& aDataHora, const std::string& aPathLog) {
  if (rtl::Trim(aDataHora).empty()) return {};
  // 25 is the length with an offset, as in "2024-05-31T10:20:30-03:00", where positions 12, 15 and
  // 18 start "10", "20" and "30". A text without the offset has 19 characters and is refused.
  if (rtl::Trim(aDataHora).size() != 25) throw E(kHoraInvalida, aPathLog);
  std::string hora, minuto, segundo;
  Passo<E>("Erro na conversão de horas: Hora inválida", aPathLog, [&] {
    hora = rtl::Copy(aDataHora, 12, 2);
    if (hora.size() != 2) throw E("Erro na conversão de horas: Hora inválida", aPathLog);
    rtl::StrToInt(hora);
  });
  Passo<E>("Erro na conversão de horas: minuto inválido", aPathLog, [&] {
    minuto = rtl::Copy(aDataHora, 15, 2);
    if (minuto.size() != 2) throw E("Erro na conversão de Horas: minuto inválido", aPathLog);
    rtl::StrToInt(minuto);
  });
  Passo<E>("Erro na conversão de horas: segundo inválido", aPathLog, [&] {
    segundo = rtl::Copy(aDataHora, 18, 2);
    if (segundo.size() != 2) throw E("Erro na conversão de horas: segundo inválido", aPathLog);
  });
  return hora + ":" + minuto + ":" + segundo;
}

}  // namespace

namespace vizNFeUtils {
using namespace vizNFe;

rtl::TDateTime StrToDataNFe(const std::string& aData, const std::string& aPathLog) {
  return DataDeXml<EvizNFEConvertDateException>(aData, aPathLog);
}

std::string ConverterData(const std::string& aData, const std::string& aPathLog) {
  const std::string t = rtl::Trim(aData);
  if (t.empty()) return {};
  if (t.size() != 10) throw EvizNFEConvertDateException(kDataInvalida, aPathLog);
  return DataImpressa<EvizNFEConvertDateException>(aData, aPathLog);
}

std::string ConverterDataPorVersao(const std::string& aData, const std::string& aVersao, const std::string& aPathLog) {
  const std::string t = rtl::Trim(aData);
  if (t.empty()) return {};
  // Zero stands for a version without a fixed length, which skips the check below.
  const std::size_t esperado = aVersao == "2.00" ? 10 : aVersao == "3.10" ? 25 : 0;
  if (esperado != 0 && t.size() != esperado) throw EvizNFEConvertDateException(kDataInvalida, aPathLog);
  return DataImpressa<EvizNFEConvertDateException>(aData, aPathLog);
}

std::string ConverterHora(const std::string& aDataHora, const std::string& aPathLog) {
  return HoraImpressa<EvizNFEConvertHoraException>(aDataHora, aPathLog);
}

}  // namespace vizNFeUtils

namespace vizNFCeUtils {
using namespace vizNFCe;

rtl::TDateTime StrToDataNFe(const std::string& aData, const std::string& aPathLog) {
  return DataDeXml<EvizNFCeConvertDateException>(aData, aPathLog);
}

std::string ConverterDataPorVersao(const std::string& aData, const std::string& aPathLog) {
  const std::string t = rtl::Trim(aData);
  if (t.empty()) return {};
  if (t.size() != 10 && t.size() != 25) throw EvizNFCeConvertDateException(kDataInvalida, aPathLog);
  std::string data = DataImpressa<EvizNFCeConvertDateException>(aData, aPathLog);
  // Characters 12 to 19 are the time, so "2024-05-31T10:20:30-03:00" gives "31/05/2024 10:20:30".
  if (aData.size() == 25) data += " " + rtl::Copy(aData, 12, 8);
  return data;
}

std::string ConverterHora(const std::string& aDataHora, const std::string& aPathLog) {
  return HoraImpressa<EvizNFCeConvertDateException>(aDataHora, aPathLog);
}

bool SeguePadrao(const std::string& aStr, const std::string& aPadrao) {
  // Equal lengths are required first, which also keeps the loop's index valid in both texts.
  if (aStr.size() != aPadrao.size()) return false;
  for (std::size_t i = 0; i < aStr.size(); ++i) {
    const char c = aStr[i];
    switch (aPadrao[i]) {
      case '#':
        if (c < '0' || c > '9') return false;
        break;
      case '&':
        if (c < 'a' || c > 'z') return false;
        break;
      case '@':
        if (c < 'A' || c > 'Z') return false;
        break;
      default:
        if (c != aPadrao[i]) return false;
    }
  }
  return true;
}

namespace {
// This tests the shape only, not the ranges of the numbers. The second mask accepts an offset
// written with a minus sign, such as "-03:00".
bool FormaXml(const std::string& s) {
  return SeguePadrao(s, "####-##-##T##:##:##") || SeguePadrao(s, "####-##-##T##:##:##-##:##");
}
}  // namespace

bool ValidarDataHoraEvento(const std::string& aDataHora) {
  // Blank counts as valid because FormataDataHoraEvento replaces it with the current time.
  if (rtl::Trim(aDataHora).empty() || FormaXml(aDataHora)) return true;
  rtl::TDateTime dt{};
  return rtl::TryStrToDateTime(aDataHora, dt);
}

std::string FormataDataHoraEvento(const std::string& aDataHora) {
  const std::string t = rtl::Trim(aDataHora);
  // An XML text is returned as it is, keeping any offset; the other paths below produce a text
  // without one.
  if (!t.empty() && FormaXml(t)) return t;
  const rtl::TDateTime dt = t.empty() ? rtl::Now() : rtl::StrToDateTime(t);
  // In these format patterns "nn" means minutes, because "mm" is the month, and the quoted T is
  // copied literally.
  return rtl::FormatDateTime("yyyy-mm-dd\"T\"hh:nn:ss", dt);
}

}  // namespace vizNFCeUtils

namespace vizCodes {

bool TryXsdDateTimeToDateTime(const std::string& aXsdDateTime, rtl::TDateTime& aResult) {
  std::string resto = aXsdDateTime;
  // Without dropping the sign, the first run of digits would be empty and nothing would be
  // consumed. The year is then read as a positive number.
  if (!resto.empty() && resto[0] == '-') resto.erase(0, 1);
  // Each number is the run of digits at the start; the one character that ends it is skipped.
  auto proximo = [&resto]() -> std::string {
    std::size_t n = 0;
    while (n < resto.size() && resto[n] >= '0' && resto[n] <= '9') ++n;
    std::string run = resto.substr(0, n);
    // An empty run consumes nothing, so once the text is used up the remaining numbers stay 0:
    // "2024-05-31" is read as midnight. The std::min covers a run that ends the text, with no
    // separator to skip.
    if (n > 0) resto.erase(0, std::min(n + 1, resto.size()));
    return run;
  };
  int v[6] = {};
  int msec = 0;
  for (int i = 0; i < 6; ++i) {
    // This must be looked up before proximo runs, since reading the seconds also swallows the
    // point. For "30.5-03:00" the seconds are 30, the fraction "5" becomes "500" milliseconds, and
    // "-03:00" is left unread.
    const bool temFracao = i == 5 && resto.find('.') != std::string::npos;
    const std::string run = proximo();
    if (!run.empty() && !rtl::TryStrToInt(run, v[i])) return false;
    if (temFracao) {
      // The fraction's first three digits, filled with zeros on the right, are milliseconds.
      std::string fracao = proximo().substr(0, 3);
      while (fracao.size() < 3) fracao += '0';
      if (!rtl::TryStrToInt(fracao, msec)) return false;
    }
  }
  rtl::TDateTime data{}, hora{};
  // aResult is assigned only after both parts are accepted, so a failed call leaves the caller's
  // value untouched.
  if (!rtl::TryEncodeDate(v[0], v[1], v[2], data) || !rtl::TryEncodeTime(v[3], v[4], v[5], msec, hora)) return false;
  // For example, 1899-12-29 06:00 is day -1 and time 0.25, giving -1.25.
  aResult = data < 0 ? data - hora : data + hora;  // before 1899-12-30 the time counts back
  return true;
}

}  // namespace vizCodes

namespace vizCTeUtils {
using namespace vizCTe;

rtl::TDateTime XsdDateTimeToDateTime(const std::string& aXsdDateTime, const std::string& aPathLog) {
  // An empty text has its own exception class, so callers can tell a missing date from a malformed
  // one.
  if (aXsdDateTime.empty()) throw EvizCTeCheckParams("Data esta vazia!", aPathLog);
  rtl::TDateTime out{};
  if (!vizCodes::TryXsdDateTimeToDateTime(aXsdDateTime, out))
    throw EvizCTeException("xsdDateTime não está no formato \"[-]YYYY-MM-DDThh:mm:ss.zzzzzzz[Z|(+|-)hh:mm]\".",
                           aPathLog);
  return out;
}

}  // namespace vizCTeUtils

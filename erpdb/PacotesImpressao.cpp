/*
 * Spells amounts in Spanish and English for two database functions. The value is first turned into
 * a whole number of cents, so sign, units and cents all come from one rounded integer. A shared
 * routine adds the sign and the cents and calls the speller of the language, which splits the
 * units into groups of three digits and words each group.
 */
#include "erpdb/PacotesImpressao.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace erpdb {
namespace {

using db::CallContext;
using db::ParamDir;
using db::Routine;
using rtl::Variant;

// ---- Spanish

const char* const kUnidadesEs[] = {"",        "UNO",       "DOS",        "TRES",       "CUATRO",
                                   "CINCO",   "SEIS",      "SIETE",      "OCHO",       "NUEVE",
                                   "DIEZ",    "ONCE",      "DOCE",       "TRECE",      "CATORCE",
                                   "QUINCE",  "DIECISÉIS", "DIECISIETE", "DIECIOCHO",  "DIECINUEVE",
                                   "VEINTE",  "VEINTIUNO", "VEINTIDÓS",  "VEINTITRÉS", "VEINTICUATRO",
                                   "VEINTICINCO", "VEINTISÉIS", "VEINTISIETE", "VEINTIOCHO", "VEINTINUEVE"};
// Indexed by the tens digit; the first three places are never read because numbers below 30 have
// words of their own.
const char* const kDezenasEs[] = {"", "", "", "TREINTA", "CUARENTA", "CINCUENTA", "SESENTA", "SETENTA", "OCHENTA",
                                  "NOVENTA"};
const char* const kCentenasEs[] = {"",           "CIENTO",      "DOSCIENTOS", "TRESCIENTOS", "CUATROCIENTOS",
                                   "QUINIENTOS", "SEISCIENTOS", "SETECIENTOS", "OCHOCIENTOS", "NOVECIENTOS"};

// 1..999; `apocope`: "UNO" becomes "UN" (before MIL and MILLONES).
std::string CentenaEs(int n, bool apocope) {
  std::string r;
  // Exactly 100 is "CIEN", while 101 to 199 begin with "CIENTO" from the table.
  if (n == 100) return "CIEN";
  if (n >= 100) r = kCentenasEs[n / 100];
  const int d = n % 100;
  if (d == 0) return r;
  if (!r.empty()) r += " ";
  std::string u;
  if (d < 30) u = kUnidadesEs[d];
  else u = std::string(kDezenasEs[d / 10]) + (d % 10 ? std::string(" Y ") + kUnidadesEs[d % 10] : "");
  if (apocope) {
    // Tested before the general ending because it needs an accent: 21 becomes "VEINTIÚN", whereas
    // 31 just loses its last letter and becomes "TREINTA Y UN".
    if (u == "VEINTIUNO") u = "VEINTIÚN";
    else if (u.size() >= 3 && u.compare(u.size() - 3, 3, "UNO") == 0) u.erase(u.size() - 1);
  }
  return r + u;
}

// 2001345021 splits into 2, 1, 345 and 21 and reads "DOS MIL UN MILLONES TRESCIENTOS CUARENTA Y
// CINCO MIL VEINTIUNO". Only the last group keeps the full "UNO", as no noun follows it.
std::string InteiroEs(std::int64_t n) {
  if (n == 0) return "CERO";
  const int milMilhoes = static_cast<int>(n / 1000000000);
  const int milhoes = static_cast<int>(n / 1000000 % 1000);
  const int milhares = static_cast<int>(n / 1000 % 1000);
  const int resto = static_cast<int>(n % 1000);
  std::string r;
  auto junta = [&r](const std::string& s) {
    if (s.empty()) return;
    if (!r.empty()) r += " ";
    r += s;
  };
  // Thousands of millions: "MIL MILLONES", "DOS MIL MILLONES", with the millions after them.
  if (milMilhoes > 0 || milhoes > 0) {
    std::string m;
    if (milMilhoes > 0) m = milMilhoes == 1 ? "MIL" : CentenaEs(milMilhoes, true) + " MIL";
    if (milhoes > 0) m += (m.empty() ? "" : " ") + CentenaEs(milhoes, true);
    // The singular is for one million alone; 1001 million reads "MIL UN MILLONES".
    const bool um = milMilhoes == 0 && milhoes == 1;
    junta(um ? "UN MILLÓN" : m + " MILLONES");
  }
  // One thousand is plain "MIL", without "UN" before it.
  if (milhares > 0) junta(milhares == 1 ? "MIL" : CentenaEs(milhares, true) + " MIL");
  if (resto > 0) junta(CentenaEs(resto, false));
  return r;
}

// ---- English

const char* const kUnidadesEn[] = {"",         "ONE",     "TWO",       "THREE",    "FOUR",     "FIVE",    "SIX",
                                   "SEVEN",    "EIGHT",   "NINE",      "TEN",      "ELEVEN",   "TWELVE",  "THIRTEEN",
                                   "FOURTEEN", "FIFTEEN", "SIXTEEN",   "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
const char* const kDezenasEn[] = {"", "", "TWENTY", "THIRTY", "FORTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};

// Words one group of three digits: 342 gives "THREE HUNDRED FORTY-TWO". Numbers below 20 come
// straight from the table.
std::string CentenaEn(int n) {
  std::string r;
  if (n >= 100) r = std::string(kUnidadesEn[n / 100]) + " HUNDRED";
  const int d = n % 100;
  if (d == 0) return r;
  if (!r.empty()) r += " ";
  if (d < 20) return r + kUnidadesEn[d];
  return r + kDezenasEn[d / 10] + (d % 10 ? std::string("-") + kUnidadesEn[d % 10] : "");
}

std::string InteiroEn(std::int64_t n) {
  if (n == 0) return "ZERO";
  static const char* const kEscalas[] = {"", " THOUSAND", " MILLION", " BILLION"};
  std::string r;
  // Goes from billions down to units and skips empty groups, so 5000012 reads "FIVE MILLION
  // TWELVE".
  for (int i = 3; i >= 0; --i) {
    const std::int64_t divisor = static_cast<std::int64_t>(std::pow(1000, i));
    const int parte = static_cast<int>(n / divisor % 1000);
    if (parte == 0) continue;
    if (!r.empty()) r += " ";
    r += CentenaEn(parte) + kEscalas[i];
  }
  return r;
}

// The amount as whole units and cents; an amount beyond the words' reach is an error.
std::int64_t Centavos(double valor) {
  // The finite test is needed for NaN, which would pass the comparison with the limit.
  if (!std::isfinite(valor) || std::fabs(valor) >= 1e12)
    throw std::runtime_error("valor fora do alcance do extenso: o maior é 999.999.999.999,99");
  // Rounds to the nearest cent, halves away from zero.
  return std::llround(valor * 100);
}

std::string Extenso(double valor, std::string (*inteiro)(std::int64_t), const char* menos, const char* com) {
  std::int64_t c = Centavos(valor);
  // The sign is read after rounding, so -0.004 becomes 0 cents and gets no minus word.
  std::string r = c < 0 ? menos : "";
  if (c < 0) c = -c;
  r += inteiro(c / 100);
  const int cents = static_cast<int>(c % 100);
  // Cents keep two digits: 1234.05 is 123405 cents, so the units are 1234 and the Spanish text
  // ends in " CON 05/100".
  if (cents > 0) r += std::string(com) + (cents < 10 ? "0" : "") + std::to_string(cents) + "/100";
  return r;
}

// Wraps a speller as a one-argument database function; a null amount gives null instead of the
// word for zero.
Routine Funcao(const char* nome, std::string (*f)(double)) {
  return Routine{nome, {{"P_VALOR", ParamDir::In}}, true, true, [f](CallContext& x) {
                   if (x.Arg(0).IsNull()) return Variant::Null();
                   return Variant(f(x.Arg(0).AsFloat()));
                 }};
}

}  // namespace

std::string ExtensoEspanhol(double valor) { return Extenso(valor, &InteiroEs, "MENOS ", " CON "); }
std::string ExtensoIngles(double valor) { return Extenso(valor, &InteiroEn, "MINUS ", " AND "); }

void RegisterPacotesImpressao(db::Catalog& c) {
  c.Register(Funcao("KORDA.EXTENSO_ESPANHOL", &ExtensoEspanhol));
  c.Register(Funcao("KORDA.EXTENSO_INGLES", &ExtensoIngles));
}

}  // namespace erpdb

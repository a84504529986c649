#include "fiscalkit/foundation/StateCodes.h"

#include <array>
#include <cstdint>
#include <utility>

#include "platform/rtl/Encoding.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The IBGE state codes, AC first and the national environment (AN) last.
constexpr std::array<std::pair<std::string_view, std::string_view>, 28> kUFs{{
    {"AC", "12"}, {"AL", "27"}, {"AP", "16"}, {"AM", "13"}, {"BA", "29"}, {"CE", "23"}, {"DF", "53"},
    {"ES", "32"}, {"GO", "52"}, {"MA", "21"}, {"MT", "51"}, {"MS", "50"}, {"MG", "31"}, {"PA", "15"},
    {"PB", "25"}, {"PR", "41"}, {"PE", "26"}, {"PI", "22"}, {"RJ", "33"}, {"RN", "24"}, {"RS", "43"},
    {"RO", "11"}, {"RR", "14"}, {"SC", "42"}, {"SP", "35"}, {"SE", "28"}, {"TO", "17"}, {"AN", "91"},
}};

// Municipalities created after the check-digit rule whose codes do not follow it.
constexpr std::array<std::string_view, 9> kMunicipiosSemDigito{"2201919", "2201988", "2202251", "2611533", "3117836",
                                                               "3152131", "4305871", "5203939", "5203962"};

// One digit's value through the platform's integer conversion, so a non-digit raises its error.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return rtl::StrToInt(std::string(1, c));
}

// Unicode number characters (decimal digits, letter numbers, other numbers) of the scripts and
// symbol blocks a Brazilian text may carry.
bool IsUnicodeNumber(char32_t c) {
  static constexpr std::pair<char32_t, char32_t> kRanges[] = {
      {U'0', U'9'},     {0x00B2, 0x00B3}, {0x00B9, 0x00B9}, {0x00BC, 0x00BE}, {0x0660, 0x0669}, {0x06F0, 0x06F9},
      {0x0966, 0x096F}, {0x2070, 0x2070}, {0x2074, 0x2079}, {0x2080, 0x2089}, {0x2150, 0x2189}, {0x2460, 0x249B},
      {0x24EA, 0x24FF}, {0x2776, 0x2793}, {0x3007, 0x3007}, {0xFF10, 0xFF19}};
  for (auto [lo, hi] : kRanges)
    if (c >= lo && c <= hi) return true;
  return false;
}

std::string TagCNPJCPF(const std::string& doc) {
  return doc.size() == 11 ? "<CPF>" + doc + "</CPF>" : "<CNPJ>" + doc + "</CNPJ>";
}

}  // namespace

namespace vizCodes {

std::string CodigoUF(std::string_view aUF) {
  for (auto [uf, code] : kUFs)
    if (rtl::SameText(uf, aUF)) return std::string(code);
  return {};
}

bool ValidarCodigoOrgao(long long aCodigo) {
  if (aCodigo == 90 || aCodigo == 91) return true;
  for (auto [uf, code] : kUFs)
    if (uf != "AN" && std::to_string(aCodigo) == code) return true;
  return false;
}

bool ValidarGTIN(std::string_view aGTIN) {
  if (aGTIN.empty()) return true;
  const std::size_t n = aGTIN.size();
  if (n != 8 && n != 12 && n != 13 && n != 14 && n != 18) return false;
  if (aGTIN.find_first_not_of('0') == std::string_view::npos) return false;
  // The weights end at the digit beside the check digit with 3, alternating 3, 1 to the left.
  const std::string_view pesos = std::string_view("31313131313131313").substr(17 - (n - 1));
  int soma = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) soma += DigitValue(aGTIN[i]) * (pesos[i] - '0');
  const int r = soma % 10;
  const int digito = r == 0 ? 0 : 10 - r;
  return digito == DigitValue(aGTIN[n - 1]);
}

std::string CalcularDigitoMunicipio(std::string_view aCodigo, std::string_view) {
  int soma = 0;
  for (std::size_t i = 0; i < 6 && i < aCodigo.size(); ++i) {
    int p = DigitValue(aCodigo[i]) * (i % 2 == 0 ? 1 : 2);
    soma += p > 9 ? p / 10 + p % 10 : p;
  }
  const int r = soma % 10;
  return std::to_string(r == 0 ? 0 : 10 - r);
}

bool ValidarCodigoMunicipio(std::string_view aCodigo) {
  // A text that is no number raises the platform's conversion error; a number is a code only with
  // exactly seven digits (leading zeros and trailing digits make another code).
  rtl::StrToInt64(std::string(aCodigo));
  if (aCodigo.size() != 7 || aCodigo.find_first_not_of("0123456789") != std::string_view::npos) return false;
  for (auto m : kMunicipiosSemDigito)
    if (m == aCodigo) return true;
  return CalcularDigitoMunicipio(aCodigo.substr(0, 6)) == std::string(1, aCodigo[6]);
}

bool ValorDentroDaTolerancia(long double aValor, long double aReferencia, long double aTolerancia) {
  return aReferencia - aTolerancia <= aValor && aValor <= aReferencia + aTolerancia;
}

bool FormatoCNPJ(std::string_view aCNPJ) {
  if (aCNPJ.size() != 14) return false;
  for (std::size_t i = 0; i < 14; ++i) {
    const char c = aCNPJ[i];
    const bool digito = c >= '0' && c <= '9';
    if (!digito && (i >= 12 || c < 'A' || c > 'Z')) return false;
  }
  return true;
}

int ValorCaractereChave(char c) {
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) return c - '0';
  return -1;
}

}  // namespace vizCodes

namespace vizNFeUtils {
std::string MontarTagCNPJCPF(bool aIncluirTag, const std::string& aDocumento) {
  return aIncluirTag ? TagCNPJCPF(aDocumento) : aDocumento;
}
}  // namespace vizNFeUtils

namespace vizNFCeUtils {
bool ValidarCodigoMunicipio(std::string_view aCodigo, std::string_view) {
  if (aCodigo.empty()) return false;
  return vizCodes::ValidarCodigoMunicipio(aCodigo);
}
}  // namespace vizNFCeUtils

namespace vizCTeUtils {
bool TvizCTEUtilsCodigos::PossuiSomenteNros(std::string_view aTexto) {
  if (aTexto.empty()) return false;
  for (std::size_t i = 0; i < aTexto.size();)
    if (!IsUnicodeNumber(rtl::NextCodePointOrByte(aTexto, i))) return false;
  return true;
}
}  // namespace vizCTeUtils

namespace vizMDFeUtils {
std::string MontarTagCNPJCPF(bool aPermiteCPF, const std::string& aDocumento) {
  return aPermiteCPF ? TagCNPJCPF(aDocumento) : "<CNPJ>" + aDocumento + "</CNPJ>";
}
bool PossuiSomenteNros(std::string_view aTexto) {
  for (char c : aTexto)
    if (c < '0' || c > '9') return false;
  return true;
}
}  // namespace vizMDFeUtils

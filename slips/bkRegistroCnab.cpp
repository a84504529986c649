/*
 * Writes and reads the fixed-width records of bank files. The writing methods append one field
 * each to a shared buffer and return the record, so the order of the calls is the layout, and
 * Texto checks the total width at the end. The reading methods take 1-based positions on one line
 * and treat whatever lies past its end as blanks. Numbers and dates that cannot be read raise an
 * exception instead of becoming zero, while a blank or zero date field means no date.
 */
#include "slips/bkRegistroCnab.h"

#include <cstdio>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"
#include "slips/bkCobranca.h"
#include "slips/bkFuncoes.h"

namespace bkCobranca {
namespace {

[[noreturn]] void NaoInteiro(std::string_view s) {
  throw rtl::EConvertError("'" + std::string(s) + "' is not a valid integer value");
}

long long ParseInteiro(std::string_view bruto) {
  std::size_t i = 0, f = bruto.size();
  while (i < f && static_cast<unsigned char>(bruto[i]) <= ' ') ++i;
  while (f > i && static_cast<unsigned char>(bruto[f - 1]) <= ' ') --f;
  if (i == f) NaoInteiro(bruto);
  bool neg = false;
  if (bruto[i] == '-' || bruto[i] == '+') {
    neg = bruto[i] == '-';
    ++i;
  }
  // A sign without digits fails here. The limit of 18 digits, leading zeros included, keeps the
  // sum below within a 64-bit integer.
  if (i >= f || f - i > 18) NaoInteiro(bruto);
  long long v = 0;
  for (; i < f; ++i) {
    if (bruto[i] < '0' || bruto[i] > '9') NaoInteiro(bruto);
    v = v * 10 + (bruto[i] - '0');
  }
  return neg ? -v : v;
}

rtl::TDateTime Data(int d, int m, int a, std::string_view texto) {
  rtl::TDateTime r = 0;
  if (!rtl::TryEncodeDate(a, m, d, r)) throw rtl::EConvertError("'" + std::string(texto) + "' is not a valid date");
  return r;
}

// Blanks and zeros count alike, in any mixture, and so does an empty text.
bool SemData(std::string_view s) { return s.find_first_not_of(" 0") == std::string_view::npos; }

}  // namespace

TbkRegistroCnab& TbkRegistroCnab::X(std::string_view v, int n) {
  s_.append(FormataCampoBoleto(v, n, true, ' '));
  return *this;
}

// A value that is too long silently loses its leftmost digits. NS is the variant that raises when
// one of them is significant.
TbkRegistroCnab& TbkRegistroCnab::N(std::string_view v, int n) {
  s_.append(FormataCampoBoleto(v, n, false, '0'));
  return *this;
}

std::string CampoNumericoEstrito(std::string_view v, int n, const char* campo, const TbkTitulo& t) {
  std::size_t i = 0, f = v.size();
  while (i < f && static_cast<unsigned char>(v[i]) <= ' ') ++i;
  while (f > i && static_cast<unsigned char>(v[f - 1]) <= ' ') --f;
  if (f - i <= static_cast<std::size_t>(n)) return FormataCampoBoleto(v, n, false, '0');  // nothing is cut
  // The extra n positions make this copy wide enough to lose nothing and never shorter than n, so
  // the subtraction below cannot wrap. "00012345" for 5 digits becomes 13 characters with the cut
  // at 8, where the first significant digit stands, and "12345" is returned. For 4 digits there
  // are 12 characters, the 1 stands at 7, before the cut at 8, and the call raises.
  const std::string cheio = FormataCampoBoleto(v, static_cast<int>(v.size()) + n, false, '0');
  const std::size_t corte = cheio.size() - static_cast<std::size_t>(n);
  // Only leading zeros may be dropped: a cut significant digit would name another branch or account.
  if (cheio.find_first_not_of('0') < corte)
    throw rtl::Exception(std::string(campo) + " \"" + rtl::Trim(v) + "\" não cabe em " + std::to_string(n) +
                         " dígitos (" + t.Identificacao() + ")");
  return cheio.substr(corte);
}

TbkRegistroCnab& TbkRegistroCnab::NS(std::string_view v, int n, const char* campo, const TbkTitulo& t) {
  s_.append(CampoNumericoEstrito(v, n, campo, t));
  return *this;
}

TbkRegistroCnab& TbkRegistroCnab::V(rtl::Currency v, int n, const TbkTitulo* titulo) {
  const std::int64_t s = v.scaled;
  // The currency holds ten-thousandths, and halves round away from zero: 12.3450 is 123450, which
  // gives 1235 cents. A negative amount under half a cent rounds to 0 and is accepted; any larger
  // one is refused below.
  const long long centavos = s >= 0 ? (s + 50) / 100 : (s - 50) / 100;
  const std::string digitos = std::to_string(centavos);
  if (centavos < 0 || digitos.size() > static_cast<std::size_t>(n))
    throw rtl::Exception("Valor " + digitos + " (centavos) não cabe em " + std::to_string(n) + " posições do arquivo" +
                         (titulo ? " (" + titulo->Identificacao() + ")" : std::string()));
  s_.append(static_cast<std::size_t>(n) - digitos.size(), '0').append(digitos);
  return *this;
}

TbkRegistroCnab& TbkRegistroCnab::DDMMAA(rtl::TDateTime d) {
  int a, m, dd;
  rtl::DecodeDate(d, a, m, dd);
  char b[16];
  // The double remainder keeps the year within 0 to 99 even if it were negative, so the field
  // stays six characters wide.
  std::snprintf(b, sizeof b, "%02d%02d%02d", dd, m, ((a % 100) + 100) % 100);
  s_.append(b);
  return *this;
}

TbkRegistroCnab& TbkRegistroCnab::DDMMAAAA(rtl::TDateTime d) {
  int a, m, dd;
  rtl::DecodeDate(d, a, m, dd);
  char b[24];
  std::snprintf(b, sizeof b, "%02d%02d%04d", dd, m, a);
  s_.append(b);
  return *this;
}

TbkRegistroCnab& TbkRegistroCnab::HHMMSS(rtl::TDateTime d) {
  int h, m, s, ms;
  rtl::DecodeTime(d, h, m, s, ms);
  char b[16];
  std::snprintf(b, sizeof b, "%02d%02d%02d", h, m, s);
  s_.append(b);
  return *this;
}

// A forgotten, repeated or wrongly sized field shows up here as a wrong total, so call this after
// the last field.
std::string TbkRegistroCnab::Texto() const {
  if (s_.size() != largura_)
    throw rtl::Exception("Registro de " + std::to_string(s_.size()) + " posições; o layout pede " +
                         std::to_string(largura_));
  return s_;
}

std::string TbkLeitorCnab::Texto(std::size_t p, std::size_t n) const {
  std::string r;
  Atribui(r, p, n);
  return r;
}

void TbkLeitorCnab::Atribui(std::string& destino, std::size_t p, std::size_t n) const {
  if (p >= 1 && p - 1 + n <= linha_.size()) {
    destino.assign(linha_.data() + (p - 1), n);
    return;
  }
  // Reached when the field runs past the line or the position is 0. On a line of 10 characters, 4
  // characters from position 9 give the last two and two blanks.
  destino.clear();
  if (p >= 1 && p <= linha_.size()) destino.assign(linha_.substr(p - 1, n));
  destino.resize(n, ' ');
}

std::string TbkLeitorCnab::TextoLimpo(std::size_t p, std::size_t n) const {
  const bool dentro = p >= 1 && p - 1 + n <= linha_.size();
  // This copy must live as long as the view below, which points into it when the field is
  // incomplete.
  const std::string curto = dentro ? std::string() : Texto(p, n);
  std::string_view v = dentro ? linha_.substr(p - 1, n) : std::string_view(curto);
  // Trimmed in place (every byte up to the blank counts as blank) and copied once.
  std::size_t i = 0, f = v.size();
  while (i < f && static_cast<unsigned char>(v[i]) <= ' ') ++i;
  while (f > i && static_cast<unsigned char>(v[f - 1]) <= ' ') --f;
  v = v.substr(i, f - i);
  bool ascii = true;
  for (char c : v)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  // Text that is already valid UTF-8 is returned unchanged, since converting it again would garble
  // its accents.
  if (ascii || rtl::IsValidUtf8(v)) return std::string(v);
  // Bank files are single-byte (Latin-1); the module works in UTF-8.
  return rtl::Latin1ToUtf8(v);
}

// A field of blanks raises; it is not read as 0.
long long TbkLeitorCnab::Inteiro(std::size_t p, std::size_t n) const {
  if (p >= 1 && p - 1 + n <= linha_.size()) return ParseInteiro(linha_.substr(p - 1, n));
  return ParseInteiro(Texto(p, n));
}

rtl::Currency TbkLeitorCnab::Valor(std::size_t p, std::size_t n) const {
  // Cents in the file; the currency holds ten-thousandths. A field too wide for that is no amount.
  rtl::Currency r;
  // "0000012345" is 12345 cents, stored as 1234500, which is 123.45.
  if (__builtin_mul_overflow(Inteiro(p, n), 100LL, &r.scaled))
    throw rtl::EConvertError("'" + Texto(p, n) + "' is not a valid currency value");
  return r;
}

rtl::TDateTime TbkLeitorCnab::DataDDMMAA(std::size_t p) const {
  if (p >= 1 && p + 5 <= linha_.size()) {
    // The common case, read in place: six digits.
    const char* c = linha_.data() + (p - 1);
    int v[6];
    bool digitos = true;
    for (int i = 0; i < 6; ++i) {
      v[i] = c[i] - '0';
      digitos = digitos && v[i] >= 0 && v[i] <= 9;
    }
    // Fields with a blank or other non-digit fall through to the slower path, which trims each
    // part: " 10125" is still read as 1 January 2025.
    if (digitos) {
      const int dd = v[0] * 10 + v[1], mm = v[2] * 10 + v[3], aa = v[4] * 10 + v[5];
      if (dd == 0 && mm == 0 && aa == 0) return 0;
      // Two-digit years 70 to 99 belong to the 1900s and 00 to 69 to the 2000s. The slower path
      // must keep the same split.
      return Data(dd, mm, aa > 69 ? 1900 + aa : 2000 + aa, std::string_view(c, 6));
    }
  }
  const std::string t = Texto(p, 6);
  if (SemData(t)) return 0;
  const int aa = static_cast<int>(ParseInteiro(t.substr(4, 2)));
  return Data(static_cast<int>(ParseInteiro(t.substr(0, 2))), static_cast<int>(ParseInteiro(t.substr(2, 2))),
              aa > 69 ? 1900 + aa : 2000 + aa, t);
}

rtl::TDateTime TbkLeitorCnab::DataDDMMAAAA(std::size_t p) const {
  const std::string t = Texto(p, 8);
  if (SemData(t)) return 0;
  // The year has four digits here and is taken as written, with no century to choose.
  return Data(static_cast<int>(ParseInteiro(t.substr(0, 2))), static_cast<int>(ParseInteiro(t.substr(2, 2))),
              static_cast<int>(ParseInteiro(t.substr(4, 4))), t);
}

}  // namespace bkCobranca

/*
 * Turns raw text, dates and digit strings into the exact characters that slips, bar codes and bank
 * files carry. Apart from the clock, the routines keep no state between calls that affects a
 * result: each takes its input by value or view and returns a new string. Field text passes
 * through trimming, upper-casing and accent folding before it is cut or filled, so the requested
 * width counts folded characters and not input bytes. The check-digit routines expect plain
 * decimal digits. The clock is one process-wide function pointer that can be swapped while other
 * threads read it.
 */
#include "slips/bkFuncoes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "platform/rtl/CheckDigit.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/SysUtils.h"

namespace bkCobranca {
namespace {

// A check-digit routine reads every character as a decimal digit, as StrToInt would.
[[noreturn]] void DigitoInvalido(char c) {
  throw rtl::EConvertError("'" + std::string(1, c) + "' is not a valid integer value");
}

inline int Digito(char c) {
  if (c < '0' || c > '9') DigitoInvalido(c);
  return c - '0';
}

const rtl::TDateTime kBase1997 = rtl::EncodeDate(1997, 10, 7);
const rtl::TDateTime kBase2025 = rtl::EncodeDate(2025, 2, 22);

rtl::TDateTime RelogioSistema() { return rtl::Now(); }
// Holds a valid function at all times, because DefineRelogio maps null to RelogioSistema. Agora
// can therefore call it without a test.
std::atomic<rtl::TDateTime (*)()> g_relogio{&RelogioSistema};

// Punctuation outside this list, such as the question mark, is refused like a control character,
// and the callers put a blank in its place.
bool Permitido(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ') return true;
  switch (c) {
    case '`':
    case '~':
    case '\'':
    case '"':
    case '!':
    case '@':
    case '#':
    case '$':
    case '%':
    case '^':
    case '&':
    case '*':
    case '(':
    case ')':
    case '_':
    case '-':
    case '+':
    case '=':
    case '|':
    case '/':
    case '\\':
    case '{':
    case '}':
    case '[':
    case ']':
    case ':':
    case ';':
    case ',':
    case '.':
    case '<':
    case '>': return true;
    default: return false;
  }
}

// Folds one upper-cased code point to the character the slip carries.
char Dobra(char32_t c) {
  // Expects the output of Maiuscula. A lower-case accented letter such as 0xE3 matches none of the
  // ranges below and would end as a blank.
  if (c < 0x80) return Permitido(static_cast<unsigned char>(c)) ? static_cast<char>(c) : ' ';
  if (c >= 0xC0 && c <= 0xC4) return 'A';
  if (c == 0xC7) return 'C';
  if (c >= 0xC8 && c <= 0xCB) return 'E';
  if (c >= 0xCC && c <= 0xCF) return 'I';
  if (c == 0xD1) return 'N';
  if (c >= 0xD2 && c <= 0xD6) return 'O';
  if (c >= 0xD9 && c <= 0xDC) return 'U';
  return ' ';
}

char32_t Maiuscula(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  // 0xF7 is the division sign and 0xD7, 32 below it, the multiplication sign, so this pair is not
  // a letter in two cases. 0xFF stays out because its capital lies outside Latin-1.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  return c;
}

// Decodes UTF-8; a byte that does not start a valid sequence is taken as a Latin-1 character.
void Decodifica(std::string_view s, std::u32string& out) {
  out.clear();
  // The loop has no increment of its own: the decoding call moves i past the bytes it consumed.
  for (std::size_t i = 0; i < s.size();) out.push_back(rtl::NextCodePointOrByte(s, i));
}

}  // namespace

rtl::TDateTime Agora() { return g_relogio.load()(); }

void DefineRelogio(rtl::TDateTime (*relogio)()) { g_relogio.store(relogio ? relogio : &RelogioSistema); }

// Truncation drops the time of day, so every hour of a due date gives the same factor. 2025-02-22
// gives 1000 and 2025-03-01 gives 1007. The number is not padded to four digits.
std::string FatorVencimento(rtl::TDateTime vencimento) {
  // Factor 9999 was reached on 2025-02-21; the banks restarted the count at 1000 the next day.
  long fator = vencimento >= kBase2025 ? 1000 + static_cast<long>(std::trunc(vencimento - kBase2025))
                                       : static_cast<long>(std::trunc(vencimento - kBase1997));
  return std::to_string(fator);
}

std::string Modulo10Boleto(std::string_view digitos) {
  // A digit weighted 2 counts the digits of its double: 2*d - 9 for d >= 5.
  static constexpr int kDobro[10] = {0, 2, 4, 6, 8, 1, 3, 5, 7, 9};
  // Starting with the doubled weight at the rightmost digit is what makes the result independent
  // of the length. For "28", the 8 doubles to 16 and counts 7, the 2 counts 2, the sum is 9 and
  // the digit is "1". An empty text gives "0".
  int soma = 0;
  bool dobra = true;
  for (auto it = digitos.rbegin(); it != digitos.rend(); ++it) {
    const int d = Digito(*it);
    soma += dobra ? kDobro[d] : d;
    dobra = !dobra;
  }
  const int r = soma % 10;
  return std::string(1, r == 0 ? '0' : static_cast<char>('0' + 10 - r));
}

std::string Modulo11Boleto(std::string_view digitos, int pesoMaximo, bool restoPuro) {
  return std::to_string(restoPuro ? rtl::Modulo11Remainder(digitos, pesoMaximo)
                                  : rtl::Modulo11Digit(digitos, pesoMaximo));
}

std::string Modulo11Base9(std::string_view digitos) { return Modulo11Boleto(digitos, 9, false); }

std::string Modulo11Caixa(std::string_view digitos, int pesoMaximo, bool restoPuro) {
  if (restoPuro) return std::to_string(rtl::Modulo11Remainder(digitos, pesoMaximo));
  return std::to_string(rtl::Modulo11Digit(digitos, pesoMaximo, 1, 0));
}

std::string Modulo10Peso1973(std::string_view digitos) {
  static constexpr std::string_view kPesos = "019731973197319731973";
  if (digitos.size() > kPesos.size()) throw rtl::EArgumentException("Modulo10Peso1973: mais de 21 dígitos");
  int soma = 0;
  // The first weight is 0, yet that character still goes through Digito and must be a digit.
  // "0012" sums 9 + 14 = 23 and gives "3", the remainder itself and not its complement to 10.
  for (std::size_t i = 0; i < digitos.size(); ++i) soma += Digito(digitos[i]) * (kPesos[i] - '0');
  return std::to_string(soma % 10);
}

std::string FormataCampoBoleto(std::string_view texto, int tamanho, bool alinhaEsquerda, char preenchimento) {
  // ASCII characters map through one table: upper case, and a blank for what the slip may not carry.
  static const std::array<char, 128> kMapa = [] {
    std::array<char, 128> m{};
    for (int c = 0; c < 128; ++c) {
      const int u = c >= 'a' && c <= 'z' ? c - 32 : c;
      m[static_cast<std::size_t>(c)] = Permitido(static_cast<unsigned char>(u)) ? static_cast<char>(u) : ' ';
    }
    return m;
  }();
  const unsigned char f = static_cast<unsigned char>(preenchimento);
  // A fill character that is not an ASCII letter or digit becomes a blank.
  if (!((f >= '0' && f <= '9') || (f >= 'A' && f <= 'Z') || (f >= 'a' && f <= 'z'))) preenchimento = ' ';
  if (preenchimento >= 'a' && preenchimento <= 'z') preenchimento = static_cast<char>(preenchimento - 32);
  if (tamanho < 0) tamanho = 0;
  // Trim (Delphi's Trim drops every control character and blank at both ends).
  std::size_t ini = 0, fim = texto.size();
  while (ini < fim && static_cast<unsigned char>(texto[ini]) <= ' ') ++ini;
  while (fim > ini && static_cast<unsigned char>(texto[fim - 1]) <= ' ') --fim;
  texto = texto.substr(ini, fim - ini);

  bool ascii = true;
  for (char c : texto)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  std::string campoLargo;
  if (!ascii) {
    thread_local std::u32string cps;
    Decodifica(texto, cps);
    campoLargo.reserve(cps.size());
    // One character is stored per code point, so a two-byte accented letter takes one position of
    // the field. Cutting the UTF-8 bytes instead could split a letter.
    for (char32_t c : cps) campoLargo.push_back(Dobra(Maiuscula(c)));
    texto = campoLargo;
  }
  const std::size_t n = static_cast<std::size_t>(tamanho);
  const std::size_t len = texto.size();
  // The result starts as pure fill, so an empty text yields a field of fill only and a short one
  // needs no padding step. "123" in 5 positions, right-aligned with "0", becomes "00123"; "12345"
  // in 3 becomes "345", or "123" when left-aligned.
  std::string r(n, preenchimento);
  if (alinhaEsquerda) {
    const std::size_t k = std::min(n, len);
    for (std::size_t i = 0; i < k; ++i) r[i] = kMapa[static_cast<unsigned char>(texto[i]) & 0x7F];
  } else {
    const std::size_t k = std::min(n, len);
    const std::size_t desde = len - k;  // a longer text loses its leftmost characters
    for (std::size_t i = 0; i < k; ++i) r[n - k + i] = kMapa[static_cast<unsigned char>(texto[desde + i]) & 0x7F];
  }
  return r;
}

// With "!" the value fills the picture from the right, otherwise from the left. "1234" in
// "!000\.000\.000\-00;0; " becomes "   .   . 12-34"; without the "!" it becomes "123.4  .   -  ".
// Position characters do not check the kind of character they receive.
std::string FormataMascaraBoleto(std::string_view mascara, std::string_view texto) {
  // Sections: picture ; literals-in-value flag ; blank character.
  std::string_view figura = mascara;
  char branco = ' ';
  if (auto p = mascara.find(';'); p != std::string_view::npos) {
    figura = mascara.substr(0, p);
    auto resto = mascara.substr(p + 1);
    // The middle section is skipped without being read, so literals are added whatever it says.
    // Only the first character of the third section counts.
    if (auto q = resto.find(';'); q != std::string_view::npos && q + 1 < resto.size()) branco = resto[q + 1];
  }
  bool doFim = false;
  if (!figura.empty() && figura[0] == '!') {
    doFim = true;
    figura.remove_prefix(1);
  }
  // Split the picture into value positions and literals.
  struct Item {
    bool posicao;
    char literal;
  };
  std::vector<Item> itens;
  for (std::size_t i = 0; i < figura.size(); ++i) {
    const char c = figura[i];
    // The escaped character is a literal even when it would otherwise mark a position, such as 0
    // or A.
    if (c == '\\' && i + 1 < figura.size()) {
      itens.push_back({false, figura[++i]});
      continue;
    }
    switch (c) {
      case '0':
      case '9':
      case '#':
      case 'L':
      case 'l':
      case 'A':
      case 'a':
      case 'C':
      case 'c': itens.push_back({true, 0}); break;
      case '>':
      case '<': break;
      default: itens.push_back({false, c});
    }
  }
  std::size_t posicoes = 0;
  for (auto& it : itens) posicoes += it.posicao;
  std::string valor(texto);
  // After this cut the value never exceeds the positions, which keeps the unsigned subtraction
  // below from wrapping.
  if (valor.size() > posicoes) valor = doFim ? valor.substr(valor.size() - posicoes) : valor.substr(0, posicoes);
  const std::size_t vazias = posicoes - valor.size();
  std::string r;
  std::size_t k = 0, v = 0;
  for (auto& it : itens) {
    if (!it.posicao) {
      r.push_back(it.literal);
      continue;
    }
    const bool preenche = doFim ? k >= vazias : k < valor.size();
    r.push_back(preenche ? valor[v++] : branco);
    ++k;
  }
  return r;
}

// Only the start is searched; whatever follows is kept as it stands. "000123" gives "123", "-012"
// stays whole and "000" gives an empty text.
std::string ExtraiNumeroBoleto(std::string_view texto) {
  for (std::size_t i = 0; i < texto.size(); ++i)
    if ((texto[i] >= '1' && texto[i] <= '9') || texto[i] == '-') return std::string(texto.substr(i));
  return {};
}

}  // namespace bkCobranca

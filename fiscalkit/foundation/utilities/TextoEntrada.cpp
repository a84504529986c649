#include "fiscalkit/foundation/TextoEntrada.h"

#include <cstdio>

namespace vizTexto {

namespace {

// The length of the well-formed UTF-8 sequence at i, 0 when there is none.
std::size_t Sequencia(std::string_view s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) return 1;
  std::size_t n;
  unsigned char min2 = 0x80, max2 = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) n = 2;
  else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) min2 = 0xA0;  // overlong
    if (c == 0xED) max2 = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) min2 = 0x90;  // overlong
    if (c == 0xF4) max2 = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  if (b(i + 1) < min2 || b(i + 1) > max2) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
  return n;
}

bool Controle(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

std::string Hex(unsigned char c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X", c);
  return buf;
}

}  // namespace

std::size_t PrimeiroDefeito(std::string_view aTexto) {
  for (std::size_t i = 0; i < aTexto.size();) {
    const std::size_t n = Sequencia(aTexto, i);
    if (n == 0 || (n == 1 && Controle(static_cast<unsigned char>(aTexto[i])))) return i;
    i += n;
  }
  return std::string_view::npos;
}

std::string DescreverDefeito(std::string_view aTexto, std::size_t aPosicao) {
  const auto c = static_cast<unsigned char>(aTexto[aPosicao]);
  if (c < 0x80) return "caractere de controle 0x" + Hex(c);
  return "UTF-8 inválido (byte 0x" + Hex(c) + ")";
}

std::string Visivel(std::string_view aTexto) {
  std::string r;
  for (std::size_t i = 0; i < aTexto.size();) {
    const std::size_t n = Sequencia(aTexto, i);
    if (n == 0 || (n == 1 && Controle(static_cast<unsigned char>(aTexto[i])))) {
      r += "\\x" + Hex(static_cast<unsigned char>(aTexto[i]));
      ++i;
    } else {
      r.append(aTexto.substr(i, n));
      i += n;
    }
  }
  return r;
}

}  // namespace vizTexto

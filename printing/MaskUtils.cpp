#include "printing/MaskUtils.h"


#include "platform/rtl/Encoding.h"

namespace MaskUtils {

namespace {

enum class Caixa { Nenhuma, Alta, Baixa };

bool Digito(char32_t c) { return c >= U'0' && c <= U'9'; }

// Letters of the Latin-1 range (the masked edit's letters), with the multiplication and division signs left out.
bool Letra(char32_t c) {
  if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z')) return true;
  return c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7;
}

char32_t Alta(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  return c;
}

char32_t Baixa(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  return c;
}

// True when the value character may stand at a position of this mask character.
bool Cabe(char32_t mascara, char32_t c) {
  switch (mascara) {
    case U'0':
    case U'9': return Digito(c);
    case U'#': return Digito(c) || c == U'+' || c == U'-';
    case U'L':
    case U'l': return Letra(c);
    case U'A':
    case U'a': return Letra(c) || Digito(c);
    default: return true;  // C, c
  }
}

bool Posicao(char32_t c) {
  return c == U'0' || c == U'9' || c == U'#' || c == U'L' || c == U'l' || c == U'A' || c == U'a' || c == U'C' ||
         c == U'c';
}

}  // namespace

std::string FormatMaskText(const std::string& editMask, const std::string& value) {
  const std::u32string mascara = rtl::Utf8ToCodePoints(editMask);
  const std::u32string valor = rtl::Utf8ToCodePoints(value);
  // The fields: the mask itself up to the first separator that no "\" escapes, then whether the
  // literals are saved with the value.
  std::u32string campo;
  bool salvaLiterais = true;
  for (std::size_t i = 0; i < mascara.size(); ++i) {
    if (mascara[i] == U'\\' && i + 1 < mascara.size()) {
      campo += mascara[i];
      campo += mascara[++i];
      continue;
    }
    if (mascara[i] == U';') {
      salvaLiterais = !(i + 1 < mascara.size() && mascara[i + 1] == U'0');
      break;
    }
    campo += mascara[i];
  }
  std::u32string r;
  std::size_t v = 0;
  Caixa caixa = Caixa::Nenhuma;
  auto literal = [&](char32_t c) {
    if (salvaLiterais && v < valor.size() && valor[v] == c) ++v;
    r += c;
  };
  for (std::size_t i = 0; i < campo.size(); ++i) {
    const char32_t m = campo[i];
    if (m == U'!') continue;
    if (m == U'<' && i + 1 < campo.size() && campo[i + 1] == U'>') {
      caixa = Caixa::Nenhuma;
      ++i;
      continue;
    }
    if (m == U'>') {
      caixa = Caixa::Alta;
      continue;
    }
    if (m == U'<') {
      caixa = Caixa::Baixa;
      continue;
    }
    if (m == U'\\' && i + 1 < campo.size()) {
      literal(campo[++i]);
      continue;
    }
    if (m == U'_') {
      literal(U' ');
      continue;
    }
    if (!Posicao(m)) {
      literal(m);
      continue;
    }
    if (v >= valor.size()) {
      r += U' ';
      continue;
    }
    char32_t c = valor[v++];
    if (!Cabe(m, c)) {
      r += U' ';
      continue;
    }
    if (caixa == Caixa::Alta) c = Alta(c);
    else if (caixa == Caixa::Baixa) c = Baixa(c);
    r += c;
  }
  return rtl::CodePointsToUtf8(r);
}

}  // namespace MaskUtils

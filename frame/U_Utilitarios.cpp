#include "frame/U_Utilitarios.h"

#include <dlfcn.h>

#include <cstring>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"

namespace U_Utilitarios {

std::string TiraEspacosDireita(const std::string& texto) {
  auto e = texto.find_last_not_of(' ');
  return e == std::string::npos ? "" : texto.substr(0, e + 1);
}

std::string TiraEspacosEsquerda(const std::string& texto) {
  auto b = texto.find_first_not_of(' ');
  return b == std::string::npos ? "" : texto.substr(b);
}

std::string TiraEspacos(const std::string& texto) { return TiraEspacosEsquerda(TiraEspacosDireita(texto)); }

std::string AlinhaDireita(const std::string& texto, int largura) {
  return ReplicaCaractere(' ', largura - static_cast<int>(rtl::Utf8Length(texto))) + TiraEspacos(texto);
}

std::string ReplicaCaractere(char caractere, int quantidade) {
  return quantidade > 0 ? std::string(static_cast<std::size_t>(quantidade), caractere) : "";
}

std::string ReplicaTexto(const std::string& texto, int quantidade) {
  std::string r;
  for (int i = 0; i < quantidade; ++i) r += texto;
  return r;
}

std::string JustificaTexto(const std::string& texto, int largura) {
  int l = static_cast<int>(texto.size());
  if (l >= largura) return texto.substr(0, static_cast<std::size_t>(largura < 0 ? 0 : largura));
  if (texto.find(' ') == std::string::npos) return texto;
  std::string t = texto;
  std::size_t p = 0;  // 0-based P
  for (int i = 0; i < largura - l; ++i) {
    std::string janela = p < t.size() ? t.substr(p, static_cast<std::size_t>(l)) : "";
    auto b = janela.find(' ');
    std::size_t c = b == std::string::npos ? 0 : b + 1;  // offset from P, counted from 1
    std::size_t at = p + c;
    if (at > t.size()) at = t.size();
    t.insert(at, 1, ' ');
    p = p + c + 1;
  }
  return t;
}

std::string SubstituiCaractere(const std::string& texto, char de, char para) {
  std::string r = texto;
  for (char& ch : r)
    if (ch == de) ch = para;
  return r;
}

std::string RemoveTrecho(const std::string& texto, int posicao, int quantidade) {
  if (quantidade <= 0 || posicao < 1 || static_cast<std::size_t>(posicao) > texto.size()) return texto;
  std::string r = texto;
  r.erase(static_cast<std::size_t>(posicao - 1), static_cast<std::size_t>(quantidade));
  return r;
}

std::string MesPorExtenso(unsigned char mes) {
  static const char* kMeses[] = {"Janeiro", "Fevereiro", "Março",    "Abril",   "Maio",     "Junho",
                                 "Julho",   "Agosto",    "Setembro", "Outubro", "Novembro", "Dezembro"};
  return mes >= 1 && mes <= 12 ? kMeses[mes - 1] : "";
}

TDataHoraSeparada SeparaDataHora(rtl::TDateTime dataHora) {
  int y, mo, d, h, mi, s, ms;
  rtl::DecodeDateTime(dataHora, y, mo, d, h, mi, s, ms);
  auto u = [](int v) { return static_cast<std::uint16_t>(v); };
  return TDataHoraSeparada{u(y), u(mo), u(d), u(h), u(mi), u(s), u(ms)};
}

std::string FormataDocumento14(const std::string& texto) {
  std::string digitos;
  for (char c : texto)
    if (c >= '0' && c <= '9') digitos += c;
  if (digitos.empty()) return "00000000000000";
  return rtl::FormatFloat("00000000000000", std::stod(digitos));
}

double TextoParaNumero(const std::string& texto, double padrao) {
  const rtl::TFormatSettings& fs = rtl::FormatSettings();
  if (fs.DecimalSeparator != ',') return padrao;
  std::string t;
  for (char c : texto)
    if (c != '.') t += c;
  double v = 0;
  return rtl::TryStrToFloat(t, v, fs) ? v : padrao;
}

double ArredondaValor(unsigned char decimais, double valor) { return rtl::RoundHalfEvenScaled(valor, decimais); }

namespace {
std::uint32_t Rol(std::uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }
}  // namespace

void SHA1Inicia(TSHA1Contexto& c) {
  c.Estado[0] = 0x67452301u;
  c.Estado[1] = 0xEFCDAB89u;
  c.Estado[2] = 0x98BADCFEu;
  c.Estado[3] = 0x10325476u;
  c.Estado[4] = 0xC3D2E1F0u;
  c.Tamanho = 0;
  c.Preenchido = 0;
  std::memset(c.Bloco, 0, sizeof c.Bloco);
}

void SHA1Transforma(std::uint32_t h[5], const std::uint8_t bloco[64]) {
  std::uint32_t w[80];
  for (int i = 0; i < 16; ++i)
    w[i] = (std::uint32_t(bloco[4 * i]) << 24) | (std::uint32_t(bloco[4 * i + 1]) << 16) |
           (std::uint32_t(bloco[4 * i + 2]) << 8) | std::uint32_t(bloco[4 * i + 3]);
  for (int i = 16; i < 80; ++i) w[i] = Rol(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
  std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
  for (int i = 0; i < 80; ++i) {
    std::uint32_t f, k;
    if (i < 20) f = (b & c) | (~b & d), k = 0x5A827999u;
    else if (i < 40) f = b ^ c ^ d, k = 0x6ED9EBA1u;
    else if (i < 60) f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDCu;
    else f = b ^ c ^ d, k = 0xCA62C1D6u;
    std::uint32_t t = Rol(a, 5) + f + e + k + w[i];
    e = d, d = c, c = Rol(b, 30), b = a, a = t;
  }
  h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
  std::memset(w, 0, sizeof w);
}

void SHA1Atualiza(TSHA1Contexto& c, const void* dados, std::size_t tamanho) {
  auto* p = static_cast<const std::uint8_t*>(dados);
  c.Tamanho += std::uint64_t(tamanho) * 8;
  for (std::size_t i = 0; i < tamanho; ++i) {
    c.Bloco[c.Preenchido++] = p[i];
    if (c.Preenchido == 64) {
      SHA1Transforma(c.Estado, c.Bloco);
      std::memset(c.Bloco, 0, sizeof c.Bloco);
      c.Preenchido = 0;
    }
  }
}

void SHA1Finaliza(TSHA1Contexto& c, TSHA1Digest& digest) {
  std::uint64_t bits = c.Tamanho;
  c.Bloco[c.Preenchido++] = 0x80;
  if (c.Preenchido > 56) {
    while (c.Preenchido < 64) c.Bloco[c.Preenchido++] = 0;
    SHA1Transforma(c.Estado, c.Bloco);
    c.Preenchido = 0;
  }
  while (c.Preenchido < 56) c.Bloco[c.Preenchido++] = 0;
  for (int i = 7; i >= 0; --i) c.Bloco[c.Preenchido++] = static_cast<std::uint8_t>(bits >> (8 * i));
  SHA1Transforma(c.Estado, c.Bloco);
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<std::uint8_t>(c.Estado[i] >> (24 - 8 * j));
  std::memset(&c, 0, sizeof c);
}

TSHA1Digest SHA1Texto(const std::string& texto) {
  TSHA1Contexto c;
  SHA1Inicia(c);
  SHA1Atualiza(c, texto.data(), texto.size());
  TSHA1Digest d{};
  SHA1Finaliza(c, d);
  return d;
}

std::string SHA1Hexadecimal(const TSHA1Digest& digest) {
  static const char* kHex = "0123456789abcdef";
  std::string r;
  for (std::uint8_t b : digest) {
    r += kHex[b >> 4];
    r += kHex[b & 15];
  }
  return r;
}

std::string CodificaBase64(const std::string& texto) {
  static const char* kAlfabeto = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/";
  std::uint32_t a = 0;
  int b = 0;
  std::string r;
  for (unsigned char ch : texto) {
    a = a * 256 + ch;
    b += 8;
    while (b >= 6) {
      b -= 6;
      r += kAlfabeto[a >> b];
      a &= (1u << b) - 1;
    }
  }
  if (b > 0) r += kAlfabeto[a << (6 - b)];
  return r;
}

rtl::Variant ValorNaoNulo(const rtl::Variant& valor, const rtl::Variant& alternativo) {
  return valor.IsNull() ? alternativo : valor;
}

std::string NomeArquivoModulo() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&NomeArquivoModulo), &info) && info.dli_fname) {
    std::string r = info.dli_fname;
    return r.size() > 260 ? r.substr(0, 260) : r;
  }
  return "";
}

}  // namespace U_Utilitarios

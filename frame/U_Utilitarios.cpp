/*
 * Works on text, numbers and digests held in memory, with results returned by value. Two things
 * carry state: the SHA-1 context, which the start, feed and finish steps pass along, and the
 * process-wide format settings that TextoParaNumero reads. Lengths and positions are counted in
 * bytes, except in AlinhaDireita, which counts UTF-8 characters so that accented text still lines
 * up.
 */
#include "frame/U_Utilitarios.h"

#include <dlfcn.h>

#include <cstring>

#include "platform/rtl/Base64.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"

namespace U_Utilitarios {

std::string TiraEspacosDireita(const std::string& texto) { return std::string(rtl::TrimRightSet(texto, " ")); }

std::string TiraEspacosEsquerda(const std::string& texto) { return std::string(rtl::TrimLeftSet(texto, " ")); }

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

// Each pass looks for the next blank from P on, doubles it and moves P past the new blank. "a b c"
// at width 7 needs two blanks: the first pass gives "a  b c" with P = 3, the second "a  b  c".
// Once no blank is left after P, further ones go in at P itself. A text with no blank at all
// returns unpadded.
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

// A position outside the text changes nothing; a count that runs past the end removes up to the
// end. "abcdef" from 2 for 3 gives "aef".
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

// The digits pass through a double, which is exact up to 2^53, so all 14-digit numbers survive
// unchanged. "1.234-5" gives "00000000012345".
std::string FormataDocumento14(const std::string& texto) {
  std::string digitos;
  for (char c : texto)
    if (c >= '0' && c <= '9') digitos += c;
  if (digitos.empty()) return "00000000000000";
  return rtl::FormatFloat("00000000000000", std::stod(digitos));
}

// Works only while the process-wide decimal separator is the comma; otherwise each text yields the
// default. "1.234,56" loses its dots, becomes "1234,56" and parses as 1234.56.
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

void SHA1Inicia(TSHA1Contexto& c) {
  c.Resumo = std::make_shared<crypto::DigestStream>("SHA1");
  c.Tamanho = 0;
}

// Updates h in place for one raw block, with no padding and no link to a TSHA1Contexto.
void SHA1Transforma(std::uint32_t h[5], const std::uint8_t bloco[64]) { crypto::Sha1Compress(h, bloco); }

// Copies of a context share one digest stream, so feeding a copy also feeds the original.
void SHA1Atualiza(TSHA1Contexto& c, const void* dados, std::size_t tamanho) {
  if (!c.Resumo) SHA1Inicia(c);  // a context never started starts here rather than failing
  c.Resumo->Update(dados, tamanho);
  c.Tamanho += std::uint64_t(tamanho) * 8;
}

void SHA1Finaliza(TSHA1Contexto& c, TSHA1Digest& digest) {
  if (!c.Resumo) SHA1Inicia(c);
  const std::string d = c.Resumo->Final();
  std::memcpy(digest.data(), d.data(), digest.size());
  // The reset drops the finished stream, so the next SHA1Atualiza on this context starts a new
  // message.
  c = TSHA1Contexto{};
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
  return crypto::ToHex(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

// The standard base64 text read through the digits-first alphabet, padding dropped.
std::string CodificaBase64(const std::string& texto) {
  static constexpr std::string_view kPadrao = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  static constexpr std::string_view kAlfabeto = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+/";
  std::string r = rtl::Base64Encode(texto);
  while (!r.empty() && r.back() == '=') r.pop_back();
  // The padding has to be gone by now: '=' is not in kPadrao, and its failed look-up would index
  // far outside kAlfabeto. For "abc" the standard text is "YWJj"; Y stands at 24, where the other
  // alphabet has O.
  for (char& ch : r) ch = kAlfabeto[kPadrao.find(ch)];
  return r;
}

rtl::Variant ValorNaoNulo(const rtl::Variant& valor, const rtl::Variant& alternativo) {
  return valor.IsNull() ? alternativo : valor;
}

// Passes its own address to dladdr, which names the loaded file that contains it. The path is cut
// at 260 bytes; a failed look-up gives an empty text.
std::string NomeArquivoModulo() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&NomeArquivoModulo), &info) && info.dli_fname) {
    std::string r = info.dli_fname;
    return r.size() > 260 ? r.substr(0, 260) : r;
  }
  return "";
}

}  // namespace U_Utilitarios

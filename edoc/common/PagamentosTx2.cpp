/*
 * Works out the intermediary flag from the header lines already in the text, and card brand codes
 * from a fixed table of names. ajustarIndicadorIntermediador may delete the indicator line, so
 * line indexes taken before it can be stale afterwards. Free descriptions are matched word by word
 * and transaction brands as a whole string; both fall back to "99".
 */
#include "edoc/common/PagamentosTx2.h"

#include <cctype>
#include <charconv>
#include <vector>

#include "platform/rtl/StrUtils.h"

namespace Edoc {

namespace {

// The names must be upper case, because codigoBandeiraTransacao upper-cases only its input before
// comparing.
struct Bandeira {
  const char* nome;
  const char* codigo;
};

// In the order the coupon's descriptions are tried ("ALELO" before "ELO").
constexpr Bandeira kBandeiras[] = {
    {"VISA", "01"},        {"MASTERCARD", "02"}, {"AMERICAN EXPRESS", "03"}, {"SOROCRED", "04"},
    {"DINERS CLUB", "05"}, {"ALELO", "10"},      {"ELO", "06"},              {"HIPERCARD", "07"},
    {"AURA", "08"},        {"CABAL", "09"},      {"BANES CARD", "11"},       {"CALCARD", "12"},
    {"CREDZ", "13"},       {"DISCOVER", "14"},   {"GOODCARD", "15"},         {"GREENCARD", "16"},
    {"HIPER", "17"},       {"JCB", "18"},        {"MAIS", "19"},             {"MAXVAN", "20"},
    {"POLICARD", "21"},    {"REDECOMPRAS", "22"}, {"SODEXO", "23"},          {"VALECARD", "24"},
    {"VEROCHEQUE", "25"},  {"VR", "26"},         {"TICKET", "27"}};

// The upper-cased words of a text (letters and digits; anything else separates).
std::vector<std::string> Palavras(const std::string& texto) {
  std::string t = rtl::UpperCase(texto);
  auto letra = [&](std::size_t i) {
    unsigned char c = static_cast<unsigned char>(t[i]);
    // Bytes from 0x80 up count as letters, so an accented character does not cut a word in two.
    return std::isalnum(c) || (c & 0x80);
  };
  std::vector<std::string> r;
  for (std::size_t i = 0; i < t.size();) {
    if (!letra(i)) {
      ++i;
      continue;
    }
    std::size_t fim = i;
    while (fim < t.size() && letra(fim)) ++fim;
    r.push_back(t.substr(i, fim - i));
    i = fim;
  }
  return r;
}

// True when every word of the brand stands in the text's words, in that order.
bool Contem(const std::vector<std::string>& texto, const std::vector<std::string>& marca) {
  std::size_t j = 0;
  // Other words may stand between: "AMERICAN BANK EXPRESS" matches "AMERICAN EXPRESS", but
  // "HIPERCARD" does not match "HIPER".
  for (std::size_t i = 0; i < texto.size() && j < marca.size(); ++i)
    if (texto[i] == marca[j]) ++j;
  return j == marca.size();
}

}  // namespace

int linhaIndicadorIntermediador(const rtl::TStringList& linhas) {
  for (std::size_t i = 0; i < linhas.Count(); ++i)
    if (rtl::UpperCase(linhas.Names(i)) == "INDINTERMED_B25C") return static_cast<int>(i);
  return -1;
}

std::string flagIntermediador(const rtl::TStringList& linhas) {
  int i = linhaIndicadorIntermediador(linhas);
  if (i < 0) return "0";
  std::string v = rtl::Trim(linhas.ValueFromIndex(static_cast<std::size_t>(i)));
  double n = 0;
  auto [fim, erro] = std::from_chars(v.data(), v.data() + v.size(), n);
  // The whole value must parse: "1" and "1.0" give "1", while "1,0" and "1x" give "0".
  return erro == std::errc() && fim == v.data() + v.size() && n == 1 ? "1" : "0";
}

std::string ajustarIndicadorIntermediador(rtl::TStringList& linhas, bool notaVigente) {
  int i = linhaIndicadorIntermediador(linhas);
  // Index 0 is treated like -1: nothing is deleted and the flag is read from the lines as they
  // stand.
  if (notaVigente || i <= 0) return flagIntermediador(linhas);
  linhas.Delete(static_cast<std::size_t>(i));
  return "0";
}

bool notaTecnicaEmVigor(rtl::TDateTime vigencia, rtl::TDateTime agora) {
  // 1 January 2021 as a day count. A date of 0 fails this bound, though agora >= vigencia alone
  // would accept it.
  constexpr rtl::TDateTime k01012021 = 44197;
  return vigencia > k01012021 && agora >= vigencia;
}

std::string codigoBandeiraCartao(const std::string& descricao) {
  std::vector<std::string> texto = Palavras(descricao);
  // Table order settles a text that names two brands: "ELO VISA" gives "01".
  for (const Bandeira& b : kBandeiras)
    if (Contem(texto, Palavras(b.nome))) return b.codigo;
  return "99";
}

std::string codigoBandeiraTransacao(const std::string& bandeira) {
  std::string b = rtl::UpperCase(bandeira);
  // There is no trimming or word search: "VISA CREDITO" gives "99" here but "01" in
  // codigoBandeiraCartao.
  for (const Bandeira& k : kBandeiras)
    if (b == k.nome) return k.codigo;
  return "99";
}

}  // namespace Edoc

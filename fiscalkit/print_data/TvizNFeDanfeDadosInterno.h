#pragma once
// What the readers of the DANFE data share between their files: the note's tag readers (those of
// both families), replacement with or without letter case, the positive-amount test, the CDATA
// markers taken out, and the fields of the pick-up and delivery places.
#include <charconv>
#include <string>
#include <system_error>
#include <vector>

#include "fiscalkit/print_data/LeituraNota.h"
#include "fiscalkit/print_data/TabelasImpressao.h"
#include "fiscalkit/print_data/TvizNFeDanfeDados.h"
#include "platform/rtl/StrUtils.h"

namespace vizPrintData::danfe {

inline const std::vector<std::string> kCamposLocal = {"nNF",     "CnpjCpf", "xNome", "xLgr", "nro", "xCpl",
                                                      "xBairro", "cMun",    "xMun",  "UF",   "CEP", "cPais",
                                                      "xPais",   "fone",    "email", "IE"};

using leitura::Grupo;
using leitura::IndiceTags;
using leitura::Trecho;
using leitura::Tag;
using leitura::Valor;
using leitura::ValorTag;

// Every occurrence replaced, with or without regard to letter case.
inline std::string Trocar(const std::string& s, const std::string& de, const std::string& para, bool ignorarCaixa) {
  if (de.empty()) return s;
  return ignorarCaixa ? TrocarSemCaixa(s, de, para) : rtl::StringReplace(s, de, para, rtl::rfReplaceAll);
}

// The element's value, read with "." as decimal separator, is a number greater than zero.
template <typename Texto>
bool Positivo(const char* aTag, const Texto& aXml) {
  const std::string v = rtl::Trim(ValorTag(aTag, aXml));
  double n = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  return ec == std::errc() && p == v.data() + v.size() && n > 0;
}

inline std::string SemCDATA(std::string s) {
  for (const char* m : {"<![CDATA[", "]]>"}) s = Trocar(s, m, "", true);
  return s;
}

}  // namespace vizPrintData::danfe

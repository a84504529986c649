#pragma once
// What the readers of the DANFE data share between their files: the readers of the note's tags and
// the fields of the pick-up and delivery places.
#include <charconv>
#include <string>
#include <system_error>
#include <vector>

#include "fiscalkit/foundation/XmlText.h"
#include "fiscalkit/print_data/TabelasImpressao.h"
#include "fiscalkit/print_data/TvizNFeDanfeDados.h"
#include "platform/rtl/StrUtils.h"

namespace vizPrintData::danfe {

inline const std::vector<std::string> kCamposLocal = {"nNF",     "CnpjCpf", "xNome", "xLgr", "nro", "xCpl",
                                                      "xBairro", "cMun",    "xMun",  "UF",   "CEP", "cPais",
                                                      "xPais",   "fone",    "email", "IE"};

// The text between the first "<tag>" and the first "</tag>". The notes are read with the NF-e
// namespace declaration taken out, and no tag read here is one that carries it.
inline std::string ValorTag(const std::string& aTag, const std::string& aXml) {
  return vizNFCeUtils::GetValueTag(aTag, aXml);
}

// The value of the first element of that name, entities replaced by their characters.
inline std::string Tag(const std::string& aTag, const std::string& aXml) {
  std::string v = ValorTag(aTag, aXml);
  return v.find('&') == std::string::npos ? v : vizCodes::Unescape(v);
}
// The group as "<tag>content</tag>".
inline std::string Grupo(const std::string& aTag, const std::string& aXml) {
  return "<" + aTag + ">" + ValorTag(aTag, aXml) + "</" + aTag + ">";
}
inline std::string Valor(const std::string& aTag, const std::string& aXml, int aDecimais = 2) {
  return FormatarValor(ValorTag(aTag, aXml), aDecimais);
}

// Every occurrence replaced, with or without regard to letter case.
inline std::string Trocar(const std::string& s, const std::string& de, const std::string& para, bool ignorarCaixa) {
  if (de.empty()) return s;
  return ignorarCaixa ? TrocarSemCaixa(s, de, para) : rtl::StringReplace(s, de, para, rtl::rfReplaceAll);
}

// The element's value, read with "." as decimal separator, is a number greater than zero.
inline bool Positivo(const char* aTag, const std::string& aXml) {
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

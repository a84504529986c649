#pragma once
// What the readers of the DANFE data share between their files: the note's tag readers (those of
// both families), replacement with or without letter case, the positive-amount test, the CDATA
// markers taken out, and the fields of the pick-up and delivery places.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <string>
#include <system_error>
#include <vector>

#include "fiscalkit/foundation/vizXmlUtils.h"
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

// Every occurrence of the marker taken out of the text where it stands (letters compared without
// regard to case, as TrocarSemCaixa does): what is kept moves down over what is dropped, no copy.
// False when there was none.
inline bool TirarSemCaixa(std::string& s, const std::string& aMarca) {
  size_t p = BuscarSemCaixa(s, aMarca);
  if (p == std::string::npos) return false;
  size_t escrito = p;
  for (size_t de = p + aMarca.size();; de = p + aMarca.size()) {
    p = BuscarSemCaixa(s, aMarca, de);
    const size_t ate = p == std::string::npos ? s.size() : p;
    std::copy(s.begin() + static_cast<std::ptrdiff_t>(de), s.begin() + static_cast<std::ptrdiff_t>(ate),
              s.begin() + static_cast<std::ptrdiff_t>(escrito));
    escrito += ate - de;
    if (p == std::string::npos) break;
  }
  s.resize(escrito);
  return true;
}

// The CDATA markers taken out, in the text itself: the opening ones first, then the closing ones.
// False when there was none.
inline bool TirarCDATA(std::string& s) {
  static const std::string kAbre = "<![CDATA[", kFecha = "]]>";
  const bool abre = TirarSemCaixa(s, kAbre);
  return TirarSemCaixa(s, kFecha) || abre;
}

inline std::string SemCDATA(std::string s) {
  TirarCDATA(s);
  return s;
}

// An item's markup made ready to read, in its own buffer: the first declaration of the NF-e
// namespace (its copy's start tag declares it) and the CDATA markers taken out.
inline void PrepararItem(std::string& aDet) {
  vizXmlUtils::TirarNamespacePadrao(aDet, vizXmlUtils::kNsNFe);
  TirarCDATA(aDet);
}

}  // namespace vizPrintData::danfe

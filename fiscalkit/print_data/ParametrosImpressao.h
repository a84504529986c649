#pragma once
// The conversion of the values of the name=value print parameters; a value that does not convert
// is an error of the print's exception class naming the parameter and the value.
#include <charconv>
#include <string>

#include "platform/rtl/StrUtils.h"

namespace vizPrintData {

// "True"/"False" in any letter case, or a number (0 false, anything else true).
template <class E>
bool ParametroLogico(const std::string& aNome, const std::string& aValor, const std::string& aLog) {
  const std::string v = rtl::UpperCase(rtl::Trim(aValor));
  if (v == "TRUE") return true;
  if (v == "FALSE") return false;
  long long n = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (v.empty() || ec != std::errc() || p != v.data() + v.size())
    throw E("Parâmetro de impressão " + aNome + " não é um valor lógico: \"" + aValor + "\".", aLog);
  return n != 0;
}

template <class E>
int ParametroInteiro(const std::string& aNome, const std::string& aValor, const std::string& aLog) {
  const std::string v = rtl::Trim(aValor);
  int n = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (v.empty() || ec != std::errc() || p != v.data() + v.size())
    throw E("Parâmetro de impressão " + aNome + " não é um número inteiro: \"" + aValor + "\".", aLog);
  return n;
}

}  // namespace vizPrintData

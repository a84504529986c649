#pragma once
// The conversion of the values of the name=value print parameters; a value that does not convert
// is an error of the print's exception class naming the parameter and the value.
#include <charconv>
#include <functional>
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

// The reader of one print's parameters: a parameter given (not empty) sets its field, converted as
// above; an absent or empty one leaves the field as it was.
template <class E>
struct LeitorParametros {
  std::function<std::string(const char*)> valor;  // the text of a parameter ("" when absent)
  std::string log;

  void Logico(const char* aNome, bool& aAlvo) const {
    if (const std::string v = valor(aNome); !v.empty()) aAlvo = ParametroLogico<E>(aNome, v, log);
  }
  void Inteiro(const char* aNome, int& aAlvo) const {
    if (const std::string v = valor(aNome); !v.empty()) aAlvo = ParametroInteiro<E>(aNome, v, log);
  }
};

}  // namespace vizPrintData

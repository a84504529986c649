#pragma once
// What the tests of the CT-e and MDF-e builders share: the component settings they build with and
// the reading of the reviewed texts.
#include <fstream>
#include <sstream>
#include <string>

#include "edoc/common/ResponsavelTecnico.h"

namespace tx2teste {

struct Configuracao : Edoc::IConfiguracaoResponsavelTecnico {
  std::string csrt;
  std::string CSRT() const override { return csrt; }
};

inline std::string Ler(const std::string& arquivo) {
  std::ifstream f(arquivo, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline int Ocorrencias(const std::string& s, const std::string& p) {
  int n = 0;
  for (auto i = s.find(p); i != std::string::npos; i = s.find(p, i + p.size())) ++n;
  return n;
}

// True when the text (lines joined by CR LF) has that whole line.
inline bool Tem(const std::string& texto, const std::string& linha) {
  return ("\r\n" + texto).find("\r\n" + linha + "\r\n") != std::string::npos;
}

}  // namespace tx2teste

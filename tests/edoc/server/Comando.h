#pragma once
// The output of a command-line tool (qpdf, pdftotext) run over a file the screens wrote; it starts
// with "falhou: " when the tool ended in error.
#include <cstdio>
#include <string>

namespace testes {

inline std::string Executar(const std::string& comando) {
  std::string saida;
  if (FILE* p = popen((comando + " 2>&1").c_str(), "r")) {
    char b[512];
    while (std::fgets(b, sizeof b, p)) saida += b;
    if (pclose(p) != 0) saida = "falhou: " + saida;
  }
  return saida;
}

}  // namespace testes

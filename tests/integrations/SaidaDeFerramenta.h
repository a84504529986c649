#pragma once
// The output of a command-line tool (jq, xmllint) run over a text, for checking what a peer took.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace testes {

// Runs `comando <file>` with the text in a temporary file of its own; stdout and (unless
// `semAvisos`) stderr, the last line break cut.
inline std::string SaidaDeFerramenta(const std::string& comando, const std::string& texto, bool semAvisos = false) {
  char nome[] = "/tmp/korda-ferramenta-XXXXXX";
  const int fd = mkstemp(nome);
  if (fd < 0) return "mkstemp falhou";
  {
    std::ofstream o(nome, std::ios::binary);
    o << texto;
  }
  close(fd);
  std::string saida;
  if (FILE* p = popen((comando + " " + nome + (semAvisos ? " 2>/dev/null" : " 2>&1")).c_str(), "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, p)) saida += buf;
    pclose(p);
  }
  std::remove(nome);
  while (!saida.empty() && saida.back() == '\n') saida.pop_back();
  return saida;
}

}  // namespace testes

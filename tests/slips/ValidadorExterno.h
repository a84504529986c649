#pragma once
// The outside validators of tests/tools (bank-slip codes, PIX payloads), run with node as black boxes.
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/Command.h"

struct ResultadoValidador {
  bool rodou = false;  // false: node is not installed
  int rc = -1;
  std::string saida;
};

// Runs "node tests/tools/valida.js <tipo> <valores>..."; each value is quoted for the shell.
inline ResultadoValidador ValidadorExterno(const std::string& tipo, const std::vector<std::string>& valores) {
  ResultadoValidador r;
  if (test_support::RunCommand("command -v node >/dev/null 2>&1").rc != 0) return r;
  std::string linha = "node '" + std::string(KORDA_SOURCE_DIR) + "/tests/tools/valida.js' " + tipo;
  for (const std::string& v : valores) {
    std::string q = "'";
    for (char ch : v) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    linha += " " + q + "'";
  }
  const test_support::CommandResult c = test_support::RunCommand(linha + " 2>&1");
  r.rodou = true;
  r.rc = c.rc;
  r.saida = c.out;
  return r;
}

// Skips the test when node is absent (fails instead under CI, where scripts/deps.sh installs it).
#define KORDA_VALIDADOR_OU_PULA(r)                                                                       \
  if (!(r).rodou) {                                                                                      \
    if (std::getenv("KORDA_CI")) FAIL() << "node is missing (scripts/deps.sh installs it)";            \
    GTEST_SKIP() << "node is not installed: the outside validators of tests/tools did not run";          \
  }

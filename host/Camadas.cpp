// korda-camadas: the tour of the layers below the module, and the report renderer. It links those
// layers itself, so korda-host, which loads the module that carries them, runs it as a program of
// its own: one copy of each layer per process.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "host/DemoCamadas.h"
#include "platform/report/ReportCommand.h"

namespace {

int Usage(const std::string& why) {
  std::fprintf(stderr,
               "korda-camadas: %s\n"
               "Uso: korda-camadas demo [--out PASTA] [--db ARQUIVO]\n"
               "     korda-camadas report DEF DADOS.json SAIDA.pdf\n",
               why.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("falta o comando");
  if (args[0] == "report") {
    if (args.size() != 4) return Usage("report espera DEF DADOS.json SAIDA.pdf");
    return report::RunReportCommand(args[1], args[2], args[3], std::cerr);
  }
  if (args[0] != "demo") return Usage("comando desconhecido " + args[0]);
  std::string out = "out", db;
  for (size_t i = 1; i < args.size(); ++i) {
    if (i + 1 < args.size() && args[i] == "--out") out = args[++i];
    else if (i + 1 < args.size() && args[i] == "--db") db = args[++i];
    else return Usage("opção desconhecida " + args[i]);
  }
  if (db.empty()) db = out + "/korda.db";
  return host::DemoCamadas(out, db, std::cout).Run() == 0 ? 0 : 1;
}

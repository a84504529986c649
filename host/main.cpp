// korda-host: the stand-in of the ERP desktop program that loads the module.
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <locale>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "erpdb/Console.h"
#include "host/ArquivosDaSaida.h"
#include "host/CertificateForm.h"
#include "host/DemoAuditoria.h"
#include "host/DemoCertificados.h"
#include "host/HostDatabase.h"
#include "host/HostUi.h"
#include "host/ModuleLoader.h"
#include "module/KordaHostApi.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

namespace {

const char* kHelp =
    "korda-host — programa hospedeiro que carrega o módulo de notas fiscais (libkordaedoc.so)\n"
    "\n"
    "Uso:\n"
    "  korda-host demo [--out PASTA] [--db ARQUIVO] [--module LIB] [--script ROTEIRO | --interativo]\n"
    "                  [--nao-modal] [--print EXPORT] [--pedidos N,N...] [--field NOME=VALOR]...\n"
    "                  [--produto \"DESCRIÇÃO;PESO;VOLUMES;NATUREZA\"]...\n"
    "                  [--usuario NOME] [--empresa CODIGO] [--idioma 1|2|3] [--sem-camadas]\n"
    "  korda-host sql \"COMANDO\" [--db ARQUIVO | --out PASTA]\n"
    "  korda-host report DEF DADOS.json SAIDA.pdf\n"
    "  korda-host --help\n"
    "\n"
    "demo: abre (ou cria) o banco do ERP (SQLite embutido; padrão PASTA/korda.db), grava os parâmetros\n"
    "  da sessão (usuário, empresa, idioma) em korda.korda_session, carrega o módulo, entrega a sessão\n"
    "  com DBSync, mostra o resumo da sessão (servidor, usuário, empresa), abre a lista de notas\n"
    "  (Ex_F_NotasFiscais), imprime o formulário de certificado com a exportação dada em --print\n"
    "  (pedidos escolhidos em --pedidos, padrão 7001,7002; campos do formulário em --field; o texto vai\n"
    "  para PASTA/EXPORT.txt e o PDF para PASTA/EXPORT.pdf; as exportações avulsas recebem o formulário\n"
    "  avulso, com os campos Edit1..Edit15 e Memo1 em --field e os produtos da grade em --produto),\n"
    "  imprime os certificados da carga de demonstração (edições Ostrel, Ardemo e Marquel-norte) e um\n"
    "  certificado avulso, mostra os lotes carimbados e a mensagem de uma guia, e chama\n"
    "  LibExit antes de descarregar. Exportações que o módulo ainda não tem são avisadas e puladas.\n"
    "  Depois descarrega o módulo e roda korda-camadas, que demonstra as camadas (pule com --sem-camadas)\n"
    "  com a nota 1005 do banco: empresa, cliente e materiais do ERP, a NF-e da nota convertida de TX2,\n"
    "  assinada com certificado de teste e gravada só se validar no esquema (PASTA/nfe/CHAVE-nfe.xml),\n"
    "  os boletos dos bancos 341 e 104 com a remessa CNAB 400 (PASTA/boletos/), listagem em PDF e página\n"
    "  da impressora de texto (PASTA/relatorios/). Erro numa etapa é avisado e a demonstração continua.\n"
    "  Cada diálogo, tela aberta ou fechada e ação do usuário é impresso.\n"
    "--script ROTEIRO: o usuário é um roteiro de ações, uma por linha (platform/ui/README.md):\n"
    "  answer Sim | expect-message \"texto\" | type E_Numero 123 | click B_Ok | choose-file /caminho ...\n"
    "  e a linha do próprio hospedeiro \"outra-sessao COMANDO\": o comando roda, na sua vez, numa segunda\n"
    "  sessão do mesmo banco (outro usuário do ERP trabalhando ao mesmo tempo).\n"
    "--usuario NOME, --empresa CODIGO: a sessão do hospedeiro é a desse usuário (que o banco precisa\n"
    "  conhecer), com a empresa selecionada; o módulo trabalha nela.\n"
    "--interativo: o usuário responde no terminal (uma palavra responde ao diálogo aberto).\n"
    "Sem roteiro e sem terminal, qualquer pergunta do módulo é um erro.\n"
    "\n"
    "English: korda-host stands in for the ERP desktop program. `demo` opens or creates the ERP\n"
    "database (embedded SQLite, default OUT/korda.db), writes the session parameters (user, company,\n"
    "language) to korda.korda_session, loads libkordaedoc.so, hands the session over\n"
    "with DBSync, prints the session summary, opens the invoice list (Ex_F_NotasFiscais), prints the\n"
    "certificate form through the export named by --print (text saved to OUT/EXPORT.txt) and calls\n"
    "LibExit before unloading. Missing exports are reported and skipped. Every dialog, screen change\n"
    "and user action is printed. Then it unloads the module and runs korda-camadas, the tour of the\n"
    "layers (skip with --sem-camadas) on invoice 1005 of the database: its NF-e from TX2, signed and\n"
    "written only when it validates, its bank slips and CNAB 400 remittance, a PDF listing and a\n"
    "text-printer page, written under OUT/.\n"
    "--script FILE plays a user script (one action per line, see platform/ui/README.md; a host line\n"
    "\"outra-sessao SQL\" runs the statement on a second session of the same database); --usuario and\n"
    "--empresa choose the session's user (known to the database) and company; --interativo\n"
    "(or --interactive) answers on the terminal. `sql` runs one statement on the database and prints\n"
    "the rows; `report` renders a report definition with JSON data to a PDF (through korda-camadas).\n";

struct Options {
  std::string command;
  std::string out = "out";
  std::string db;
  std::string module = host::BesideExecutable("libkordaedoc.so", KORDA_MODULE_PATH);
  std::string script;
  bool interactive = false;
  bool modal = true;
  bool camadas = true;
  std::string printExport;
  std::string user = "DEMO";
  std::string company = "1";
  std::string language = "1";
  std::map<std::string, std::string> fields;
  std::vector<int> pedidos = {7001, 7002};
  std::vector<std::vector<std::string>> produtos;
  std::vector<std::string> positional;
};

// korda-camadas, the layers' tour and report tool installed beside the host.
int RunCamadas(const std::vector<std::string>& args, std::string& why) {
  std::cout << std::flush;
  return host::RunProgram(host::BesideExecutable("korda-camadas", KORDA_CAMADAS_PATH), args, why);
}

int Usage(const std::string& why) {
  std::fprintf(stderr, "korda-host: %s\nUse korda-host --help.\n", why.c_str());
  return 2;
}

int Demo(const Options& o) {
  host::HostUi ui(std::cout);
  try {
    if (!o.script.empty()) ui.UseScript(o.script);
    else if (o.interactive || isatty(STDIN_FILENO)) ui.UseTerminal(std::cin);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korda-host: %s\n", e.what());
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(o.out, ec);
  if (ec) {
    std::fprintf(stderr, "korda-host: não foi possível criar a pasta %s: %s\n", o.out.c_str(), ec.message().c_str());
    return 1;
  }
  // What the run writes from here on is listed at its end (the file clock, not the wall clock).
  const auto inicio = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(2);
  std::string dbPath = o.db.empty() ? (std::filesystem::path(o.out) / "korda.db").string() : o.db;
  ui.Show("korda-host: banco do ERP " + dbPath);
  std::unique_ptr<host::HostDatabase> database;
  try {
    database = std::make_unique<host::HostDatabase>(dbPath, o.user, o.company);
    ui.OtherSession = [db = database.get()](const std::string& sql) { db->ExecuteInOtherSession(sql); };
    // The parameters the module reads by name after DBSync; no password: the embedded database has none.
    database->WriteSession(
        {{"SERVER NAME", dbPath}, {"USER NAME", o.user}, {"DEFAULT COMPANY", o.company}, {"LANGUAGE", o.language}});
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korda-host: não foi possível abrir o banco %s: %s\n", dbPath.c_str(), e.what());
    return 1;
  }

  host::ModuleLoader module;
  if (!module.Load(o.module)) {
    std::fprintf(stderr, "Não foi possível carregar o módulo %s: %s\n", o.module.c_str(), module.Error().c_str());
    return 1;
  }
  auto missing = [&](const char* name) {
    ui.Show(std::string("korda-host: o módulo não exporta ") + name + "; passo pulado");
  };
  ui.Show("korda-host " KORDA_HOST_VERSION ": módulo " + o.module + " carregado");

  KordaApplicationHandle app{KORDA_HOST_API_VERSION, "KORDA - Sistemas Corporativos", ui.Bridge()};
  int rc = 0;
  try {
    if (auto sync = module.Find<KordaDBSyncFn>("DBSync")) {
      ui.Show("korda-host: DBSync");
      sync(&app, database->Handle(), nullptr);
      try {
        ui.Show("korda-host: " + database->Summary());
      } catch (const std::exception& e) {
        // The summary is the host's own reading of its session: a failure there is shown, not the module's.
        ui.Show(std::string("korda-host: não foi possível ler o resumo da sessão: ") + e.what());
      }
    } else {
      missing("DBSync");
    }
    if (auto list = module.Find<KordaExFNotasFiscaisFn>("Ex_F_NotasFiscais")) {
      ui.Show(std::string("korda-host: Ex_F_NotasFiscais ") + (o.modal ? "modal" : "não modal"));
      list(nullptr, o.modal ? 1 : 0);
      if (!o.modal) {
        if (auto loop = module.Find<KordaRunUserActionsFn>("KordaRunUserActions")) loop();
        else missing("KordaRunUserActions");
      }
    } else {
      missing("Ex_F_NotasFiscais");
    }
    if (!o.printExport.empty()) {
      if (module.Find<KordaPrintExportFn>(o.printExport.c_str()))
        host::ImprimeCertificado(module, *database, o.out, {o.printExport, o.pedidos, o.fields, o.produtos}, ui);
      else missing(o.printExport.c_str());
    }
    if (o.camadas) host::DemoCertificados(module, *database, o.out, ui);
  } catch (const rtl::EAbort&) {
    // A silent abort: the module has already told the user why; nothing more is shown.
    ui.Show("korda-host: a exportação terminou com abort silencioso");
  } catch (const std::exception& e) {
    // What a user would see of an error that escaped the module.
    std::fprintf(stderr, "korda-host: erro no módulo: %s\n", e.what());
    rc = 1;
  }
  try {
    if (auto exitFn = module.Find<KordaLibExitFn>("LibExit")) {
      ui.Show("korda-host: LibExit");
      exitFn();
    } else {
      missing("LibExit");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "korda-host: erro no módulo ao encerrar: %s\n", e.what());
    rc = 1;
  }
  module.Unload();
  // What the module's saves left in the audit log, read by the host after the module let go.
  host::DemoAuditoria(*database, o.out, ui);
  if (ui.OtherSessionFailed() && rc == 0) rc = 1;
  auto unused = ui.Unused();
  if (!unused.empty()) {
    std::fprintf(stderr, "korda-host: o roteiro terminou com %zu linha(s) não usada(s), a primeira: %s\n",
                 unused.size(), unused.front().c_str());
    if (rc == 0) rc = 3;
  }
  database.reset();  // the layers' tour reads the database in a process of its own
  if (o.camadas) {
    // The tour links the layers the module carries, so it runs apart: one copy of each per process.
    std::string why;
    if (RunCamadas({"demo", "--out", o.out, "--db", dbPath}, why) < 0)
      ui.Show("korda-host: demonstração das camadas não executada: " + why);
    for (const std::string& linha : host::ArquivosDaSaida(o.out, inicio)) ui.Show("korda-host: " + linha);
  }
  ui.Show("korda-host: fim");
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  // Like the ERP's desktop program, the host runs under the locale its environment names.
  try {
    std::locale::global(std::locale(""));
  } catch (const std::exception&) {
    std::setlocale(LC_ALL, "");
  }
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* opt) -> std::string {
      if (i + 1 >= argc) throw std::runtime_error(std::string("falta o valor de ") + opt);
      return argv[++i];
    };
    try {
      if (a == "--help" || a == "-h" || a == "--ajuda") {
        std::fputs(kHelp, stdout);
        return 0;
      } else if (a == "--out") o.out = value("--out");
      else if (a == "--db") o.db = value("--db");
      else if (a == "--module") o.module = value("--module");
      else if (a == "--script") o.script = value("--script");
      else if (a == "--interativo" || a == "--interactive") o.interactive = true;
      else if (a == "--nao-modal" || a == "--non-modal") o.modal = false;
      else if (a == "--sem-camadas" || a == "--no-layers") o.camadas = false;
      else if (a == "--print") o.printExport = value("--print");
      else if (a == "--usuario" || a == "--user") o.user = value("--usuario");
      else if (a == "--empresa" || a == "--company") o.company = value("--empresa");
      else if (a == "--idioma" || a == "--language") o.language = value("--idioma");
      else if (a == "--pedidos" || a == "--orders") {
        o.pedidos.clear();
        std::string lista = value("--pedidos");
        for (size_t p = 0; p <= lista.size();) {
          size_t q = lista.find(',', p);
          if (q == std::string::npos) q = lista.size();
          o.pedidos.push_back(std::stoi(lista.substr(p, q - p)));
          p = q + 1;
        }
      } else if (a == "--field") {
        std::string kv = value("--field");
        auto eq = kv.find('=');
        if (eq == std::string::npos) return Usage("--field espera NOME=VALOR");
        o.fields[kv.substr(0, eq)] = kv.substr(eq + 1);
      } else if (a == "--produto" || a == "--product") {
        std::string linha = value("--produto");
        std::vector<std::string> partes;
        for (size_t p = 0; p <= linha.size();) {
          size_t q = linha.find(';', p);
          if (q == std::string::npos) q = linha.size();
          partes.push_back(linha.substr(p, q - p));
          p = q + 1;
        }
        if (partes.size() != 4) return Usage("--produto espera DESCRIÇÃO;PESO;VOLUMES;NATUREZA");
        o.produtos.push_back(partes);
      } else if (a.rfind("--", 0) == 0) return Usage("opção desconhecida " + a);
      else if (o.command.empty()) o.command = a;
      else o.positional.push_back(a);
    } catch (const std::exception& e) {
      return Usage(e.what());
    }
  }
  if (o.command.empty()) o.command = "demo";
  if (o.command == "demo") return Demo(o);
  if (o.command == "sql") {
    if (o.positional.size() != 1) return Usage("sql espera um comando entre aspas");
    std::string dbPath = o.db.empty() ? (std::filesystem::path(o.out) / "korda.db").string() : o.db;
    std::error_code ec;
    if (auto parent = std::filesystem::path(dbPath).parent_path(); !parent.empty())
      std::filesystem::create_directories(parent, ec);
    return erpdb::RunSqlConsole(dbPath, o.positional[0], std::cout, std::cerr);
  }
  if (o.command == "report") {
    if (o.positional.size() != 3) return Usage("report espera DEF DADOS.json SAIDA.pdf");
    std::string why;
    int rc = RunCamadas({"report", o.positional[0], o.positional[1], o.positional[2]}, why);
    if (rc < 0) std::fprintf(stderr, "korda-host: %s\n", why.c_str());
    return rc < 0 ? 1 : rc;
  }
  return Usage("comando desconhecido " + o.command);
}

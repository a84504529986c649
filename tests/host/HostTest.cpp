// korda-host end to end: it loads a stand-in module, hands over the session, calls the exports
// in order with the user script's answers, and unloads without leaks.
#include "tests/support/Sanitizers.h"
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <regex>
#include <set>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fiscalkit/foundation/Segredos.h"
#include "platform/crypto/XmlSigner.h"
#include "tests/platform/report/TextoComoPdf.h"
#include "tests/support/Command.h"

namespace fs = std::filesystem;

namespace {

struct ProcessResult {
  int rc = -1;
  std::string out;
};

ProcessResult Exec(const std::string& cmd) {
  auto c = test_support::RunCommand(cmd + " 2>&1 </dev/null");
  ProcessResult r;
  r.rc = c.rc;
  r.out = c.out;
  return r;
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

struct HostFixture : ::testing::Test {
  fs::path dir;
  // korda-host run from a host folder of the test's own (its copy beside links to the build's
  // files), so the components it loads create their working folders there, not in the build tree.
  std::string host;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("korda-host-test-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    host = test_support::HostFolder(fs::path(HOST_EXE).parent_path().string(), dir.string(), HOST_EXE);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path Script(const std::string& text) {
    fs::path p = dir / "roteiro.txt";
    std::ofstream(p) << text;
    return p;
  }
  std::string Cmd(const std::string& args, const std::string& prefix = "") {
    return "KORDA_STUB_LOG=" + (dir / "calls.log").string() + " " + prefix + " " + host + " " + args;
  }
  std::string Demo(const std::string& script) {
    return "demo --sem-camadas --module " + std::string(STUB_MODULE) + " --out " + (dir / "out").string() +
           " --script " + Script(script).string() +
           " --print ex_impressao_guia_transito_marquel --field numero_guia=4711";
  }
};

const char* kScript =
    "expect-form F_NotasFiscais\n"
    "type E_Numero 123\n"
    "click B_Ok\n"
    "expect-message \"Confirma a nota 123?\"\n"
    "answer Sim\n";

TEST_F(HostFixture, DemoHandsOverTheSessionAndCallsTheExportsInOrder) {
  ProcessResult r = Exec(Cmd(Demo(kScript) + " --empresa 7 --idioma 3"));
  ASSERT_EQ(r.rc, 0) << r.out;
  // The module consumed the session rows on the host's own connection.
  ProcessResult left = Exec(Cmd("sql \"select count(*) from korda.korda_session where name like '*BDE*%'\" --db " +
                                (dir / "out" / "korda.db").string()));
  EXPECT_EQ(left.out, "0\n");
  EXPECT_EQ(Slurp(dir / "calls.log"), "DBSync sqlite " + (dir / "out" / "korda.db").string() +
                                          " (KORDA - Sistemas Corporativos)\n"
                                          "  SERVER NAME=" +
                                          (dir / "out" / "korda.db").string() +
                                          "\n"
                                          "  USER NAME=DEMO\n"
                                          "  DEFAULT COMPANY=7\n"
                                          "  LANGUAGE=3\n"
                                          // The demo's companies, the two of the activity branches among them.
                                          "  sessão própria: DEMO, 15 empresas\n"
                                          "Ex_F_NotasFiscais modal=1 result=1 answer=6 numero=123\n"
                                          "ex_impressao_guia_transito_marquel\n"
                                          "LibExit\n");
  // Every screen change, action and dialog is printed, in order.
  const std::vector<std::string> expected = {"tela F_NotasFiscais \"Notas Fiscais\" aberta (modal)",
                                             "> type E_Numero 123",
                                             "> click B_Ok",
                                             "tela F_NotasFiscais fechada",
                                             "mensagem [Confirmação] Confirma a nota 123? -> Sim",
                                             "korda-host: LibExit"};
  size_t pos = 0;
  for (const auto& line : expected) {
    size_t at = r.out.find(line, pos);
    ASSERT_NE(at, std::string::npos) << "missing or out of order: " << line << "\n" << r.out;
    pos = at;
  }
  // The form's text printer: rows and columns from 1, two pages of the form's 44 lines.
  const std::string texto = Slurp(dir / "out" / "ex_impressao_guia_transito_marquel.txt");
  const size_t ff = texto.find('\f');
  ASSERT_NE(ff, std::string::npos) << texto;
  const std::string p1 = texto.substr(0, ff), p2 = texto.substr(ff + 1);
  EXPECT_EQ(p1.rfind("   GUIA 4711\n\nEmitente\n", 0), 0u) << p1;
  EXPECT_EQ(p2.rfind(" fim\n", 0), 0u) << p2;
  EXPECT_EQ(std::count(p1.begin(), p1.end(), '\n'), 44);
  EXPECT_EQ(std::count(p2.begin(), p2.end(), '\n'), 44);
  EXPECT_TRUE(fs::exists(dir / "out" / "ex_impressao_guia_transito_marquel.pdf"));
}

TEST_F(HostFixture, NonModalListIsWorkedByTheHostsMessageLoop) {
  ProcessResult r = Exec(Cmd(Demo("expect-form F_NotasFiscais\ntype E_Numero 9\nclick B_Ok\n") + " --nao-modal"));
  ASSERT_EQ(r.rc, 0) << r.out;
  std::string log = Slurp(dir / "calls.log");
  EXPECT_NE(log.find("Ex_F_NotasFiscais modal=0\nB_Ok numero=9\nKordaRunUserActions screens=0\n"), std::string::npos)
      << log;
}

TEST_F(HostFixture, ScriptFaultsAndLeftoversFailTheRun) {
  struct Case {
    std::string script;
    int rc;
    std::string message;
  };
  const Case cases[] = {
      {"type E_Numero 1\nclick B_Ok\n", 1, "não responde ao diálogo"},  // the question is not answered
      {"type E_Numero 1\nclick B_Nada\n", 1, "não tem o componente B_Nada"},
      {std::string(kScript) + "answer Sim\n", 3, "não usada"},  // a line never used
      {"clicar B_Ok\n", 2, "ação desconhecida"},                // refused before loading
  };
  for (const auto& c : cases) {
    fs::remove(dir / "calls.log");
    ProcessResult r = Exec(Cmd(Demo(c.script)));
    EXPECT_EQ(r.rc, c.rc) << c.script << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    if (c.rc == 1) {
      EXPECT_NE(Slurp(dir / "calls.log").find("LibExit"), std::string::npos);  // still released
    }
  }
}

TEST_F(HostFixture, ModuleWithoutTheExportsOrMissingIsReported) {
  ProcessResult missing = Exec(Cmd("demo --module " + (dir / "nada.so").string() + " --out " + (dir / "o").string()));
  EXPECT_EQ(missing.rc, 1);
  EXPECT_NE(missing.out.find("Não foi possível carregar o módulo"), std::string::npos) << missing.out;
  ProcessResult bare =
      Exec(Cmd("demo --sem-camadas --module " + std::string(BARE_MODULE) + " --out " + (dir / "o").string()));
  EXPECT_EQ(bare.rc, 0) << bare.out;
  for (const char* name : {"DBSync", "Ex_F_NotasFiscais", "LibExit"})
    EXPECT_NE(bare.out.find(std::string("não exporta ") + name), std::string::npos) << bare.out;
}

// The check digits of a state registration by its state's rule (the states of the demo data).
bool InscricaoEstadualValida(const std::string& uf, const std::string& ie) {
  auto soma = [&](size_t n, std::vector<int> pesos) {
    int t = 0;
    for (size_t i = 0; i < n; ++i) t += (ie[i] - '0') * pesos[i];
    return t;
  };
  auto digito = [&](size_t i) { return ie[i] - '0'; };
  if (uf == "MS" && ie.size() == 9 && ie.rfind("28", 0) == 0) {
    int r = soma(8, {9, 8, 7, 6, 5, 4, 3, 2}) % 11, d = r == 0 ? 0 : 11 - r;
    return digito(8) == (d > 9 ? 0 : d);
  }
  if (uf == "MT" && ie.size() == 11) {
    int r = soma(10, {3, 2, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
    return digito(10) == (r < 2 ? 0 : 11 - r);
  }
  if (uf == "SP" && ie.size() == 12) {
    return digito(8) == soma(8, {1, 3, 4, 5, 6, 7, 8, 10}) % 11 % 10 &&
           digito(11) == soma(11, {3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11 % 10;
  }
  return false;
}

std::string Tag(const std::string& xml, const std::string& group, const std::string& tag) {
  size_t g = xml.find("<" + group + ">");
  size_t a = xml.find("<" + tag + ">", g == std::string::npos ? 0 : g);
  if (g == std::string::npos || a == std::string::npos) return "";
  a += tag.size() + 2;
  return xml.substr(a, xml.find("</", a) - a);
}

TEST(InscricaoEstadual, CheckerFollowsEachStatesRule) {
  const struct {
    const char* uf;
    const char* ie;
    bool valida;
  } casos[] = {{"MS", "283456787", true},    {"MS", "283456788", false},    {"MS", "123456787", false},
               {"SP", "110042490114", true}, {"SP", "110042490115", false}, {"MT", "00130000019", true},
               {"MT", "00130000018", false}, {"RJ", "12345678", false}};
  for (const auto& c : casos) EXPECT_EQ(InscricaoEstadualValida(c.uf, c.ie), c.valida) << c.uf << " " << c.ie;
}

TEST_F(HostFixture, MainJobTellsTheStoryOfOneInvoiceOfTheDemoDatabase) {
  const fs::path out = dir / "out";
  // Run as scripts/demo.sh runs it: from the folder above, with the output folder given relative
  // (the NFC-e rules' log was looked for beside the program, and lost, when the folder was relative).
  // The installation's key of stored values is given, so the test reads what the run protected.
  const std::string chaveInstalacao = "chave-da-instalacao-" + std::to_string(::getpid());
  ProcessResult r = Exec("cd " + dir.string() + " && KORDA_FISCALKIT_KEY=" + chaveInstalacao + " " + host +
                         " demo --out out --script " + KORDA_SOURCE_DIR + "/host/roteiros/notas.txt");
  ASSERT_EQ(r.rc, 0) << r.out;
  EXPECT_TRUE(std::regex_search(r.out, std::regex("korda-host: Servidor: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d "
                                                  "\\| Usuário: \\S+ \\| Empresa: 1 - \\S")))
      << r.out;
  EXPECT_EQ(r.out.find("ERRO"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("camadas concluídas sem erros"), std::string::npos) << r.out;
  // The receivable of the account that remits through the slip registration service is registered there.
  EXPECT_TRUE(std::regex_search(r.out, std::regex("título 9705 registrado no RegBoleto: id \\S+, situação [A-Z]+, "
                                                  "PDF pb_\\d\\d-\\d\\d-\\d{4}_\\w+\\.pdf guardado")))
      << r.out;
  // The shop's coupon is issued by the SAT host and recorded with the SAT's key.
  EXPECT_TRUE(std::regex_search(r.out, std::regex("cupom no banco \\(situação \\| chave \\| número \\| série \\| "
                                                  "autorização\\): A \\| 35\\d{42} \\| 1 \\| 900004019 \\|")))
      << r.out;
  // The slip of bank 341 and the remittance name the same agency, account and check digit: the bar
  // code's free field (positions 32-41) and the header record (positions 27-30 and 33-38).
  const size_t barras = r.out.find("código de barras 341");
  ASSERT_NE(barras, std::string::npos) << r.out;
  const std::string codigo = r.out.substr(barras + std::string("código de barras ").size(), 44);
  std::string cabecalho = Slurp(out / "boletos" / "341-remessa-cnab400.rem");
  cabecalho = cabecalho.substr(0, cabecalho.find_first_of("\r\n"));
  ASSERT_EQ(cabecalho.size(), 400u);
  EXPECT_EQ(cabecalho.substr(26, 4) + cabecalho.substr(32, 6), codigo.substr(31, 10)) << codigo << "\n" << cabecalho;

  int ctes = 0;  // the CT-e tour's processed files, in its own folder
  std::set<std::string> manifesto;  // the MDF-e step's recipient files, key left out
  std::set<std::string> eventos;  // the NF-e events step's files, keys left out
  std::set<std::string> tx2;
  std::set<std::string> gestor;   // the document-server step's files, keys left out
  std::set<std::string> conhecimento;  // the CT-e step's event files, PDFs and e-mail, keys left out

  // Exactly the files the README lists; the homologation tour keeps its own folder, where the
  // README names the recipient files (three authorised invoices) and the exchanges.
  std::set<std::string> files, envio, posFaturamento, cteGerenciador, componentes, recipientes, contingencia;
  std::map<std::string, int> recipientesGerenciador;
  int enviadas = 0;
  int nfceGestor = 0;
  std::vector<std::string> danfceServidor;
  std::vector<std::string> cupons;
  int autorizadas = 0;
  bool contrato = false, manifestoGerenciador = false, damdfeServidor = false, emailMDFe = false;
  std::set<std::string> abasServidor;
  std::set<std::string> boletoImagem;  // the slip PDFs and their pictures, named by the slip and the hour
  for (const auto& e : fs::recursive_directory_iterator(out)) {
    if (!e.is_regular_file()) continue;
    const std::string rel = fs::relative(e.path(), out).string();
    if (rel.rfind("boletos/Tit", 0) == 0) {
      boletoImagem.insert(fs::path(rel).extension().string() + " " + fs::path(rel).stem().string());
      continue;
    }
    if (rel.rfind("nfce/", 0) == 0) {
      cupons.push_back(rel);
      continue;
    }
    if (rel.rfind("nfce-homologacao/", 0) == 0) continue;  // the NFC-e component's working folders
    if (rel.rfind("nfe-homologacao/", 0) == 0) {
      if (rel.rfind("nfe-homologacao/XmlDestinatario/", 0) == 0 && rel.size() > 8 &&
          rel.compare(rel.size() - 8, 8, "-nfe.xml") == 0)
        ++autorizadas;
      continue;
    }
    if (rel.rfind("nfe-eventos/", 0) == 0) {
      // The events step keeps its own folder: the letter, its PDF and its mail, the manifestation
      // and the document the distribution gave by key.
      static const std::regex kEvento(
          "nfe-eventos/(XmlDestinatario/\\d{44}-(cce\\.xml|cce\\.pdf|ci-mde\\.xml)|Downloads/\\d{44}-nfe\\.xml|"
          "email-cce\\.eml)");
      if (std::regex_match(rel, kEvento)) eventos.insert(std::regex_replace(rel, std::regex("\\d{44}"), ""));
      continue;
    }
    if (rel.rfind("pos-faturamento/", 0) == 0 || rel.rfind("pos-faturamento-servidor/", 0) == 0) {
      // The steps around billing: the receipts, the stub list and the pallet voucher of manifest 4901,
      // the conference copies of invoice 4904 and CT-e 4702,
      // the fixed-width shipping file queued, CT-e 49501's freight letter and fuelling orders; the
      // slip the server screen stored for receivable 5341.
      posFaturamento.insert(rel);
      continue;
    }
    if (rel.rfind("cupom-servidor/", 0) == 0) {
      // The server-mode coupon step: the DANFCE the workstation printed (the kit's working folders
      // aside).
      if (std::regex_match(rel, std::regex("cupom-servidor/\\d{44}\\.pdf"))) danfceServidor.push_back(rel);
      continue;
    }
    if (rel.rfind("cupom-nfce/", 0) == 0) {
      // The coupon step through the document server: the NFC-e the server issued for coupon 4601
      // (the kit's working folders aside).
      if (std::regex_match(rel, std::regex("cupom-nfce/nfce-\\d{44}\\.xml"))) ++nfceGestor;
      continue;
    }
    if (rel.rfind("gerenciador-envio/", 0) == 0) {
      // The native manager's send step: the batch's merged DANFE, the cancellation and the correction
      // letter it stored and the recipient files of the four authorised invoices (the component's working folders aside).
      if (rel.rfind("gerenciador-envio/XmlDestinatario/", 0) == 0 && rel.size() > 8 &&
          rel.compare(rel.size() - 8, 8, "-nfe.xml") == 0)
        ++enviadas;
      if (rel == "gerenciador-envio/danfe-romaneio-4480.pdf" || rel == "gerenciador-envio/nota-4401-cancelamento.xml" ||
          rel == "gerenciador-envio/nota-4403-cce.xml")
        envio.insert(rel);
      continue;
    }
    if (rel.rfind("gerenciador-contingencia/", 0) == 0) {
      // The native manager in contingency: each mode's four settled invoices' XML and the EPEC
      // events registered for the EPEC batch (its own database, the component's and the peer's
      // working folders aside).
      if (std::regex_match(rel, std::regex("gerenciador-contingencia/((EPEC|SVC-AN)/nota|EPEC/epec)-44\\d\\d\\.xml")))
        contingencia.insert(rel);
      continue;
    }
    if (rel.rfind("gerenciador-cte/", 0) == 0) {
      // The managers' CT-e step: the trip's authorised CT-e, its cancellation and the CT-e the document
      // server authorised (the component's and the peer's working folders aside).
      if (rel.rfind("gerenciador-cte/cte-", 0) == 0 || rel == "gerenciador-cte/email-cte-4701.eml")
        cteGerenciador.insert(rel);
      continue;
    }
    if (std::regex_match(rel, std::regex("gerenciador/nfe-44\\d\\d\\.tx2"))) {
      // The TX2 of each invoice the manager's builder reads from the demo database.
      tx2.insert(rel);
      continue;
    }
    if (rel.rfind("gestor-edoc/", 0) == 0) {
      // The document-server step: the letter's PDF from the server and the event's XML the list saved.
      gestor.insert(std::regex_replace(rel, std::regex("\\d{44}"), ""));
      continue;
    }
    if (rel.rfind("mdfe-homologacao/", 0) == 0) {
      static const std::regex kManifesto(
          "mdfe-homologacao/XmlDestinatario/(\\d{44}-(mdfe\\.xml|pagtoop\\.xml|enc\\.xml|damdfe\\.pdf)|DFe/\\d{44}-(mdfe|pagtoop|enc)\\.xml)");
      if (std::regex_match(rel, kManifesto)) manifesto.insert(std::regex_replace(rel, std::regex("\\d{44}"), ""));
      continue;
    }
    if (rel.rfind("gerenciador-mdfe/", 0) == 0) {
      // The native manager's MDF-e step: the processed file stored with MDF-e 4751 (the component's
      // and the played services' working folders aside).
      if (rel == "gerenciador-mdfe/mdfe-4751.xml") manifestoGerenciador = true;
      if (rel == "gerenciador-mdfe/email-mdfe-4751.eml") emailMDFe = true;
      continue;
    }
    if (rel == "gerenciador-mdfe-servidor/damdfe-4752.pdf") {
      // The document-server manager's MDF-e step: MDF-e 4752's DAMDFE merged from the server's.
      damdfeServidor = true;
      continue;
    }
    if (rel.rfind("gerenciador-servidor/", 0) == 0) {
      // The server screen's NFS-e tab, received NF-e and fuelling orders.
      abasServidor.insert(rel);
      continue;
    }
    if (rel.rfind("cte-homologacao/", 0) == 0) {
      if (rel.rfind("cte-homologacao/XmlTomadorServico/", 0) == 0 && rel.size() > 8 &&
          rel.compare(rel.size() - 8, 8, "-cte.xml") == 0)
        ++ctes;
      // Its events, their PDFs and the taker's e-mail.
      static const std::regex kCTe(
          "cte-homologacao/(XmlTomadorServico/\\d{44}-(cce\\.xml|can\\.xml|cce\\.pdf|dacte\\.pdf)|email-cte\\.eml)");
      if (std::regex_match(rel, kCTe)) conhecimento.insert(std::regex_replace(rel, std::regex("\\d{44}"), ""));
      continue;
    }
    if (rel.rfind("componentes/", 0) == 0) {
      // The fiscal components' own step: the EPEC coupon, the denied one and the CT-e and MDF-e
      // samples (the components' working folders aside).
      if (std::regex_match(rel, std::regex("componentes/nfce/\\d{44}-(epec|nfce|den)\\.xml")))
        componentes.insert(std::regex_replace(rel, std::regex("\\d{44}"), ""));
      continue;
    }
    if (rel.rfind("nfe-recipientes/", 0) == 0) {
      // The recipient files of two batches "1", a correction letter and a cancellation resent after a
      // lost answer (the component's working folders aside).
      if (std::regex_match(rel, std::regex("nfe-recipientes/XmlDestinatario/\\d{44}-(nfe|cce|caneve)\\.xml")))
        recipientes.insert(std::regex_replace(rel, std::regex("\\d{44}"), ""));
      continue;
    }
    if (rel.rfind("gerenciador-recipientes/", 0) == 0) {
      // The native manager's road with the recipient files: the four invoices', the letter's and the
      // cancellation's (its own database, the component's and the peer's working folders aside).
      if (std::regex_match(rel, std::regex("gerenciador-recipientes/XmlDestinatario/\\d{44}-(nfe|cce|caneve)\\.xml")))
        ++recipientesGerenciador[std::regex_replace(rel, std::regex("\\d{44}"), "")];
      continue;
    }
    if (rel == "impressao/contrato-2345.pdf") {
      contrato = true;
      continue;
    }
    files.insert(rel);
  }
  // The merged contract needs LibreOffice, which scripts/deps.sh installs (CI has it).
  const bool libreoffice = test_support::RunCommand("command -v soffice >/dev/null 2>&1").rc == 0;
  EXPECT_EQ(contrato, libreoffice || std::getenv("KORDA_CI") != nullptr);
  EXPECT_EQ(autorizadas, 3);
  EXPECT_EQ(ctes, 1);
  EXPECT_EQ(enviadas, 4);
  EXPECT_EQ(nfceGestor, 1);
  ASSERT_EQ(danfceServidor.size(), 1u);
  EXPECT_EQ(Exec("qpdf --check " + (out / danfceServidor[0]).string() + " >/dev/null 2>&1; echo $?").out, "0\n");
  EXPECT_NE(r.out.find("NFC-e 5101 cancelada: protocolo"), std::string::npos) << r.out;
  EXPECT_TRUE(manifestoGerenciador);
  EXPECT_NE(r.out.find("MDF-e 4751: situação E"), std::string::npos) << r.out;
  EXPECT_TRUE(damdfeServidor);
  // The RPS ticked alone on the NFS-e tab, the received NF-e's DANFE from the server, the fuelling
  // orders of the server screen's documents dialog.
  EXPECT_EQ(abasServidor, (std::set<std::string>{"gerenciador-servidor/nfse-grade-5403.txt",
                                                 "gerenciador-servidor/danfe-recebida-5621.pdf",
                                                 "gerenciador-servidor/abastecimento-cte-49501.pdf"}));
  if (abasServidor.size() == 3) {
    std::ifstream grade(out / "gerenciador-servidor" / "nfse-grade-5403.txt");
    const std::string texto((std::istreambuf_iterator<char>(grade)), {});
    EXPECT_NE(texto.find("[x] |  |  | 1 | 5403 | "), std::string::npos) << texto;
    EXPECT_NE(texto.find("IDINTEGRACAO=5403"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("IDINTEGRACAO=540", texto.find("IDINTEGRACAO=5403") + 1), std::string::npos) << texto;
    EXPECT_NE(Exec("pdftotext " + (out / "gerenciador-servidor" / "danfe-recebida-5621.pdf").string() + " -")
                  .out.find("DANFE 50261112345678000195550010000056211000056214"),
              std::string::npos);
    const std::string ordens =
        Exec("pdftotext " + (out / "gerenciador-servidor" / "abastecimento-cte-49501.pdf").string() + " -").out;
    for (const char* t : {"ORDEM DE ABASTECIMENTO", "701", "702", "703", "Posto Trevo Sul Ltda"})
      EXPECT_NE(ordens.find(t), std::string::npos) << t;
  }
  EXPECT_NE(r.out.find("MDF-e 4752 pelo Gestor eDoc: situação E"), std::string::npos) << r.out;
  EXPECT_NE(Exec("pdftotext " + (out / "gerenciador-mdfe-servidor" / "damdfe-4752.pdf").string() + " -")
                .out.find("DAMDFE 3526121234567800019558001000004752"),
            std::string::npos);
  EXPECT_EQ(posFaturamento, (std::set<std::string>{"pos-faturamento/comprovante-romaneio-4901.pdf",
                                                   "pos-faturamento/canhotos-romaneio-4901.pdf",
                                                   "pos-faturamento/valepallet-romaneio-4901.pdf",
                                                   "pos-faturamento/danfe-conferencia-nota-4904.pdf",
                                                   "pos-faturamento/dacte-conferencia-cte-4702.pdf",
                                                   "pos-faturamento/EXPEDICAO_NF104904.txt",
                                                   "pos-faturamento/carta-frete-cte-49501.pdf",
                                                   "pos-faturamento/abastecimento-cte-49501.pdf",
                                                   "pos-faturamento-servidor/boleto-5341.pdf"}));
  EXPECT_NE(r.out.find("korda-host:   título 5342: nosso número 53002, id rb-0002-Q, 1 PDF guardado"),
            std::string::npos)
      << r.out;
  for (const std::string& p : posFaturamento) {
    if (fs::path(p).extension() != ".pdf") continue;
    EXPECT_EQ(Exec("qpdf --check " + (out / p).string() + " >/dev/null 2>&1; echo $?").out, "0\n") << p;
  }
  for (const char* p : {"pos-faturamento/danfe-conferencia-nota-4904.pdf", "pos-faturamento/dacte-conferencia-cte-4702.pdf"})
    EXPECT_NE(Exec("pdftotext -layout " + (out / p).string() + " -").out.find("Conferência"), std::string::npos) << p;
  EXPECT_EQ(cteGerenciador, (std::set<std::string>{"gerenciador-cte/cte-4701.xml",
                                                   "gerenciador-cte/cte-4701-cancelamento.xml",
                                                   "gerenciador-cte/cte-4708-gestor.xml",
                                                   "gerenciador-cte/email-cte-4701.eml"}));
  // The native manager's mail after authorisation: the CT-e to its sender's two billing addresses,
  // the MDF-e to its CT-e's recipient and to its issuer, each message with the XML and the PDF.
  EXPECT_NE(r.out.find("e-mails do CT-e 4701: 2 para faturamento@korda-alimentos.com.br, fiscal@korda-alimentos.com.br"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("e-mails do MDF-e 4751: 2 para compras@mercadocampineiro.com.br, fiscal@korda-transportes.com.br"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(emailMDFe);
  for (const char* eml : {"gerenciador-cte/email-cte-4701.eml", "gerenciador-mdfe/email-mdfe-4751.eml"}) {
    const std::string m = Slurp(out / eml);
    EXPECT_NE(m.find(".xml\""), std::string::npos) << eml;
    EXPECT_NE(m.find(".pdf\""), std::string::npos) << eml;
    EXPECT_NE(m.find("JVBERi0"), std::string::npos) << eml;  // "%PDF-", base64
  }
  EXPECT_NE(r.out.find("CT-e 4708 pelo Gestor eDoc: situação A"), std::string::npos) << r.out;
  EXPECT_EQ(envio, (std::set<std::string>{"gerenciador-envio/danfe-romaneio-4480.pdf",
                                          "gerenciador-envio/nota-4401-cancelamento.xml",
                                          "gerenciador-envio/nota-4403-cce.xml"}));
  // The correction letter sent from the invoice list: the tax authority's processed event, valid and
  // signed by the company's certificate.
  const fs::path cce = out / "gerenciador-envio" / "nota-4403-cce.xml";
  EXPECT_EQ(Exec("xmllint --noout --schema " + std::string(KORDA_SCHEMA_DIR) +
                 "/nfe/PL_009_V4/procCCeNFe_v1.00.xsd " + cce.string() + " >/dev/null 2>&1; echo $?")
                .out,
            "0\n");
  EXPECT_EQ(Exec("xmlsec1 --verify --id-attr:Id infEvento --trusted-pem " +
                 (out / "gerenciador-envio" / "certs" / "ca.pem").string() + " " + cce.string() +
                 " >/dev/null 2>&1; echo $?")
                .out,
            "0\n");
  EXPECT_NE(r.out.find("carta de correção da nota 4403 pela lista de notas: sequência 1"), std::string::npos) << r.out;
  EXPECT_EQ(Exec("qpdf --check " + (out / "gerenciador-envio" / "danfe-romaneio-4480.pdf").string() +
                 " >/dev/null 2>&1; echo $?")
                .out,
            "0\n");
  EXPECT_EQ(eventos, (std::set<std::string>{"nfe-eventos/XmlDestinatario/-cce.xml", "nfe-eventos/XmlDestinatario/-cce.pdf",
                                            "nfe-eventos/XmlDestinatario/-ci-mde.xml", "nfe-eventos/Downloads/-nfe.xml",
                                            "nfe-eventos/email-cce.eml"}));
  EXPECT_EQ(tx2.size(), 16u) << ::testing::PrintToString(tx2);
  EXPECT_TRUE(tx2.count("gerenciador/nfe-4401.tx2") && tx2.count("gerenciador/nfe-4416.tx2"));
  EXPECT_EQ(gestor, (std::set<std::string>{"gestor-edoc/-cce.pdf", "gestor-edoc/_CCE_1.xml"}));
  EXPECT_NE(r.out.find("lista de eventos da nota 2001: 1 evento(s)"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::is_directory(out / "cte-homologacao" / "trocas"));
  // The CT-e's correction letter, DACTE and letter PDFs, the taker's e-mail and the cancellation.
  EXPECT_EQ(conhecimento, (std::set<std::string>{
                              "cte-homologacao/XmlTomadorServico/-cce.xml", "cte-homologacao/XmlTomadorServico/-can.xml",
                              "cte-homologacao/XmlTomadorServico/-cce.pdf",
                              "cte-homologacao/XmlTomadorServico/-dacte.pdf", "cte-homologacao/email-cte.eml"}));
  // The road manifest authorised, its payment registered from TX2, closed, all given back by the
  // DF-e distribution, and its DAMDFE stamped with the closing.
  EXPECT_EQ(manifesto, (std::set<std::string>{"mdfe-homologacao/XmlDestinatario/-mdfe.xml",
                                              "mdfe-homologacao/XmlDestinatario/-pagtoop.xml",
                                              "mdfe-homologacao/XmlDestinatario/-enc.xml",
                                              "mdfe-homologacao/XmlDestinatario/DFe/-mdfe.xml",
                                              "mdfe-homologacao/XmlDestinatario/DFe/-pagtoop.xml",
                                              "mdfe-homologacao/XmlDestinatario/DFe/-enc.xml",
                                              "mdfe-homologacao/XmlDestinatario/-damdfe.pdf"}));
  {
    const std::string chaveMDFe = "35261212345678000195580010000000421000000420";
    const std::string damdfe =
        Exec("pdftotext " + (out / "mdfe-homologacao" / "XmlDestinatario" / (chaveMDFe + "-damdfe.pdf")).string() + " -")
            .out;
    EXPECT_NE(damdfe.find(chaveMDFe), std::string::npos) << damdfe;
    EXPECT_NE(damdfe.find("ENCERRADA"), std::string::npos) << damdfe;
  }
  // The DANFEs of the authorised invoices (one landscape, the cancelled one stamped) and the DANFCE
  // of the example NFC-e, whose QR code reads back as the note's.
  EXPECT_EQ(std::regex_search(r.out, std::regex("XmlDestinatario/\\d{44}-danfe\\.pdf \\(paisagem\\.rtm\\)")), true)
      << r.out;
  int danfes = 0;
  for (const auto& e : fs::directory_iterator(out / "nfe-homologacao" / "XmlDestinatario"))
    if (e.path().string().ends_with("-danfe.pdf")) ++danfes;
  EXPECT_EQ(danfes, 3);
  Exec("pdftoppm -r 300 -gray -png -singlefile " + (out / "danfce" / "nfce_com_qrcode.pdf").string() + " " +
       (dir / "qr").string());
  const std::string nfce = Slurp(fs::path(KORDA_SOURCE_DIR) / "host" / "exemplos" / "nfce_com_qrcode.xml");
  const size_t qr = nfce.find("<qrCode>") + 8;
  EXPECT_EQ(test_support::RunCommand("zbarimg -q --raw -Sdisable -Sqrcode.enable " + (dir / "qr.png").string() +
                                     " 2>/dev/null")
                .out,
            nfce.substr(qr, nfce.find("</qrCode>") - qr) + "\n");
  EXPECT_TRUE(fs::is_directory(out / "nfe-homologacao" / "trocas"));
  // The DACTE and DAMDFE of the example CT-e and MDF-e show their keys.
  for (const auto& [pdf, chave] : {std::pair{"dacte/cte_v4.00_exemplo.pdf", "35261211222333000181570010000001011000051014"},
                                   std::pair{"damdfe/mdfe_v3.00_exemplo.pdf", "35261211222333000181580010000000522000070529"}})
    EXPECT_NE(Exec("pdftotext " + (out / pdf).string() + " -").out.find(chave), std::string::npos) << pdf;
  auto sql = [&](const std::string& q) {
    auto c = Exec(std::string(HOST_EXE) + " sql \"" + q + "\" --db " + (out / "korda.db").string());
    return c.out.substr(0, c.out.find('\n'));
  };
  const std::string chave = sql("select chave_acesso_nfe from korda_mat.nota_saida where nota_saida = 1005");
  // The manifest's CT-e registered at its insurer once, its insurance row keeping the number.
  EXPECT_EQ(sql("select situacao_averbacao || ' ' || numero_averbacao from korda_fis.cte_seguro where id_cte = 9531"),
            "A 0600100001");
  // Box CX1 went to the branch's order behind the MASTER link and came back: no label control left.
  EXPECT_EQ(sql("select i.sequencial_pedido || ' ' || (select count(*) from korda_ven.controle_etiqueta) from "
                "korda_ven.item_pedido_lote l join korda_ven.item_pedido i on i.sequencial_item_pedido = "
                "l.sequencial_item_pedido where l.numero_caixa = 'CX1'"),
            "96101 0");
  // The item of invoice 1005 saved with a new CFOP and ICMS situation: the invoice's tax lines follow.
  EXPECT_EQ(sql("select situacao_tributaria_icms from korda_ven.item_saida_produto where id_item_saida_produto = 52"),
            "020");
  EXPECT_EQ(sql("select count(*) from korda_fis.tributacao_saida where sequencial_nota_saida = 5 and "
                "codigo_natureza_operacao = 6.102"),
            "3");
  // Both items saved left their audit rows, the weighed cut (with its batch rows) among them.
  EXPECT_EQ(sql("select count(*) from korda.log_korda where form = 'F_Faturamento_Nota_Saida' and observacao like "
                "'%ID Item Saida Produto: 51 %'"),
            "1");
  // The DIFAL computed on the return's item: the supplier's single-base form, all to the destination.
  EXPECT_EQ(sql("select difal_valor_icms_destino, forma_calculo_difal from korda_mat.item_nota_devolucao where "
                "id_item_nota_devolucao = 1"),
            "105|U");
  ASSERT_EQ(chave.size(), 44u) << chave;
  std::set<std::string> contingenciaEsperada;
  for (const char* modo : {"EPEC/nota", "SVC-AN/nota", "EPEC/epec"})
    for (const char* id : {"4401", "4403", "4404", "4405"})
      contingenciaEsperada.insert(std::string("gerenciador-contingencia/") + modo + "-" + id + ".xml");
  EXPECT_EQ(contingencia, contingenciaEsperada);
  const std::set<std::string> esperados{
                "korda.db", "nfe/" + chave + "-nfe.xml", "LogErro/nfce_exception.log", "auditoria/log_korda.txt",
                "gerenciador/nfe-505.txt", "gerenciador/ordem-compra-6101.txt", "gerenciador/romaneio-1501.txt", "gerenciador/romaneio-4790-mdfe.txt",
                "boletos/341-remessa-cnab400.rem", "relatorios/produtos.pdf",
                // Each slip issued, beside its copy stored with the receivable; 9705's also as the
                // slip registration service handed it out.
                "boletos/boleto-341-titulo-9701.pdf", "boletos/boleto-104-titulo-9702.pdf",
                "boletos/boleto-021-titulo-9703.pdf", "boletos/boleto-399-titulo-9704.pdf",
                "boletos/boleto-237-titulo-9705.pdf", "boletos/boleto-237-titulo-9705-regboleto.pdf",
                "danfce/nfce_com_qrcode.pdf", "dacte/cte_v4.00_exemplo.pdf", "damdfe/mdfe_v3.00_exemplo.pdf",
                "relatorios/certificado.txt", "ex_impressao_certificado_sanitario_ostrel.txt",
                "ex_impressao_certificado_sanitario_ostrel.pdf", "ex_impressao_certificado_sanitario_ardemo.txt",
                "ex_impressao_certificado_sanitario_ardemo.pdf", "ex_impressao_certificado_sanitario_marquelnorte.txt",
                "ex_impressao_certificado_sanitario_marquelnorte.pdf",
                "ex_impressao_certificado_sanitario_tolvane.txt", "ex_impressao_certificado_sanitario_tolvane.pdf",
                "ex_impressao_certificado_sanitario_avulso_tolvane.txt",
                "ex_impressao_certificado_sanitario_avulso_tolvane.pdf",
                // The document prints; the contract only where LibreOffice renders it.
                "impressao/carta-frete-0000000012345.pdf", "impressao/nota-formulario-1001.pdf",
                "impressao/expedicao-F.txt", "impressao/expedicao-P.txt", "impressao/expedicao-T.txt",
                "impressao/expedicao-I.txt", "impressao/guia-parametros.txt", "impressao/declaracao-2345.pdf",
                "viagens/trafegus-romaneio-1101-local-entrega.json", "ramos/notas.txt"};
  // The members that differ, named (a set printed whole is cut short).
  std::string faltam, sobram;
  for (const auto& f : esperados)
    if (!files.count(f)) faltam += " " + f;
  for (const auto& f : files)
    if (!esperados.count(f)) sobram += " " + f;
  EXPECT_EQ(files, esperados) << "faltam:" << faltam << "\nsobram:" << sobram;
  EXPECT_EQ(componentes, (std::set<std::string>{"componentes/nfce/-epec.xml", "componentes/nfce/-nfce.xml",
                                                "componentes/nfce/-den.xml"}));
  EXPECT_EQ(recipientes, (std::set<std::string>{"nfe-recipientes/XmlDestinatario/-nfe.xml",
                                                "nfe-recipientes/XmlDestinatario/-cce.xml",
                                                "nfe-recipientes/XmlDestinatario/-caneve.xml"}));
  EXPECT_EQ(recipientesGerenciador, (std::map<std::string, int>{{"gerenciador-recipientes/XmlDestinatario/-nfe.xml", 4},
                                                                  {"gerenciador-recipientes/XmlDestinatario/-cce.xml", 1},
                                                                  {"gerenciador-recipientes/XmlDestinatario/-caneve.xml", 1}}));

  // The invoices of the slaughterhouse and the soap works as their header editor showed them: billing
  // items from the statement without the batches (quantities as stored, the billing description),
  // the return's cattle, and the rural-property panel for the producer's invoices.
  EXPECT_EQ(Slurp(out / "ramos" / "notas.txt"),
            "( 60) Frigorífico Campo Verde Ltda, ramo FRIG, nota 6001: aba itens de faturamento (consulta sem os "
            "lotes); propriedade rural mostrada\n    CONTRAFILE BOVINO RESFRIADO KG: 40\n"
            "( 60) Frigorífico Campo Verde Ltda, ramo FRIG, nota 6002: aba itens de faturamento (consulta sem os "
            "lotes); propriedade rural oculta\n    Acém bovino congelado: 52\n"
            "( 60) Frigorífico Campo Verde Ltda, ramo FRIG, nota 6003: aba gado da devolução; propriedade rural "
            "mostrada\n    Boi magro: 1\n    Vaca gorda: 1\n"
            "( 61) Saboaria Campo Verde Ltda, ramo SOAP, nota 6101: aba itens de faturamento (consulta sem os "
            "lotes); propriedade rural mostrada\n    CONTRAFILE BOVINO RESFRIADO KG: 24\n"
            "( 61) Saboaria Campo Verde Ltda, ramo SOAP, nota 6102: aba itens de faturamento (consulta sem os "
            "lotes); propriedade rural oculta\n    Acém bovino congelado: 20\n");
  // The slip of bank 341 carries the PIX charge the provider made, as a QR code a phone reads.
  {
    const fs::path png = dir / "boleto-341";
    ASSERT_EQ(Exec("pdftoppm -r 150 -png -f 1 -l 1 " + (out / "boletos" / "boleto-341-titulo-9701.pdf").string() + " " +
                   png.string()).rc,
              0);
    const std::string lido = Exec("zbarimg -q " + png.string() + "*.png").out;
    EXPECT_NE(lido.find("QR-Code:000201"), std::string::npos) << lido;
    EXPECT_NE(lido.find("br.gov.bcb.pix"), std::string::npos) << lido;
  }
  // The run ends with the files it wrote, by kind: the slips and the bank file one by one.
  {
    const size_t lista = r.out.find("korda-host: arquivos gravados em out: ");
    ASSERT_NE(lista, std::string::npos) << r.out;
    const std::string fim = r.out.substr(lista);
    for (const char* linha :
         // The five banks' slips, 9705's as the registration service handed it out, and the two slips the
         // picture step wrote beside their pictures.
         {R"re(\nkorda-host: boletos \(PDF[^\n]*: 9\n(korda-host:   out/[^\n]*boleto[^\n]*\.pdf\n){9})re",
          R"re(\nkorda-host: imagens dos boletos \(PNG[^\n]*: 4\n(korda-host:   out/boletos/Tit[^\n]*\.png\n){4})re",
          R"re(\nkorda-host: arquivos bancários \(CNAB\): 1\nkorda-host:   out/boletos/341-remessa-cnab400\.rem\n)re",
          R"re(\nkorda-host:   out/nfe/ \(1\): \d{44}-nfe\.xml\n)re"})
      EXPECT_TRUE(std::regex_search(fim, std::regex(linha))) << linha << "\n" << fim;
  }

  // The e-document manager showed invoice 1005's NF-e and the billed manifest 1501 with its trip.
  {
    const std::string nfeTab = Slurp(out / "gerenciador" / "nfe-505.txt");
    EXPECT_NE(nfeTab.find("aba: NFe\n"), std::string::npos) << nfeTab;
    EXPECT_NE(nfeTab.find("situação: Emitida\nmodo: Normal\nambiente: Homologação\n"), std::string::npos) << nfeTab;
    EXPECT_NE(nfeTab.find("chave de acesso: " + chave), std::string::npos) << nfeTab;
    const std::string romaneio = Slurp(out / "gerenciador" / "romaneio-1501.txt");
    EXPECT_NE(romaneio.find("aba: Romaneio\n"), std::string::npos) << romaneio;
    EXPECT_NE(romaneio.find("nota 521: "), std::string::npos) << romaneio;
    EXPECT_NE(romaneio.find("nota 522: "), std::string::npos) << romaneio;
    EXPECT_NE(romaneio.find("aba Viagem: sim, CT-e 8801\n"), std::string::npos) << romaneio;
  }
  EXPECT_NE(r.out.find("tela F_eDoc_Nativo \"Gerenciador e-Doc\" aberta (modal)"), std::string::npos) << r.out;
  // The slips of banks 341 and 104 as PDFs and, beside each under its name, its picture and its payment
  // slip's picture, whose bar codes read as the slip's.
  {
    std::set<std::string> nomes;
    for (const std::string& b : boletoImagem) nomes.insert(b.substr(5));
    ASSERT_EQ(nomes.size(), 4u);
    for (const std::string& n : nomes) {
      const bool ficha = n.size() > 6 && n.compare(n.size() - 6, 6, "-ficha") == 0;
      const std::string pdf = ficha ? n.substr(0, n.size() - 6) : n;
      EXPECT_EQ(boletoImagem.count(".png " + n), 1u) << n;
      EXPECT_EQ(boletoImagem.count(".pdf " + pdf), 1u) << n;
      const fs::path pagina = dir / ("pdf-" + pdf);
      Exec("pdftoppm -r 300 -gray -png -singlefile " + (out / "boletos" / (pdf + ".pdf")).string() + " " +
           pagina.string());
      // zbarimg's own complaints (no system bus here) go to its error output, left out.
      auto lidoPorZbar = [](const fs::path& png) {
        return test_support::RunCommand("zbarimg -q --raw -Sdisable -Si25.enable '" + png.string() + "' 2>/dev/null")
            .out;
      };
      const std::string doPdf = lidoPorZbar(pagina.string() + ".png");
      EXPECT_EQ(doPdf.size(), 45u) << pdf;
      EXPECT_EQ(lidoPorZbar(out / "boletos" / (n + ".png")), doPdf) << n;
    }
  }
  // The range window opened on the managers' slip generation, before the slip of the 104 account.
  EXPECT_NE(
      r.out.find("geração de boletos dos gerenciadores, título 9702 (conta 9104, banco 104): janela \"Limite "
                 "da Faixa de Nosso Número atingido ...\" aberta antes do boleto e fechada em \"Ok\", boleto gerado"),
      std::string::npos)
      << r.out;
  // The per-invoice certificates, checked at their layouts' rows and columns.
  {
    const std::string conferido = "9 de 9 posições do leiaute conferidas no texto impresso";
    const auto primeiro = r.out.find(conferido);
    EXPECT_NE(primeiro, std::string::npos) << r.out;
    if (primeiro != std::string::npos) {
      EXPECT_NE(r.out.find(conferido, primeiro + 1), std::string::npos) << r.out;
    }
  }
  EXPECT_NE(r.out.find("nota 999999: \"Não foi encontrado nenhum documento eletrônico a ser gerenciado\", "
                       "registro vazio"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("romaneio 999998 sem notas: nada mostrado, chave 14 com 0 linha(s)"), std::string::npos) << r.out;

  // One NFC-e, named by its key: the counter sale of the same company, authorised (with its
  // protocol), its DANFCE, the DANFCE as text and its cancellation.
  ASSERT_EQ(cupons.size(), 5u) << ::testing::PrintToString(cupons);
  std::sort(cupons.begin(), cupons.end());
  const std::string chaveCupom = cupons[0].substr(5, 44);
  EXPECT_EQ(cupons, (std::vector<std::string>{
                        "nfce/" + chaveCupom + "-caneve.xml", "nfce/" + chaveCupom + "-danfce-cancelada.pdf",
                        "nfce/" + chaveCupom + "-danfce.pdf", "nfce/" + chaveCupom + "-danfce.txt",
                        "nfce/" + chaveCupom + "-nfce.xml"}));
  EXPECT_NE(Exec("pdftotext -layout " + (out / cupons[1]).string() + " -").out.find("NOTA CANCELADA"), std::string::npos);
  // The text reads line for line like the PDF of the same coupon (see TextoComoPdf.h).
  const std::string textoCupom = Slurp(out / cupons[3]);
  EXPECT_EQ(report_test::DiferencaTextoPdf(textoCupom,
                                           Exec("pdftotext -layout " + (out / cupons[2]).string() + " -").out, 48),
            "")
      << textoCupom;
  {
    const std::string xml = Slurp(out / cupons[4]);
    const auto a = xml.find("<nProt>") + 7;
    EXPECT_NE(textoCupom.find("Protocolo de Autorização: " + xml.substr(a, xml.find("</nProt>", a) - a) + "\r\n"),
              std::string::npos)
        << textoCupom;
  }
  EXPECT_NE(r.out.find("-danfce.txt (formato 3, modelo Danfce/retrato_texto.rtm, "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("lido de volta do XML para o modelo e escrito de novo igual"), std::string::npos) << r.out;
  const std::string cupom = Slurp(out / cupons[4]);
  EXPECT_NE(cupom.find("<nfeProc"), std::string::npos);
  EXPECT_NE(Slurp(out / cupons[0]).find("<tpEvento>110111</tpEvento>"), std::string::npos);
  EXPECT_NE(r.out.find("cancelado (evento 110111, cStat 135)"), std::string::npos) << r.out;
  EXPECT_TRUE(crypto::VerifyXmlSignature(cupom).valid);
  EXPECT_EQ(Tag(cupom, "ide", "mod"), "65");
  EXPECT_EQ(Tag(cupom, "emit", "CNPJ"), "12345678000195");
  EXPECT_NE(r.out.find("aprovado nas 161 regras"), std::string::npos) << r.out;
  EXPECT_NE(Slurp(out / "LogErro" / "nfce_exception.log").find("[GB09.1]: 703"), std::string::npos);

  // The NF-e is invoice 1005 of the database: its key, date, company and customer; signed and valid.
  const std::string nfe = Slurp(out / "nfe" / (chave + "-nfe.xml"));
  const crypto::SignatureCheck check = crypto::VerifyXmlSignature(nfe);
  EXPECT_TRUE(check.valid) << check.reason;
  EXPECT_EQ(check.referenceUri, "#NFe" + chave);
  EXPECT_EQ(Tag(nfe, "ide", "nNF"), "1005");
  EXPECT_EQ(Tag(nfe, "ide", "dhEmi").substr(0, 10), "2026-11-06");
  EXPECT_EQ(Tag(nfe, "emit", "CNPJ"), "12345678000195");
  EXPECT_EQ(Tag(nfe, "emit", "xNome"), sql("select razao_social from korda_fis.empresa where codigo_empresa = 1"));
  EXPECT_EQ(Tag(nfe, "dest", "xNome"), sql("select c.razao_social from korda_fin.cliente c join korda_mat.nota_saida n "
                                           "on n.codigo_cliente = c.codigo_cliente where n.nota_saida = 1005"));
  for (const char* group : {"emit", "dest"})
    EXPECT_TRUE(InscricaoEstadualValida(Tag(nfe, group, "UF"), Tag(nfe, group, "IE")))
        << group << " " << Tag(nfe, group, "UF") << " " << Tag(nfe, group, "IE");

  // Every private key the run wrote (PEM keys, PKCS#12 files, the stored-values key) is its owner's
  // alone from its first byte, and so is each folder of test certificates.
  int chaves = 0, pastas = 0;
  for (const auto& e : fs::recursive_directory_iterator(out)) {
    const std::string nome = e.path().filename().string(), ext = e.path().extension().string();
    const auto modo = e.symlink_status().permissions() & fs::perms::all;
    if (e.is_directory() && nome == "certs") {
      ++pastas;
      EXPECT_EQ(modo, fs::perms::owner_all) << e.path();
    } else if (e.is_regular_file() && (ext == ".key" || ext == ".pfx" || ext == ".p12")) {
      ++chaves;
      EXPECT_EQ(modo, fs::perms::owner_read | fs::perms::owner_write) << e.path();
    }
  }
  EXPECT_GT(chaves, 50);
  EXPECT_GT(pastas, 5);
  // The document server's passwords every step stored are kept protected, and read back with the
  // installation's key (the servers the steps reached took them).
  const std::string senhas =
      Exec(std::string(HOST_EXE) +
           " sql \"select edoc_senha from korda_nfe.parametros where edoc_senha is not null "
           "union all select xml_senha from korda_nfe.parametros where xml_senha is not null union all select "
           "edoc_senha from korda_pdv.parametro_empresa where edoc_senha is not null\" --db " +
           (out / "korda.db").string())
          .out;
  ::setenv("KORDA_FISCALKIT_KEY", chaveInstalacao.c_str(), 1);
  int guardadas = 0;
  std::istringstream linhas(senhas);
  for (std::string l; std::getline(linhas, l);) {
    ++guardadas;
    EXPECT_TRUE(vizGov::SegredoProtegido(l)) << l;
    EXPECT_NO_THROW(EXPECT_FALSE(vizGov::SegredoLido(l).empty())) << l;
  }
  ::unsetenv("KORDA_FISCALKIT_KEY");
  // Companies 2 (both passwords) and 47 and the point of sale of company 44 (the steps on company
  // 44 put its own parameters back).
  EXPECT_EQ(guardadas, 4) << senhas;
}

// A host that opened the e-document manager from the list, called LibExit and ended with the
// library still loaded (glibc keeps it): every connection to its database was closed, so the
// database file alone holds every committed transaction. The manager form, left to the application
// object, kept a query on the host's session after LibExit, and the write-ahead log stayed beside
// the file with the last transactions in it.
TEST_F(HostFixture, EndsWithTheDatabaseFileWholeAfterTheManagerWasOpened) {
  ProcessResult r = Exec("cd " + dir.string() + " && " + host + " demo --sem-camadas --out out --script " +
                         Script("expect-form F_NotasFiscais\n"
                                "type AdrockDateTimeEdit1 01/11/2026\n"
                                "type AdrockDateTimeEdit2 30/11/2026\n"
                                "check CkbEmitidas\n"
                                "click B_Localiza\n"
                                "filter gridNotas NOTA_SAIDA 1012\n"
                                "row gridNotas 1\n"
                                "click Btn_Edoc\n"
                                "expect-form F_eDoc_Nativo\n"
                                "close\n"
                                "click B_Sair\n")
                             .string());
  ASSERT_EQ(r.rc, 0) << r.out;
  ASSERT_NE(r.out.find("tela F_eDoc_Nativo fechada"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir / "out" / "korda.db-wal"));
  EXPECT_FALSE(fs::exists(dir / "out" / "korda.db-shm"));
  // A copy of the file alone has the module's last commit: the session rows it consumed are gone.
  fs::copy_file(dir / "out" / "korda.db", dir / "copia.db");
  ProcessResult left = Exec(std::string(HOST_EXE) + " sql \"select count(*) from korda.korda_session where name like "
                            "'*BDE*%'\" --db " + (dir / "copia.db").string());
  EXPECT_EQ(left.out, "0\n");
}

// One copy of each layer per process: the host carries the ERP database's side (erpdb and the layers
// beneath it) and the script parser, never the layers the module carries above them.
TEST(HostLink, CarriesNoLayerOfTheModuleAboveTheDatabase) {
  auto nm = test_support::RunCommand(std::string("nm -C --defined-only ") + HOST_EXE);
  ASSERT_EQ(nm.rc, 0);
  // The report layer is there for the certificate form's text printers only; it keeps no process-wide state.
  const std::set<std::string> allowed = {"host", "main",   "erpdb", "db",        "data",
                                         "rtl",  "report", "std",   "__gnu_cxx", "__cxxabiv1"};
  const std::regex scriptParser("ui::(ScriptAction|ParseScript|LoadScript|ScriptVerbs|EUiScriptError)");
  std::istringstream lines(nm.out);
  std::set<std::string> foreign;
  for (std::string line; std::getline(lines, line);) {
    std::string name = line.size() > 19 ? line.substr(19) : "";
    for (const char* prefix : {"vtable for ", "typeinfo for ", "typeinfo name for ", "guard variable for ", "VTT for ",
                               "construction vtable for ", "non-virtual thunk to "})
      if (name.rfind(prefix, 0) == 0) name = name.substr(std::string(prefix).size());
    size_t colons = name.find("::");
    if (colons == std::string::npos || name.find_first_of("(< ") < colons) continue;
    const std::string space = name.substr(0, colons);
    if (allowed.count(space) || (space == "ui" && std::regex_search(name, scriptParser))) continue;
    foreign.insert(name.substr(0, 80));
  }
  EXPECT_TRUE(foreign.empty()) << foreign.size() << " names, the first: " << *foreign.begin();
}

TEST_F(HostFixture, HelpIsInPortugueseAndEnglish) {
  ProcessResult r = Exec(Cmd("--help"));
  EXPECT_EQ(r.rc, 0);
  EXPECT_NE(r.out.find("Uso:"), std::string::npos);
  EXPECT_NE(r.out.find("English:"), std::string::npos);
  EXPECT_EQ(Exec(Cmd("--nope")).rc, 2);
}

TEST_F(HostFixture, LoadsAndUnloadsWithoutLeaksUnderValgrind) {
#if KORDA_ADDRESS_SANITIZER
  GTEST_SKIP() << "the sanitizer build checks leaks itself";
#endif
  // scripts/deps.sh installs valgrind: in CI its absence is a fault of the set-up, not a reason to skip.
  if (test_support::RunCommand("command -v valgrind >/dev/null").rc != 0) {
    if (std::getenv("KORDA_CI")) FAIL() << "valgrind is missing (scripts/deps.sh installs it)";
    GTEST_SKIP() << "valgrind not installed";
  }
  ASSERT_EQ(Exec(Cmd(Demo(kScript))).rc, 0);  // the database is created outside valgrind, which is slow at it
  // The print job's PDF goes through pango and fontconfig, whose font caches live as long as the process.
  ProcessResult r = Exec(Cmd(Demo(kScript),
                             "valgrind -q --leak-check=full --errors-for-leak-kinds=definite,indirect "
                             "--suppressions=" + std::string(KORDA_SOURCE_DIR) +
                                 "/tests/host/fontconfig.supp --error-exitcode=99"));
  EXPECT_EQ(r.rc, 0) << r.out;
  EXPECT_EQ(r.out.find("definitely lost"), std::string::npos) << r.out;
}

}  // namespace

// korda-host end to end: it loads a stand-in module, hands over the session, calls the exports
// in order with the user script's answers, and unloads without leaks.
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <regex>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/crypto/XmlSigner.h"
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
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("korda-host-test-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path Script(const std::string& text) {
    fs::path p = dir / "roteiro.txt";
    std::ofstream(p) << text;
    return p;
  }
  std::string Cmd(const std::string& args, const std::string& prefix = "") {
    return "KORDA_STUB_LOG=" + (dir / "calls.log").string() + " " + prefix + " " + HOST_EXE + " " + args;
  }
  std::string Demo(const std::string& script) {
    return "demo --sem-camadas --module " + std::string(STUB_MODULE) + " --out " + (dir / "out").string() + " --script " +
           Script(script).string() + " --print ex_impressao_guia_transito_marquel --field numero_guia=4711";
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
  EXPECT_EQ(Slurp(dir / "calls.log"),
            "DBSync sqlite " + (dir / "out" / "korda.db").string() + " (KORDA - Sistemas Corporativos)\n"
            "  SERVER NAME=" + (dir / "out" / "korda.db").string() + "\n"
            "  USER NAME=DEMO\n"
            "  DEFAULT COMPANY=7\n"
            "  LANGUAGE=3\n"
            "Ex_F_NotasFiscais modal=1 result=1 answer=6 numero=123\n"
            "ex_impressao_guia_transito_marquel\n"
            "LibExit\n");
  // Every screen change, action and dialog is printed, in order.
  const std::vector<std::string> expected = {
      "tela F_NotasFiscais \"Notas Fiscais\" aberta (modal)", "> type E_Numero 123", "> click B_Ok",
      "tela F_NotasFiscais fechada", "mensagem [Confirmação] Confirma a nota 123? -> Sim", "korda-host: LibExit"};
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
  EXPECT_NE(log.find("Ex_F_NotasFiscais modal=0\nB_Ok numero=9\nKordaRunUserActions screens=0\n"), std::string::npos) << log;
}

TEST_F(HostFixture, ScriptFaultsAndLeftoversFailTheRun) {
  struct Case { std::string script; int rc; std::string message; };
  const Case cases[] = {
      {"type E_Numero 1\nclick B_Ok\n", 1, "não responde ao diálogo"},       // the question is not answered
      {"type E_Numero 1\nclick B_Nada\n", 1, "não tem o componente B_Nada"},
      {std::string(kScript) + "answer Sim\n", 3, "não usada"},                 // a line never used
      {"clicar B_Ok\n", 2, "ação desconhecida"},                                // refused before loading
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

TEST_F(HostFixture, MainJobWithTheRealModuleShowsTheSessionAndWritesTheLayersFiles) {
  ProcessResult r = Exec(Cmd("demo --out " + (dir / "out").string()));
  ASSERT_EQ(r.rc, 0) << r.out;
  EXPECT_TRUE(std::regex_search(r.out, std::regex("korda-host: Servidor: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d "
                                                  "\\| Usuário: \\S+ \\| Empresa: 1 - \\S")))
      << r.out;
  EXPECT_EQ(r.out.find("ERRO"), std::string::npos) << r.out;
  const fs::path out = dir / "out";
  for (const char* f : {"boletos/341-remessa-cnab400.rem", "relatorios/produtos.pdf", "relatorios/certificado.txt"})
    EXPECT_GT(fs::exists(out / f) ? fs::file_size(out / f) : 0u, 0u) << f;
  std::vector<fs::path> nfes;
  for (const auto& e : fs::directory_iterator(out / "nfe")) nfes.push_back(e.path());
  ASSERT_EQ(nfes.size(), 1u);
  EXPECT_TRUE(std::regex_match(nfes[0].filename().string(), std::regex("\\d{44}-nfe\\.xml")));
  const std::string nfe = Slurp(nfes[0]);
  const crypto::SignatureCheck check = crypto::VerifyXmlSignature(nfe);
  EXPECT_TRUE(check.valid) << check.reason;
  EXPECT_EQ(check.referenceUri, "#NFe" + nfes[0].filename().string().substr(0, 44));
}

TEST_F(HostFixture, HelpIsInPortugueseAndEnglish) {
  ProcessResult r = Exec(Cmd("--help"));
  EXPECT_EQ(r.rc, 0);
  EXPECT_NE(r.out.find("Uso:"), std::string::npos);
  EXPECT_NE(r.out.find("English:"), std::string::npos);
  EXPECT_EQ(Exec(Cmd("--nope")).rc, 2);
}

TEST_F(HostFixture, LoadsAndUnloadsWithoutLeaksUnderValgrind) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizer build checks leaks itself";
#endif
  if (!fs::exists("/usr/bin/valgrind")) GTEST_SKIP() << "valgrind not installed";
  ASSERT_EQ(Exec(Cmd(Demo(kScript))).rc, 0);  // the database is created outside valgrind, which is slow at it
  // The print job's PDF goes through pango and fontconfig, whose font caches live as long as the process.
  ProcessResult r = Exec(Cmd(Demo(kScript), "valgrind -q --leak-check=full --errors-for-leak-kinds=definite,indirect "
                                  "--suppressions=" KORDA_SOURCE_DIR "/tests/host/fontconfig.supp "
                                  "--error-exitcode=99"));
  EXPECT_EQ(r.rc, 0) << r.out;
  EXPECT_EQ(r.out.find("definitely lost"), std::string::npos) << r.out;
}

}  // namespace

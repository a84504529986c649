// Start-up, hand-over of the host's session, the data module's connect handler and LibExit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "SessaoModulo.h"
#include "erpdb/Schema.h"
#include "frame/U_KORDA.h"
#include "platform/db/Query.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/ui/Forms.h"

namespace {

long Count(erpdb::Fixture& f, const std::string& where) {
  return static_cast<long>(f.Scalar("select count(*) from korda.korda_session where " + where).AsInteger());
}

// Built without the hand-over, so that more rows can be added first. The name X*BDE*Y is stored as
// *BDE*X*BDE*Y and comes out as XY; its value v=1 keeps its equals sign, giving XY=v=1.
TEST(DBSync, ParametersComeFromTheBdeRowsInOrderAndTheRowsAreDeleted) {
  SessaoModulo s("DEMO", false,
                 {{"USER NAME", "DEMO"}, {"DEFAULT COMPANY", "12"}, {"LANGUAGE", "3"}, {"X*BDE*Y", "v=1"}});
  // Neither name begins with the marker: one lacks it, the other has it further in. Both rows must
  // outlive the hand-over.
  s.Host().Exec({"insert into korda.korda_session values ('OUTRO', 'fica', 9)",
                 "insert into korda.korda_session values ('X*BDE*', 'fica', 10)"});
  s.Sync();
  // The design-time list is gone: exactly the host's lines, "*BDE*" removed everywhere in a name.
  EXPECT_EQ(s.Database1().Params.Text(), "USER NAME=DEMO\r\nDEFAULT COMPANY=12\r\nLANGUAGE=3\r\nXY=v=1\r\n");
  EXPECT_EQ(Count(s.Host(), "name like '*BDE*%'"), 0);
  // Only names that begin with "*BDE*" are taken: the asterisks are no wildcards.
  EXPECT_EQ(Count(s.Host(), "1=1"), 2);
  EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.ActiveLanguage, 3);
  // Attaching does not connect: the connect handler did not switch the company to 12.
  EXPECT_EQ(U_KORDA::EmpresaAtual().AsInteger(), 1);
  EXPECT_EQ(rtl::FormatSettings().ShortDateFormat, "dd/mm/yyyy");
}

// A value that is not a number and a missing row both give language 1.
TEST(DBSync, LanguageDefaultsToPortuguese) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> rows;
    int language;
  } cases[] = {{{{"LANGUAGE", "2"}}, 2}, {{{"LANGUAGE", "abc"}}, 1}, {{{"USER NAME", "DEMO"}}, 1}};
  for (const auto& c : cases) {
    SessaoModulo s("DEMO", true, c.rows);
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.ActiveLanguage, c.language) << c.rows[0].second;
  }
}

// DBSync deletes the rows on the host's own connection. The rollback brings back the 3 default
// rows, which would stay lost had DBSync committed.
TEST(DBSync, RunsOnTheHostsTransactionAndCommitsNothing) {
  SessaoModulo s("DEMO", false);
  s.Host().Db().StartTransaction();
  s.Sync();
  EXPECT_TRUE(s.Host().Db().InTransaction());
  EXPECT_EQ(Count(s.Host(), "name like '*BDE*%'"), 0);
  s.Host().Db().Rollback();
  EXPECT_EQ(Count(s.Host(), "name like '*BDE*%'"), 3);
}

// The constructor has already handed over and used up the rows. The second run must empty the
// parameter list and not keep the first run's lines.
TEST(DBSync, SecondHandOverFindsNoRowsAndLeavesNoParameters) {
  SessaoModulo s;
  s.Sync();
  EXPECT_EQ(s.Database1().Params.Count(), 0u);
  EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.ActiveLanguage, 1);
}

TEST(DBSync, InstallsTheErrorWindowAsTheApplicationsExceptionHandler) {
  struct Erro : ui::TComponent {
    using ui::TComponent::TComponent;
  };
  std::string shown;
  // Registered before the module starts, because InicializaModulo creates the shared objects from
  // these factories. The handler receives the object made here, the sender and the exception.
  KordaEdoc::RegistraObjetoCompartilhado(
      "F_Erro", [](ui::TComponent* owner) { return new Erro(owner); },
      [&](ui::TComponent& erro, ui::TComponent*, const std::exception& e) {
        shown = erro.ClassName() + std::string(": ") + e.what();
      });
  {
    SessaoModulo s;
    ASSERT_NE(KordaEdoc::F_Erro, nullptr);
    ui::Application()->HandleException(nullptr, rtl::Exception("falhou"));
    EXPECT_EQ(shown, "TComponent: falhou");
  }
  EXPECT_EQ(KordaEdoc::F_Erro, nullptr);
  // Takes the registration back: the handler refers to the local variable shown, which ends with
  // this test, while later tests start the module again.
  KordaEdoc::RegistraObjetoCompartilhado("F_Erro", nullptr);
}

TEST(LibExit, FreesTheSharedObjectsInCreationOrderAndClearsTheGlobals) {
  // Static because the member functions of a local class cannot use an automatic variable of the
  // enclosing function.
  static std::vector<std::string> freed;
  struct Probe : ui::TComponent {
    Probe(ui::TComponent* o, std::string n) : ui::TComponent(o), name(std::move(n)) {}
    ~Probe() override { freed.push_back(name); }
    std::string name;
  };
  const char* names[] = {"F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5", "F_PesquisaGlobalXE", "F_Erro"};
  for (const char* n : names)
    KordaEdoc::RegistraObjetoCompartilhado(n, [n](ui::TComponent* o) { return new Probe(o, n); });
  KordaEdoc::InicializaModulo();
  ASSERT_NE(DataModule_Library, nullptr);
  // Queries find the module's database by this name, so the entry must exist while the module
  // lives and go away with it, as the check after LibExit shows.
  EXPECT_EQ(db::TDatabase::FindDatabase("Data_Base"), &DataModule_Library->Database1);
  KordaEdoc::LibExit();
  EXPECT_EQ(freed, std::vector<std::string>(std::begin(names), std::end(names)));
  EXPECT_EQ(DataModule_Library, nullptr);
  EXPECT_EQ(KordaEdoc::F_PesquisaGlobal, nullptr);
  EXPECT_EQ(KordaEdoc::F_Erro, nullptr);
  EXPECT_EQ(db::TDatabase::FindDatabase("Data_Base"), nullptr);
  for (const char* n : names) KordaEdoc::RegistraObjetoCompartilhado(n, nullptr);
}

TEST(LibExit, LeavesTheHostsPendingWorkAlone) {
  auto s = std::make_unique<SessaoModulo>();
  s->Host().Db().StartTransaction();
  s->Host().Exec({"insert into korda.clausula_in (chave, numero) values (77, 1)"});
  // The module ends while the host's transaction is open, and must neither commit it nor roll it
  // back. The destructor of s calls LibExit once more, so a call with nothing loaded has to work
  // too.
  KordaEdoc::LibExit();
  EXPECT_TRUE(s->Host().Db().InTransaction());
  EXPECT_EQ(s->Host().Scalar("select count(*) from korda.clausula_in where chave = 77").AsInteger(), 1);
  s->Host().Db().Commit();
}

TEST(ResumoSessao, TheModulesLineAndTheHostsOwnReadingAgree) {
  SessaoModulo s;
  // Changes the company from the host's side alone. The module reads 2 because both work in the
  // same database session.
  s.Host().Db().Execute("BEGIN KORDA.PKG_KORDA.SET_EMPRESA(2); END;");
  std::string modulo = KordaEdoc::ResumoSessao();
  EXPECT_NE(modulo.find(" | Usuário: DEMO | Empresa: 2 - FRIGORÍFICO DEMONSTRAÇÃO FILIAL"), std::string::npos)
      << modulo;
  std::string host = erpdb::SessionSummary(s.Host().Db());
  // The clock may tick between the two readings: the text after the time must be the same.
  EXPECT_EQ(host.substr(0, 10), "Servidor: ");
  // The prefix takes 10 characters and the date and time 19, so position 29 is where the clock
  // text ends.
  EXPECT_EQ(host.substr(29), modulo.substr(29));
}

TEST(DataModule, ConnectHandlerSetsRoleLanguageAndCompany) {
  struct Case {
    const char* company;  // nullptr: no DEFAULT COMPANY line
    int expected;
    bool rolePassword;  // the role's password setting is given
  } cases[] = {{nullptr, 1, true}, {"12", 12, true}, {"doze", 1, true}, {"2", 2, false}};
  erpdb::Fixture host("Host_Base");
  for (const auto& c : cases) {
    // Without the setting the connection keeps the role its database gave it (none here).
    if (c.rolePassword) setenv("KORDA_ROLE_PASSWORD", erpdb::RolePasswordSetting().c_str(), 1);
    else unsetenv("KORDA_ROLE_PASSWORD");
    KordaEdoc::InicializaModulo();
    db::TDatabase& d = DataModule_Library->Database1;
    // Here the module connects by itself through SERVER NAME, unlike DBSync, which attaches to the
    // host's connection. Open therefore runs the connect handler. A missing or non-numeric DEFAULT
    // COMPANY gives company 1.
    d.Params.Clear();
    d.Params.Add("SERVER NAME=" + host.Key());
    d.Params.Add("USER NAME=DEMO");
    if (c.company) d.Params.Add(std::string("DEFAULT COMPANY=") + c.company);
    d.Open();
    EXPECT_EQ(d.Session().enabledRole, c.rolePassword ? "KORDA_USER" : "");
    EXPECT_EQ(d.Session().nls.decimalSep, ',');
    EXPECT_EQ(U_KORDA::EmpresaAtual().AsInteger(), c.expected) << (c.company ? c.company : "(none)");
    DataModule_Library->SetEmpresa(2);
    EXPECT_EQ(U_KORDA::EmpresaAtual().AsInteger(), 2);
    KordaEdoc::LibExit();
  }
  // Keeps the setting from leaking into tests that run later in this process.
  unsetenv("KORDA_ROLE_PASSWORD");
}

TEST(DataModule, TranslationFileIsOptional) {
  auto dir = std::filesystem::temp_directory_path() / ("frame-traducao-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  KordaEdoc::InicializaModulo();
  // The directory is still empty: the loader must leave the localizer off and not raise.
  DataModule_Library->CarregaTraducaoGrid(dir.string());
  EXPECT_FALSE(DataModule_Library->cxLocalizer.Active);
  // One language only: the index asked for (1) is limited to the last one present.
  std::ofstream(dir / "traducaodevexpress.ini") << "[1046]\nsGridNoDataInfo=Sem dados\n";
  // The temporary stream was closed at the end of its statement, so the file is complete when it
  // is read.
  DataModule_Library->CarregaTraducaoGrid(dir.string());
  EXPECT_TRUE(DataModule_Library->cxLocalizer.Active);
  EXPECT_EQ(DataModule_Library->cxLocalizer.LanguageIndex(), 0);
  KordaEdoc::LibExit();
  std::filesystem::remove_all(dir);
}

}  // namespace

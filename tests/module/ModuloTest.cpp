// libkordaedoc.so as the host sees it: loaded with dlopen, its exported names, the hand-over of
// the host's session through DBSync, the print exports and LibExit.
#include "tests/support/Sanitizers.h"
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "erpdb/Fixture.h"
#include "erpdb/Schema.h"
#include "module/KordaHostApi.h"
#include "tests/support/Command.h"

namespace {

const char* kExports[] = {"DBSync",
                          "LibExit",
                          "Ex_F_NotasFiscais",
                          "ex_impressao_certificado_sanitario_avulso_tolvane",
                          "ex_impressao_certificado_sanitario_marquel",
                          "ex_impressao_certificado_sanitario_marquelnorte",
                          "ex_impressao_certificado_sanitario_tolvane",
                          "ex_impressao_certificado_sanitario_pradex",
                          "ex_impressao_certificado_sanitario_ostrel",
                          "ex_impressao_certificado_sanitario_ostrel_venro",
                          "ex_impressao_certificado_sanitario_ostrel_calmira",
                          "ex_ImpressaoCertificadoSanitarioOstrelDertu",
                          "ex_impressao_certificado_sanitario_zentor",
                          "ex_impressao_certificado_sanitario_zentor_norvi",
                          "ex_impressao_certificado_sanitario_hexaro",
                          "ex_impressao_certificado_sanitario_kelvora",
                          "ex_impressao_certificado_sanitario_yorfen",
                          "ex_impressao_certificado_sanitario_epsira",
                          "ex_impressao_certificado_sanitario_nuvelo",
                          "ex_impressao_certificado_sanitario_ardemo",
                          "ex_impressao_certificado_sanitario_gustrel",
                          "ex_impressao_guia_transito_avulso_tolvane",
                          "ex_impressao_guia_transito_marquel",
                          "ex_impressao_guia_transito_marquelnorte",
                          "ex_impressao_guia_transito_soleno",
                          "ex_impressao_guia_transito_tolvanebeef",
                          "ex_ImpressaoGuiaTransitoPradex",
                          "ex_impressao_guia_transito_voltera",
                          "ex_impressao_guia_transito_ostrel",
                          "ex_impressao_guia_transito_ostrel_venro",
                          "ex_ImpressaoGuiaTransitoOstrelDertu",
                          "ex_impressao_guia_transito_lambrec",
                          "ex_impressao_guia_transito_zentor",
                          "ex_impressao_guia_transito_zentor_norvi",
                          "ex_ImpressaoGuiaTransitoWiltam",
                          "ex_impressao_guia_transito_wiltam_brevona",
                          "ex_impressao_guia_transito_dertu",
                          "ex_impressao_guia_transito_yorfen",
                          "ex_impressao_guia_transito_nuvelo",
                          "ex_impressao_guia_transito_ardemo",
                          "ex_impressao_guia_transito_gustrel"};

// Under the leak checker the module stays mapped after dlclose: what its globals hold is then
// still reachable and named, instead of reported as leaked from an unknown module.
#if KORDA_ADDRESS_SANITIZER
constexpr int kKeepMapped = RTLD_NODELETE;
#else
constexpr int kKeepMapped = 0;
#endif

class Module {
 public:
  explicit Module(int keep = kKeepMapped) : h_(dlopen(KORDA_MODULE_FILE, RTLD_NOW | RTLD_LOCAL | keep)) {}
  ~Module() {
    if (h_) dlclose(h_);
  }
  bool Loaded() const { return h_ != nullptr; }
  template <class F>
  F Find(const char* name) const {
    return reinterpret_cast<F>(dlsym(h_, name));
  }

 private:
  void* h_;
};

long BdeRows(erpdb::Fixture& f) {
  return static_cast<long>(f.Scalar("select count(*) from korda.korda_session where name like '*BDE*%'").AsInteger());
}

TEST(Modulo, ExportsExactlyTheFortyOneEntryPoints) {
  auto nm = test_support::RunCommand(std::string("nm -D --defined-only ") + KORDA_MODULE_FILE);
  ASSERT_EQ(nm.rc, 0);
  std::set<std::string> names;
  std::istringstream lines(nm.out);
  for (std::string line; std::getline(lines, line);) {
    char addr[64], kind[8], name[400];
    if (std::sscanf(line.c_str(), "%63s %7s %399s", addr, kind, name) != 3) continue;
    // A local symbol can stand in the dynamic table without being exported (clang's sanitizer build
    // leaves one there); nm writes those in lower case, but for 'u', a unique global.
    if (kind[0] >= 'a' && kind[0] <= 'z' && kind[0] != 'u') continue;
    names.insert(name);
  }
  EXPECT_EQ(names, std::set<std::string>(std::begin(kExports), std::end(kExports)));
  EXPECT_EQ(names.size(), 41u);
}

TEST(Modulo, DBSyncHandsOverTheHostsSessionAndLibExitReleases) {
  erpdb::Fixture host("Host_Base");
  host.Exec({"insert into korda.korda_session values ('*BDE*SERVER NAME', 'x', 4)"});
  ASSERT_EQ(BdeRows(host), 4);
  Module m;
  ASSERT_TRUE(m.Loaded()) << dlerror();
  KordaDatabaseHandle handle{KORDA_HOST_API_VERSION, "sqlite", host.Key().c_str(), &host.Db().Connection()};
  auto sync = m.Find<KordaDBSyncFn>("DBSync");
  ASSERT_NE(sync, nullptr);
  sync(nullptr, &handle, nullptr);
  EXPECT_EQ(BdeRows(host), 0);
  EXPECT_EQ(host.Scalar("select count(*) from korda.korda_session").AsInteger(), 0);

  // The four mixed-case exports are found only under their exact names.
  EXPECT_NE(m.Find<KordaPrintExportFn>("ex_ImpressaoGuiaTransitoPradex"), nullptr);
  EXPECT_EQ(m.Find<KordaPrintExportFn>("ex_impressao_guia_transito_pradex"), nullptr);
  // A print export called without the host's form says so; with no user interface the host gets it.
  KordaCertificateForm* form = nullptr;
  try {
    m.Find<KordaPrintExportFn>("ex_impressao_certificado_sanitario_tolvane")(&form);
    ADD_FAILURE() << "no exception";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Formulário de certificado ausente ou de outra versão do contrato");
  }
  m.Find<KordaLibExitFn>("LibExit")();
  // The host's session is still usable after the module let it go.
  EXPECT_EQ(host.Scalar("select count(*) from korda_fis.empresa").AsInteger(), 2);
}

// Unloading without LibExit and ending the process with the library loaded are both clean, in either
// order, each played by a host of its own (under the address checker or valgrind, a read of freed
// memory or a double free fails that process).
TEST(Modulo, UnloadWithoutLibExitAndExitWithTheLibraryLoadedAreClean) {
  // This once freed the alias registry twice at the end of a process that kept the library loaded: the
  // data module left it after the registry was destroyed.
  for (const char* fim : {"descarrega-e-sai", "usa-descarrega-e-sai"}) {
    auto r = test_support::RunCommand(std::string(KORDA_FIM_DO_HOSPEDEIRO) + " " + fim + " 2>&1");
    EXPECT_EQ(r.rc, 0) << fim << "\n" << r.out;
    EXPECT_EQ(r.out, std::string(fim) + ": ok\n") << fim;
  }
}

// The library carries the transport-management client, whose four port types and their contracts
// register while it loads (it was not linked in, so nothing registered them).
TEST(Modulo, CarriesTheTransportManagementClient) {
  auto nm = test_support::RunCommand(std::string("nm -C ") + KORDA_MODULE_FILE);
  ASSERT_EQ(nm.rc, 0);
  for (const char* f :
       {"tms::cargo::RegisterICargas()", "tms::documents::RegisterINFe()", "tms::documents::RegisterICTe()",
        "tms::documents::RegisterIMDFe()", "tms::RegisterCatalogue()"})
    EXPECT_NE(nm.out.find(f), std::string::npos) << f;
}

// The host's driver as korda-host gives it: each session the module asks for is one the host opens.
struct HostDriver {
  std::string path;
  std::vector<std::string> asked;
  static void* Open(void* context, const char* params, char* error, size_t size) {
    auto* self = static_cast<HostDriver*>(context);
    self->asked.push_back(params);
    try {
      return erpdb::OpenSession(self->path, {}).release();
    } catch (const std::exception& e) {
      std::snprintf(error, size, "%s", e.what());
      return nullptr;
    }
  }
};

TEST(Modulo, DBSyncOpensTheDatabaseWhenTheHostHasNoSession) {
  auto file = std::filesystem::temp_directory_path() / ("module-test-" + std::to_string(getpid()) + ".db");
  std::filesystem::remove(file);
  erpdb::OpenDemoDatabase(file.string(), "Arquivo_Base").reset();  // demo seed: three session rows
  {
    Module m;
    ASSERT_TRUE(m.Loaded()) << dlerror();
    // Neither a session nor a way to open one: refused before anything is read.
    KordaDatabaseHandle none{KORDA_HOST_API_VERSION, "sqlite", file.c_str(), nullptr};
    EXPECT_THROW(m.Find<KordaDBSyncFn>("DBSync")(nullptr, &none, nullptr), std::exception);
    // A session the host cannot open: its reason reaches the caller.
    HostDriver sem{"/nao/existe/korda.db", {}};
    KordaDatabaseHandle falha{KORDA_HOST_API_VERSION, "sqlite", "/nao/existe/korda.db", nullptr, &sem,
                              &HostDriver::Open};
    try {
      m.Find<KordaDBSyncFn>("DBSync")(nullptr, &falha, nullptr);
      ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
      EXPECT_NE(
          std::string(e.what()).find("O hospedeiro não abriu uma sessão no banco /nao/existe/korda.db (sqlite): "),
          std::string::npos)
          << e.what();
    }
    // The module carries no database of its own: it opens its session through the host's driver.
    HostDriver driver{file.string(), {}};
    KordaDatabaseHandle handle{KORDA_HOST_API_VERSION, "sqlite", file.c_str(), nullptr, &driver, &HostDriver::Open};
    m.Find<KordaDBSyncFn>("DBSync")(nullptr, &handle, nullptr);
    ASSERT_EQ(driver.asked.size(), 1u);
    EXPECT_NE(driver.asked[0].find("SERVER NAME=" + file.string() + "\n"), std::string::npos) << driver.asked[0];
    m.Find<KordaLibExitFn>("LibExit")();
  }
  auto d = erpdb::OpenDemoDatabase(file.string(), "Arquivo_Base");
  db::ExecParams none;
  auto cur = db::OpenSql(d->Connection(), "select count(*) from korda.korda_session", none);
  std::vector<rtl::Variant> row;
  ASSERT_TRUE(cur->Fetch(row));
  EXPECT_EQ(row[0].AsInteger(), 0);
  cur.reset();
  d.reset();
  for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + ext);
}

TEST(Modulo, DBSyncRefusesAHandleOfAnotherVersion) {
  Module m;
  ASSERT_TRUE(m.Loaded()) << dlerror();
  KordaDatabaseHandle handle{KORDA_HOST_API_VERSION + 1, "sqlite", ":memory:x", nullptr};
  EXPECT_THROW(m.Find<KordaDBSyncFn>("DBSync")(nullptr, &handle, nullptr), std::exception);
  m.Find<KordaLibExitFn>("LibExit")();
}

}  // namespace

// A host's two ends of the module, each in a process of its own (the module test starts them), since
// whether dlclose unloads the library depends on what ran before: glibc keeps a library loaded to the
// process's end once a thread-local object of it was built. What is checked is the process's end: a
// read of freed memory or a double free there fails it (under valgrind or the address checker).
//
//   descarrega-e-sai: unloads the module without LibExit in a fresh process (the library goes for real
//     and releases its objects while the host's session still stands), then loads it again and ends
//     the process with it loaded, again without LibExit.
//   usa-descarrega-e-sai: uses the module and lets it go with LibExit while the library stays loaded,
//     has it again without LibExit, unloads it (dlclose leaves it loaded) and ends the process after
//     its own session is gone.
#include "tests/support/Sanitizers.h"
#include <dlfcn.h>
#if KORDA_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdio>
#include <exception>
#include <string>

#include "erpdb/Fixture.h"
#include "module/KordaHostApi.h"

namespace {

void* Carrega(int flags) {
  void* h = dlopen(KORDA_MODULE_FILE, RTLD_NOW | RTLD_LOCAL | flags);
  if (!h) throw std::runtime_error(std::string("dlopen: ") + dlerror());
  return h;
}

void DBSync(void* h, erpdb::Fixture& host) {
  KordaDatabaseHandle handle{KORDA_HOST_API_VERSION, "sqlite", host.Key().c_str(), &host.Db().Connection()};
  reinterpret_cast<KordaDBSyncFn>(dlsym(h, "DBSync"))(nullptr, &handle, nullptr);
}

bool AindaCarregado() {
  void* h = dlopen(KORDA_MODULE_FILE, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

void Confere(bool condicao, const char* oQue) {
  if (!condicao) throw std::runtime_error(oQue);
}

long Empresas(erpdb::Fixture& host) {
  return static_cast<long>(host.Scalar("select count(*) from korda_fis.empresa").AsInteger());
}

void DescarregaESai() {
  erpdb::Fixture host("Host_Base");
  {
#if KORDA_ADDRESS_SANITIZER
    // A host that skips LibExit leaves blocks of the module's libraries behind, which the leak
    // checker reports once the library is gone; what is checked is that the unload reads no freed
    // memory, which the address checker still sees.
    __lsan::ScopedDisabler semContarVazamentos;
#endif
    void* h = Carrega(0);
    DBSync(h, host);
    dlclose(h);
  }
  Confere(!AindaCarregado(), "a biblioteca não foi descarregada: este fim não é o conferido");
  void* h = Carrega(RTLD_NODELETE);
  DBSync(h, host);
  dlclose(h);
  Confere(Empresas(host) == 2, "o banco do hospedeiro mudou");
}

void UsaDescarregaESai() {
  {
    erpdb::Fixture host("Host_Base");
    void* h = Carrega(RTLD_NODELETE);
    DBSync(h, host);
    reinterpret_cast<KordaLibExitFn>(dlsym(h, "LibExit"))();
    dlclose(h);
    h = Carrega(0);
    DBSync(h, host);
    dlclose(h);
    Confere(AindaCarregado(), "a biblioteca foi descarregada");
    Confere(Empresas(host) == 2, "o banco do hospedeiro mudou");
  }
  // The host's session is gone; the module's objects go with the process.
}

}  // namespace

int main(int argc, char** argv) {
  const std::string fim = argc > 1 ? argv[1] : "";
  try {
    if (fim == "descarrega-e-sai") DescarregaESai();
    else if (fim == "usa-descarrega-e-sai") UsaDescarregaESai();
    else {
      std::fprintf(stderr, "uso: %s descarrega-e-sai|usa-descarrega-e-sai\n", argv[0]);
      return 2;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", fim.c_str(), e.what());
    return 1;
  }
  std::printf("%s: ok\n", fim.c_str());
  return 0;
}

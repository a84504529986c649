// korda-host: the stand-in of the ERP desktop program that loads the module.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "platform/rtl/Variant.h"

namespace {

int Demo(const std::string& libPath) {
  void* lib = dlopen(libPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    std::fprintf(stderr, "Não foi possível carregar o módulo %s: %s\n", libPath.c_str(), dlerror());
    return 1;
  }
  using VersionFn = const char* (*)();
  auto version = reinterpret_cast<VersionFn>(dlsym(lib, "KordaVersion"));
  std::printf("korda-host: módulo %s versão %s\n", libPath.c_str(), version ? version() : "?");
  dlclose(lib);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string lib = KORDA_MODULE_PATH;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--module" && i + 1 < argc) lib = argv[++i];
  }
  return Demo(lib);
}

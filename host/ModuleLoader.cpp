#include "host/ModuleLoader.h"

#include <dlfcn.h>

namespace host {

ModuleLoader::~ModuleLoader() { Unload(); }

bool ModuleLoader::Load(const std::string& path) {
  Unload();
  // RTLD_LOCAL: the module's own copies of the platform layers stay private to it.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* e = dlerror();
    error_ = e ? e : "dlopen falhou";
    return false;
  }
  return true;
}

void* ModuleLoader::FindRaw(const char* name) const {
  if (!handle_) return nullptr;
  dlerror();
  return dlsym(handle_, name);
}

void ModuleLoader::Unload() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace host

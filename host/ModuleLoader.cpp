#include "host/ModuleLoader.h"

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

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

std::string BesideExecutable(const std::string& name, const std::string& fallback) {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return fallback;
  auto candidate = exe.parent_path() / name;
  return std::filesystem::exists(candidate, ec) ? candidate.string() : fallback;
}

int RunProgram(const std::string& path, const std::vector<std::string>& args, std::string& why) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    why = std::strerror(errno);
    return -1;
  }
  if (pid == 0) {
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      why = std::strerror(errno);
      return -1;
    }
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) != 127) return WEXITSTATUS(status);
  why = WIFEXITED(status) ? "não foi possível executar " + path
                          : "terminou pelo sinal " + std::to_string(WTERMSIG(status));
  return -1;
}

}  // namespace host

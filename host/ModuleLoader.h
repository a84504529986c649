#pragma once
// Loads libkordaedoc.so with dlopen and finds its exports by name; finds and runs the programs
// installed beside the host.
#include <string>
#include <vector>

namespace host {

class ModuleLoader {
 public:
  ModuleLoader() = default;
  ~ModuleLoader();
  ModuleLoader(const ModuleLoader&) = delete;
  ModuleLoader& operator=(const ModuleLoader&) = delete;

  // Loads the library; false (with Error()) when it cannot be loaded.
  bool Load(const std::string& path);
  // The export with this exact name cast to F, or nullptr when the module does not export it.
  template <class F>
  F Find(const char* name) const {
    return reinterpret_cast<F>(FindRaw(name));
  }
  void* FindRaw(const char* name) const;
  // Unloads the library (also done by the destructor).
  void Unload();
  bool Loaded() const { return handle_ != nullptr; }
  const std::string& Error() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

// The file of that name in the running executable's folder (the module and the tools are installed
// beside the host, as in the build folder); `fallback` when there is none.
std::string BesideExecutable(const std::string& name, const std::string& fallback);

// Runs a program with its arguments on this process's terminal and waits for it: its exit code,
// or -1 (with why) when it could not run or was killed.
int RunProgram(const std::string& path, const std::vector<std::string>& args, std::string& why);

}  // namespace host

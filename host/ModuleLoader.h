#pragma once
// Loads libkordaedoc.so with dlopen and finds its exports by name.
#include <string>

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
  F Find(const char* name) const { return reinterpret_cast<F>(FindRaw(name)); }
  void* FindRaw(const char* name) const;
  // Unloads the library (also done by the destructor).
  void Unload();
  bool Loaded() const { return handle_ != nullptr; }
  const std::string& Error() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace host

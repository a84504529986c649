// The project's folders as the tests and fuzz targets name them (KORDA_SOURCE_DIR, HOST_EXE, ...),
// found at run time from the place of the running executable: the build gives only the way from the
// executable's folder to the build folder and from there to the sources, both relative, so no
// absolute path of the clone enters an object file and a clone in another folder reuses the
// compiler cache. Included into every source of such a target by korda_tree_paths() (cmake/).
#pragma once

#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

namespace korda_tree {

// The build folder: the running executable's folder followed by KORDA_TREE_TO_BINARY.
inline const std::filesystem::path& BinaryDir() {
  static const std::filesystem::path dir = [] {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (exe.parent_path() / KORDA_TREE_TO_BINARY).lexically_normal();
  }();
  return dir;
}

// A path kept for the life of the process, so that callers may hold its characters.
inline const char* Keep(std::filesystem::path p) {
  static std::mutex lock;
  static std::deque<std::string> kept;
  p = p.lexically_normal();
  std::string s = p.string();
  if (s.size() > 1 && s.back() == '/') s.pop_back();
  const std::lock_guard<std::mutex> guard(lock);
  for (const std::string& k : kept)
    if (k == s) return k.c_str();
  return kept.emplace_back(std::move(s)).c_str();
}

inline const char* InBinary(const char* relative) { return Keep(BinaryDir() / relative); }
inline const char* InSource(const char* relative) {
  return Keep(BinaryDir() / KORDA_TREE_TO_SOURCE / relative);
}

}  // namespace korda_tree

#define KORDA_SOURCE_DIR ::korda_tree::InSource("")
#define KORDA_SCHEMA_DIR ::korda_tree::InSource("fiscalkit/schemas")
#define KORDA_SAMPLES_DIR ::korda_tree::InSource("tests/fixtures/samples")
#define KORDA_SHARED_DIR ::korda_tree::InSource("../shared")
#define KORDA_BINARY_DIR ::korda_tree::InBinary("")

#include "platform/os/SpecialFolders.h"

#include <cstdlib>
#include <fstream>

namespace os {

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : std::string();
}

std::string Home() { return Env("HOME"); }

// $XDG_CONFIG_HOME, else ~/.config.
std::string ConfigHome(const std::string& home) {
  const std::string v = Env("XDG_CONFIG_HOME");
  return !v.empty() ? v : home.empty() ? std::string() : home + "/.config";
}

// The value user-dirs.dirs gives a key: XDG_DOCUMENTS_DIR="$HOME/Documentos" (a path relative to
// the home folder or an absolute one); empty when the file or the key is missing.
std::string FromUserDirsFile(const std::string& key, const std::string& home) {
  const std::string config = ConfigHome(home);
  if (config.empty()) return {};
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line, value;
  while (std::getline(in, line)) {
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#' || line.compare(start, key.size() + 1, key + "=") != 0)
      continue;
    std::string v = line.substr(start + key.size() + 1);
    while (!v.empty() && (v.back() == '\r' || v.back() == ' ' || v.back() == '\t')) v.pop_back();
    if (v.size() < 2 || v.front() != '"' || v.back() != '"') continue;
    v = v.substr(1, v.size() - 2);
    if (v.rfind("$HOME", 0) == 0 && (v.size() == 5 || v[5] == '/')) v = home + v.substr(5);
    else if (v.empty() || v[0] != '/') continue;  // only "$HOME/..." and absolute paths are valid
    value = v;  // the last line for a key wins, as the shell that sources the file would have it
  }
  return value;
}

// A user folder: the environment variable, then user-dirs.dirs, then the fallback.
std::string UserDir(const char* name, const std::string& fallback) {
  const std::string home = Home();
  if (home.empty()) return {};
  const std::string key = std::string("XDG_") + name + "_DIR";
  std::string v = Env(key.c_str());
  if (v.empty()) v = FromUserDirsFile(key, home);
  return v.empty() ? fallback : v;
}

}  // namespace

std::string SpecialFolder(TSpecialFolder folder, const std::string& fallback) {
  switch (folder) {
    case TSpecialFolder::Desktop: return UserDir("DESKTOP", fallback);
    case TSpecialFolder::Documents: return UserDir("DOCUMENTS", fallback);
    case TSpecialFolder::Download: return UserDir("DOWNLOAD", fallback);
    case TSpecialFolder::Config: return ConfigHome(Home());
    case TSpecialFolder::Data: {
      const std::string v = Env("XDG_DATA_HOME"), home = Home();
      return !v.empty() ? v : home.empty() ? std::string() : home + "/.local/share";
    }
    case TSpecialFolder::CommonAppData: return "/var/lib";
    case TSpecialFolder::System: return "/usr/bin";
  }
  return {};
}

std::string SpecialFolder(TSpecialFolder folder) {
  const std::string home = Home();
  return SpecialFolder(folder, folder == TSpecialFolder::Desktop && !home.empty() ? home + "/Desktop" : home);
}

}  // namespace os

#include "fiscalkit/foundation/vizPaths.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "fiscalkit/foundation/vizExceptions.h"
#include "platform/os/SpecialFolders.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Regex.h"
#include "platform/rtl/SysUtils.h"

namespace vizPaths {
namespace {

struct Mappings {
  std::mutex lock;
  std::string hostDir;
  std::string workDir;
  std::map<char, std::string> drives;
  std::string networkRoot = "/net";
};
Mappings& State() {
  static Mappings m;
  return m;
}

std::string ExecutableDir() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "./";
  std::string exe(buf, static_cast<std::size_t>(n));
  return exe.substr(0, exe.find_last_of('/') + 1);
}

bool EndsWithDelimiter(const std::string& p) { return !p.empty() && (p.back() == '/' || p.back() == '\\'); }

}  // namespace

void SetHostDir(const std::string& aDir) {
  std::string dir = aDir.empty() ? std::string() : IncludeTrailingDelimiter(MapPath(aDir));
  std::lock_guard<std::mutex> g(State().lock);
  State().hostDir = dir;
}

std::string SchemasDir() {
  {
    std::lock_guard<std::mutex> g(State().lock);
    if (!State().hostDir.empty()) return State().hostDir + "schemas/";
  }
  Dl_info info{};
  char resolved[PATH_MAX];
  if (::dladdr(reinterpret_cast<void*>(&SchemasDir), &info) && info.dli_fname && std::strchr(info.dli_fname, '/') &&
      ::realpath(info.dli_fname, resolved)) {
    std::string bin = resolved;
    return bin.substr(0, bin.find_last_of('/') + 1) + "schemas/";
  }
  return ExecutableDir() + "schemas/";
}

std::string HostDir() {
  {
    std::lock_guard<std::mutex> g(State().lock);
    if (!State().hostDir.empty()) return State().hostDir;
  }
  return ExecutableDir();
}

void SetWorkDir(const std::string& aDir) {
  std::string dir = aDir.empty() ? std::string() : IncludeTrailingDelimiter(MapPath(aDir));
  std::lock_guard<std::mutex> g(State().lock);
  State().workDir = dir;
}

std::string WorkDir() {
  {
    std::lock_guard<std::mutex> g(State().lock);
    if (!State().workDir.empty()) return State().workDir;
  }
  const std::string host = HostDir();
  if (::access(host.c_str(), W_OK) == 0) return host;
  // Without a home folder there is no user's place: the host folder stays, and a write there fails
  // with its own message.
  const std::string dados = os::SpecialFolder(os::TSpecialFolder::Data);
  if (dados.empty()) return host;
  const std::string dir = dados + "/korda/";
  // A folder that cannot be made or written is told here, with the system's cause, instead of a
  // later "No such file" for a file inside it.
  if (!ForceDirectories(dir)) {
    const int erro = errno;
    throw rtl::EInOutError(
        rtl::Format("Não foi possível criar a pasta de trabalho %s: %s", {dir, rtl::SysErrorMessage(erro)}));
  }
  if (::access(dir.c_str(), W_OK) != 0) {
    const int erro = errno;
    throw rtl::EInOutError(
        rtl::Format("Não foi possível gravar na pasta de trabalho %s: %s", {dir, rtl::SysErrorMessage(erro)}));
  }
  return dir;
}

std::string KeyFile() {
  std::string dir;
  if (const char* env = std::getenv("KORDA_FISCALKIT_KEY_DIR"); env && *env) {
    dir = IncludeTrailingDelimiter(MapPath(env));
    if (!HasDrivePart(env)) dir = HostDir() + dir;
  } else {
    {
      std::lock_guard<std::mutex> g(State().lock);
      dir = State().workDir;
    }
    if (dir.empty()) dir = HostDir();
  }
  return dir + "fiscalkit.key";
}

void SetDriveRoot(char aDrive, const std::string& aRoot) {
  std::lock_guard<std::mutex> g(State().lock);
  State().drives[static_cast<char>(std::toupper(static_cast<unsigned char>(aDrive)))] = aRoot;
}

void SetNetworkRoot(const std::string& aRoot) {
  std::lock_guard<std::mutex> g(State().lock);
  State().networkRoot = aRoot;
}

void ResetMappings() {
  std::lock_guard<std::mutex> g(State().lock);
  State().hostDir.clear();
  State().workDir.clear();
  State().drives.clear();
  State().networkRoot = "/net";
}

bool IsNetworkPath(const std::string& aPath) {
  return aPath.size() >= 2 && (aPath[0] == '\\' || aPath[0] == '/') && (aPath[1] == '\\' || aPath[1] == '/');
}

static bool HasDriveLetter(const std::string& p) {
  return p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':';
}

bool HasDrivePart(const std::string& aPath) {
  return HasDriveLetter(aPath) || IsNetworkPath(aPath) || (!aPath.empty() && aPath[0] == '/');
}

std::string MapPath(const std::string& aPath) {
  std::string p = aPath;
  std::replace(p.begin(), p.end(), '\\', '/');
  if (HasDriveLetter(p)) {
    const char drive = static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])));
    std::string root = "/";
    {
      std::lock_guard<std::mutex> g(State().lock);
      auto it = State().drives.find(drive);
      if (it != State().drives.end()) root = it->second;
    }
    std::string rest = p.substr(2);
    while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
    return IncludeTrailingDelimiter(root) + rest;
  }
  if (IsNetworkPath(aPath)) {
    std::string root;
    {
      std::lock_guard<std::mutex> g(State().lock);
      root = State().networkRoot;
    }
    return IncludeTrailingDelimiter(root) + p.substr(2);
  }
  return p;
}

bool vizDirectoryExists(const std::string& aDirectoryPath) {
  if (aDirectoryPath.empty()) return false;
  // One look: "." under the path resolves only when the path (its links followed) is a folder, so
  // a file, a missing entry or a link whose target is gone or unreachable answers false; and a
  // folder we may not enter or list, of no use to any caller, fails the access asked.
  std::string p = MapPath(aDirectoryPath);
  p += EndsWithDelimiter(p) ? "." : "/.";
  return ::access(p.c_str(), R_OK | X_OK) == 0;
}

bool FileExists(const std::string& aFileName) {
  if (aFileName.empty()) return false;
  struct stat st {};
  return ::stat(MapPath(aFileName).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string IncludeTrailingDelimiter(const std::string& aPath) {
  if (aPath.empty() || EndsWithDelimiter(aPath)) return aPath;
  return aPath + "/";
}

std::string LoadFromFile(const std::string& aFileName) {
  const std::string p = MapPath(aFileName);
  std::FILE* f = std::fopen(p.c_str(), "rb");
  if (!f) throw rtl::EFOpenError(rtl::Format("Não foi possível abrir o arquivo %s.", {aFileName}));
  std::string out;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  const bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad) throw rtl::EFOpenError(rtl::Format("Não foi possível ler o arquivo %s.", {aFileName}));
  return out;
}

void SaveToFile(const std::string& aText, const std::string& aFileName) {
  rtl::SaveFileBytesOr<rtl::EFCreateError>(MapPath(aFileName), aText,
                                           rtl::Format("Não foi possível gravar o arquivo %s.", {aFileName}));
}

void AppendToFile(const std::string& aLine, const std::string& aFileName) {
  const std::string p = MapPath(aFileName);
  std::FILE* f = std::fopen(p.c_str(), "ab");
  if (!f) throw rtl::EInOutError(rtl::Format("Não foi possível gravar no arquivo %s.", {aFileName}));
  const std::string data = aLine + "\r\n";
  const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  if (std::fclose(f) != 0 || !ok)
    throw rtl::EInOutError(rtl::Format("Não foi possível gravar no arquivo %s.", {aFileName}));
}

bool ForceDirectories(const std::string& aDir) {
  std::string p = MapPath(aDir);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p.empty()) return false;
  if (vizDirectoryExists(p)) return true;
  // The folder itself first, its parents only when one is missing: errno then tells why this folder
  // could not be made, not what a parent one may only pass through answered.
  int erro = ::mkdir(p.c_str(), 0775) == 0 ? 0 : errno;
  if (erro == ENOENT) {
    const auto slash = p.find_last_of('/');
    if (slash == std::string::npos || slash == 0 || !ForceDirectories(p.substr(0, slash))) return false;
    erro = ::mkdir(p.c_str(), 0775) == 0 ? 0 : errno;
  }
  if (!erro || vizDirectoryExists(p)) return true;
  // Where the name is taken, the look above told what is in the way (a file: "Not a directory", a
  // folder that may not be entered: "Permission denied").
  if (erro != EEXIST) errno = erro;
  return false;
}

std::vector<std::string> SepararPorDelimitadores(const std::string& aTexto, const std::string& aDelimitadores) {
  std::vector<std::string> out;
  if (aTexto.empty()) return out;
  std::string item;
  for (char c : aTexto) {
    if (aDelimitadores.find(c) != std::string::npos) {
      out.push_back(item);
      item.clear();
    } else {
      item += c;
    }
  }
  out.push_back(item);
  return out;
}

bool ValidarNumeroVersao(const std::string& aVersao) {
  const auto parts = SepararPorDelimitadores(aVersao, ".");
  if (parts.size() != 4) return false;
  for (const auto& part : parts) {
    int v = 0;
    if (!rtl::TryStrToInt(part, v) || v < 0) return false;
  }
  return true;
}

rtl::TFormatSettings ObterFormatSettingsBR() {
  rtl::TFormatSettings fs = rtl::TFormatSettings::Brazilian();
  fs.ThousandSeparator = '.';
  fs.DecimalSeparator = ',';
  return fs;
}

std::string Czro(const std::string& aTexto, int aQtde) {
  const auto len = static_cast<int>(rtl::Utf8Length(aTexto));
  if (len >= aQtde) return aTexto;
  return std::string(static_cast<std::size_t>(aQtde - len), '0') + aTexto;
}

std::string SpecialDirectory(int aFolder) {
  const char* home = std::getenv("HOME");
  switch (aFolder) {
    case 0: return os::SpecialFolder(os::TSpecialFolder::Documents, std::string(home ? home : "") + "/Documents");
    case 1: return os::SpecialFolder(os::TSpecialFolder::CommonAppData);
    case 2: return os::SpecialFolder(os::TSpecialFolder::Data);
    case 3: return "/opt";
    case 4: return "/srv";
    default: return {};
  }
}

void TvizStringParse::SetText(const std::string& aValue) {
  fText = aValue;
  if (!fText.empty() && !fDelimiter.empty() && !rtl::EndsStr(fDelimiter, fText)) fText += fDelimiter;
  // An empty text gets the delimiter too, as the last character (none) differs from it.
  if (fText.empty()) fText = fDelimiter;
}

int TvizStringParse::Count() const {
  if (fDelimiter.empty()) return 0;
  int n = 0;
  for (std::size_t i = fText.find(fDelimiter); i != std::string::npos; i = fText.find(fDelimiter, i + 1)) ++n;
  return n;
}

std::string TvizStringParse::GetItem(int aPosicao) const { return ExtrairItem(fDelimiter, fText, aPosicao); }

std::string TvizStringParse::ExtrairItem(const std::string& aDelimitador, const std::string& aTexto,
                                         int aPosicao) const {
  if (aPosicao <= 0 || aDelimitador.empty()) return {};
  std::string copy = aTexto;
  if (!rtl::EndsStr(aDelimitador, copy)) copy += aDelimitador;
  std::string item;
  for (int i = 0; i < aPosicao; ++i) {
    const auto at = copy.find(aDelimitador);
    if (at == std::string::npos) return {};
    item = copy.substr(0, at);
    // The copy continues after the first character of the delimiter found.
    copy = copy.substr(at + 1);
  }
  return item;
}

}  // namespace vizPaths

// ---------------------------------------------------------------------------------------------
namespace {

// The steps of the full path shared by every family, given the family's executable folder.
// What a path names, from one look at it: a file, a folder that may be entered and listed (what
// vizDirectoryExists answers true for), or neither.
enum class TipoCaminho { Nenhum, Arquivo, Pasta };
TipoCaminho Tipo(const std::string& aCaminho) {
  if (aCaminho.empty()) return TipoCaminho::Nenhum;
  const std::string p = vizPaths::MapPath(aCaminho);
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return TipoCaminho::Nenhum;
  if (S_ISREG(st.st_mode)) return TipoCaminho::Arquivo;
  return S_ISDIR(st.st_mode) && ::access(p.c_str(), R_OK | X_OK) == 0 ? TipoCaminho::Pasta : TipoCaminho::Nenhum;
}

std::string ExpandFull(const std::string& aPath, const std::string& actualDir, void (*barra)(std::string&)) {
  const std::string path = vizPaths::MapPath(aPath);
  // Below the host folder first, then as written; each candidate is looked at once.
  std::string result = vizPaths::IncludeTrailingDelimiter(actualDir) + path;
  TipoCaminho tipo = Tipo(result);
  if (tipo == TipoCaminho::Nenhum) {
    result = path;
    tipo = Tipo(path) == TipoCaminho::Pasta ? TipoCaminho::Pasta : TipoCaminho::Nenhum;
  }
  if (tipo == TipoCaminho::Pasta) barra(result);
  return result;
}

// Adds the files matching the mask, then (when asked) those of each subfolder; sorted by name so
// the order does not depend on the file system.
void ListInto(const std::string& aDiretorio, const std::string& aMascara, bool aRecursivo, rtl::TStringList& aLista) {
  const std::string folder = vizPaths::IncludeTrailingDelimiter(vizPaths::MapPath(aDiretorio));
  DIR* d = ::opendir(folder.c_str());
  if (!d) throw rtl::EInOutError(rtl::Format("Diretório inacessível: %s", {folder}));
  std::vector<std::string> files, dirs;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (::stat((folder + name).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      dirs.push_back(name);
    } else if (::fnmatch(aMascara.c_str(), name.c_str(), FNM_CASEFOLD) == 0) {
      files.push_back(name);
    }
  }
  ::closedir(d);
  std::sort(files.begin(), files.end());
  std::sort(dirs.begin(), dirs.end());
  for (const auto& f : files) aLista.Add(folder + f);
  if (aRecursivo)
    for (const auto& sub : dirs) ListInto(folder + sub, aMascara, true, aLista);
}

std::string ActualDirOrEmpty() { return vizPaths::HostDir(); }

// Each family's copy of the folder routines differs only in its delimiter rule and in the
// exception it raises; these carry the logic once, with the family's parts passed in.

// The host folder with its delimiter (the family's rule); raise(message) when it is not usable.
template <class Raise>
std::string CheckedActualDir(void (*aBarra)(std::string&), Raise&& raise) {
  std::string dir = ActualDirOrEmpty();
  aBarra(dir);
  if (!vizPaths::vizDirectoryExists(dir)) raise("Não foi possível encontrar o Diretório Atual: " + dir);
  return dir;
}

// A configured path made absolute: one without a root is taken from the host folder.
std::string ExpandRooted(const std::string& aPath, std::string (*aActualDir)(),
                         std::string (*aFull)(const std::string&)) {
  if (aPath.empty()) return {};
  const std::string p = vizPaths::MapPath(aPath);
  return aFull(vizPaths::HasDrivePart(aPath) ? p : aActualDir() + p);
}

// The special folder 0-4; raise(pattern, args) for another number.
template <class Raise>
std::string CheckedSpecialDirectory(int aFolder, Raise&& raise) {
  if (aFolder < 0 || aFolder > 4) raise("Valor inesperado %s. Utilize: %s", std::to_string(aFolder), "0,1,2,3 ou 4");
  return vizPaths::SpecialDirectory(aFolder);
}

// ListInto with every failure raised as raise(message).
template <class Raise>
void CheckedList(const std::string& aDiretorio, const std::string& aMascara, bool aRecursivo, rtl::TStringList& aLista,
                 Raise&& raise) {
  try {
    ListInto(aDiretorio, aMascara, aRecursivo, aLista);
  } catch (const std::exception& e) {
    raise(std::string("Não foi possível percorrer os arquivos das pastas ") + e.what());
  }
}

// Cuts the upper-cased path at the first marker found, before its delimiter.
bool CutAt(std::string& path, const std::string& marker) {
  const auto at = rtl::UpperCase(path).find(marker);
  if (at == std::string::npos) return false;
  path.erase(at);
  return true;
}

}  // namespace

namespace vizNFeUtils {

void IncluirBarraFinal(std::string& aPath) {
  if (!aPath.empty() && aPath.back() != '/' && aPath.back() != '\\' && vizPaths::vizDirectoryExists(aPath))
    aPath += "/";
}

std::string GetActualDir(const std::string& aPathLog) {
  return CheckedActualDir(&IncluirBarraFinal,
                          [&](const std::string& m) { throw vizNFe::EvizNFeDirNotFoundException(m, aPathLog); });
}

std::string ExpandPathFull(const std::string& aPath) { return ExpandFull(aPath, GetActualDir(), &IncluirBarraFinal); }

std::string ExpandPath(const std::string& aPath) {
  if (aPath.empty()) return {};
  std::string result = vizPaths::MapPath(aPath);
  IncluirBarraFinal(result);
  // A network path is taken as written (only its trailing delimiter is settled above).
  if (vizPaths::IsNetworkPath(aPath)) return result;
  if (!vizPaths::HasDrivePart(aPath)) result = GetActualDir() + vizPaths::MapPath(aPath);
  return ExpandPathFull(result);
}

void RemoverPastaVersaoManual(std::string& aPath) {
  aPath = vizPaths::MapPath(aPath);
  for (const char* marker : {"/VM30", "/VM40", "/VM50", "/VM60"})
    if (CutAt(aPath, marker)) break;
  IncluirBarraFinal(aPath);
}

void ListarArquivos(const std::string& aDiretorio, const std::string& aMascara, bool aRecursivo,
                    const std::string& aPathLog, rtl::TStringList& aLista) {
  CheckedList(aDiretorio, aMascara, aRecursivo, aLista,
              [&](const std::string& m) { throw vizNFe::EvizNFeException(m, aPathLog); });
}

}  // namespace vizNFeUtils

namespace vizNFCeUtils {

void IncluirBarraFinal(std::string& aPath) { aPath = vizPaths::IncludeTrailingDelimiter(aPath); }

std::string GetActualDir() {
  return CheckedActualDir(&IncluirBarraFinal,
                          [](const std::string& m) { throw vizNFCe::EvizNFCeDirNotFoundException(m); });
}

std::string ExpandPathFull(const std::string& aPath) { return ExpandFull(aPath, GetActualDir(), &IncluirBarraFinal); }

std::string ExpandPath(const std::string& aPath) { return ExpandRooted(aPath, &GetActualDir, &ExpandPathFull); }

void RemoverPastaVersaoManual(std::string& aPath) {
  aPath = vizPaths::MapPath(aPath);
  if (rtl::ContainsText(aPath, "VM60")) CutAt(aPath, "/VM60");
  else if (rtl::ContainsText(aPath, "VM50a")) CutAt(aPath, "/VM50A");
  else if (rtl::ContainsText(aPath, "VM50b")) CutAt(aPath, "/VM50B");
  else CutAt(aPath, "/VM50");
  IncluirBarraFinal(aPath);
}

bool ValidarURL(const std::string& aURL) {
  static const rtl::Regex re(R"(((http|https)://)?[^\s.]+\.\w\S+)", rtl::Regex::Caseless);
  return re.Search(aURL);
}

}  // namespace vizNFCeUtils

namespace vizCTeUtils {

void IncluirBarraFinal(std::string& aPath) { aPath = vizPaths::IncludeTrailingDelimiter(aPath); }

std::string TvizCTEUtilsPaths::GetActualDir() {
  return CheckedActualDir(&IncluirBarraFinal,
                          [](const std::string& m) { throw vizCTe::EvizCTeDirNotFoundException(m); });
}

std::string GetDiretorioAplicacao() {
  const std::string dir = vizPaths::HostDir();
  if (!vizPaths::vizDirectoryExists(dir))
    throw vizCTe::EvizCTeDirNotFoundException::CreateFmt("Não foi possível encontrar o Diretório Atual: %s", {dir});
  return dir;
}

std::string TvizCTEUtilsPaths::ExpandPathFull(const std::string& aPath) {
  return ExpandFull(aPath, GetActualDir(), &IncluirBarraFinal);
}

std::string TvizCTEUtilsPaths::ExpandPath(const std::string& aPath) {
  return ExpandRooted(aPath, &GetActualDir, &ExpandPathFull);
}

std::string TvizCTEUtilsPaths::GetDiretoriosEspeciais(int aFolder) {
  return CheckedSpecialDirectory(aFolder, [](const char* p, const std::string& a, const char* b) {
    throw vizCTe::EvizCTeException::CreateFmt(p, {a, b});
  });
}

void TvizCTEUtilsPaths::ListarArquivos(const std::string& aDiretorio, const std::string& aMascara, bool aRecursivo,
                                       const std::string& aPathLog, rtl::TStringList& aLista) {
  CheckedList(aDiretorio, aMascara, aRecursivo, aLista,
              [&](const std::string& m) { throw vizCTe::EvizCTeException(m, aPathLog); });
}

std::string TvizCTEUtilsPaths::LoadFromFile(const std::string& aFileName) { return vizPaths::LoadFromFile(aFileName); }

void TvizCTEUtilsPaths::SaveToFile(const std::string& aString, const std::string& aFileName) {
  if (aFileName.empty()) return;
  vizPaths::SaveToFile(aString, aFileName);
}

}  // namespace vizCTeUtils

namespace vizMDFeUtils {

void IncluirBarraFinal(std::string& aPath) { aPath = vizPaths::IncludeTrailingDelimiter(aPath); }

std::string GetActualDir() {
  return CheckedActualDir(&IncluirBarraFinal,
                          [](const std::string& m) { throw vizMDFe::EvizMDFeDirNotFoundException(m); });
}

std::string ExpandPathFull(const std::string& aPath) { return ExpandFull(aPath, GetActualDir(), &IncluirBarraFinal); }

std::string ExpandPath(const std::string& aPath) { return ExpandRooted(aPath, &GetActualDir, &ExpandPathFull); }

std::string GetDiretoriosEspeciais(int aFolder) {
  return CheckedSpecialDirectory(aFolder, [](const char* p, const std::string& a, const char* b) {
    throw vizMDFe::EvizMDFeException::CreateFmt(p, {a, b});
  });
}

}  // namespace vizMDFeUtils

#include "platform/rtl/Classes.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cstdlib>
#include <cctype>
#include <dirent.h>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/SysUtils.h"

namespace rtl {

int ReadFileBytes(const std::string& path, std::string& bytes, bool* opened) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (opened) *opened = fd >= 0;
  if (fd < 0) return errno;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
  int erro = 0;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) erro = errno;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return erro;
}

std::string LoadFileBytes(const std::string& path) {
  std::string bytes;
  bool aberto = false;
  if (const int erro = ReadFileBytes(path, bytes, &aberto))
    throw EFOpenError(std::string(aberto ? "Não foi possível ler o arquivo \"" : "Não foi possível abrir o arquivo \"") +
                      path + "\": " + std::strerror(erro));
  return bytes;
}

void SaveFileBytes(const std::string& path, const std::string& bytes) { SaveFilesBytes({{path, bytes}}); }

namespace {

// The folder of a path ("." for a bare name).
std::string PastaDe(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// True for a name this writer gives its temporary files: "<final>.tmp<pid>-<n>".
bool NomeTemporario(const char* nome) {
  const char* t = std::strstr(nome, ".tmp");
  if (!t) return false;
  for (const char* q = std::strstr(t + 1, ".tmp"); q; q = std::strstr(q + 1, ".tmp")) t = q;
  const char* p = t + 4;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  if (*p++ != '-' || !std::isdigit(static_cast<unsigned char>(*p))) return false;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  return *p == '\0';
}

// A writer holds a lock on its temporary file from its creation until it is renamed or removed, so
// one nobody holds was left by a process that died while writing. The first write of a process
// into a folder removes those (each folder once per process: a folder of thousands of documents is
// not read again at every save).
constexpr std::time_t kIdadeAbandonado = 10;  // seconds
void RemoveTemporariosAbandonados(const std::string& pasta) {
  static std::mutex mu;
  static std::set<std::string> vistas;
  {
    std::lock_guard<std::mutex> l(mu);
    if (!vistas.insert(pasta).second) return;
  }
  DIR* d = ::opendir(pasta.c_str());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    if (!NomeTemporario(e->d_name)) continue;
    const std::string caminho = pasta + "/" + e->d_name;
    const int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    struct stat aberto {}, agora {};
    // Locked by us, untouched for a while (a writer takes its lock right after creating the file),
    // and still the file under that name: its writer is gone.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &aberto) == 0 && S_ISREG(aberto.st_mode) &&
        aberto.st_mtime + kIdadeAbandonado <= std::time(nullptr) && ::lstat(caminho.c_str(), &agora) == 0 &&
        agora.st_ino == aberto.st_ino && agora.st_dev == aberto.st_dev)
      ::unlink(caminho.c_str());
    ::close(fd);
  }
  ::closedir(d);
}

struct Pendente {
  const std::string* path;
  std::string tmp;
  int fd = -1;
};

// Creates the locked temporary file of a target and writes the bytes into it; false with errno
// and the reason when it cannot.
bool EscreveTemporario(Pendente& p, const std::string& bytes, std::string& porque, int& erro, unsigned modo = 0666,
                       bool herdaPermissoes = true) {
  static std::atomic<unsigned> next{0};
  RemoveTemporariosAbandonados(PastaDe(*p.path));
  for (int attempt = 0; p.fd < 0 && attempt < 100; ++attempt) {
    p.tmp = *p.path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(++next);
    p.fd = ::open(p.tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(modo));
    if (p.fd < 0 && errno != EEXIST) break;
  }
  if (p.fd < 0) {
    erro = errno;
    porque = "não foi possível criar o arquivo temporário";
    return false;
  }
  ::flock(p.fd, LOCK_EX);
  // A file replaced keeps its permissions; a new one gets the usual ones (a private file always
  // its own).
  struct stat st {};
  int err = herdaPermissoes && ::stat(p.path->c_str(), &st) == 0 && ::fchmod(p.fd, st.st_mode & 07777) != 0 ? errno : 0;
  for (size_t done = 0; !err && done < bytes.size();) {
    const ssize_t n = ::write(p.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) err = n < 0 ? errno : EIO;
    else done += static_cast<size_t>(n);
  }
  if (err) {
    erro = err;
    porque = "gravação interrompida";
    return false;
  }
  // The disk starts on it now; the flush then mostly waits for what is already under way.
  ::sync_file_range(p.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  return true;
}

// Flushes the folders, so that the renames and links themselves are on disk.
void SincronizaPastas(const std::vector<std::string>& pastas) {
  for (const std::string& dir : pastas) {
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      ::fsync(dfd);
      ::close(dfd);
    }
  }
}

void GravaArquivos(const std::vector<std::pair<std::string, std::string>>& files, unsigned modo, bool herdaPermissoes) {
  // Each file is written to a new file beside its target, flushed to disk and renamed over it: a
  // failure or a crash at any point leaves each previous file whole, never half a file. All are
  // written before the first is flushed, so that one journal commit carries the lot.
  std::vector<Pendente> pendentes;
  pendentes.reserve(files.size());
  std::string falha;
  int erro = 0;
  const std::string* onde = nullptr;
  auto falhou = [&](const std::string* path, const std::string& why, int err) {
    if (!onde) {
      onde = path;
      falha = why;
      erro = err;
    }
  };
  for (const auto& [path, bytes] : files) {
    Pendente p{&path, {}, -1};
    std::string porque;
    int err = 0;
    const bool ok = EscreveTemporario(p, bytes, porque, err, modo, herdaPermissoes);
    if (p.fd >= 0) pendentes.push_back(p);
    if (!ok) {
      falhou(&path, porque, err);
      break;
    }
  }
  for (Pendente& p : pendentes)
    if (!onde && ::fsync(p.fd) != 0) falhou(p.path, "gravação interrompida", errno);
  std::vector<std::string> pastas;
  for (Pendente& p : pendentes) {
    // Renamed (or removed) while still locked, then closed: no other process takes it for left over.
    if (!onde && std::rename(p.tmp.c_str(), p.path->c_str()) != 0) falhou(p.path, "gravação interrompida", errno);
    if (onde) ::unlink(p.tmp.c_str());
    if (::close(p.fd) != 0) falhou(p.path, "gravação interrompida", errno);
    p.fd = -1;
    const std::string dir = PastaDe(*p.path);
    if (std::find(pastas.begin(), pastas.end(), dir) == pastas.end()) pastas.push_back(dir);
  }
  SincronizaPastas(pastas);
  if (onde)
    throw EFCreateError("Não foi possível gravar o arquivo \"" + *onde + "\": " + falha +
                        (erro ? std::string(": ") + std::strerror(erro) : ""));
}

}  // namespace

void SaveFilesBytes(const std::vector<std::pair<std::string, std::string>>& files) { GravaArquivos(files, 0666, true); }

void SaveFileBytes(const std::string& path, const std::string& bytes, unsigned mode) {
  GravaArquivos({{path, bytes}}, mode, false);
}

bool SaveFileBytesIfAbsent(const std::string& path, const std::string& bytes, unsigned mode) {
  Pendente p{&path, {}, -1};
  std::string porque;
  int erro = 0;
  bool ok = EscreveTemporario(p, bytes, porque, erro, mode);
  if (ok && ::fsync(p.fd) != 0) {
    ok = false;
    erro = errno;
    porque = "gravação interrompida";
  }
  // The whole file appears under its name at once, and only if no file is there.
  bool ausente = true;
  if (ok && ::link(p.tmp.c_str(), path.c_str()) != 0) {
    ausente = false;
    if (errno != EEXIST) {
      ok = false;
      erro = errno;
      porque = "gravação interrompida";
    }
  }
  if (p.fd >= 0) {
    ::unlink(p.tmp.c_str());
    ::close(p.fd);
  }
  if (!ok)
    throw EFCreateError("Não foi possível gravar o arquivo \"" + path + "\": " + porque +
                        (erro ? std::string(": ") + std::strerror(erro) : ""));
  if (ausente) SincronizaPastas({PastaDe(path)});
  return ausente;
}

bool IsDigitName(const std::string& value, std::initializer_list<size_t> lengths) {
  bool length = false;
  for (size_t n : lengths) length = length || value.size() == n;
  if (!length) return false;
  for (char c : value)
    if (c < '0' || c > '9') return false;
  return true;
}

const std::string& CheckDigitName(const std::string& value, std::initializer_list<size_t> lengths,
                                  const std::string& what) {
  if (IsDigitName(value, lengths)) return value;
  std::string sizes;
  for (size_t n : lengths) sizes += (sizes.empty() ? "" : " ou ") + std::to_string(n);
  throw EInOutError(what + " inválido(a) para nome de arquivo: \"" + value + "\" (esperados " + sizes + " dígitos)");
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace rtl

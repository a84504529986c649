#include "platform/rtl/Classes.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/SysUtils.h"

namespace rtl {

std::string LoadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EFOpenError("Não foi possível abrir o arquivo \"" + path + "\": " + std::strerror(errno));
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw EFOpenError("Não foi possível ler o arquivo \"" + path + "\"");
  return bytes;
}

void SaveFileBytes(const std::string& path, const std::string& bytes) { SaveFilesBytes({{path, bytes}}); }

void SaveFilesBytes(const std::vector<std::pair<std::string, std::string>>& files) {
  // Each file is written to a new file beside its target, flushed to disk and renamed over it: a
  // failure or a crash at any point leaves each previous file whole, never half a file. All are
  // written before the first is flushed, so that one journal commit carries the lot.
  struct Pendente {
    const std::string* path;
    std::string tmp;
    int fd = -1;
  };
  std::vector<Pendente> pendentes;
  pendentes.reserve(files.size());
  static std::atomic<unsigned> next{0};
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
    for (int attempt = 0; p.fd < 0 && attempt < 100; ++attempt) {
      p.tmp = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(++next);
      p.fd = ::open(p.tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (p.fd < 0 && errno != EEXIST) break;
    }
    if (p.fd < 0) {
      falhou(&path, "não foi possível criar o arquivo temporário", errno);
      break;
    }
    pendentes.push_back(p);
    // A file replaced keeps its permissions; a new one gets the usual ones.
    struct stat st {};
    int err = ::stat(path.c_str(), &st) == 0 && ::fchmod(p.fd, st.st_mode & 07777) != 0 ? errno : 0;
    for (size_t done = 0; !err && done < bytes.size();) {
      const ssize_t n = ::write(p.fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) err = n < 0 ? errno : EIO;
      else done += static_cast<size_t>(n);
    }
    if (err) {
      falhou(&path, "gravação interrompida", err);
      break;
    }
    // The disk starts on it now; the flush below then mostly waits for what is already under way.
    ::sync_file_range(p.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
  }
  for (Pendente& p : pendentes) {
    if (!onde && ::fsync(p.fd) != 0) falhou(p.path, "gravação interrompida", errno);
    if (::close(p.fd) != 0) falhou(p.path, "gravação interrompida", errno);
    p.fd = -1;
  }
  std::vector<std::string> pastas;
  for (Pendente& p : pendentes) {
    if (!onde && std::rename(p.tmp.c_str(), p.path->c_str()) != 0) falhou(p.path, "gravação interrompida", errno);
    if (onde) {
      ::unlink(p.tmp.c_str());
      continue;
    }
    const size_t slash = p.path->find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : p.path->substr(0, slash);
    if (std::find(pastas.begin(), pastas.end(), dir) == pastas.end()) pastas.push_back(dir);
  }
  // The renames themselves are on disk once their folders are.
  for (const std::string& dir : pastas) {
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
      ::fsync(dfd);
      ::close(dfd);
    }
  }
  if (onde)
    throw EFCreateError("Não foi possível gravar o arquivo \"" + *onde + "\": " + falha +
                        (erro ? std::string(": ") + std::strerror(erro) : ""));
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

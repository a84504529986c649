#include "platform/rtl/Classes.h"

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

void SaveFileBytes(const std::string& path, const std::string& bytes) {
  // Written to a new file beside the target, flushed to disk and renamed over it: a failure or a
  // crash at any point leaves the previous file whole, never half a file.
  auto fail = [&](const std::string& why, int err) -> void {
    throw EFCreateError("Não foi possível gravar o arquivo \"" + path + "\": " + why +
                        (err ? std::string(": ") + std::strerror(err) : ""));
  };
  const size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  static std::atomic<unsigned> next{0};
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    tmp = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(++next);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) fail("não foi possível criar o arquivo temporário", errno);
  // A file replaced keeps its permissions; a new one gets the usual ones.
  struct stat st {};
  int err = ::stat(path.c_str(), &st) == 0 && ::fchmod(fd, st.st_mode & 07777) != 0 ? errno : 0;
  for (size_t done = 0; !err && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) err = n < 0 ? errno : EIO;
    else done += static_cast<size_t>(n);
  }
  if (!err && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  if (!err && std::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(tmp.c_str());
    fail("gravação interrompida", err);
  }
  // The rename itself is on disk once the folder is.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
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

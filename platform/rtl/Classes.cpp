#include "platform/rtl/Classes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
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
  // Written beside the target and renamed over it, so a failed write never leaves half a file.
  std::string tmp = path + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) throw EFCreateError("Não foi possível criar o arquivo \"" + path + "\": " + std::strerror(errno));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      std::remove(tmp.c_str());
      throw EFCreateError("Não foi possível gravar o arquivo \"" + path + "\"");
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    std::remove(tmp.c_str());
    throw EFCreateError("Não foi possível gravar o arquivo \"" + path + "\": " + std::strerror(err));
  }
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace rtl

/*
 * Fills stamps from stat and judges by the clock whether a stamp is old enough to rely on; a
 * failed stat leaves exists false.
 */
#include "platform/rtl/FileStamp.h"

#include <sys/stat.h>

#include <ctime>

namespace rtl {

FileStamp FileStamp::Of(const std::string& aPath) {
  FileStamp s;
  struct stat st {};
  if (::stat(aPath.c_str(), &st) != 0) return s;
  s.exists = true;
  s.regular = S_ISREG(st.st_mode);
  s.size = static_cast<std::int64_t>(st.st_size);
  s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.ctimeNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  s.inode = static_cast<std::uint64_t>(st.st_ino);
  s.device = static_cast<std::uint64_t>(st.st_dev);
  return s;
}

// Ages are compared in whole seconds: a file changed at second 100 counts as settled from second
// 103.
FileLook FileLook::Of(const std::string& aPath) {
  FileLook l;
  l.stamp = FileStamp::Of(aPath);
  // The change time moves with every change, and no one can set it back.
  l.settled = l.stamp.exists && static_cast<std::int64_t>(std::time(nullptr)) - l.stamp.ctimeNs / 1000000000 > 2;
  return l;
}

}  // namespace rtl

#pragma once
// What a file is on disk now (existence, size, modification time, identity), and values made
// from file contents kept by the process for as long as the contents are the same.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace rtl {

// Two stamps of one path differ when the file was written, replaced or removed in between (the
// change time moves with any change of the file, even one whose modification time was set back).
struct FileStamp {
  bool exists = false, regular = false;
  std::int64_t size = 0, mtimeNs = 0, ctimeNs = 0;
  std::uint64_t inode = 0, device = 0;
  bool operator==(const FileStamp&) const = default;
  // The file as it is now (a missing or unreadable path gives a stamp that does not exist).
  static FileStamp Of(const std::string& aPath);
};

// The stamp of a file taken just before a value is made from its bytes, and whether that stamp
// alone can later tell the file unchanged: only when the file's last change was well before the
// look. File times are coarser than the clock, so a file written again within the same tick can
// keep its size and times; such a file is read again at each use until its change is old.
struct FileLook {
  FileStamp stamp;
  bool settled = false;
  static FileLook Of(const std::string& aPath);
  // True when the file whose stamp is now `aNow` is surely what it was at this look.
  bool Unchanged(const FileStamp& aNow) const { return settled && aNow == stamp; }
};

// Values made from the contents of files (a parsed ini, a mapping), kept by the process: Get
// answers the value kept for the key while it was made from the same bytes, and otherwise makes
// it again. A text is compared whole, so a changed file is never answered from what was kept. A
// failure to make a value keeps nothing.
template <typename T>
class FileValues {
 public:
  std::shared_ptr<const T> Get(const std::string& aKey, const std::string& aBytes, const std::function<T()>& aMake) {
    {
      std::lock_guard<std::mutex> lock(fMutex);
      auto it = fValues.find(aKey);
      if (it != fValues.end() && it->second.first == aBytes) return it->second.second;
    }
    auto value = std::make_shared<const T>(aMake());
    if (aBytes.size() > kMaxBytes) return value;
    std::lock_guard<std::mutex> lock(fMutex);
    if (fValues.size() >= kMaxValues) fValues.clear();
    fValues[aKey] = {aBytes, value};
    return value;
  }

 private:
  // A few dozen configuration files of some kilobytes are kept; a bigger file is made each time.
  static constexpr std::size_t kMaxValues = 64, kMaxBytes = std::size_t{1} << 20;
  std::mutex fMutex;
  std::unordered_map<std::string, std::pair<std::string, std::shared_ptr<const T>>> fValues;
};

}  // namespace rtl

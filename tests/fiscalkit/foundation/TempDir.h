#pragma once
// A temporary folder for one test, removed with it; also the host folder while it lives.
#include <string>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  // The folder, with a trailing "/".
  const std::string& Path() const { return path_; }
  // Writes a file under the folder and answers its path.
  std::string Write(const std::string& name, const std::string& content) const;
  // The content of a file under the folder ("" when missing).
  std::string Read(const std::string& name) const;

 private:
  std::string path_;
};

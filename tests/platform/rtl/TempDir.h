/*
 * Creates a uniquely named folder with mkdtemp and deletes it with its contents in the destructor,
 * ignoring errors; if creation failed, path_ is empty and nothing is removed.
 */
#pragma once
// A private temporary folder removed with the test.
#include <cstdlib>
#include <filesystem>
#include <string>

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "korda-rtl-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data()) ? tmpl : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

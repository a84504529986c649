#pragma once
// Sets the process locale for a test's scope (the ERP runs under pt_BR) to the first of the names the
// machine has, and puts the one before back at the end of the scope.

#include <clocale>
#include <initializer_list>
#include <string>

namespace test_support {

class ScopedLocale {
 public:
  explicit ScopedLocale(std::initializer_list<const char*> names) {
    for (const char* name : names)
      if (std::setlocale(LC_ALL, name)) {
        used_ = name;
        break;
      }
  }
  ~ScopedLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

  // The name that took, or nullptr when the machine has none of them.
  const char* Used() const { return used_; }
  const std::string& Saved() const { return saved_; }

 private:
  std::string saved_ = std::setlocale(LC_ALL, nullptr);
  const char* used_ = nullptr;
};

}  // namespace test_support

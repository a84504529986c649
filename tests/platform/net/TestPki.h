#pragma once
// One throw-away set of test certificates per test process, in its own temp folder.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/crypto/TestCertificates.h"

inline const crypto::TestCertificateFiles& TestPki() {
  static std::string dir;
  static crypto::TestCertificateFiles files = [] {
    char tmpl[] = "/tmp/korda-net-pki-XXXXXX";
    dir = mkdtemp(tmpl);
    std::atexit([] { std::filesystem::remove_all(dir); });
    return crypto::WriteTestCertificates(crypto::MakeTestCertificates("1234"), dir);
  }();
  return files;
}

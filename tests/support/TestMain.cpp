// The tests' main: like the ERP's desktop program, the process takes the locale its environment
// names (pt_BR in Brazil), so text and numbers are checked not to depend on it.
//
// Each test process also gets a temporary folder of its own (TMPDIR, which the module's temporary
// files and the programs it runs follow), removed when it ends: the runner starts every test as its
// own process, many at once, and two tests writing the module's fixed temporary names (an export
// file, a print kept before it is mailed) in one shared folder would read each other's files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <string>

namespace {

std::string PastaTemporariaPropria() {
  const char* base = std::getenv("TMPDIR");
  std::string modelo = std::string(base && *base ? base : "/tmp") + "/korda-teste-XXXXXX";
  if (::mkdtemp(modelo.data()) == nullptr) return {};
  ::setenv("TMPDIR", modelo.c_str(), 1);
  // Tests that write the temporary folder as a placeholder find it here, whatever TMPDIR they set.
  ::setenv("KORDA_TESTE_TEMP", modelo.c_str(), 1);
  return modelo;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::locale::global(std::locale(""));
  } catch (const std::exception&) {
    std::setlocale(LC_ALL, "");
  }
  const std::string temporaria = PastaTemporariaPropria();
  testing::InitGoogleMock(&argc, argv);
  const int r = RUN_ALL_TESTS();
  if (!temporaria.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(temporaria, ec);
  }
  return r;
}

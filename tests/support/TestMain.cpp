// The tests' main: like the ERP's desktop program, the process takes the locale its environment
// names (pt_BR in Brazil), so text and numbers are checked not to depend on it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <locale>

int main(int argc, char** argv) {
  try {
    std::locale::global(std::locale(""));
  } catch (const std::exception&) {
    std::setlocale(LC_ALL, "");
  }
  testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}

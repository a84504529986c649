/*
 * Gives the tests one temporary log folder, made on the first call of LogDir and kept in a static,
 * so writers and readers share a path. A global googletest environment points the library at it
 * before the tests run and deletes it afterwards.
 */
#include "LogFolderEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizPaths.h"

namespace fs = std::filesystem;

namespace kitcodes_test {

const std::string& LogDir() {
  static const std::string dir = [] {
    std::string tmpl = (fs::temp_directory_path() / "kitcodes-XXXXXX").string();
    const char* made = mkdtemp(tmpl.data());
    return std::string(made ? made : tmpl.c_str()) + "/";
  }();
  return dir;
}

std::string ReadLog(const std::string& aFile) {
  std::ifstream in(LogDir() + aFile, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void ClearLogs() {
  for (const auto& e : fs::directory_iterator(LogDir())) fs::remove(e.path());
}

namespace {
// Sends every log (also of exceptions raised without a folder) to the temporary folder.
class LogFolderEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    vizPaths::SetHostDir(LogDir());
    vizMDFe::SetDiretorioLogErro(LogDir());
  }
  void TearDown() override {
    // With an error code, a failed removal does not throw at the end of the run.
    std::error_code ec;
    fs::remove_all(LogDir(), ec);
  }
};
// Registration happens during static initialisation, before the tests start; googletest owns and
// deletes the object.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new LogFolderEnvironment);
}  // namespace

}  // namespace kitcodes_test

// The tests' main: like the ERP's desktop program, the process takes the locale its environment
// names (pt_BR in Brazil), so text and numbers are checked not to depend on it.
//
// Each test process also gets a temporary folder of its own (TMPDIR, which the module's temporary
// files and the programs it runs follow), removed when it ends: the runner starts every test as its
// own process, many at once, and two tests writing the module's fixed temporary names (an export
// file, a print kept before it is mailed) in one shared folder would read each other's files.
//
// In a program that links the fiscal kit, each test also gets a working folder of its own in that
// temporary folder: the kit's components create there the folders and files they are given none
// of (Log/, LogErro/, XmlDestinatario/, the log of an exception raised without a folder, the
// stored-values key), and the e-document controller keeps there the components' ini files it
// reads and completes, which by default go beside the program, into the build tree, where tests
// run side by side would share and remove each other's files. A test that sets its own folders
// (TempDir, a component's settings, the controller's folder) still has them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <string>
#include <utility>

// The kit's settings of the working folder and of the MDF-e family's log folder (kept for the
// process once used), and the e-document controller's folder of the ini files: weak, so a program
// without them links without them.
namespace vizPaths {
[[gnu::weak]] void SetWorkDir(const std::string& aDir);
}
namespace vizMDFe {
[[gnu::weak]] void ResetDiretorioLogErro();
}
namespace U_ControleEdoc {
[[gnu::weak]] void DefinirDiretorioConfiguracao(const std::string& aDiretorio);
}

namespace {

// Gives each test the kit's working folder "trabalho-<n>/" in the process's temporary folder, and
// removes it (with what the test left there) when the test ends.
class PastaDeTrabalhoPorTeste : public testing::EmptyTestEventListener {
 public:
  explicit PastaDeTrabalhoPorTeste(std::string aBase) : base_(std::move(aBase)) {}
  void OnTestStart(const testing::TestInfo&) override {
    pasta_ = base_ + "/trabalho-" + std::to_string(++n_) + "/";
    std::error_code ec;
    std::filesystem::create_directories(pasta_, ec);
    Aplicar(pasta_);
  }
  void OnTestEnd(const testing::TestInfo&) override {
    Aplicar("");
    std::error_code ec;
    std::filesystem::remove_all(pasta_, ec);
  }

 private:
  static void Aplicar(const std::string& aPasta) {
    vizPaths::SetWorkDir(aPasta);
    if (vizMDFe::ResetDiretorioLogErro) vizMDFe::ResetDiretorioLogErro();
    if (U_ControleEdoc::DefinirDiretorioConfiguracao) U_ControleEdoc::DefinirDiretorioConfiguracao(aPasta);
  }
  std::string base_, pasta_;
  int n_ = 0;
};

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
  if (vizPaths::SetWorkDir && !temporaria.empty())
    testing::UnitTest::GetInstance()->listeners().Append(new PastaDeTrabalhoPorTeste(temporaria));
  const int r = RUN_ALL_TESTS();
  if (!temporaria.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(temporaria, ec);
  }
  return r;
}

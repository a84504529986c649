// The managers' ini files and printer list.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "edoc/common/ConfiguracaoEdoc.h"
#include "edoc/common/ProgressoEdoc.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/StdCtrls.h"

namespace {

namespace fs = std::filesystem;

// A private folder that also stands in for the user's temporary folder.
struct ConfiguracaoEdoc : ::testing::Test {
  fs::path pasta;
  std::string tmpAnterior;
  bool tinhaTmp = false;
  // The folder name is worked out before TMPDIR changes, so it lies inside the real temporary
  // folder, and the process id keeps parallel runs apart.
  void SetUp() override {
    pasta = fs::temp_directory_path() / ("edoc-config-" + std::to_string(::getpid()));
    fs::create_directories(pasta);
    // The old value is copied into a string because the pointer from getenv may not survive the
    // setenv below.
    if (const char* t = std::getenv("TMPDIR")) {
      tinhaTmp = true;
      tmpAnterior = t;
    }
    ::setenv("TMPDIR", pasta.c_str(), 1);
  }
  // A variable that was absent is removed again rather than set to an empty text, which later code
  // would see as present.
  void TearDown() override {
    if (tinhaTmp)
      ::setenv("TMPDIR", tmpAnterior.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    fs::remove_all(pasta);
  }
  std::string Pasta() const { return pasta.string() + "/"; }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next call reads it.
  void Escreve(const std::string& nome, const std::string& texto) { std::ofstream(pasta / nome) << texto; }
  // Gives the bytes as they stand, CR LF included; a file that can't be opened gives an empty
  // string.
  std::string Le(const std::string& nome) {
    std::ifstream f(pasta / nome);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
};

TEST_F(ConfiguracaoEdoc, MissingQueryKeysAreWrittenWithTheirDefaults) {
  struct Caso {
    const char* texto;  // nullptr: no file
    int intervalo, tentativas;
  } casos[] = {
      {nullptr, 5000, 2},
      {"[Outra]\r\nX=1\r\n", 5000, 2},
      {"[NFe]\r\nNumeroTentativas=4\r\n", 5000, 4},
      {"[NFe]\r\nIntervaloConsulta=800\r\nNumeroTentativas=3\r\n", 800, 3},
  };
  // The cases share one folder, so each starts by removing the file; otherwise keys written by the
  // previous round would be found instead of defaulted. With only NumeroTentativas=4 in the file,
  // the 4 is kept and just the interval falls back to 5000.
  for (const auto& c : casos) {
    fs::remove(pasta / "nfeConfig.ini");
    if (c.texto) Escreve("nfeConfig.ini", c.texto);
    Edoc::TConfiguracaoConsulta cfg = Edoc::lerConfiguracaoConsultaNFe(Pasta());
    EXPECT_EQ(cfg.IntervaloConsulta, c.intervalo) << (c.texto ? c.texto : "sem arquivo");
    EXPECT_EQ(cfg.NumeroTentativas, c.tentativas);
    // The file now holds both keys, and whatever else it held.
    rtl::TMemIniFile ini((pasta / "nfeConfig.ini").string());
    // The empty default makes a key that was not written differ from its expected number.
    EXPECT_EQ(ini.ReadString("NFe", "IntervaloConsulta", ""), std::to_string(c.intervalo));
    EXPECT_EQ(ini.ReadString("NFe", "NumeroTentativas", ""), std::to_string(c.tentativas));
    if (c.texto && std::string(c.texto).find("Outra") != std::string::npos) {
      EXPECT_EQ(ini.ReadString("Outra", "X", ""), "1");
    }
  }
  // A value that is no number is said, and the file stays as it was.
  Escreve("nfeConfig.ini", "[NFe]\r\nIntervaloConsulta=5s\r\n");
  try {
    Edoc::lerConfiguracaoConsultaNFe(Pasta());
    ADD_FAILURE();
  } catch (const rtl::Exception& e) {
    EXPECT_NE(e.Message().find("IntervaloConsulta"), std::string::npos) << e.Message();
  }
  // NumeroTentativas is missing here too, yet its default must not be written once the other key
  // is refused.
  EXPECT_EQ(Le("nfeConfig.ini"), "[NFe]\r\nIntervaloConsulta=5s\r\n");
}

TEST_F(ConfiguracaoEdoc, PrinterChoiceLivesInTheTemporaryFolder) {
  EXPECT_EQ(Edoc::lerImpressoraEdoc(), "");
  Edoc::gravarImpressoraEdoc("Expedição 2");
  // In the user's own folder inside the temporary one.
  EXPECT_EQ(Edoc::GetNomeDiretorioTemp(), Pasta() + "korda-" + std::to_string(::geteuid()) + "/");
  // Read through the ini class first, so that a writer and a reader agreeing on a wrong section or
  // key would still fail.
  rtl::TMemIniFile ini(Edoc::GetNomeDiretorioTemp() + "eDOC.ini");
  EXPECT_EQ(ini.ReadString("NFe", "Printer", ""), "Expedição 2");
  EXPECT_EQ(Edoc::lerImpressoraEdoc(), "Expedição 2");
}

TEST(ImpressorasEdoc, AnEmptyItemOnlyWhenThereArePrinters) {
  ui::TComboBox combo(nullptr);
  // This leftover item shows that the list is emptied even when there is no printer to put in it.
  combo.Items.Add("antigo");
  Edoc::preencherImpressoras(combo, {});
  EXPECT_EQ(combo.Items.Count(), 0);
  Edoc::preencherImpressoras(combo, {"Expedição", "Fiscal"});
  // Stops the test on a wrong count, since the lines below index up to item 2.
  ASSERT_EQ(combo.Items.Count(), 3);
  EXPECT_EQ(combo.Items.Strings(0), "Expedição");
  EXPECT_EQ(combo.Items.Strings(1), "Fiscal");
  EXPECT_EQ(combo.Items.Strings(2), "");
}

}  // namespace

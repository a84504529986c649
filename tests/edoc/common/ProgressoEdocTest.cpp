// The managers' progress log, the error-answer check and the server date.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "edoc/common/ProgressoEdoc.h"
#include "erpdb/Fixture.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"

namespace {

// A scripted user, in place for the life of the object.
struct Usuario {
  std::shared_ptr<ui::ScriptedUiDriver> driver = std::make_shared<ui::ScriptedUiDriver>();
  std::shared_ptr<ui::UiDriver> anterior = ui::Application()->SetDriver(driver);
  ~Usuario() { ui::Application()->SetDriver(anterior); }
};

struct LogProgresso : ::testing::Test {
  erpdb::Fixture fx{"Data_Base", false};
  ui::TRichEdit rich{nullptr};
  Edoc::TLogProgresso log{rich};
  void Pais(const std::string& codigo) {
    fx.Exec({"DELETE FROM KORDA.CONFIG_KORDA",
             "INSERT INTO KORDA.CONFIG_KORDA (ATIVA_LOG_AUDITORIA, CODIGO_PAIS_EMPRESA) VALUES (0, " + codigo + ")"});
  }
};

TEST_F(LogProgresso, EveryColourButBlackIsBold) {
  struct Caso {
    ui::TColor cor;
    bool negrito;
  } casos[] = {{ui::clBlack, false}, {ui::clGreen, true}, {ui::clRed, true}, {ui::clBlue, true}};
  for (const auto& c : casos) log.exibirLog("linha " + ui::ColorToString(c.cor), c.cor);
  ASSERT_EQ(rich.Lines().size(), std::size(casos));
  for (std::size_t i = 0; i < std::size(casos); ++i) {
    EXPECT_EQ(rich.Lines()[i].Text, "linha " + ui::ColorToString(casos[i].cor));
    EXPECT_EQ(rich.Lines()[i].Color, casos[i].cor);
    EXPECT_EQ(rich.Lines()[i].Bold, casos[i].negrito) << i;
  }
}

// Every non-empty line, whatever its colour, is repeated in the dialog (before, only red ones).
TEST_F(LogProgresso, CountryCode5860RepeatsEveryLineInADialog) {
  Pais("5860");
  Usuario u;
  // An empty line stays in the log only.
  log.exibirLog("", ui::clRed);
  log.exibirLog("", ui::clBlack);
  EXPECT_TRUE(u.driver->Messages().empty());
  log.exibirLog("Gerando TX2", ui::clBlack);
  log.exibirLog("NFe autorizada", ui::clGreen);
  log.exibirLog("Rejeição 204", ui::clRed);
  const std::string a = std::string(Edoc::kAvisoErroLog) + "\r";
  EXPECT_EQ(u.driver->Messages(),
            (std::vector<std::string>{a + "Gerando TX2", a + "NFe autorizada", a + "Rejeição 204"}));
  EXPECT_EQ(rich.Lines().size(), 5u);
}

TEST_F(LogProgresso, OtherCountriesSeeNoDialog) {
  for (const char* pais : {"1058", "NULL"}) {
    Pais(pais);
    Usuario u;
    log.exibirLog("Rejeição", ui::clRed);
    EXPECT_TRUE(u.driver->Messages().empty()) << pais;
  }
}

TEST(ValidaException, ErrorAnswersRaiseClassAndMessage) {
  struct Caso {
    const char* retorno;
    const char* delimitador;
    bool erro;
    const char* mensagem;
  } casos[] = {
      {"EXCEPTION|EvizException|Falha na conexão", "|", true, "EvizException Falha na conexão"},
      {"Retorno: exception;EErro;texto;com;mais", ";", true, "EErro texto;com;mais"},
      // No second delimiter: empty class, the rest is the message.
      {"Exception|sem classe", "|", true, " sem classe"},
      // Before any parameters were loaded the delimiter is empty: nothing is cut.
      {"EXCEPTION x", "", true, " EXCEPTION x"},
      {"OK|Autorizado|texto", "|", false, ""},
      {"", "|", false, ""},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(Edoc::validaExceptionSemRetornarExcecao(c.retorno), c.erro) << c.retorno;
    if (!c.erro) {
      EXPECT_NO_THROW(Edoc::validaException(c.retorno, c.delimitador)) << c.retorno;
      continue;
    }
    try {
      Edoc::validaException(c.retorno, c.delimitador);
      ADD_FAILURE() << c.retorno;
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.Message(), c.mensagem) << c.retorno;
    }
  }
}

TEST(DataServidor, ServerClockAndItsFixedFailure) {
  {
    erpdb::Fixture fx("Data_Base", false);
    double agora = Edoc::fDataServidor();
    EXPECT_GT(agora, 40000.0);
    EXPECT_NEAR(Edoc::ServerDate(), agora, 1.0 / 24);
  }
  // Without the session's connection.
  try {
    Edoc::fDataServidor();
    ADD_FAILURE();
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), "Erro ao buscar a Data Servidor");
  }
  EXPECT_ANY_THROW(Edoc::ServerDate());
  std::string temp = Edoc::GetNomeDiretorioTemp();
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), '/');
}

// The module's fixed-name temporary files (prints of invoices, exports, the printer settings) go to
// a folder of the user's own inside the system's temporary folder, readable by him alone: another
// user of the machine can neither read them nor put a link in the folder's place.
TEST(DiretorioTemp, AFolderOfTheUsersOwn) {
  const char* antes = std::getenv("TMPDIR");
  const std::string anterior = antes ? antes : "";
  char modelo[] = "/tmp/korda-pasta-XXXXXX";
  ASSERT_NE(::mkdtemp(modelo), nullptr);
  const std::string base = modelo;
  ::setenv("TMPDIR", base.c_str(), 1);
  const std::string esperado = base + "/korda-" + std::to_string(::geteuid()) + "/";
  auto modo = [](const std::string& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0u;
  };

  EXPECT_EQ(Edoc::GetNomeDiretorioTemp(), esperado);
  EXPECT_EQ(modo(esperado), 0700u);
  std::ofstream(esperado + "eDOC.ini") << "[Impressora]\n";
  // Found again, with what it holds.
  EXPECT_EQ(Edoc::GetNomeDiretorioTemp(), esperado);
  EXPECT_TRUE(std::filesystem::exists(esperado + "eDOC.ini"));
  // A folder others could read is closed again.
  ::chmod(esperado.c_str(), 0755);
  EXPECT_EQ(Edoc::GetNomeDiretorioTemp(), esperado);
  EXPECT_EQ(modo(esperado), 0700u);
  // A link in its place is never followed: no folder, and the link's target gets nothing.
  std::filesystem::remove_all(esperado);
  const std::string alvo = base + "/alvo";
  std::filesystem::create_directory(alvo);
  ::chmod(alvo.c_str(), 0755);
  std::filesystem::create_directory_symlink(alvo, base + "/korda-" + std::to_string(::geteuid()));
  EXPECT_EQ(Edoc::GetNomeDiretorioTemp(), "");
  EXPECT_TRUE(std::filesystem::is_empty(alvo));
  EXPECT_EQ(modo(alvo), 0755u);

  if (antes) ::setenv("TMPDIR", anterior.c_str(), 1); else ::unsetenv("TMPDIR");
  std::filesystem::remove_all(base);
}

}  // namespace

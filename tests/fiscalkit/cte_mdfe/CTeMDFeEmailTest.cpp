// The e-mail test of the CT-e and MDF-e components is one routine; each kind keeps its message for
// a setting that is missing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fiscalkit/cte_mdfe/TvizCTe.h"
#include "fiscalkit/cte_mdfe/TvizMDFe.h"

namespace {

struct TCasoEmail {
  const char* tipo;
  std::function<std::string(const std::function<void(vizSettings::TvizEmailSettingsBase&)>&)> testar;
  const char* semUsuario;
};

template <class C>
std::string Testar(const std::function<void(vizSettings::TvizEmailSettingsBase&)>& preencher) {
  C c;
  auto& m = c.EmailSettings();
  preencher(m);
  const std::string r = c.TestarEmailConfig();
  // The configured subject and text come back after the test message.
  EXPECT_EQ(m.Assunto, "assunto");
  EXPECT_EQ(m.Mensagem, "mensagem");
  return r;
}

TEST(CTeMDFeEmail, AMissingSettingIsNamedInTheKindsOwnWords) {
  const TCasoEmail casos[] = {
      {"CT-e", Testar<vizCTe::TvizCTe>,
       "Erro ao testar configurações de email: O campo \"Usuario\" da configuração de e-mail está vazio."},
      {"MDF-e", Testar<vizMDFe::TvizMDFe>,
       "Erro ao testar configurações de email: O campo Usuário da configuração de e-mail está vazio."}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.tipo);
    EXPECT_EQ(caso.testar([](vizSettings::TvizEmailSettingsBase& m) {
      m.ServidorSmtp = "smtp";
      m.Porta = 25;
      m.Senha = "s";
      m.Assunto = "assunto";
      m.Mensagem = "mensagem";
    }),
              caso.semUsuario);
  }
}

}  // namespace

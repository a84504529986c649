// The NFC-e component registered by the module: the maker every road asks (the controller, the
// native manager, the invoice list) hands out the in-process component, whose templates folder
// holds the DANFCE the module ships; the controller's configuration of every component.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "edoc/common/ComponentesFiscais.h"
#include "edoc/control/ComponenteCTeNativo.h"
#include "edoc/control/ComponenteNFeNativo.h"
#include "edoc/control/U_ControleEdoc.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "module/ComponentesImpressao.h"
#include "tests/fiscalkit/foundation/TempDir.h"

TEST(ComponentesImpressao, TheRegisteredNFCeComponentFindsTheShippedDanfce) {
  Edoc::RegistrarComponenteNFCe(nullptr);
  // None registered: said, not a null component.
  EXPECT_THAT([] { Edoc::NovoComponenteNFCe(); },
              testing::ThrowsMessage<std::exception>(testing::StrEq("Componente NFC-e não disponível nesta instalação.")));
  KordaEdoc::RegistrarComponenteNFCeNativo();
  auto c = Edoc::NovoComponenteNFCe();
  ASSERT_NE(dynamic_cast<KordaEdoc::TComponenteNFCeNativo*>(c.get()), nullptr);
  // The templates folder of a component beside the module's files: its DANFCE is there.
  vizPaths::SetHostDir(KORDA_BINARY_DIR);
  const std::string danfce = c->GetDiretorioTemplates() + "Danfce/retrato.rtm";
  vizPaths::SetHostDir("");
  EXPECT_TRUE(std::filesystem::is_regular_file(danfce)) << danfce;
  Edoc::RegistrarComponenteNFCe(nullptr);
}

// Every component the manager runs reads the company certificate's authorities and revocation list
// from the file beside the host through which the controller configures it, and keeps them when
// it writes its file (before, the MDF-e read neither from "mdfeConfig.ini", so a revoked
// certificate still signed its manifests). A file without them leaves them empty: nothing checked.
TEST(ComponentesImpressao, TheControllerGivesEveryComponentItsRevocationList) {
  TempDir tmp;
  U_ControleEdoc::DefinirDiretorioConfiguracao(tmp.Path());
  U_ControleEdoc::LiberarParametrosEdoc();
  struct Caso {
    const char* arquivo;
    const char* secao;
    std::function<std::pair<std::string, std::string>()> configurar;  // the two members as configured
    std::function<void(const std::string&)> gravar;
  };
  U_ControleEdoc::TComponenteNFeNativo nfe;
  U_ControleEdoc::TComponenteCTeNativo cte;
  U_ControleEdoc::TComponenteMDFeNativo mdfe;
  KordaEdoc::TComponenteNFCeNativo nfce;
  auto par = [](const auto& c) { return std::make_pair(c.ArquivoCACertificado, c.ArquivoListaRevogacao); };
  const Caso casos[] = {
      {"nfeConfig.ini", "NFE",
       [&] {
         U_ControleEdoc::configurarComponenteNFe(nfe);
         return par(nfe.Componente());
       },
       [&](const std::string& f) { nfe.Componente().SaveConfig(f); }},
      {"cteConfig.ini", "CTE",
       [&] {
         U_ControleEdoc::configurarComponenteCTe(cte);
         return par(cte.Componente());
       },
       [&](const std::string& f) { cte.Componente().SaveConfig(f); }},
      {"mdfeConfig.ini", "MDFE",
       [&] {
         U_ControleEdoc::configurarComponenteMDFe(mdfe);
         return par(mdfe.Componente());
       },
       [&](const std::string& f) { mdfe.Componente().SaveConfig(f); }},
      {"nfceConfig.ini", "NFCE",
       [&] {
         U_ControleEdoc::configurarComponenteNFCe(nfce);
         return par(nfce.Componente());
       },
       [&](const std::string& f) { nfce.Componente().SaveConfig(f); }},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.arquivo);
    const std::string secao = std::string("[") + k.secao + "]\r\nAtualizarArquivoServidores=0\r\n";
    tmp.Write(k.arquivo, secao +
                             "ArquivoCACertificado=certificados/ac.pem\r\n"
                             "ArquivoListaRevogacao=certificados/ac.crl\r\n");
    EXPECT_EQ(k.configurar(), std::make_pair(std::string("certificados/ac.pem"), std::string("certificados/ac.crl")));
    k.gravar(tmp.Path() + "gravado.ini");
    const std::string gravado = tmp.Read("gravado.ini");
    EXPECT_NE(gravado.find("ArquivoCACertificado=certificados/ac.pem"), std::string::npos) << gravado;
    EXPECT_NE(gravado.find("ArquivoListaRevogacao=certificados/ac.crl"), std::string::npos) << gravado;
    tmp.Write(k.arquivo, secao);
    EXPECT_EQ(k.configurar(), std::make_pair(std::string(), std::string()));
  }
  U_ControleEdoc::DefinirDiretorioConfiguracao("");
}

// The NFC-e component registered by the module: the maker every road asks (the controller, the
// native manager, the invoice list) hands out the in-process component, whose templates folder
// holds the DANFCE the module ships; the controller's configuration of every component.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
  auto conferir = [&](const char* aArquivo, const char* aSecao, auto& aAdaptador, auto aConfigurar) {
    SCOPED_TRACE(aArquivo);
    auto& c = aAdaptador.Componente();
    const std::string secao = std::string("[") + aSecao + "]\r\nAtualizarArquivoServidores=0\r\n";
    tmp.Write(aArquivo, secao +
                            "ArquivoCACertificado=certificados/ac.pem\r\n"
                            "ArquivoListaRevogacao=certificados/ac.crl\r\n");
    aConfigurar(aAdaptador);
    EXPECT_EQ(c.ArquivoCACertificado, "certificados/ac.pem");
    EXPECT_EQ(c.ArquivoListaRevogacao, "certificados/ac.crl");
    c.SaveConfig(tmp.Path() + "gravado.ini");
    const std::string gravado = tmp.Read("gravado.ini");
    EXPECT_NE(gravado.find("ArquivoCACertificado=certificados/ac.pem"), std::string::npos) << gravado;
    EXPECT_NE(gravado.find("ArquivoListaRevogacao=certificados/ac.crl"), std::string::npos) << gravado;
    tmp.Write(aArquivo, secao);
    aConfigurar(aAdaptador);
    EXPECT_EQ(c.ArquivoCACertificado, "");
    EXPECT_EQ(c.ArquivoListaRevogacao, "");
  };
  U_ControleEdoc::TComponenteNFeNativo nfe;
  conferir("nfeConfig.ini", "NFE", nfe, U_ControleEdoc::configurarComponenteNFe);
  U_ControleEdoc::TComponenteCTeNativo cte;
  conferir("cteConfig.ini", "CTE", cte, U_ControleEdoc::configurarComponenteCTe);
  U_ControleEdoc::TComponenteMDFeNativo mdfe;
  conferir("mdfeConfig.ini", "MDFE", mdfe, U_ControleEdoc::configurarComponenteMDFe);
  KordaEdoc::TComponenteNFCeNativo nfce;
  conferir("nfceConfig.ini", "NFCE", nfce, U_ControleEdoc::configurarComponenteNFCe);
  U_ControleEdoc::DefinirDiretorioConfiguracao("");
}

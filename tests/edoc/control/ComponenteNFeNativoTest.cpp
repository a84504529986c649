#include <gtest/gtest.h>

#include "edoc/control/ComponenteNFeNativo.h"
#include "edoc/control/U_ControleEdoc.h"
#include "fiscalkit/foundation/vizExceptions.h"
#include "tests/fiscalkit/foundation/TempDir.h"

namespace {

// The controller hands out the in-process component and configures it from "nfeConfig.ini".
TEST(ComponenteNFeNativo, RegisteredAndConfiguredByTheController) {
  TempDir tmp;
  tmp.Write("nfeConfig.ini", "[NFE]\r\nUF=RS\r\nAmbiente=1\r\nAtualizarArquivoServidores=0\r\n");
  U_ControleEdoc::DefinirDiretorioConfiguracao(tmp.Path());
  U_ControleEdoc::RegistrarComponenteNFeNativo();
  auto c = Edoc::NovoComponenteNFe();
  U_ControleEdoc::configurarComponenteNFe(*c);
  auto& nfe = dynamic_cast<U_ControleEdoc::TComponenteNFeNativo&>(*c).Componente();
  EXPECT_EQ(nfe.UF(), "RS");
  EXPECT_EQ(nfe.Ambiente, vizNFeUtils::akProducao);
  EXPECT_FALSE(nfe.AtualizarArquivoServidores);
  EXPECT_THROW(c->ExportarDanfe("1", "<NFe/>", false, tmp.Path() + "d.pdf", 1, ""), vizNFe::EvizNFeException);
  U_ControleEdoc::DefinirDiretorioConfiguracao("");
  Edoc::RegistrarComponenteNFe({});
}

}  // namespace

// The NFC-e component registered by the module: the maker every road asks (the controller, the
// native manager, the invoice list) hands out the in-process component, whose templates folder
// holds the DANFCE the module ships.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "edoc/common/ComponentesFiscais.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "module/ComponentesImpressao.h"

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

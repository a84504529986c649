#pragma once
// The tour's CT-e folder: the official 4.00 schemas with the shipped mapping, throw-away
// certificates, the tax authority's CT-e peer and its server lists, and a 4.00 component set up on
// it. Only with the tests' peers built.
#if KORDA_DEMO_SEFAZ
#include <filesystem>
#include <memory>
#include <string>

#include "fiscalkit/cte_mdfe/TvizCTe.h"
#include "platform/crypto/TestCertificates.h"
#include "peers/SefazCTePeer.h"

namespace host {

struct CTeLocal {
  std::filesystem::path base, esquemasOficiais;
  crypto::TestCertificateFiles certs;
  std::unique_ptr<peers::SefazCTePeer> sefaz;

  // Empties aPasta (made absolute) and fills it.
  explicit CTeLocal(const std::filesystem::path& aPasta);
  // A 4.00 component of the carrier of state aUf and tax number aCnpj for this folder.
  void Configurar(vizCTe::TvizCTe& c, const std::string& aUf, const std::string& aCnpj) const;
};

}  // namespace host
#endif

#pragma once
// What the tour's NFC-e component steps share: a folder with the converter dictionaries, the
// PL_009_V4 schemas, test certificates and the tax authority's NFC-e services played in-process,
// and the component set up on it (manual 6.0, homologation CSC). Only with the tests' peers built.
#if KORDA_DEMO_SEFAZ
#include <filesystem>
#include <memory>
#include <string>

#include "fiscalkit/nfce/TvizNFCe.h"
#include "platform/crypto/TestCertificates.h"
#include "peers/SefazPeer.h"

namespace host {

struct NFCeLocal {
  // Empties aBase and fills it; the recipient files go to aPasta. aOpcoes: how the peer answers
  // (its certificates, schemas and the CSC are set here).
  NFCeLocal(const std::filesystem::path& aBase, const std::filesystem::path& aPasta, const std::string& aCnpj,
            const std::string& aUf, peers::SefazPeerOptions aOpcoes = {});

  std::filesystem::path base;
  crypto::TestCertificateFiles arquivos;
  std::unique_ptr<peers::SefazPeer> sefaz;
  vizNFCe::TvizNFCe c;
};

}  // namespace host
#endif

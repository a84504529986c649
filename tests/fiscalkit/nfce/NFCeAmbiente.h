#pragma once
// What the NFC-e component tests share: a host folder with the converter dictionaries, throw-away
// certificates and server lists (QR and key-query addresses), a configured component, signed
// coupons, and the tax authority's loopback peer.
#include <memory>
#include <string>

#include "NFCeFixture.h"
#include "fiscalkit/nfce/TvizNFCe.h"
#include "platform/crypto/TestCertificates.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "peers/SefazPeer.h"

namespace nfceteste {

inline const std::string kCSC = "CSC0123456789ABCDEF";
inline const std::string kUrlChave = "https://www.homologacao.nfce.fazenda.sp.gov.br/consulta?a=1&b=2";

// The coupon's TX2 lines without the supplement values the component fills itself.
std::string Tx2(const nfce_fixture::Linhas& aLinhas);

struct Ambiente {
  TempDir tmp;
  crypto::TestCertificateFiles certs;
  vizNFCe::TvizNFCe c;
  std::unique_ptr<peers::SefazPeer> sefaz;
  Ambiente();
  // The lot converted under pl_009o.
  std::string Converter(const std::string& aTx2);
  // A signed two-item coupon numbered aNumero.
  std::string Assinada(int aNumero);
  // Starts the peer and points the server lists' services at it (QR addresses kept).
  peers::SefazPeer& IniciarSefaz(peers::SefazPeerOptions aOpcoes = {});
  // The same, the peer holding the coupons' CSC so that it recomputes every QR hash.
  peers::SefazPeer& IniciarSefazComCSC();
};

}  // namespace nfceteste

#pragma once
// What the NF-e component tests share: a host folder with the templates (converter dictionary),
// the schemas with "Mapping.txt", throw-away certificates, the tax authority's loopback peer with
// its server lists, a configured component and TX2 batches of numbered invoices.
#include <memory>
#include <string>

#include "fiscalkit/nfe/TvizNFe.h"
#include "platform/crypto/TestCertificates.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "peers/SefazPeer.h"

namespace nfeteste {

// One certificate set for the process (making RSA keys is the slow part).
const crypto::TestCertificateSet& Certificados();

// A host folder ready for the component.
struct Ambiente {
  TempDir tmp;
  crypto::TestCertificateFiles certs;
  std::unique_ptr<peers::SefazPeer> sefaz;
  Ambiente();
  // Starts the peer (with the options given; the loopback server certificate unless they name one)
  // and writes its server lists beside the host.
  peers::SefazPeer& IniciarSefaz(peers::SefazPeerOptions aOpcoes = {});
  // A component configured for this folder, SP, homologation, the company certificate.
  std::unique_ptr<vizNFe::TvizNFe> NovoComponente();
  // Configures a component made elsewhere the same way.
  void Configurar(vizNFe::TvizNFe& aComponente);
  std::string Pasta() const { return tmp.Path(); }
};

// TX2 of one invoice numbered aNumero (series 1, SP, the company of the certificates).
std::string Tx2Nota(int aNumero, const std::string& aExtras = "");
// TX2 of invoices aPrimeiro .. aPrimeiro + aQtde - 1.
std::string Tx2Lote(int aPrimeiro, int aQtde);
// The 44-digit keys of the infNFe elements of a batch text, in order.
std::vector<std::string> Chaves(const std::string& aXml);
// Sends invoices 1 .. aQtde as one batch and reads its receipt; their keys (empty and a test
// failure when the batch was not processed).
std::vector<std::string> Autorizar(vizNFe::TvizNFe& aComponente, int aQtde);
// Mail settings of the component for the SMTP sink on aPorta (recipient compras@cliente.com.br).
vizNFeUtils::TvizEmailSettings& ConfigurarEmail(vizNFe::TvizNFe& aComponente, int aPorta);
// How many private mail folders ("korda-mail-*") the temporary folder holds.
int PastasDeEmail();
// Runs xmllint --schema on the text; empty when valid, else its output.
std::string ValidarComXmllint(const std::string& aXml, const std::string& aEsquema, const std::string& aPasta);
// Runs xmlsec1 --verify on the text; empty when valid, else its output. With aNo, the signature that
// XPath selects.
std::string VerificarComXmlsec(const std::string& aXml, const std::string& aIdAttr, const std::string& aPasta,
                               const std::string& aNo = "");
// The same for the signature of the tax authority's event answer (the retEvento's), signed by the
// peer's server certificate.
std::string VerificarRetEventoComXmlsec(const std::string& aXml, const std::string& aPasta);

}  // namespace nfeteste

#pragma once
// A host folder for the MDF-e component: the 3.00 schemas with their mapping under
// "Esquemas/3.00a/", test certificates and the server lists.
#include <memory>
#include <string>

#include "fiscalkit/cte_mdfe/TvizMDFe.h"
#include "platform/crypto/TestCertificates.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "peers/SefazMDFePeer.h"

inline const std::string kEsquemasMDFe = std::string(KORDA_SCHEMA_DIR) + "/mdfe/v3.00";

struct AmbienteMDFe {
  TempDir tmp;
  crypto::TestCertificateFiles certs;
  std::unique_ptr<peers::SefazMDFePeer> sefaz;
  // With the peer, the lists name it for every service of every state (else an address nobody serves).
  explicit AmbienteMDFe(bool aComPeer = false);
  // A 3.00a component of this folder (SP), schema validation on, no server-list download.
  std::unique_ptr<vizMDFe::TvizMDFe> Componente();
  // Configures a component made elsewhere the same way.
  void Configurar(vizMDFe::TvizMDFe& c);
};

// A server list of the environment naming aBase for every service of every state.
std::string ListaServidoresMDFe(const std::string& aBase, bool aProducao);
// The TX2 of the manager's builder for a road manifest.
std::string Tx2Manifesto();
// xmlsec1 --verify of the text's signature of the element (trusting the test CA); "" when it verifies.
// With aNo, the signature that XPath selects (the authority's, in its answer).
std::string VerificarAssinaturaMDFe(const AmbienteMDFe& a, const std::string& aXml, const std::string& aElemento,
                                    const std::string& aNo = "");
// The signed manifest of the fixture TX2.
std::string ManifestoAssinado(vizMDFe::TvizMDFe& c);
// Sends the fixture manifest synchronously, expecting its authorisation; its protocol number.
std::string AutorizarManifesto(vizMDFe::TvizMDFe& c);
// E-mail settings that reach the SMTP sink of that port (recipient logistica@cliente.com.br, the
// DAMDFE attached), the DAMDFE template and a "Temp/" folder of the environment.
vizMDFeUtils::TvizEmailSettings& ConfigurarEmailMDFe(AmbienteMDFe& a, vizMDFe::TvizMDFe& c, int aPortaSmtp);
// xmllint --schema of a file against an MDF-e schema; "" when it validates.
std::string XmllintMDFe(const std::string& aArquivo, const std::string& aEsquema);
// The detail element of a signed event, with the manifest namespace, saved for xmllint; its path.
std::string DetalheEmArquivo(const AmbienteMDFe& a, const std::string& aEvento, const std::string& aElemento);
// The text between the first a and the next b ("" when a is missing).
inline std::string Entre(const std::string& s, const std::string& a, const std::string& b) {
  const auto i = s.find(a);
  if (i == std::string::npos) return {};
  const auto j = s.find(b, i + a.size());
  return s.substr(i + a.size(), j == std::string::npos ? std::string::npos : j - i - a.size());
}

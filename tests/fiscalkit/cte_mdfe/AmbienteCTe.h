#pragma once
// A host folder for the CT-e component against the tax authority's loopback peer: the 4.00
// schemas with their mapping, test certificates, the peer and its server lists.
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "fiscalkit/cte_mdfe/TvizCTe.h"
#include "platform/crypto/TestCertificates.h"
#include "tests/fiscalkit/foundation/TempDir.h"
#include "peers/SefazCTePeer.h"

inline const std::string kEsquemasCTe = std::string(KORDA_SCHEMA_DIR) + "/cte/v4.00";

struct AmbienteCTe {
  TempDir tmp;
  crypto::TestCertificateFiles certs;
  std::unique_ptr<peers::SefazCTePeer> sefaz;
  AmbienteCTe();
  // A 4.00 component of this folder, schema validation on, no server-list download.
  std::unique_ptr<vizCTe::TvizCTe> Componente();
  // Configures a component made elsewhere the same way.
  void Configurar(vizCTe::TvizCTe& c);
};

// Sends the road CT-e of the test data (key kChaveCTeTeste) to the peer; the protocol of its
// authorisation.
inline const std::string kChaveCTeTeste = "35261212345678000195570010000001231123456789";
std::string AutorizarCTeTeste(vizCTe::TvizCTe& c);
// The schema errors of a text against one schema of the 4.00 package, one a line ("" when valid).
std::string ValidarResposta(const std::string& aXml, const std::string& aEsquema);
// A correction letter's detail group (evCCeCTe) changing natOp to the value.
std::string CCeCTeTeste(const std::string& aValor);
// The component's mail to the loopback SMTP server of that port.
void ConfigurarEmailTeste(vizCTe::TvizCTe& c, int aPorta);
// The test data file's content.
std::string DadoCTe(const std::string& aNome);
// Runs a command; its output (stdout and stderr) and exit code.
std::pair<int, std::string> RodarComando(const std::string& aComando);
// xmlsec1 --verify of the text's signature of that element (trusting the test CA); "" when it verifies.
// With aNo, the signature that XPath selects (the authority's, in its answer).
std::string VerificarAssinaturaCTe(const AmbienteCTe& a, const std::string& aXml,
                                   const std::string& aElemento = "infCte", const std::string& aNo = "");
// The message of what the call throws, or "(sem erro)".
template <typename F>
std::string Erro(F f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(sem erro)";
}

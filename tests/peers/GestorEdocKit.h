#pragma once
// The document server's emitter for the loopback peer: each NF-e TX2 document it receives is
// converted with the fiscal kit's converter and signed with the component's (test) certificate;
// its authorised form is the nfeProc with the server's protocol.
#include <functional>
#include <memory>
#include <mutex>

#include "tests/peers/GestorEdocPeer.h"

namespace vizNFe {
class TvizNFe;
}

namespace peers {

class EmissorKitFiscal : public EmissorGestor {
 public:
  // `configurar` sets the component up (templates, schemas, certificate) as the test's host folder has them.
  explicit EmissorKitFiscal(const std::function<void(vizNFe::TvizNFe&)>& configurar);
  ~EmissorKitFiscal() override;
  NotaEmitidaGestor Emitir(const std::string& tx2) override;
  std::string Processo(const NotaEmitidaGestor& nota, const std::string& nProt, int cStat,
                       const std::string& xMotivo) override;

 private:
  std::mutex m_;
  std::unique_ptr<vizNFe::TvizNFe> nfe_;
};

}  // namespace peers

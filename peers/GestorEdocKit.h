#pragma once
// The document server's emitter for the loopback peer: each NF-e TX2 document it receives is
// converted with the fiscal kit's converter and signed with the component's (test) certificate;
// its authorised form is the nfeProc with the server's protocol.
#include <functional>
#include <memory>
#include <mutex>

#include "peers/GestorEdocPeer.h"

namespace vizNFe {
class TvizNFe;
}
namespace vizCTe {
class TvizCTe;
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

// The same for the CT-e server: each 4.00 CT-e TX2 converted and signed by the CT-e component; its
// authorised form is the cteProc with the server's protocol.
class EmissorKitCTe : public EmissorGestor {
 public:
  explicit EmissorKitCTe(const std::function<void(vizCTe::TvizCTe&)>& configurar);
  ~EmissorKitCTe() override;
  NotaEmitidaGestor Emitir(const std::string& tx2) override;
  std::string Processo(const NotaEmitidaGestor& nota, const std::string& nProt, int cStat,
                       const std::string& xMotivo) override;

 private:
  std::mutex m_;
  std::unique_ptr<vizCTe::TvizCTe> cte_;
};

}  // namespace peers

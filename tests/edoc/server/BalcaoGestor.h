#pragma once
// The shops the coupon tests of the manager screens run on, each with the document server's peer:
// company 44's counter (its coupons issued by the peer through the fiscal kit and a test
// certificate) and company 36's till with its SAT host.
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "edoc/events/GestorEdoc.h"
#include "erpdb/SeedCupomNFCe.h"
#include "erpdb/SeedCupomSat.h"
#include "erpdb/SeedNFeTx2.h"
#include "fiscalkit/foundation/utilities/Segredos.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "tests/fiscalkit/nfe/NFeAmbiente.h"
#include "tests/forms/BaseForms.h"
#include "peers/GestorEdocKit.h"
#include "peers/GestorEdocPeer.h"

namespace testes {

// Company 44's counter at the document server: its password, stored as the point of sale's
// parameters keep it (protected).
inline void SenhaDoBalcao(BaseTelas& telas, const std::string& senha) {
  telas.Db().Exec({"UPDATE KORDA_PDV.PARAMETRO_EMPRESA SET EDOC_SENHA = '" +
                   GestorEdoc::SenhaGuardada("KORDA_PDV.PARAMETRO_EMPRESA", "EDOC_SENHA", senha) +
                   "' WHERE CODIGO_EMPRESA = 44"});
}

inline std::string LerArquivo(const std::string& caminho) {
  std::ifstream f(caminho, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

struct BalcaoGestor {
  BaseTelas telas;
  nfeteste::Ambiente amb;
  peers::GestorEdocPeer gestor;

  BalcaoGestor() {
    erpdb::SeedNFeTx2(telas.Db().Db());
    erpdb::SeedCupomNFCe(telas.Db().Db(), "127.0.0.1", gestor.Porta());
    gestor.CadastraEmpresa("44332211000105", {"LOJA", "balcao", "b4lc@o"});
    SenhaDoBalcao(telas, "b4lc@o");
    gestor.UsarEmissor(std::make_shared<peers::EmissorKitFiscal>([this](vizNFe::TvizNFe& c) {
      amb.Configurar(c);
      c.SetUF("MS");
    }));
    telas.Usuario("");
  }
};

struct CaixaSat {
  BaseTelas b;
  peers::GestorEdocPeer sat;

  CaixaSat() {
    erpdb::SeedCupomSat(b.Db().Db());
    sat.CadastraEmpresa("12345678003615", {"LOJA", "caixa01", "sat-pw"});
    b.Db().Exec({"UPDATE KORDA_PDV.PDV SET SAT_PORTA = '" + sat.Porta() + "', SAT_SENHA = '" +
                 vizGov::SegredoGuardado("sat-pw") + "' WHERE SEQUENCIAL_PDV = 1"});
  }
};

}  // namespace testes

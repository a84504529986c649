#pragma once
// What the trip-monitoring steps of the tour share: the platforms' certificates in a temporary
// folder (removed with it), the CA the module trusts, and the Trafegus options of company 4.
#ifdef KORDA_HOST_VIAGENS_PEER
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "integrations/Registro.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/db/Query.h"
#include "peers/PlataformaViagemPeer.h"

namespace host {

struct PlataformasViagemDemo {
  std::string pasta;
  peers::PlataformaViagemOptions opcoes;
  // `segredo`: the run's secret, the platforms' password and the key of the run's certificates.
  explicit PlataformasViagemDemo(const std::string& segredo) {
    char tmpl[] = "/tmp/korda-viagens-XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("pasta temporária indisponível");
    pasta = tmpl;
    const auto certs = crypto::WriteTestCertificates(crypto::MakeTestCertificates(segredo), pasta);
    setenv("KORDA_INTEGRACAO_CA", certs.caPem.c_str(), 1);
    if (!std::getenv("KORDA_FISCALKIT_KEY")) setenv("KORDA_FISCALKIT_KEY", segredo.c_str(), 1);
    opcoes.Http.Tls = true;
    opcoes.Http.CertFile = certs.serverCertPem;
    opcoes.Http.KeyFile = certs.serverKeyPem;
    opcoes.Usuario = "erp.trilha";
    opcoes.Senha = segredo;
    opcoes.Aplicacao = "217";
  }
  ~PlataformasViagemDemo() {
    std::error_code ec;
    std::filesystem::remove_all(pasta, ec);
  }
  // The registry's API `api` pointed at a platform's address, with the run's password protected.
  void Aponta(int api, const std::string& url) const {
    db::TQuery q("Data_Base");
    q.SQL.Add("update korda_mat.integracao_api set url = :url, senha = :senha where id_integracao_api = :api");
    q.ParamByName("url").SetAsString(url);
    q.ParamByName("senha").SetAsString(integracoes::SegredoGuardado(opcoes.Senha));
    q.ParamByName("api").SetAsInteger(api);
    q.ExecSQL();
  }
  PlataformasViagemDemo(const PlataformasViagemDemo&) = delete;
  PlataformasViagemDemo& operator=(const PlataformasViagemDemo&) = delete;
};

}  // namespace host
#endif

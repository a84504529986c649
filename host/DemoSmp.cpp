// The SMP step of the host's tour: the billed manifest 1601 of company 6 (layout "A") goes as an
// SMP to an in-process stand-in of the trip-request service over verified TLS; the form's lines as
// it runs, the manifest's link to its SMP and the integration-log row the send wrote.
#include <stdexcept>

#include "host/DemoCamadas.h"

#ifdef KORDA_HOST_VIAGENS_PEER
#include <cstdlib>
#include <filesystem>
#include <random>

#include "erpdb/Schema.h"
#include "integrations/IntegracaoMonitoramentoViagens.h"
#include "integrations/IntegracaoSMP.h"
#include "integrations/Registro.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/db/Query.h"
#include "tests/peers/SmpPeer.h"
#endif

namespace host {

void DemoCamadas::Smp() {
#ifdef KORDA_HOST_VIAGENS_PEER
  // A throw-away access code and certificates of this run (nothing secret is built into the demo).
  std::random_device rd;
  const int token = 100000 + static_cast<int>(rd() % 900000);
  char tmpl[] = "/tmp/korda-smp-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("pasta temporária indisponível");
  struct Remove {
    std::string p;
    ~Remove() {
      std::error_code ec;
      std::filesystem::remove_all(p, ec);
    }
  } pasta{tmpl};
  const auto certs = crypto::WriteTestCertificates(crypto::MakeTestCertificates(std::to_string(rd())), pasta.p);
  setenv("KORDA_INTEGRACAO_CA", certs.caPem.c_str(), 1);
  if (!std::getenv("KORDA_FISCALKIT_KEY")) setenv("KORDA_FISCALKIT_KEY", std::to_string(rd()).c_str(), 1);
  peers::SmpPeerOptions opcoes;
  opcoes.Http.Tls = true;
  opcoes.Http.CertFile = certs.serverCertPem;
  opcoes.Http.KeyFile = certs.serverKeyPem;
  opcoes.Token = token;
  peers::SmpPeer servico(opcoes);
  setenv("KORDA_SMP_HOST", servico.Host().c_str(), 1);

  auto banco = erpdb::OpenDemoDatabase(banco_, "Data_Base");
  {
    db::TQuery q("Data_Base");
    q.SQL.Add("update korda_mat.integracao_api set token = :token where id_integracao_api = 61");
    q.ParamByName("token").SetAsString(integracoes::SegredoGuardado(std::to_string(token)));
    q.ExecSQL();
    // The story starts from a manifest without SMP.
    banco->Execute(
        "update korda_ven.romaneio set status_monitoramento = null, id_integracao_apisul = null "
        "where sequencial_romaneio = 1601");
  }
  Linha("korda-host:   serviço SMP em " + servico.Host() + " (TLS verificado, código de acesso da API)");
  TF_IntegracaoMonitoramentoViagens form(nullptr);
  form.vCodigoEmpresa = 6;
  form.vSequencialRomaneio = 1601;
  TF_IntegracaoMonitoramentoViagens::RegistraLogGerenciador(
      [&](const std::string& texto, ui::TColor) { Linha("korda-host:   | " + texto); });
  try {
    integracoes::smp::OperacoesSMP(form).btnApisulEnviaClick();
  } catch (...) {
    TF_IntegracaoMonitoramentoViagens::RegistraLogGerenciador(nullptr);
    throw;
  }
  TF_IntegracaoMonitoramentoViagens::RegistraLogGerenciador(nullptr);
  db::TQuery r("Data_Base");
  r.SQL.Add("select nvl(status_monitoramento, '0') s, id_integracao_apisul smp from korda_ven.romaneio");
  r.SQL.Add(" where sequencial_romaneio = 1601");
  r.Open();
  Linha("korda-host:   romaneio 1601: SMP " + integracoes::TextoCampo(r, "smp") + ", estado de monitoramento " +
        integracoes::TextoCampo(r, "s"));
  if (!form.vViagemFaturada) throw std::runtime_error("a SMP do romaneio 1601 não foi aceita");
  db::TQuery log("Data_Base");
  log.SQL.Add("select l.identificador, l.situacao from korda_mat.integracao_log l");
  log.SQL.Add(" join korda_mat.integracao_recurso r on r.id_integracao_recurso = l.id_integracao_recurso");
  log.SQL.Add(" where r.id_integracao_api = 61 order by l.id_integracao_log desc");
  log.Open();
  if (!log.IsEmpty())
    Linha("korda-host:   log: " + integracoes::TextoCampo(log, "identificador") + " - " +
          integracoes::TextoCampo(log, "situacao"));
#else
  Linha("korda-host:   serviço SMP de teste não disponível nesta compilação");
#endif
}

}  // namespace host

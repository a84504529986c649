// The SOAP trip step of the host's tour: the billed manifest 1601 of company 6 (layout "A") goes as
// an SMP to an in-process stand-in of the trip-request service over verified TLS (the form's lines
// as it runs, the manifest's link to its SMP and the integration-log row the send wrote); then the
// manifest 1701 of company 7 (layout "R") goes to a stand-in of the legacy trip service (the
// screens' log lines, the trip's deliveries and the manifest's state and protocol).
#include <stdexcept>

#include "host/DemoCamadas.h"

#ifdef KORDA_HOST_VIAGENS_PEER
#include <cstdlib>
#include <filesystem>
#include <random>

#include "erpdb/Schema.h"
#include "integrations/IntegracaoMonitoramento.h"
#include "integrations/IntegracaoMonitoramentoViagens.h"
#include "integrations/IntegracaoSMP.h"
#include "integrations/Registro.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/db/Query.h"
#include "platform/ui/ComCtrls.h"
#include "peers/SiviraPeer.h"
#include "peers/SmpPeer.h"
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
      [&](const std::string& texto, ui::TColor) {
        Linha("korda-host:   | " + texto);
        return true;
      });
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
  ViagemLegada(certs.serverCertPem, certs.serverKeyPem, std::to_string(rd()));
#else
  Linha("korda-host:   serviço SMP de teste não disponível nesta compilação");
#endif
}

#ifdef KORDA_HOST_VIAGENS_PEER
void DemoCamadas::ViagemLegada(const std::string& certificado, const std::string& chave, const std::string& senha) {
  peers::SiviraPeerOptions opcoes;
  opcoes.Http.Tls = true;
  opcoes.Http.CertFile = certificado;
  opcoes.Http.KeyFile = chave;
  opcoes.Login = "frigo.bolsao";
  opcoes.Senha = senha;
  peers::SiviraPeer servico(opcoes);
  {
    db::TQuery q("Data_Base");
    q.SQL.Add("update korda_ven.parametros set web_service_url = :url, web_service_senha = :senha");
    q.SQL.Add(" where codigo_empresa = 7");
    q.ParamByName("url").SetAsString(servico.Url());
    q.ParamByName("senha").SetAsString(integracoes::SegredoGuardado(senha));
    q.ExecSQL();
    // The story starts from a manifest to be sent.
    db::TQuery r("Data_Base");
    r.SQL.Add("update korda_ven.romaneio set status_monitoramento = 'P', protocolo_envio_moni = null");
    r.SQL.Add(" where sequencial_romaneio = 1701");
    r.ExecSQL();
  }
  Linha("korda-host:   serviço de viagens (layout R) em " + servico.Url() + " (TLS verificado, login e senha)");
  // What the screens log around the send.
  ui::TRichEdit log(nullptr);
  ExibirLogMonitoramento(log, "Iniciando o envio do XML da Viagem... Romaneio: 1701", ui::clBlack);
  std::string envio, retorno, mensagem;
  int protocolo = -1;
  EnviarViagemMonitoramento(envio, retorno, protocolo, 7, 1701, true, mensagem);
  if (protocolo > 0) {
    ExibirLogMonitoramento(log, "Envio do XML Concluído!", ui::clGreen);
    ExibirLogMonitoramento(log, mensagem, ui::clGreen);
  } else {
    ExibirLogMonitoramento(log, "Erro: " + mensagem, ui::clRed);
  }
  for (const auto& l : log.Lines()) Linha("korda-host:   | " + l.Text);
  if (protocolo <= 0) throw std::runtime_error("a viagem do romaneio 1701 não foi aceita: " + mensagem);
  // The copy of the request the manifest keeps, its password left empty.
  size_t entregas = 0;
  for (size_t p = envio.find("<Entrega>"); p != std::string::npos; p = envio.find("<Entrega>", p + 1)) ++entregas;
  if (envio.find("<Senha/>") == std::string::npos) throw std::runtime_error("a cópia do envio traz a senha");
  Linha("korda-host:   " + std::to_string(entregas) + " entregas; cópia do envio guardada no romaneio (" +
        std::to_string(envio.size()) + " bytes, senha em branco)");
  db::TQuery r("Data_Base");
  r.SQL.Add("select status_monitoramento s, protocolo_envio_moni p from korda_ven.romaneio");
  r.SQL.Add(" where sequencial_romaneio = 1701");
  r.Open();
  Linha("korda-host:   romaneio 1701: situação " + integracoes::TextoCampo(r, "s") + ", protocolo " +
        integracoes::TextoCampo(r, "p"));
}
#endif

}  // namespace host

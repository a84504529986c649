// The trip-monitoring step of the host's tour: the billed manifest 1101 of company 4 goes to an
// in-process stand-in of the Trafegus platform over verified TLS (the form's lines as it runs, the
// manifest's trip state as it moves, the integration-log rows the send wrote); then a routing
// return of company 5 on an in-process Ravex platform turns its route into a new manifest, after
// one of its orders was sent there for routing.
#include "host/DemoCamadas.h"

#include <stdexcept>

#ifdef KORDA_HOST_VIAGENS_PEER
#include <cstdlib>
#include <filesystem>

#include "erpdb/Schema.h"
#include "host/DemoPlataformasViagem.h"
#include "integrations/IntegracaoMonitoramentoViagens.h"
#include "integrations/Registro.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/db/Query.h"
#include "peers/PlataformaViagemPeer.h"
#endif

namespace host {

#ifdef KORDA_HOST_VIAGENS_PEER
namespace {

std::string Estado() {
  db::TQuery q("Data_Base");
  q.SQL.Add("select nvl(status_monitoramento, '0') s from korda_ven.romaneio where sequencial_romaneio = 1101");
  q.Open();
  return integracoes::TextoCampo(q, "s");
}

}  // namespace
#endif

void DemoCamadas::Viagens() {
#ifdef KORDA_HOST_VIAGENS_PEER
  PlataformasViagemDemo plataformas(SegredoDaExecucao());
  const std::string senha = plataformas.opcoes.Senha;
  peers::PlataformaViagemOptions opcoes = plataformas.opcoes;
  peers::PlataformaViagemPeer trafegus(peers::PlataformaViagemPeer::Layout::Trafegus, opcoes);

  auto banco = erpdb::OpenDemoDatabase(banco_, "Data_Base");
  plataformas.Aponta(41, trafegus.Base());
  {
    // The story starts from a manifest not sent yet.
    banco->Execute(
        "update korda_ven.romaneio set status_monitoramento = null, id_viagem_trafegus = null "
        "where sequencial_romaneio = 1101");
  }
  Linha("korda-host:   plataforma Trafegus em " + trafegus.Base() + " (TLS verificado, autenticação Basic)");

  TF_IntegracaoMonitoramentoViagens form(nullptr);
  form.vCodigoEmpresa = 4;
  form.vSequencialRomaneio = 1101;
  form.FormShow(nullptr);
  std::string trilha = Estado(), ultimo = trilha;
  TF_IntegracaoMonitoramentoViagens::RegistraLogGerenciador([&](const std::string& texto, ui::TColor) {
    Linha("korda-host:   | " + texto);
    const std::string agora = Estado();
    if (agora != ultimo) trilha += " -> " + agora, ultimo = agora;
    return true;
  });
  try {
    form.btn_EnviaClick(nullptr);
  } catch (...) {
    TF_IntegracaoMonitoramentoViagens::RegistraLogGerenciador(nullptr);
    throw;
  }
  TF_IntegracaoMonitoramentoViagens::RegistraLogGerenciador(nullptr);
  Linha("korda-host:   estado de monitoramento do romaneio 1101: " + trilha);
  if (!form.vViagemFaturada) throw std::runtime_error("a viagem do romaneio 1101 não foi efetivada");
  Linha("korda-host:   Envio da Integração Concluída!");
  db::TQuery log("Data_Base");
  log.SQL.Add("select l.identificador, l.situacao from korda_mat.integracao_log l");
  log.SQL.Add(" join korda_mat.integracao_recurso r on r.id_integracao_recurso = l.id_integracao_recurso");
  log.SQL.Add(" where r.id_integracao_api = 41 order by l.id_integracao_log");
  log.Open();
  for (; !log.Eof(); log.Next())
    Linha("korda-host:   log: " + integracoes::TextoCampo(log, "identificador") + " - " +
          integracoes::TextoCampo(log, "situacao"));
  for (const auto& [id, viagem] : trafegus.Viagens())
    Linha("korda-host:   viagem " + std::to_string(id) + " na plataforma, código externo " + viagem.CodigoExterno +
          (viagem.Status == 1 ? ", efetivada" : ", não efetivada"));

  // The routing return: one route of two orders, its plate written with a hyphen.
  opcoes.Usuario = "erp.roteiro";
  peers::PlataformaViagemPeer ravex(peers::PlataformaViagemPeer::Layout::Ravex, opcoes);
  ravex.DefineRotas({{"RX-4471", "JKL-1M23", "152300", {{95001, 1}, {95002, 2}}}});
  {
    db::TQuery q("Data_Base");
    // The token of an earlier run was protected with that run's key: a new one is asked for.
    q.SQL.Add("update korda_mat.integracao_api set url = :url, senha = :senha, token = null");
    q.SQL.Add(" where id_integracao_api = 51");
    q.ParamByName("url").SetAsString(ravex.Base());
    q.ParamByName("senha").SetAsString(integracoes::SegredoGuardado(senha));
    q.ExecSQL();
    // The story starts from orders not routed yet.
    banco->Execute("update korda_ven.pedido set sequencial_romaneio = null where sequencial_pedido in (95001, 95002)");
    banco->Execute("delete from korda_ven.romaneio where id_integracao_ravex = 'RX-4471'");
  }
  Linha("korda-host:   plataforma Ravex em " + ravex.Base() + " (token pedido com usuário e senha)");
  {
    // Before routing: order 95001 goes to the platform with its products and items (this run's
    // platform knows nothing of an earlier run's ids).
    banco->Execute("update korda_ven.produto set id_integracao_ravex = null where sequencial_produto in (9501, 9502)");
    banco->Execute("update korda_ven.pedido set id_integracao_ravex = null where sequencial_pedido = 95001");
    banco->Execute("update korda_ven.item_pedido set id_integracao_ravex = null where sequencial_pedido = 95001");
    banco->Execute("delete from korda_ven.pedido_integracao where sequencial_pedido = 95001");
    banco->Execute("delete from korda.clausula_in where chave = 1");
    banco->Execute("insert into korda.clausula_in (chave, numero) values (1, 95001)");
    TF_IntegracaoMonitoramentoViagens pedidos(nullptr);
    pedidos.vCodigoEmpresa = 5;
    pedidos.FormShow(nullptr);
    pedidos.btnEnviaPedidoClick(nullptr);
    for (const auto& l : pedidos.memoRetorno->Lines()) Linha("korda-host:   | " + l.Text);
    db::TQuery enviado("Data_Base");
    enviado.SQL.Add("select situacao_integracao from korda_ven.pedido_integracao where sequencial_pedido = 95001");
    enviado.Open();
    if (enviado.IsEmpty()) throw std::runtime_error("o pedido 95001 não foi integrado à Ravex");
    Linha("korda-host:   pedido 95001 na Ravex: " + std::to_string(ravex.PedidosRavex().size()) + " pedido, " +
          std::to_string(ravex.ItensRavex().size()) + " itens, situação de integração " +
          integracoes::TextoCampo(enviado, "situacao_integracao"));
  }
  TF_IntegracaoMonitoramentoViagens roteiro(nullptr);
  roteiro.vCodigoEmpresa = 5;
  roteiro.FormShow(nullptr);
  roteiro.btnProcessaRetornoClick(nullptr);
  for (const auto& l : roteiro.memoRetorno->Lines()) Linha("korda-host:   | " + l.Text);
  db::TQuery novo("Data_Base");
  novo.SQL.Add("select r.sequencial_romaneio, r.codigo_veiculo, count(p.sequencial_pedido) pedidos");
  novo.SQL.Add(" from korda_ven.romaneio r join korda_ven.pedido p on p.sequencial_romaneio = r.sequencial_romaneio");
  novo.SQL.Add(" where r.id_integracao_ravex = 'RX-4471' group by r.sequencial_romaneio, r.codigo_veiculo");
  novo.Open();
  if (novo.IsEmpty()) throw std::runtime_error("o retorno de roteirização não criou o romaneio da rota RX-4471");
  Linha("korda-host:   rota RX-4471 -> romaneio " + integracoes::TextoCampo(novo, "sequencial_romaneio") +
        ", veículo " + integracoes::TextoCampo(novo, "codigo_veiculo") + ", " +
        integracoes::TextoCampo(novo, "pedidos") + " pedidos vinculados");
  {
    // After billing: the trip of manifest 1501 goes for monitoring with its deliveries, invoices and
    // items (this run's platform knows nothing of an earlier run's ids).
    banco->Execute("update korda_ven.romaneio set id_viagem_monitoramento = null where sequencial_romaneio = 1501");
    banco->Execute("update korda_ven.pedido set id_entrega_monitoramento = null where sequencial_romaneio = 1501");
    banco->Execute("update korda_nfe.nota_fiscal set id_integracao_monitoramento = null where id_nota_fiscal in (9521, 9522)");
    banco->Execute("update korda_nfe.item_nota set id_integracao_monitoramento = null where id_nota_fiscal in (9521, 9522)");
    TF_IntegracaoMonitoramentoViagens faturada(nullptr);
    faturada.vCodigoEmpresa = 5;
    faturada.vSequencialRomaneio = 1501;
    faturada.FormShow(nullptr);
    faturada.btn_EnviaClick(nullptr);
    for (const auto& l : faturada.memoRetorno->Lines()) Linha("korda-host:   | " + l.Text);
    if (!faturada.vViagemFaturada || ravex.ViagensFaturadas().empty())
      throw std::runtime_error("a viagem faturada do romaneio 1501 não foi enviada à Ravex");
    const auto viagem = ravex.ViagensFaturadas().front();
    Linha("korda-host:   romaneio 1501 -> viagem faturada " + viagem.Id + " na Ravex: " +
          std::to_string(viagem.Entregas.size()) + " entregas, " + std::to_string(viagem.Notas.size()) +
          " notas fiscais, " + std::to_string(viagem.Itens.size()) + " itens");
  }
#else
  Linha("korda-host:   plataforma de monitoramento de teste indisponível (compilado sem os testes)");
#endif
}

}  // namespace host

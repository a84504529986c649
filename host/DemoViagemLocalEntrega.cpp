// The Trafegus delivery place and a lost insertion: manifest 1101 of company 4 goes again to an
// in-process Trafegus platform, now with order 94012 delivered at a place of its own (not at the
// buyer's address); the platform keeps the trip but drops the insertion's answer, and the send
// finds the trip by the manifest's external code and links it instead of leaving the manifest
// unsent. The trip as the platform received it is written under "viagens/".
#include "host/DemoCamadas.h"

#include <stdexcept>

#ifdef KORDA_HOST_VIAGENS_PEER
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "erpdb/Schema.h"
#include "host/DemoPlataformasViagem.h"
#include "integrations/IntegracaoMonitoramentoViagens.h"
#include "integrations/Registro.h"
#include "platform/db/Query.h"
#include "peers/PlataformaViagemPeer.h"
#endif

namespace host {

void DemoCamadas::ViagemLocalEntrega() {
#ifdef KORDA_HOST_VIAGENS_PEER
  namespace fs = std::filesystem;
  PlataformasViagemDemo plataformas(SegredoDaExecucao());
  peers::PlataformaViagemPeer trafegus(peers::PlataformaViagemPeer::Layout::Trafegus, plataformas.opcoes);
  // The insertion is kept by the platform and its answer lost.
  trafegus.Falhar({"POST", "/ws/viagem", peers::TipoFalha::DerrubaDepois});

  auto banco = erpdb::OpenDemoDatabase(banco_, "Data_Base");
  plataformas.Aponta(41, trafegus.Base());
  {
    // The delivery place of order 94012 (the look-up of a trip by the manifest's external code, the
    // registry's "BuscarViagem", comes with the database).
    banco->Execute(
        "insert into korda_fin.cidade (codigo_cidade, nome, uf, codigo_municipio_ibge) select 3543402, "
        "'Ribeirão Preto', 'SP', 3543402 from dual where not exists (select 1 from korda_fin.cidade where "
        "codigo_cidade = 3543402)");
    banco->Execute(
        "insert into korda_fin.cep (cep, codigo_cidade) select '14015-000', 3543402 from dual where not exists "
        "(select 1 from korda_fin.cep where cep = '14015-000')");
    banco->Execute(
        "insert into korda_fin.local_entrega (sequencial_local_entrega, codigo_cliente, endereco, numero, bairro, "
        "cep, cidade, uf, latitude, longitude) select 77, 9402, 'Avenida Independência', '1500', 'Jardim Sumaré', "
        "'14015-000', 'Ribeirão Preto', 'SP', '-21.192000', '-47.810000' from dual where not exists "
        "(select 1 from korda_fin.local_entrega where sequencial_local_entrega = 77)");
    banco->Execute("update korda_ven.pedido set sequencial_local_entrega = 77 where sequencial_pedido = 94012");
    banco->Execute(
        "update korda_ven.romaneio set status_monitoramento = null, id_viagem_trafegus = null "
        "where sequencial_romaneio = 1101");
  }
  Linha("korda-host:   plataforma Trafegus em " + trafegus.Base() +
        "; o pedido 94012 tem local de entrega próprio (Avenida Independência, 1500, Ribeirão Preto/SP)");
  Linha("korda-host:   a plataforma guarda a viagem e a resposta da inclusão se perde");

  TF_IntegracaoMonitoramentoViagens form(nullptr);
  form.vCodigoEmpresa = 4;
  form.vSequencialRomaneio = 1101;
  form.FormShow(nullptr);
  TF_IntegracaoMonitoramentoViagens::RegistraLogGerenciador([&](const std::string& texto, ui::TColor) {
    Linha("korda-host:   | " + texto);
    return true;
  });
  try {
    form.btn_EnviaClick(nullptr);
  } catch (...) {
    TF_IntegracaoMonitoramentoViagens::RegistraLogGerenciador(nullptr);
    banco->Execute("update korda_ven.pedido set sequencial_local_entrega = null where sequencial_pedido = 94012");
    throw;
  }
  TF_IntegracaoMonitoramentoViagens::RegistraLogGerenciador(nullptr);
  banco->Execute("update korda_ven.pedido set sequencial_local_entrega = null where sequencial_pedido = 94012");

  const auto viagens = trafegus.Viagens();
  if (viagens.size() != 1) throw std::runtime_error("a plataforma não guarda exatamente uma viagem do romaneio 1101");
  const auto& [id, viagem] = *viagens.begin();
  db::TQuery r("Data_Base");
  r.SQL.Add("select nvl(status_monitoramento, '0') s, id_viagem_trafegus v from korda_ven.romaneio");
  r.SQL.Add(" where sequencial_romaneio = 1101");
  r.Open();
  const std::string estado = integracoes::TextoCampo(r, "s"), vinculada = integracoes::TextoCampo(r, "v");
  if (!form.vViagemFaturada || vinculada != std::to_string(id))
    throw std::runtime_error("a viagem perdida não foi vinculada ao romaneio 1101");
  const auto corpo = nlohmann::ordered_json::parse(viagem.Corpo);
  const auto& local = corpo["viagem"][0]["locais"][0];
  Linha("korda-host:   local enviado: " + local.value("logradouro", "") + " - " + local.value("bairro", "") +
        " - município IBGE " + local.value("cida_descricao_ibge", "") + "/" + local.value("sigla_estado", ""));
  Linha("korda-host:   viagem " + std::to_string(id) + " da plataforma vinculada ao romaneio 1101 (estado " + estado +
        (viagem.Status == 1 ? ", efetivada" : ", não efetivada") + "), uma só viagem na plataforma");
  const fs::path pasta = fs::path(out_) / "viagens";
  fs::create_directories(pasta);
  const fs::path arquivo = pasta / "trafegus-romaneio-1101-local-entrega.json";
  std::ofstream(arquivo, std::ios::binary) << corpo.dump(2) << "\n";
  Linha("korda-host:   a viagem como a plataforma a recebeu: " + fs::relative(arquivo, out_).string());
#else
  Linha("korda-host:   (a plataforma de viagens de teste não está nesta construção)");
#endif
}

}  // namespace host

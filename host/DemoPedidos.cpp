// The order-integrations step of the host's tour: the reclassification of the shipped manifest 9801
// posted to an in-process webhook API, and the card capture of order 98021 at an in-process card
// checkout service (token asked for with Basic, the capture with Bearer), and the traceability
// document of manifest 9803 handed to the test traceability library, which posts it to an
// in-process traceability service; all over verified TLS.
#include "host/DemoCamadas.h"
#include "host/ModuleLoader.h"

#include <stdexcept>

#ifdef KORDA_HOST_PEDIDOS_PEER
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>

#include "erpdb/Schema.h"
#include "integrations/CieloCheckout.h"
#include "integrations/IntegracaoSafeTrace.h"
#include "integrations/Reclassificacao.h"
#include "integrations/Registro.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/db/Query.h"
#include "platform/rtl/Encoding.h"
#include "peers/PedidoPeers.h"
#endif

namespace host {

#ifdef KORDA_HOST_PEDIDOS_PEER
namespace {

// A throw-away secret of this run (no password is built into the demo).
std::string Segredo() {
  std::random_device rd;
  std::string s;
  for (int i = 0; i < 24; ++i) s += "abcdefghijkmnpqrstuvwxyz23456789"[rd() % 32];
  return s;
}

void ApontaApi(int id, const std::string& url, const std::string& senha) {
  db::TQuery q("Data_Base");
  // A token of an earlier run was protected with that run's key: a new one is asked for.
  q.SQL.Add("update korda_mat.integracao_api set url = :url, senha = :senha, token = null, validade_token = null");
  q.SQL.Add(" where id_integracao_api = :id");
  q.ParamByName("url").SetAsString(url);
  q.ParamByName("senha").SetAsString(integracoes::SegredoGuardado(senha));
  q.ParamByName("id").SetAsInteger(id);
  q.ExecSQL();
}

std::string Valor(const std::string& sql) {
  db::TQuery q("Data_Base");
  q.SQL.Add(sql);
  q.Open();
  return q.IsEmpty() ? "" : integracoes::TextoCampo(q, "v");
}

}  // namespace
#endif

void DemoCamadas::Pedidos() {
#ifdef KORDA_HOST_PEDIDOS_PEER
  char tmpl[] = "/tmp/korda-pedidos-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("pasta temporária indisponível");
  struct Remove {
    std::string p;
    ~Remove() {
      std::error_code ec;
      std::filesystem::remove_all(p, ec);
    }
  } pasta{tmpl};
  const auto certs = crypto::WriteTestCertificates(crypto::MakeTestCertificates(Segredo()), pasta.p);
  setenv("KORDA_INTEGRACAO_CA", certs.caPem.c_str(), 1);
  if (!std::getenv("KORDA_FISCALKIT_KEY")) setenv("KORDA_FISCALKIT_KEY", Segredo().c_str(), 1);
  auto banco = erpdb::OpenDemoDatabase(banco_, "Data_Base");

  // The reclassification of the shipped manifest.
  const std::string senhaWebhook = Segredo();
  peers::WebhookPeer webhook(certs.serverCertPem, certs.serverKeyPem);
  webhook.Credenciais("erp.frigo", senhaWebhook);
  ApontaApi(71, webhook.Url(), senhaWebhook);
  Linha("korda-host:   API de webhooks em " + webhook.Url() + " (TLS verificado, autenticação Basic)");
  TReclassificacao reclassificacao;
  const std::string postado = reclassificacao.Post_Reclassificacao("9801", "I", "FAT", "N");
  Linha("korda-host:   reclassificação do romaneio 9801: " + postado);
  if (postado != "OK" || webhook.Recebidos().empty())
    throw std::runtime_error("a reclassificação do romaneio 9801 não foi recebida");
  const auto mensagem = nlohmann::json::parse(webhook.Recebidos().back());
  Linha("korda-host:   documento " + mensagem["dados"]["documento"].get<std::string>() + " de " +
        mensagem["dados"]["data"].get<std::string>() + ", operação " + mensagem["operacao"].get<std::string>());
  for (const auto& item : mensagem["dados"]["itens"])
    Linha("korda-host:   produto " + item["codigo_produto_origem"].get<std::string>() + " -> " +
          item["codigo_produto_destino"].get<std::string>() + ": " + item["quantidade"].dump() + " lotes, " +
          item["peso"].dump() + " kg");

  // The card capture of the billed order: 9,00 billed on 10,00 pre-authorized.
  const std::string segredo = Segredo();
  peers::CheckoutPeer checkout(certs.serverCertPem, certs.serverKeyPem);
  checkout.Credenciais("cliente-erp", segredo, 1200);
  checkout.NovoLink({"lk-98021", "https://pg.exemplo/lk-98021", 1000, false});
  peers::CheckoutPeer::Pedido pago;
  pago.orderNumber = "ON-98021";
  pago.linkId = "lk-98021";
  pago.unitPrice = 1000;
  checkout.NovoPedido(pago);
  ApontaApi(72, checkout.Url(), segredo);
  // The story starts from the authorized payment, not captured yet.
  banco->Execute("delete from korda_ven.historico_transacao_cartao where sequencial_pedido = 98021 and "
                 "id_historico_transacao_cartao > 0");
  banco->Execute("update korda_ven.pedido set cartao_situacao = 'A' where sequencial_pedido = 98021");
  Linha("korda-host:   checkout de cartão em " + checkout.Url() + " (token com Basic, operações com Bearer)");
  TCieloCheckout cartao;
  std::string retorno;
  const std::string capturado = cartao.CapturarTransacao("98021", retorno);
  Linha("korda-host:   captura do pedido 98021: " + capturado);
  const auto feitas = checkout.PedidoDe("ON-98021").operacoes;
  if (capturado != "OK" || feitas.empty()) throw std::runtime_error("a captura do pedido 98021 não foi feita");
  Linha("korda-host:   pedido ON-98021 no checkout: " + feitas.back() + "; situação do cartão " +
        Valor("select cartao_situacao v from korda_ven.pedido where sequencial_pedido = 98021") +
        ", histórico " +
        Valor("select operacao || ' ' || to_char(valor, 'FM990D00') v from korda_ven.historico_transacao_cartao "
              "where sequencial_pedido = 98021 and id_historico_transacao_cartao > 0"));

  // The traceability document of the shipped manifest, through the library of its setting.
  const std::string senhaRastreio = Segredo();
  peers::SafeTracePeer rastreio(certs.serverCertPem, certs.serverKeyPem);
  rastreio.Credenciais("frigo.rastreio", senhaRastreio);
  {
    db::TQuery q("Data_Base");
    q.SQL.Add("update korda_ven.parametros set url_safe_trace = :url, senha_safe_trace = :senha where codigo_empresa = 3");
    q.ParamByName("url").SetAsString(rastreio.Url());
    q.ParamByName("senha").SetAsString(integracoes::SegredoGuardado(senhaRastreio));
    q.ExecSQL();
  }
  // The test library is installed beside the tour; in the build folder it is the peers' own.
  if (!std::getenv(safetrace::kBibliotecaSetting))
    setenv(safetrace::kBibliotecaSetting,
           BesideExecutable("libkorda_safetrace_teste.so", KORDA_SAFETRACE_LIB_PATH).c_str(), 1);
  Linha("korda-host:   serviço de rastreabilidade em " + rastreio.Url() + " pela biblioteca " +
        std::string(std::getenv(safetrace::kBibliotecaSetting)));
  std::string buffer;
  EnviarRomaneioSafeTrace(buffer, true, 3, 9803);
  if (rastreio.Recebidos().empty()) throw std::runtime_error("o documento do romaneio 9803 não chegou ao serviço");
  const std::string documento = rtl::Cp1252ToUtf8(rastreio.Recebidos().back());
  auto conta = [&](const std::string& marca) {
    size_t n = 0;
    for (size_t p = documento.find(marca); p != std::string::npos; p = documento.find(marca, p + 1)) ++n;
    return std::to_string(n);
  };
  Linha("korda-host:   romaneio 9803: pedido 98031 enviado com " + conta("<caixa>") + " caixas e " +
        conta("<entrada>") + " animal; situação " +
        Valor("select situacao v from korda_ven.safetrace where sequencial_romaneio = 9803"));
#else
  Linha("korda-host:   serviços de teste dos pedidos indisponíveis (compilado sem os testes)");
#endif
}

}  // namespace host

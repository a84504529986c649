// The Ravex order send of the trip form: before routing, the orders chosen on the routing screen go
// to the platform with the products it does not know yet, then each order's items.
#include <array>
#include <set>
#include <nlohmann/json.hpp>

#include "integrations/IntegracaoMonitoramentoViagens.h"
#include "integrations/RavexComum.h"
#include "integrations/Registro.h"
#include "platform/db/Query.h"
#include "platform/net/CurlSession.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

using integracoes::getCamposJsonString;
using integracoes::ravex::DataCampo;
using integracoes::ravex::GravaId;
using integracoes::ravex::Membro;
using integracoes::ravex::Ponto;

namespace {

// The unnamed namespace keeps this helper private to the file, so functions of the same name in
// other files do not clash at link time. Keys held as doubles print without decimals: 57.0 gives
// "57".
std::string Inteiro(double v) { return std::to_string(static_cast<long long>(v)); }

std::string Texto(db::TQuery& q, const char* campo) { return integracoes::TextoCampo(q, campo); }

}  // namespace

// The common POST behind the creates of clients, orders and vehicles. It reports a failure itself
// through Pendente, with the message put together as falha, detail, sufixo, so callers only return
// false. It does not store anything: on true the caller writes id to its own table, and on false
// id must not be used. restResponse and vStatusCode still describe this request afterwards, and
// the callers' log rows rely on that.
bool TF_IntegracaoMonitoramentoViagens::EnviaRavex(const std::string& url, const std::string& corpo,
                                                   const std::string& nomeFalha, const std::string& identificadorFalha,
                                                   const std::string& falha, const std::string& sufixo,
                                                   std::string& id) {
  try {
    Executa(net::TRESTRequestMethod::rmPOST, url, corpo);
    vStatusCode = restResponse.StatusCode;
    // A refusal is thrown so that it shares one catch with transport errors and with replies that
    // lack the id.
    if (!SucessoRavex()) throw rtl::Exception(restResponse.Content);
    id = getCamposJsonString(restResponse.Content, "data");
    // A success without the id stores nothing and is no success.
    if (id.empty()) throw rtl::Exception("Resposta sem o id: " + restResponse.Content);
    return true;
  } catch (const std::exception& e) {
    // Copied again for the case where Executa throws before the line in the try is reached.
    vStatusCode = restResponse.StatusCode;
    vJsonRetorno = Detalhe(e);
    // The body goes along with the failure, so what was being sent is known together with why it
    // failed.
    Pendente(nomeFalha, corpo, identificadorFalha, falha + vJsonRetorno + sufixo);
    return false;
  }
}

// Sends the product in vSequencialProduto, which OperacaoEnviaPedido sets just before the call,
// and stores the returned id on the product row. enviarItensPedido reads that id as produtoId, so
// products have to go before the items.
bool TF_IntegracaoMonitoramentoViagens::enviarProdutos(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Enviando Produto: " + Inteiro(vSequencialProduto), ui::clBlack);
  const auto reg = VerificaRegistro(AIdAPI, ARecurso, "enviarProdutos");
  db::TQuery q("Data_Base");
  q.SQL.Add("select codigo_produto, descricao, unidade_medida_indea, peso_liquido, peso_bruto");
  q.SQL.Add(" from korda_ven.produto where sequencial_produto = :produto");
  q.ParamByName("produto").SetAsFloat(vSequencialProduto);
  q.Open();
  const std::string corpo = nlohmann::ordered_json{{"codigo", Texto(q, "codigo_produto")},
                                                   {"descricao", Texto(q, "descricao")},
                                                   {"unidade", Texto(q, "unidade_medida_indea")},
                                                   {"pesoLiquido", Texto(q, "peso_liquido")},
                                                   {"pesoBruto", Texto(q, "peso_bruto")}}
                                .dump();
  std::string id;
  if (!EnviaRavex(reg.recurso, corpo, "enviarProdutos", "Envio de Produto Pendente",
                  "Atenção! Falha no Envio do Produto - ", ", verifique no console de integração", id))
    return false;
  GravaId("update korda_ven.produto set id_integracao_ravex = :id where sequencial_produto = :chave", id,
          vSequencialProduto);
  exibirLog("Produto: " + Inteiro(vSequencialProduto) + " enviado com sucesso!", ui::clGreen);
  GravaLogIntegracao(ARecurso, 0, "Envio de Produto Concluído", restResponse.Content, corpo,
                     Inteiro(vSequencialProduto), vStatusCode, AIdAPI);
  return true;
}

// Sends the header of the order in vSequencialPedido. The client must have its delivery point by
// then, because pontoReferenciaId is read from the client row; PreparaClienteRavex sees to that.
bool TF_IntegracaoMonitoramentoViagens::enviarPedido(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Enviando Pedido", ui::clBlack);
  const auto reg = VerificaRegistro(AIdAPI, ARecurso, "enviarPedido");
  db::TQuery q("Data_Base");
  q.SQL.Add("select p.sequencial_pedido, p.data_entrega, p.data_emissao, p.valor, p.observacao,");
  q.SQL.Add(" c.id_integracao_ravex ponto_referencia_id, pa.id_empresa_ravex");
  q.SQL.Add(" from korda_ven.pedido p");
  // Picks the client by the same rule as AbreClienteRavex. If the two differed, the order could
  // point to a client other than the one just registered.
  q.SQL.Add(" join korda_fin.cliente c on c.codigo_cliente = nvl(p.codigo_cliente_remessa, p.codigo_cliente)");
  // A left join, so an order whose company has no parameter row is still read; unidadeId is then
  // empty.
  q.SQL.Add(" left join korda_ven.parametros pa on pa.codigo_empresa = p.codigo_empresa");
  q.SQL.Add(" where p.sequencial_pedido = :pedido");
  q.ParamByName("pedido").SetAsFloat(vSequencialPedido);
  q.Open();
  // The order's weight is the total of its items: a shipped item (unless shipped in bulk, "B") by
  // its shipped weight, else its quantity; a unit-counted item ("U") by its quantity times its
  // average stock weight (the product's net weight when it has none); a weighed item by its quantity.
  db::TQuery peso("Data_Base");
  // Say a shipped item has quantity 10 and shipped weight 120.5, a "U" item not yet shipped has
  // quantity 10 at an average of 2.5, and a weighed item has quantity 30: they add 120.5, 25 and
  // 30, so 175.5. The nvl on modo_expedicao matters, since a null compared with 'B' is not true
  // and the shipped item would fall through to the later branches. A bulk item does fall through,
  // and is weighed like one not shipped.
  peso.SQL.Add("select sum(case when nvl(i.expedido, 0) = 1 and nvl(i.modo_expedicao, ' ') <> 'B'");
  peso.SQL.Add(" then (case when nvl(i.quantidade_peso, 0) = 0 then nvl(i.quantidade, 0) else i.quantidade_peso end)");
  peso.SQL.Add(" when i.tipo_unidade_medida = 'U' then nvl(i.quantidade, 0) * nvl(i.peso_medio_estoque,");
  peso.SQL.Add(" nvl(pr.peso_liquido, 0)) else nvl(i.quantidade, 0) end) peso_bruto");
  peso.SQL.Add(" from korda_ven.item_pedido i left join korda_ven.produto pr on pr.sequencial_produto = i.sequencial_produto");
  peso.SQL.Add(" where i.sequencial_pedido = :pedido");
  peso.ParamByName("pedido").SetAsFloat(vSequencialPedido);
  peso.Open();
  // A sum over no rows is null, which becomes 0.0 and then "0.00". The invariant settings keep the
  // decimal point whatever the machine's locale, so 175.5 gives "175.50".
  const std::string pesoTotal =
      rtl::FormatFloat("0.00", peso.FieldByName("peso_bruto")->IsNull() ? 0.0 : peso.FieldByName("peso_bruto")->AsFloat(),
                       rtl::TFormatSettings::Invariant());
  // Gross and net weight both carry the one total computed above.
  const std::string corpo = nlohmann::ordered_json{{"numero", Texto(q, "sequencial_pedido")},
                                                   {"estimativaEntrega", DataCampo(q, "data_entrega")},
                                                   {"dataPedido", DataCampo(q, "data_emissao")},
                                                   {"pesoBruto", pesoTotal},
                                                   {"pesoLiquido", pesoTotal},
                                                   {"valorPedido", Ponto(Texto(q, "valor"))},
                                                   {"observacoes", Texto(q, "observacao")},
                                                   {"unidadeId", Texto(q, "id_empresa_ravex")},
                                                   {"pontoReferenciaId", Texto(q, "ponto_referencia_id")}}
                                .dump();
  std::string id;
  if (!EnviaRavex(reg.recurso, corpo, "enviarPedido", "Envio de Pedido Pendente", "Atenção! Falha no Envio do Pedido - ",
                  ", verique no console de integração", id))
    return false;
  // enviarItensPedido needs this id twice, for the search and for the URL of the create. It also
  // makes a later pass skip the header and go on with the items that are still missing.
  GravaId("update korda_ven.pedido set id_integracao_ravex = :id where sequencial_pedido = :chave", id,
          vSequencialPedido);
  GravaLogIntegracao(ARecurso, 0, "Confirmação de Envio do Pedido Concluído", restResponse.Content, corpo, id,
                     vStatusCode, AIdAPI);
  return true;
}

// Looks for an item of the given product at the platform that no item here claims. True with an
// empty id means there is none and the caller may create it; false means the question could not be
// answered. pedidoId is the platform's id of the order, while the ids held here are read by
// vSequencialPedido, so both must refer to the same order.
bool TF_IntegracaoMonitoramentoViagens::LocalizaItemPedido(double AIdAPI, const std::string& pedidoId,
                                                           const std::string& produtoId, std::string& id) {
  id.clear();
  const auto& reg = VerificaRegistro(AIdAPI, "localizarItensPedido", "localizarItensPedido");
  const std::string url = rtl::StringReplace(reg.recurso, ":id_pedido", net::UrlEncode(pedidoId), rtl::rfReplaceAll);
  try {
    Executa(net::TRESTRequestMethod::rmGET, url, "{}");
    vStatusCode = restResponse.StatusCode;
    if (!SucessoRavex()) throw rtl::Exception(restResponse.Content);
    // Unlike the parse in BuscaRavex, this one throws on malformed text, and the catch below turns
    // that into a reported failure. On JSON that is not an object, find gives end(), so such a
    // reply is refused by the next check.
    const auto resposta = nlohmann::json::parse(restResponse.Content);
    const auto dados = resposta.find("data");
    // A reply without the list must not pass for an empty one: the caller would take the item as
    // absent and might create it a second time.
    if (dados == resposta.end() || !dados->is_array()) throw rtl::Exception("Resposta sem a lista de itens: " + restResponse.Content);
    // The ids the order's items already hold here.
    std::set<std::string> conhecidos;
    // Read at each call, not once per order, so that an id taken by the previous item already
    // counts as held.
    db::TQuery q("Data_Base");
    q.SQL.Add("select i.id_integracao_ravex from korda_ven.item_pedido i");
    q.SQL.Add(" where i.sequencial_pedido = :pedido and i.id_integracao_ravex is not null");
    q.ParamByName("pedido").SetAsFloat(vSequencialPedido);
    q.Open();
    for (; !q.Eof(); q.Next()) conhecidos.insert(Texto(q, "id_integracao_ravex"));
    for (const auto& item : *dados) {
      // An entry that cannot be read fails the search instead of being skipped, since it might be
      // the very item looked for.
      if (!item.is_object()) throw rtl::Exception("Item inválido na resposta: " + item.dump());
      const std::string daPlataforma = Membro(item, "id"), produto = Membro(item, "produtoId");
      if (daPlataforma.empty()) throw rtl::Exception("Item sem o id na resposta: " + item.dump());
      // Suppose an order has two items of one product and the platform lists 501 and 502 for it.
      // The first item takes 501; on the next call 501 is among the known ids, so the second item
      // takes 502. The comparison is between texts, so both sources must write an id the same way.
      if (produto == produtoId && !conhecidos.count(daPlataforma)) {
        id = daPlataforma;
        break;
      }
    }
    return true;
  } catch (const std::exception& e) {
    vStatusCode = restResponse.StatusCode;
    vJsonRetorno = Detalhe(e);
    Pendente("localizarItensPedido", "{}", "Localiza Itens do Pedido Pendente",
             "Atenção! Falha no Localiza Itens do Pedido - " + vJsonRetorno + ", verifique no console de integração");
    return false;
  }
}

// Gives the item in vSequencialItemPedido its platform id, by adopting one that exists there or by
// creating it. The order and the product must have their ids stored already, since both are read
// from the database here. vSequencialPedido must be the item's own order, because
// LocalizaItemPedido uses it.
bool TF_IntegracaoMonitoramentoViagens::enviarItensPedido(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Enviando Item: " + Inteiro(vSequencialItemPedido), ui::clBlack);
  VerificaRegistro(AIdAPI, ARecurso, "enviarItensPedido");
  db::TQuery q("Data_Base");
  q.SQL.Add("select i.quantidade, i.valor_unitario, p.id_integracao_ravex ped_integracao_ravex,");
  q.SQL.Add(" pr.id_integracao_ravex prod_integracao_ravex");
  q.SQL.Add(" from korda_ven.item_pedido i join korda_ven.pedido p on p.sequencial_pedido = i.sequencial_pedido");
  q.SQL.Add(" left join korda_ven.produto pr on pr.sequencial_produto = i.sequencial_produto");
  q.SQL.Add(" where i.sequencial_item_pedido = :item");
  q.ParamByName("item").SetAsFloat(vSequencialItemPedido);
  q.Open();
  const std::string corpo = nlohmann::ordered_json{{"quantidade", Texto(q, "quantidade")},
                                                   {"valorUnitario", Ponto(Texto(q, "valor_unitario"))},
                                                   {"produtoId", Texto(q, "prod_integracao_ravex")}}
                                .dump();
  // The item carries no code of ours at the platform: before creating it, the order's items there
  // are searched for one of its product that no item of ours holds yet (a create whose answer was
  // lost), which then becomes this item's id instead of a second one.
  std::string id;
  // When the search fails nothing is created: without an answer there is no telling whether the
  // item exists.
  if (!LocalizaItemPedido(AIdAPI, Texto(q, "ped_integracao_ravex"), Texto(q, "prod_integracao_ravex"), id))
    return false;
  if (!id.empty()) {
    GravaId("update korda_ven.item_pedido set id_integracao_ravex = :id where sequencial_item_pedido = :chave", id,
            vSequencialItemPedido);
    exibirLog("Itens do Pedido: " + Inteiro(vSequencialItemPedido) + " já registrado na Ravex", ui::clHighlight);
    // Logged under the search resource, because the GET was the last request and restResponse
    // holds its reply; no POST was made on this path.
    GravaLogIntegracao("localizarItensPedido", 0, "Localiza Itens do Pedido", restResponse.Content, "{}",
                       Inteiro(vSequencialItemPedido), vStatusCode, AIdAPI);
    return true;
  }
  // Asked for again because LocalizaItemPedido called VerificaRegistro for its own resource in
  // between; the URL is then built from the answer for ARecurso.
  const auto& regItem = VerificaRegistro(AIdAPI, ARecurso, "enviarItensPedido");
  const std::string url = rtl::StringReplace(regItem.recurso, ":id_pedido", net::UrlEncode(Texto(q, "ped_integracao_ravex")),
                                             rtl::rfReplaceAll);
  if (!EnviaRavex(url, corpo, "enviarItensPedido", "Envio de Itens do Pedido Pendente",
                  "Atenção! Falha no Envio de Itens do Pedido - ", ", verifique no console de integração", id))
    return false;
  GravaId("update korda_ven.item_pedido set id_integracao_ravex = :id where sequencial_item_pedido = :chave", id,
          vSequencialItemPedido);
  exibirLog("Itens do Pedido: " + Inteiro(vSequencialItemPedido) + " enviado com sucesso...", ui::clGreen);
  GravaLogIntegracao(ARecurso, 0, "Confirmação de Envio de Itens do Pedido Concluído", restResponse.Content, corpo,
                     Inteiro(vSequencialItemPedido), vStatusCode, AIdAPI);
  return true;
}

// Returns an empty string on all its paths, so the result cannot be read from it: success and
// failure show in the log and in the stored rows. For each order it prepares the client, sends the
// unknown products, then the header, then the items, and last marks the order as integrated. As
// parts with a stored id are skipped, running it again after a failure continues the work.
std::string TF_IntegracaoMonitoramentoViagens::OperacaoEnviaPedido(double AIdAPI, const std::string& AIntegracao) {
  vErro = false;
  if (!ValidaParametrizacao(AIdAPI, AIntegracao) || !Autenticacao(AIdAPI, "Authenticate")) return "";
  // The numbers are collected first, and the block closes the query before the requests begin.
  std::vector<double> pedidos;
  {
    db::TQuery q("Data_Base");
    q.SQL.Add("select p.sequencial_pedido from korda_ven.pedido p");
    // The chosen orders come from korda.clausula_in under key 1, so that table must be filled
    // before the call. Numbers of another company are dropped by the filter below; when nothing is
    // left, the loop does not run.
    q.SQL.Add(" where p.sequencial_pedido in (select c.numero from korda.clausula_in c where c.chave = 1)");
    q.SQL.Add(" and p.codigo_empresa = :empresa");
    q.ParamByName("empresa").SetAsInteger(vCodigoEmpresa);
    q.Open();
    for (; !q.Eof(); q.Next()) pedidos.push_back(q.FieldByName("sequencial_pedido")->AsFloat());
  }
  // A step that fails ends the pass: its failure row, and the orders after it stay unsent.
  auto falhou = [&] {
    // Takes its data from the shared fields, so it has to run right after the failing step, before
    // another request changes them. It returns the empty string so that "return falhou()" both
    // logs and leaves.
    GravaLogIntegracao(vRecurso, 0, vIdentificador, vJsonRetorno, vJsonEnvio, Inteiro(vSequencialPedido), vStatusCode,
                       AIdAPI);
    return std::string();
  };
  for (double pedido : pedidos) {
    // Must come before any step: the client query, the order send, the item search and the failure
    // row all find the order through this field.
    vSequencialPedido = pedido;
    exibirLog("Integrando Pedido " + Inteiro(pedido) + "...", ui::clBlack);
    // The order goes to its client's delivery point: the client's type, state, city and the point
    // itself are registered first when the platform does not know them yet.
    if (!PreparaClienteRavex(AIdAPI)) return falhou();
    // Called on the spot; the lambda only limits the life of the query. The value tells whether
    // the header still has to be sent, and is not used for anything later.
    const std::string pedidoRavex = [&] {
      db::TQuery q("Data_Base");
      q.SQL.Add("select id_integracao_ravex from korda_ven.pedido where sequencial_pedido = :pedido");
      q.ParamByName("pedido").SetAsFloat(pedido);
      q.Open();
      return Texto(q, "id_integracao_ravex");
    }();
    // Only defined here; it runs the query at each call, which is why the second loop sees the ids
    // stored after the first one.
    const auto itens = [&] {
      std::vector<std::array<std::string, 4>> out;  // item, product, product id, item id
      db::TQuery q("Data_Base");
      q.SQL.Add("select i.sequencial_item_pedido, i.sequencial_produto, pr.id_integracao_ravex prod_integracao_ravex,");
      q.SQL.Add(" i.id_integracao_ravex item_integracao_ravex from korda_ven.item_pedido i");
      q.SQL.Add(" left join korda_ven.produto pr on pr.sequencial_produto = i.sequencial_produto");
      q.SQL.Add(" where i.sequencial_pedido = :pedido order by i.sequencial_item_pedido");
      q.ParamByName("pedido").SetAsFloat(pedido);
      q.Open();
      for (; !q.Eof(); q.Next())
        out.push_back({Texto(q, "sequencial_item_pedido"), Texto(q, "sequencial_produto"),
                       Texto(q, "prod_integracao_ravex"), Texto(q, "item_integracao_ravex")});
      return out;
    };
    // Goes through the whole order before the header is sent, so a product that is refused leaves
    // no order without items at the platform.
    for (const auto& item : itens()) {
      vSequencialProduto = rtl::StrToFloat(item[1], rtl::TFormatSettings::Invariant());
      if (item[2].empty() && !enviarProdutos(AIdAPI, "enviarProdutos")) return falhou();
    }
    // Stands between the two loops because the items are created under the order's id.
    if (pedidoRavex.empty() && !enviarPedido(AIdAPI, "enviarPedido")) return falhou();
    // Items read again: their product ids and the order's id are stored now.
    for (const auto& item : itens()) {
      // Set for items that are skipped too, but read only by the send that follows it.
      vSequencialItemPedido = rtl::StrToFloat(item[0], rtl::TFormatSettings::Invariant());
      if (item[3].empty() && !enviarItensPedido(AIdAPI, "enviarItensPedido")) return falhou();
    }
    db::TQuery pi("Data_Base");
    pi.SQL.Add("select id_pedido_integracao, situacao_integracao from korda_ven.pedido_integracao");
    pi.SQL.Add(" where sequencial_pedido = :pedido");
    pi.ParamByName("pedido").SetAsFloat(pedido);
    pi.Open();
    db::TQuery grava("Data_Base");
    // Reached only when the client, the products, the header and the items have gone through. An
    // order without a row gets one; an existing row is updated only if its state is not 'E' yet,
    // so repeated passes do not pile up rows.
    if (pi.IsEmpty()) {
      grava.SQL.Add("insert into korda_ven.pedido_integracao (id_pedido_integracao, sequencial_pedido,");
      grava.SQL.Add(" situacao_pedido, situacao_integracao, nome_arquivo) values (:id, :pedido, 'F', 'E', 'API')");
      grava.ParamByName("id").SetAsFloat(integracoes::Sequence("korda_ven.sq_pedido_integracao"));
      grava.ParamByName("pedido").SetAsFloat(pedido);
      grava.ExecSQL();
    } else if (Texto(pi, "situacao_integracao") != "E") {
      grava.SQL.Add("update korda_ven.pedido_integracao set situacao_integracao = 'E' where id_pedido_integracao = :id");
      grava.ParamByName("id").SetAsFloat(pi.FieldByName("id_pedido_integracao")->AsFloat());
      grava.ExecSQL();
    }
    exibirLog("Pedido " + Inteiro(pedido) + " integrado com sucesso...", ui::clGreen);
    exibirLog("....................................", ui::clBlack);
  }
  return "";
}

// The returned string is dropped, as it is empty in any case.
void TF_IntegracaoMonitoramentoViagens::btnEnviaPedidoClick(ui::TComponent*) {
  ExecutaBotao("Envia Pedidos", [this] { OperacaoEnviaPedido(vIdApi, vLayout); });
}

// The Ravex billed trip of the trip form: after billing, the manifest's trip goes to the platform for
// monitoring with one delivery per order, the authorised invoices of each delivery and their items;
// the cancel takes the trip back and clears every id, so it can be sent again.
#include <set>
#include <string>
#include <nlohmann/json.hpp>

#include "frame/U_KORDA.h"
#include "integrations/IntegracaoMonitoramentoViagens.h"
#include "integrations/RavexComum.h"
#include "integrations/Registro.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/net/CurlSession.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

using integracoes::ravex::Data;
using integracoes::ravex::GravaId;
using integracoes::ravex::IdResposta;
using integracoes::ravex::Membro;
using integracoes::ravex::Ponto;
using json = nlohmann::ordered_json;

namespace {

// Keys arrive as double; the cast drops the fraction so 1234.0 prints as "1234", where
// std::to_string on the double itself would give "1234.000000".
std::string Inteiro(double v) { return std::to_string(static_cast<long long>(v)); }

std::string Texto(db::TQuery& q, const char* campo) { return integracoes::TextoCampo(q, campo); }

// A column as the platform reads it: its text with a point.
std::string P(db::TQuery& q, const char* campo) { return Ponto(Texto(q, campo)); }

// At most three decimals and no trailing zeros, with the invariant settings so that the decimal
// separator does not follow the machine's locale: 12.5 gives "12.5", 0 gives "0" and 1.23456 gives
// "1.235".
std::string Peso(double v) { return rtl::FormatFloat("0.###", v, rtl::TFormatSettings::Invariant()); }

// The manifest of the form (r), unless it is cancelled.
const char* const kRomaneioNaoCancelado =
    " where r.sequencial_romaneio = :romaneio and r.codigo_empresa = :empresa and nvl(r.situacao, ' ') <> 'C'";

// Binds the two parameters that kRomaneioNaoCancelado names and opens the query. The SQL handed in
// must contain that clause and give korda_ven.romaneio the alias r, because the clause refers to
// r.
void AbreDoRomaneio(db::TQuery& q, double romaneio, int empresa) {
  q.ParamByName("romaneio").SetAsFloat(romaneio);
  q.ParamByName("empresa").SetAsInteger(empresa);
  q.Open();
}

}  // namespace

// Reads the manifest and builds the trip body in one go. It is called again after each step that
// may store a trip id, since the id goes to the database and not into a ViagemRavex already read.
// With no row the result comes back with existe false and no body.
TF_IntegracaoMonitoramentoViagens::ViagemRavex TF_IntegracaoMonitoramentoViagens::LeViagemRavex() {
  db::TQuery q("Data_Base");
  // A missing trip id is read as '0', so callers test for both "" and "0" before they take the
  // trip as sent.
  q.SQL.Add("select r.sequencial_romaneio identificador, r.km_final, nvl(r.id_viagem_monitoramento, '0') id_monitoramento,");
  q.SQL.Add(" pa.id_embarcador_ravex, pa.id_empresa_ravex, pr.id_integracao_ravex transportadora,");
  q.SQL.Add(" e.id_integracao_ravex veiculo,");
  // The totals are scalar subqueries and not joins, so the manifest stays a single row however
  // many orders and invoices it has. Two invoices of 100 and 50 gross give one row with 150; with
  // no invoice the sum is null.
  q.SQL.Add(" (select sum(ns.peso_bruto) from korda_mat.nota_saida ns join korda_ven.pedido p on p.sequencial_pedido =");
  q.SQL.Add(" ns.sequencial_pedido where p.sequencial_romaneio = r.sequencial_romaneio) peso_bruto,");
  q.SQL.Add(" (select sum(ns.peso_liquido) from korda_mat.nota_saida ns join korda_ven.pedido p on p.sequencial_pedido =");
  q.SQL.Add(" ns.sequencial_pedido where p.sequencial_romaneio = r.sequencial_romaneio) peso_liquido,");
  q.SQL.Add(" (select sum(ns.valor_total) from korda_mat.nota_saida ns join korda_ven.pedido p on p.sequencial_pedido =");
  q.SQL.Add(" ns.sequencial_pedido where p.sequencial_romaneio = r.sequencial_romaneio) valor,");
  q.SQL.Add(" (select sum(ns.quantidade_volumes) from korda_mat.nota_saida ns join korda_ven.pedido p on");
  q.SQL.Add(" p.sequencial_pedido = ns.sequencial_pedido where p.sequencial_romaneio = r.sequencial_romaneio) caixas");
  q.SQL.Add(" from korda_ven.romaneio r join korda_fis.empresa em on em.codigo_empresa = r.codigo_empresa");
  // Parameters, vehicle and owner are left joins: a manifest without one of them still yields its
  // row, and the ids that come from the missing table go out empty.
  q.SQL.Add(" left join korda_ven.parametros pa on pa.codigo_empresa = r.codigo_empresa");
  q.SQL.Add(" left join korda_fro.equipamento e on e.codigo_equipamento = r.codigo_veiculo");
  q.SQL.Add(" left join korda_fro.proprietario pr on pr.codigo_proprietario = e.codigo_proprietario");
  q.SQL.Add(kRomaneioNaoCancelado);
  // A transshipment manifest, or one with a return note against any of its outgoing invoices,
  // yields no row. That is how it is kept from being monitored: existe stays false and the callers
  // report it.
  q.SQL.Add(" and nvl(r.transbordo_carga, 0) = 0 and not exists (select 1 from korda_ven.pedido p");
  q.SQL.Add(" join korda_mat.nota_saida ns on ns.sequencial_pedido = p.sequencial_pedido");
  q.SQL.Add(" join korda_mat.nota_devolucao nd on nd.sequencial_nota_saida = ns.sequencial_nota_saida");
  q.SQL.Add(" where p.sequencial_romaneio = r.sequencial_romaneio)");
  AbreDoRomaneio(q, vSequencialRomaneio, vCodigoEmpresa);
  ViagemRavex v;
  if (q.IsEmpty()) return v;
  v.existe = true;
  v.identificador = Texto(q, "identificador");
  v.idMonitoramento = rtl::Trim(Texto(q, "id_monitoramento"));
  // The start is the database server's clock and the end one calendar day later: a send at 08:00
  // on the 10th estimates the 11th at 08:00.
  const rtl::TDateTime inicio = U_KORDA::DataHoraServidor();
  // The json alias is ordered_json, so the keys leave in the order written here. The owner's id
  // fills both cooperativaId and transportadoraId. The driver, origin, destination and freight
  // table go as "0", not taken from the manifest.
  v.corpo = json{{"identificador", v.identificador},
                 {"estimativaInicio", Data(inicio)},
                 {"estimativaFim", Data(rtl::IncDay(inicio, 1))},
                 {"temperaturaMinima", "0"},
                 {"temperaturaMaxima", "0"},
                 {"produto", ""},
                 {"observacoes", ""},
                 {"tipo", "DIS"},
                 {"pesoBrutoTotal", P(q, "peso_bruto")},
                 {"pesoLiquidoTotal", P(q, "peso_liquido")},
                 {"valor", P(q, "valor")},
                 {"numeroOrdemCarregamento", ""},
                 {"kmEstimado", Texto(q, "km_final")},
                 {"quantidadeCaixas", Texto(q, "caixas")},
                 {"possuiOrdemEspecial", false},
                 {"divisaoEmpresarial", "0"},
                 {"computarIndicador", true},
                 {"origemId", "0"},
                 {"destinoId", "0"},
                 {"tabelaFreteId", "0"},
                 {"motoristaId", "0"},
                 {"embarcadorId", Texto(q, "id_embarcador_ravex")},
                 {"unidadeId", Texto(q, "id_empresa_ravex")},
                 {"cooperativaId", Texto(q, "transportadora")},
                 {"transportadoraId", Texto(q, "transportadora")},
                 {"veiculoId", Texto(q, "veiculo")},
                 {"viagemPlanejadaId", "0"},
                 {"projetoId", "0"}}
                .dump();
  return v;
}

// Returns one delivery for each order of the manifest, those already sent included: the caller
// needs their ids to know which deliveries are taken, and the sequence numbers must count them
// too.
std::vector<TF_IntegracaoMonitoramentoViagens::EntregaRavex> TF_IntegracaoMonitoramentoViagens::LeEntregasRavex() {
  db::TQuery q("Data_Base");
  // The client is the order's shipment client when it names one; the address is the order's delivery
  // place when it names one.
  q.SQL.Add("select p.sequencial_pedido, p.id_entrega_monitoramento,");
  // Each coordinate falls back to the client's on its own when the delivery place has none, unlike
  // the address fields below.
  q.SQL.Add(" nvl(le.latitude, c.latitude) latitude, nvl(le.longitude, c.longitude) longitude,");
  // Tests the place's key and not each column, so city, state and neighbourhood come from one
  // source. A place with an empty neighbourhood sends it empty and does not borrow the client's.
  // For "uf" the loop adds: case when the place exists then le.uf else c.uf end uf.
  for (const char* campo : {"cidade", "uf", "bairro"})
    q.SQL.Add(std::string(" case when le.sequencial_local_entrega is not null then le.") + campo + " else c." + campo +
              " end " + campo + ",");
  q.SQL.Add(" c.id_integracao_ravex ponto, tc.descricao tipo_cliente,");
  q.SQL.Add(" (select sum(ns.peso_bruto) from korda_mat.nota_saida ns where ns.sequencial_pedido = p.sequencial_pedido)");
  q.SQL.Add(" peso_bruto, (select sum(ns.peso_liquido) from korda_mat.nota_saida ns where ns.sequencial_pedido =");
  q.SQL.Add(" p.sequencial_pedido) peso_liquido");
  q.SQL.Add(" from korda_ven.pedido p join korda_ven.romaneio r on r.sequencial_romaneio = p.sequencial_romaneio");
  q.SQL.Add(" left join korda_fin.cliente c on c.codigo_cliente = nvl(p.codigo_cliente_remessa, p.codigo_cliente)");
  q.SQL.Add(" left join korda_fin.tipo_cliente tc on tc.sequencial_tipo_cliente = c.sequencial_tipo_cliente");
  q.SQL.Add(" left join korda_fin.local_entrega le on le.sequencial_local_entrega = p.sequencial_local_entrega");
  q.SQL.Add(kRomaneioNaoCancelado);
  // The last order in the loading sequence is delivered first. Loading positions 1, 2, 3 come back
  // as 3, 2, 1 and get the sequences 1, 2, 3 in the loop below. The order key breaks ties, so a
  // repeated read numbers them the same way.
  q.SQL.Add(" order by p.ordem_carregamento desc, p.sequencial_pedido");
  AbreDoRomaneio(q, vSequencialRomaneio, vCodigoEmpresa);
  std::vector<EntregaRavex> out;
  for (int n = 1; !q.Eof(); q.Next(), ++n) {
    EntregaRavex e;
    e.pedido = q.FieldByName("sequencial_pedido")->AsFloat();
    e.idEntrega = rtl::Trim(Texto(q, "id_entrega_monitoramento"));
    e.ponto = Texto(q, "ponto");
    // A blank coordinate goes as the given default, here "0", instead of an empty text.
    const auto valor = [&](const char* campo, const char* padrao) {
      const std::string t = rtl::Trim(Texto(q, campo));
      return t.empty() ? std::string(padrao) : t;
    };
    // pontoReferenciaId is the client's id at the platform, the same value localizarEntrega puts
    // in its search path. The two must stay equal, or a delivery sent with one point would be
    // searched for at another.
    e.corpo = json{{"sequencia", std::to_string(n)},
                   {"quantidadeEstimadaNotasFiscais", "1"},
                   {"latitude", valor("latitude", "0")},
                   {"longitude", valor("longitude", "0")},
                   {"dataEstimadaInicioEntrega", nullptr},
                   {"dataEstimadaFimEntrega", nullptr},
                   {"pesoBruto", P(q, "peso_bruto")},
                   {"pesoLiquido", P(q, "peso_liquido")},
                   {"cubagem", 0},
                   {"tipoCliente", Texto(q, "tipo_cliente")},
                   {"cidade", Texto(q, "cidade") + "/" + Texto(q, "uf")},
                   {"bairro", Texto(q, "bairro")},
                   {"pontoReferenciaId", e.ponto},
                   {"agendamentoDataHora", nullptr}}
                  .dump();
    out.push_back(std::move(e));
  }
  return out;
}

// Takes each invoice's delivery id from its order, so for a send it must run after the deliveries
// have been stored; read earlier, idEntrega would be empty and the invoice paths would lack their
// delivery.
std::vector<TF_IntegracaoMonitoramentoViagens::NotaRavex> TF_IntegracaoMonitoramentoViagens::LeNotasRavex() {
  db::TQuery q("Data_Base");
  q.SQL.Add("select nf.id_nota_fiscal, nf.numero, nf.serie, nf.id_integracao_monitoramento, ns.sequencial_nota_saida,");
  q.SQL.Add(" nf.peso_bruto, nf.peso_liquido, nf.valor_total, nf.quantidade_volumes, p.id_entrega_monitoramento,");
  q.SQL.Add(" ct.numero_documento numero_cte, ct.data_emissao data_cte, ct.valor_total_carga valor_cte,");
  q.SQL.Add(" pa.id_embarcador_ravex");
  q.SQL.Add(" from korda_ven.pedido p join korda_ven.romaneio r on r.sequencial_romaneio = p.sequencial_romaneio");
  q.SQL.Add(" join korda_mat.nota_saida ns on ns.sequencial_pedido = p.sequencial_pedido");
  // An inner join on the status: an outgoing invoice whose NF-e is not authorised gives no row and
  // is left out of the send.
  q.SQL.Add(" join korda_nfe.nota_fiscal nf on nf.id_nota_fiscal = ns.id_nota_fiscal and nf.situacao = 'A'");
  // The authorised CT-e of a trip that covers the outgoing invoice (the latest when there are several,
  // so that each NF-e stays one row).
  q.SQL.Add(" left join korda_fis.cte ct on ct.id_cte = (select max(c2.id_cte) from korda_fis.cte_viagem_pedido vp");
  q.SQL.Add(" join korda_fis.cte_viagem v on v.id_cte_viagem = vp.id_cte_viagem");
  q.SQL.Add(" join korda_fis.cte c2 on c2.id_cte = v.id_cte and c2.situacao = 'A'");
  q.SQL.Add(" where vp.sequencial_nota_saida = ns.sequencial_nota_saida and vp.sequencial_pedido = p.sequencial_pedido)");
  q.SQL.Add(" left join korda_ven.parametros pa on pa.codigo_empresa = r.codigo_empresa");
  q.SQL.Add(kRomaneioNaoCancelado);
  q.SQL.Add(" order by ns.sequencial_nota_saida, nf.id_nota_fiscal");
  AbreDoRomaneio(q, vSequencialRomaneio, vCodigoEmpresa);
  std::vector<NotaRavex> out;
  for (; !q.Eof(); q.Next()) {
    NotaRavex n;
    n.idNotaFiscal = q.FieldByName("id_nota_fiscal")->AsFloat();
    n.numero = Texto(q, "numero");
    n.serie = Texto(q, "serie");
    n.idMonitoramento = rtl::Trim(Texto(q, "id_integracao_monitoramento"));
    n.idEntrega = rtl::Trim(Texto(q, "id_entrega_monitoramento"));
    json corpo{{"sequencia", "1"},
               {"numero", n.numero},
               {"serie", n.serie},
               {"tipoOperacao", "E"},
               {"estimativaInicio", nullptr},
               {"estimativaFim", nullptr},
               {"pesoBruto", P(q, "peso_bruto")},
               {"pesoLiquido", P(q, "peso_liquido")},
               {"cubagem", 0},
               {"valor", P(q, "valor_total")},
               {"quantidadeCaixas", P(q, "quantidade_volumes")},
               {"observacoes", nullptr},
               {"numeroOrdem", nullptr},
               {"ordemEspecial", false}};
    // The CT-e keys are added only when a CT-e was found; otherwise they are absent from the body,
    // not null. As the object keeps insertion order, they land between ordemEspecial and
    // remetenteId.
    if (!rtl::Trim(Texto(q, "numero_cte")).empty()) {
      corpo["numeroCte"] = Texto(q, "numero_cte");
      corpo["dataEmissaoCte"] = integracoes::ravex::DataCampo(q, "data_cte");
      corpo["valorCte"] = P(q, "valor_cte");
    }
    corpo["remetenteId"] = Texto(q, "id_embarcador_ravex");
    corpo["quantidadeEstimadaItens"] = P(q, "quantidade_volumes");
    corpo["gerenteId"] = 0;
    corpo["supervisorId"] = 0;
    corpo["vendedorId"] = 0;
    // numeroPedido carries the platform's delivery id, the value CaminhoNota also uses, and not
    // the order's own number.
    corpo["numeroPedido"] = n.idEntrega;
    n.corpo = corpo.dump();
    out.push_back(std::move(n));
  }
  return out;
}

// Returns all the items of the invoice, with or without a platform id. EnviaItensNota skips those
// already sent, so an item keeps its number on a later run: if items 1 and 2 went through before,
// the third still goes as sequence "3".
std::vector<TF_IntegracaoMonitoramentoViagens::ItemNotaRavex> TF_IntegracaoMonitoramentoViagens::LeItensNotaRavex(
    double idNotaFiscal) {
  db::TQuery q("Data_Base");
  q.SQL.Add("select i.id_item_nota, i.id_integracao_monitoramento, pr.codigo_produto, pr.descricao, i.unidade_medida,");
  q.SQL.Add(" i.valor_unitario, i.quantidade_volumes, i.quantidade, pr.peso_bruto, pr.id_integracao_ravex produto_id");
  q.SQL.Add(" from korda_nfe.item_nota i left join korda_ven.produto pr on pr.sequencial_produto = i.sequencial_produto");
  q.SQL.Add(" where i.id_nota_fiscal = :nota order by i.id_item_nota");
  q.ParamByName("nota").SetAsFloat(idNotaFiscal);
  q.Open();
  std::vector<ItemNotaRavex> out;
  for (int n = 1; !q.Eof(); q.Next(), ++n) {
    ItemNotaRavex i;
    i.idItemNota = q.FieldByName("id_item_nota")->AsFloat();
    i.idMonitoramento = rtl::Trim(Texto(q, "id_integracao_monitoramento"));
    // A weighed item weighs its quantity; any other its quantity times the product's gross weight.
    auto numero = [&](const char* campo) {
      return q.FieldByName(campo)->IsNull() ? 0.0 : q.FieldByName(campo)->AsFloat();
    };
    // The unit is trimmed and upper-cased first, so " kg " counts as weighed. 12 pieces of 0.35
    // give 4.2, while 10.5 in KG gives 10.5 whatever the product's weight. A null quantity or
    // product weight counts as 0. The one result fills both weight fields below.
    const double peso = rtl::UpperCase(rtl::Trim(Texto(q, "unidade_medida"))) == "KG"
                            ? numero("quantidade")
                            : numero("quantidade") * numero("peso_bruto");
    // "quantidade" in the body is the number of volumes, while the weight is worked out from the
    // item's quantity column; the two may differ.
    i.corpo = json{{"sequencia", std::to_string(n)},
                   {"referenciaItem", Texto(q, "codigo_produto")},
                   {"descricaoItem", Texto(q, "descricao")},
                   {"unidade", Texto(q, "unidade_medida")},
                   {"valorUnitario", P(q, "valor_unitario")},
                   {"quantidade", P(q, "quantidade_volumes")},
                   {"pesoBruto", Peso(peso)},
                   {"pesoLiquido", Peso(peso)},
                   {"prioridade", std::to_string(n)},
                   {"validoAte", nullptr},
                   {"dataFabricacao", nullptr},
                   {"produtoId", Texto(q, "produto_id")}}
                  .dump();
    out.push_back(std::move(i));
  }
  return out;
}

// Makes one request and sorts the outcome into three. Aceito: the platform did it, and *id is
// filled when asked for. Recusado: it answered no. Falhou: no usable answer. A refused send has
// set vErro through FalhaRavex, but a search that finds nothing has not, so callers that return
// true on Recusado leave it to vErro to tell the two apart.
TF_IntegracaoMonitoramentoViagens::ResultadoRavex TF_IntegracaoMonitoramentoViagens::PedeRavex(
    net::TRESTRequestMethod metodo, const std::string& url, const std::string& corpo, const std::string& nomeFalha,
    const std::string& identificadorFalha, const std::string& falha, std::string* id, bool busca) {
  try {
    Executa(metodo, url, corpo);
    vStatusCode = restResponse.StatusCode;
    // Parsing with exceptions off turns a body that is not JSON, such as an HTML error page, into
    // a discarded value. It then fails the is_object test, and the raw body ends up in the
    // message.
    const auto j = nlohmann::json::parse(restResponse.Content, nullptr, false);
    if (!j.is_object()) throw rtl::Exception("Resposta não é um objeto JSON: " + restResponse.Content);
    // A refusal is an answer of the platform: a JSON object that says it did not succeed. A search
    // that finds nothing says so with 404 or a plain "success" false; any other refusal of a search
    // is a failure, never read as "not there".
    if (!SucessoRavex()) {
      // Worked cases: a search answered 404 is Recusado with nothing logged; a search answered 401
      // throws and becomes Falhou; a send answered 422 is logged and Recusado; a send answered 503
      // throws and becomes Falhou. Reading a 401 as "not found" would lead the caller to send a
      // duplicate.
      if (busca && (restResponse.StatusCode == 404 || restResponse.StatusCode == 200)) return ResultadoRavex::Recusado;
      if (busca || restResponse.StatusCode >= 500) throw rtl::Exception(restResponse.Content);
      // Set before FalhaRavex, which writes vJsonRetorno to the log and would otherwise store the
      // answer of an earlier call.
      vJsonRetorno = restResponse.Content;
      FalhaRavex(nomeFalha, corpo, identificadorFalha, restResponse.Content);
      return ResultadoRavex::Recusado;
    }
    // Callers pass null when the answer need not carry a single id: the delivery search, which
    // reads the list itself, and the cancel.
    if (id) {
      *id = IdResposta(restResponse.Content);
      // A success without the id stores nothing and is no success.
      if (id->empty()) throw rtl::Exception("Resposta sem o id: " + restResponse.Content);
    }
    return ResultadoRavex::Aceito;
  } catch (const std::exception& e) {
    // An exception out of Executa skips the copy of the status made in the try, so it is taken
    // again here for the log.
    vStatusCode = restResponse.StatusCode;
    vJsonRetorno = Detalhe(e);
    FalhaRavex(nomeFalha, corpo, identificadorFalha, falha + vJsonRetorno + ", verifique no console de integração");
    return ResultadoRavex::Falhou;
  }
}

// The common end of a failure: raises vErro, records the pending entry and writes the log row. It
// takes the status and the answer from vStatusCode and vJsonRetorno, so both must be set before
// the call.
void TF_IntegracaoMonitoramentoViagens::FalhaRavex(const std::string& recurso, const std::string& corpo,
                                                   const std::string& identificador, const std::string& linha) {
  vErro = true;
  Pendente(recurso, corpo, identificador, linha);
  // The row goes to the registry row of the call (its name may differ from the failure name).
  GravaLogIntegracao(registro_.nomeRecurso.empty() ? recurso : registro_.nomeRecurso, 0, identificador, vJsonRetorno,
                     corpo, Manifesto(), vStatusCode, vIdApi);
}

// Runs before the send so that a trip already at the platform is not created twice. Returns true
// whether or not the trip is found; false means the question could not be answered, and then
// nothing may be sent. The caller learns the outcome by reading the stored id again.
bool TF_IntegracaoMonitoramentoViagens::localizarViagemFaturadaIdentificador(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Localizando Viagem Faturada", ui::clBlack);
  if (!ChecaRegistro(AIdAPI, ARecurso, "localizarViagemFaturadaIdentificador")) {
    vErro = true;
    return false;
  }
  const auto v = LeViagemRavex();
  // The search goes by our own manifest number, which the trip body sent as "identificador", so it
  // works even when no platform id was ever stored.
  const std::string url = registro_.recurso + net::UrlEncode(v.identificador);
  std::string id;
  const auto r = PedeRavex(net::TRESTRequestMethod::rmGET, url, "{}", "localizarViagemFaturadaIdentificador",
                           "Localiza Viagem Faturada Pendente", "Atenção! Falha no Localiza Viagem Faturada - ", &id,
                           true);
  if (r == ResultadoRavex::Falhou) return false;
  if (r == ResultadoRavex::Recusado) {
    exibirLog("Viagem Faturada não encontrada", ui::clHighlight);
    return true;
  }
  // The trip is at the platform (a send whose answer was lost): its id is kept, it is not sent again.
  if (v.idMonitoramento.empty() || v.idMonitoramento == "0")
    GravaId("update korda_ven.romaneio set id_viagem_monitoramento = :id where sequencial_romaneio = :chave", id,
            vSequencialRomaneio);
  exibirLog("Viagem Faturada encontrada", ui::clGreen);
  GravaLogIntegracao(ARecurso, 0, "Localiza Viagem Faturada", restResponse.Content, "{}", v.identificador,
                     vStatusCode, AIdAPI);
  return true;
}

// Creates the trip and stores its id. A refusal also returns true, with vErro raised by PedeRavex,
// so the caller has to test both the result and vErro before going on to the deliveries.
bool TF_IntegracaoMonitoramentoViagens::enviarViagemFaturada(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Enviando Viagem Faturada", ui::clBlack);
  if (!ChecaRegistro(AIdAPI, ARecurso, "enviarViagemFaturada")) {
    vErro = true;
    return false;
  }
  const std::string url = registro_.recurso;
  const auto v = LeViagemRavex();
  std::string id;
  const auto r = PedeRavex(net::TRESTRequestMethod::rmPOST, url, v.corpo, "enviarViagemFaturada",
                           "Envio de Viagem Faturada Pendente", "Atenção! Falha no Envio de Viagem Faturada - ", &id);
  if (r == ResultadoRavex::Falhou) return false;
  if (r == ResultadoRavex::Recusado) return true;
  // The id is stored as soon as the trip is accepted: the deliveries need it in their paths, and
  // the next run skips the send because of it.
  GravaId("update korda_ven.romaneio set id_viagem_monitoramento = :id where sequencial_romaneio = :chave", id,
          vSequencialRomaneio);
  exibirLog("Viagem Faturada enviada com sucesso", ui::clGreen);
  GravaLogIntegracao(ARecurso, 0, "Confirmação de Envio de Viagem Faturada Concluído", restResponse.Content, v.corpo, "",
                     vStatusCode, AIdAPI);
  return true;
}

// Looks for a delivery of this trip at the order's point that no order holds yet. tomadas holds
// the ids in use and grows with each one taken. Returns true for found and not found alike, false
// when the search failed or its answer could not be read.
bool TF_IntegracaoMonitoramentoViagens::localizarEntrega(double AIdAPI, const std::string& ARecurso,
                                                         const EntregaRavex& entrega, const std::string& idViagem,
                                                         std::set<std::string>& tomadas) {
  if (!ChecaRegistro(AIdAPI, ARecurso, "localizarEntrega")) {
    vErro = true;
    return false;
  }
  // The registry's resource is a template; both placeholders are filled with encoded values before
  // the request.
  std::string url = rtl::StringReplace(registro_.recurso, ":id_viagem_monitoramento", net::UrlEncode(idViagem),
                                       rtl::rfReplaceAll);
  url = rtl::StringReplace(url, ":id_integracao_ravex_pedido", net::UrlEncode(entrega.ponto), rtl::rfReplaceAll);
  const auto r = PedeRavex(net::TRESTRequestMethod::rmGET, url, "{}", "localizarEntrega", "Localiza Entrega Pendente",
                           "Atenção! Falha no Localiza Entrega - ", nullptr, true);
  if (r == ResultadoRavex::Falhou) return false;
  if (r == ResultadoRavex::Recusado) {
    exibirLog("Entrega não encontrada", ui::clHighlight);
    return true;
  }
  // The deliveries of the trip at this point: one no order of ours holds is this order's (a send
  // whose answer was lost) and is kept instead of sending a second one.
  std::string achada;
  try {
    const auto j = nlohmann::json::parse(restResponse.Content);
    const auto& dados = j.at("data");
    // A single object is wrapped so that one loop serves both shapes. An empty list runs no turn
    // and ends as not found; a null "data" becomes a list holding null, which has no id and
    // raises.
    const auto lista = dados.is_array() ? dados : nlohmann::json::array({dados});
    for (const auto& d : lista) {
      const std::string id = d.is_object() ? Membro(d, "id") : "";
      // Without its id an entry cannot be checked against tomadas. Skipping it could send a second
      // delivery, so the search counts as failed.
      if (id.empty()) throw rtl::Exception("Entrega sem o id na resposta: " + d.dump());
      // Two orders of one client share a point. If the platform lists 71 and 72, the first order
      // takes 71 and the second finds it taken and gets 72. With just 71 in the list, the second
      // ends as not found and is sent.
      if (!tomadas.count(id)) {
        achada = id;
        break;
      }
    }
  } catch (const std::exception& e) {
    vJsonRetorno = Detalhe(e);
    FalhaRavex("localizarEntrega", "{}", "Localiza Entrega Pendente",
               "Atenção! Falha no Localiza Entrega - " + vJsonRetorno + ", verifique no console de integração");
    return false;
  }
  if (achada.empty()) {
    exibirLog("Entrega não encontrada", ui::clHighlight);
    return true;
  }
  // Marked at once, so that the next order at the same point in this run does not take the same
  // delivery.
  tomadas.insert(achada);
  GravaId("update korda_ven.pedido set id_entrega_monitoramento = :id where sequencial_pedido = :chave", achada,
          entrega.pedido);
  exibirLog("Entrega encontrada", ui::clGreen);
  GravaLogIntegracao(ARecurso, 0, "Localiza Entrega", restResponse.Content, "{}", Manifesto(), vStatusCode, AIdAPI);
  return true;
}

// Creates the order's delivery under the trip and stores its id on the order, where LeNotasRavex
// later picks it up. As with the trip, a refusal returns true with vErro raised.
bool TF_IntegracaoMonitoramentoViagens::enviarEntrega(double AIdAPI, const std::string& ARecurso,
                                                      const EntregaRavex& entrega, const std::string& idViagem) {
  if (!ChecaRegistro(AIdAPI, ARecurso, "enviarEntrega")) {
    vErro = true;
    return false;
  }
  const std::string url = rtl::StringReplace(registro_.recurso, ":id_viagem_monitoramento", net::UrlEncode(idViagem),
                                             rtl::rfReplaceAll);
  std::string id;
  const auto r = PedeRavex(net::TRESTRequestMethod::rmPOST, url, entrega.corpo, "enviarEntrega",
                           "Envio de Entrega Pendente", "Atenção! Falha no Envio de Entrega - ", &id);
  if (r == ResultadoRavex::Falhou) return false;
  if (r == ResultadoRavex::Recusado) return true;
  GravaId("update korda_ven.pedido set id_entrega_monitoramento = :id where sequencial_pedido = :chave", id,
          entrega.pedido);
  exibirLog("Entrega enviada com sucesso", ui::clGreen);
  GravaLogIntegracao(ARecurso, 0, "Confirmação de Envio de Entrega Concluído", restResponse.Content, entrega.corpo,
                     Inteiro(entrega.pedido), vStatusCode, AIdAPI);
  return true;
}

// Builds the path for both the invoice and its items. A placeholder the template lacks changes
// nothing, so one method serves both. An item path needs nota.idMonitoramento filled beforehand.
std::string TF_IntegracaoMonitoramentoViagens::CaminhoNota(const std::string& recurso, const std::string& idViagem,
                                                           const NotaRavex& nota) const {
  // Each invoice goes under its own order's delivery.
  std::string url =
      rtl::StringReplace(recurso, ":id_viagem_monitoramento", net::UrlEncode(idViagem), rtl::rfReplaceAll);
  url = rtl::StringReplace(url, ":id_entrega_monitoramento", net::UrlEncode(nota.idEntrega), rtl::rfReplaceAll);
  return rtl::StringReplace(url, ":id_integracao_monitoramento_nota", net::UrlEncode(nota.idMonitoramento),
                            rtl::rfReplaceAll);
}

// Sends the invoice and then its items. Here a refusal returns false, unlike the trip and the
// delivery, because the items have no invoice to go under; the caller stops at the first false.
bool TF_IntegracaoMonitoramentoViagens::enviarNotasFiscais(double AIdAPI, const std::string& ARecurso, NotaRavex& nota,
                                                           const std::string& idViagem) {
  if (!ChecaRegistro(AIdAPI, ARecurso, "enviarNotasFiscais")) rtl::Abort();
  const std::string url = CaminhoNota(registro_.recurso, idViagem, nota);
  std::string id;
  if (PedeRavex(net::TRESTRequestMethod::rmPOST, url, nota.corpo, "enviarNotasFiscais",
                "Envio de Notas Fiscais Pendente", "Atenção! Falha no Envio de Notas Fiscais - ",
                &id) != ResultadoRavex::Aceito)
    return false;
  GravaId("update korda_nfe.nota_fiscal set id_integracao_monitoramento = :id where id_nota_fiscal = :chave", id,
          nota.idNotaFiscal);
  // The caller's copy is updated as well as the row: EnviaItensNota builds the item paths from
  // this object and does not read the invoice again.
  nota.idMonitoramento = id;
  exibirLog("Nota Fiscal enviada com sucesso", ui::clGreen);
  GravaLogIntegracao(ARecurso, 0, "Confirmação de Envio de Nota Fiscal Concluído", restResponse.Content, nota.corpo,
                     Inteiro(nota.idNotaFiscal), vStatusCode, AIdAPI);
  exibirLog("Enviando Itens da Nota Fiscal", ui::clBlack);
  return EnviaItensNota(AIdAPI, nota, idViagem);
}

// Serves a new invoice and one sent on an earlier run whose items may be incomplete. Returns true
// only when no item failed or was refused in this pass; an invoice without items counts as
// complete.
bool TF_IntegracaoMonitoramentoViagens::EnviaItensNota(double AIdAPI, const NotaRavex& nota,
                                                       const std::string& idViagem) {
  // A refused item lets the next go, but the invoice is not complete: the send ends in red.
  bool completa = true;
  for (const auto& item : LeItensNotaRavex(nota.idNotaFiscal)) {
    if (!item.idMonitoramento.empty()) {
      exibirLog("Item Nota Fiscal: " + Inteiro(item.idItemNota) + " já está integrado com Ravex", ui::clHighlight);
      continue;
    }
    exibirLog("Item Nota Fiscal: " + Inteiro(item.idItemNota), ui::clBlack);
    // False means no usable answer, so the remaining items are not tried; they keep no id and go
    // on the next run.
    if (!enviarItensNotasFiscais(AIdAPI, "enviarItensNotasFiscais", item, nota, idViagem)) return false;
    // vErro speaks only for the item just sent, so the result is gathered here. With three items
    // and the second refused, vErro reads false, true, false, while completa turns false at the
    // second and stays so.
    completa = completa && !vErro;
  }
  return completa;
}

bool TF_IntegracaoMonitoramentoViagens::enviarItensNotasFiscais(double AIdAPI, const std::string& ARecurso,
                                                                const ItemNotaRavex& item, const NotaRavex& nota,
                                                                const std::string& idViagem) {
  if (!ChecaRegistro(AIdAPI, ARecurso, "enviarItensNotasFiscais")) rtl::Abort();
  const std::string url = CaminhoNota(registro_.recurso, idViagem, nota);
  std::string id;
  // Cleared for each item so that the refusal of an earlier one is not counted against this one;
  // EnviaItensNota reads the flag right after the call.
  vErro = false;
  const auto r = PedeRavex(net::TRESTRequestMethod::rmPOST, url, item.corpo, "enviarItensNotasFiscais",
                           "Envio de Itens da Nota Fiscal Pendente",
                           "Atenção! Falha no Envio de Itens da Nota Fiscal - ", &id);
  if (r == ResultadoRavex::Falhou) return false;
  if (r == ResultadoRavex::Recusado) return true;
  GravaId("update korda_nfe.item_nota set id_integracao_monitoramento = :id where id_item_nota = :chave", id,
          item.idItemNota);
  exibirLog("Itens da Nota Fiscal enviado com sucesso...", ui::clGreen);
  GravaLogIntegracao(ARecurso, 0, "Envio Itens da Nota Fiscal Concluído", restResponse.Content, item.corpo,
                     Inteiro(item.idItemNota), vStatusCode, AIdAPI);
  return true;
}

// Runs the send in the order the ids require: trip, deliveries, invoices, items. Each accepted
// step has stored its id before the next begins, so after a stop the method can be run again and
// goes on from what is missing.
void TF_IntegracaoMonitoramentoViagens::EnviaViagemRavex(double AIdAPI) {
  const auto viagem = LeViagemRavex();
  if (!viagem.existe) {
    // No request was made, so the status and the answer are set by hand; FalhaRavex would
    // otherwise log those of the previous call.
    vStatusCode = 999;
    vJsonRetorno.clear();
    FalhaRavex("enviarViagemFaturada", "", "Envio de Viagem Faturada Pendente",
               "Atenção! Romaneio " + Manifesto() +
                   " não pode ser monitorado na Ravex (cancelado, de transbordo ou com devolução)");
    return;
  }
  if (!localizarViagemFaturadaIdentificador(AIdAPI, "localizarViagemFaturadaIdentificador") || vErro) return;
  // Read again because the search stores a found id in the database, not in viagem.
  const std::string jaEnviada = LeViagemRavex().idMonitoramento;
  if (jaEnviada.empty() || jaEnviada == "0") {
    if (!enviarViagemFaturada(AIdAPI, "enviarViagemFaturada") || vErro) return;
  } else {
    exibirLog("Viagem já está integrado com Ravex", ui::clHighlight);
  }
  // The id may have been there before, come from the search or come from the send; one more read
  // covers the three.
  const std::string idViagem = LeViagemRavex().idMonitoramento;
  auto entregas = LeEntregasRavex();
  // Filled with the ids of all the orders before the first search. Were it filled along the way,
  // an order without an id could take the delivery of one further down: if the second order holds
  // 72, the first must not pick 72 from the list.
  std::set<std::string> tomadas;
  for (const auto& e : entregas)
    if (!e.idEntrega.empty()) tomadas.insert(e.idEntrega);
  for (auto& e : entregas) {
    vSequencialPedido = e.pedido;
    exibirLog("Localizando Entrega: " + Inteiro(e.pedido), ui::clBlack);
    // An order that has its delivery id skips the search and falls through to the check below,
    // which reports it as already sent.
    if (e.idEntrega.empty() && !localizarEntrega(AIdAPI, "localizarEntrega", e, idViagem, tomadas)) return;
    if (vErro) return;
    exibirLog("Enviando Entrega", ui::clBlack);
    // Read again: the look-up may have found it.
    db::TQuery q("Data_Base");
    q.SQL.Add("select id_entrega_monitoramento from korda_ven.pedido where sequencial_pedido = :pedido");
    q.ParamByName("pedido").SetAsFloat(e.pedido);
    q.Open();
    if (!rtl::Trim(Texto(q, "id_entrega_monitoramento")).empty()) {
      exibirLog(e.pedido == 0 ? std::string("Entrega já está integrado com Ravex")
                              : "Entrega do pedido: " + Inteiro(e.pedido) + " já está integrado com Ravex",
                ui::clHighlight);
      continue;
    }
    exibirLog("Entrega do pedido: " + Inteiro(e.pedido), ui::clBlack);
    if (!enviarEntrega(AIdAPI, "enviarEntregas", e, idViagem) || vErro) return;
  }
  exibirLog("Enviando Notas Fiscais", ui::clBlack);
  // Read only now, since the loop above has just stored the delivery ids the invoices go under.
  // The reference is not const because enviarNotasFiscais writes the new id into the invoice.
  for (auto& nota : LeNotasRavex()) {
    vSequencialNota = nota.idNotaFiscal;
    const std::string documento = "Nota Fiscal Documento: " + nota.numero + " Série: " + nota.serie;
    if (nota.idMonitoramento.empty()) {
      exibirLog(documento, ui::clBlack);
      if (!enviarNotasFiscais(AIdAPI, "enviarNotasFiscais", nota, idViagem)) return;
    } else {
      exibirLog(documento + " já está integrado com Ravex", ui::clHighlight);
      exibirLog("Verificando Itens Pendentes de Nota Fiscal Integrada", ui::clBlack);
      // An invoice with its id may still lack items, if an earlier run stopped between them; only
      // those without an id are sent.
      if (!EnviaItensNota(AIdAPI, nota, idViagem)) return;
    }
  }
  if (vErro) return;
  exibirLog("Notas Fiscal Concluída", ui::clGreen);
  // Reached only when no step returned early, so a partial send leaves vViagemFaturada as it was.
  vViagemFaturada = true;
}

// Asks the platform whether the trip is still there, cancels it if so, then clears the ids here.
// Returns false when there is nothing to cancel or a request failed. A refused cancel returns true
// with vErro raised and keeps the ids, as the trip still stands at the platform.
bool TF_IntegracaoMonitoramentoViagens::cancelarViagemFaturada(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Cancelando Viagem Faturada", ui::clBlack);
  // The cancel's path is copied now, because the registry check for the search further down is
  // made before this path is used.
  const std::string recurso = VerificaRegistro(AIdAPI, ARecurso, "cancelarViagemFaturada").recurso;
  const auto v = LeViagemRavex();
  // Without a trip at the platform there is nothing to cancel: said so, nothing asked.
  if (!v.existe || v.idMonitoramento.empty() || v.idMonitoramento == "0") {
    // Set by hand for the log, as no request has been made at this point.
    vStatusCode = 999;
    vJsonRetorno.clear();
    FalhaRavex("cancelarViagemFaturada", "", "Cancelamento Viagem Faturada Pendente",
               "Atenção! Romaneio " + Manifesto() + " sem Viagem Faturada na Ravex para cancelar");
    return false;
  }
  const std::string url = rtl::StringReplace(recurso, ":id_viagem_monitoramento", net::UrlEncode(v.idMonitoramento),
                                             rtl::rfReplaceAll);
  const std::string corpo = json{{"motivoId", 20020}}.dump();
  // A trip the platform no longer has (a cancel whose answer was lost) is not asked again: its ids
  // are cleared here.
  if (!ChecaRegistro(AIdAPI, "localizarViagemFaturadaIdentificador", "localizarViagemFaturadaIdentificador"))
    rtl::Abort();
  std::string achada;
  const auto busca = PedeRavex(net::TRESTRequestMethod::rmGET, registro_.recurso + net::UrlEncode(v.identificador),
                               "{}", "localizarViagemFaturadaIdentificador", "Localiza Viagem Faturada Pendente",
                               "Atenção! Falha no Localiza Viagem Faturada - ", &achada, true);
  if (busca == ResultadoRavex::Falhou) return false;
  // The ids must match too. With 500 stored, an answer of 500 leads to the cancel. An answer of
  // 501, or none, means our trip is gone: the other trip is not touched and only the stored ids
  // are cleared.
  const bool naPlataforma = busca == ResultadoRavex::Aceito && achada == v.idMonitoramento;
  if (naPlataforma) {
    // Selects the cancel's registry row again after the search, since FalhaRavex names the log row
    // after the current registry entry; a refused cancel would otherwise be logged under the
    // search.
    VerificaRegistro(AIdAPI, ARecurso, "cancelarViagemFaturada");
    const auto r = PedeRavex(net::TRESTRequestMethod::rmPUT, url, corpo, "cancelarViagemFaturada",
                             "Cancelamento Viagem Faturada Pendente",
                             "Atenção! Falha no Cancelamento da Viagem Faturada - ", nullptr);
    if (r != ResultadoRavex::Aceito) return r == ResultadoRavex::Recusado;
  } else {
    exibirLog("Viagem Faturada " + v.idMonitoramento + " não está mais na Ravex", ui::clHighlight);
  }
  // Every id of the trip cleared at once, so it can be sent again.
  db::TDatabase* d = db::TDatabase::FindDatabase("Data_Base");
  // Opens a transaction only when none is running. Inside a caller's transaction the commit and
  // the rollback are left to that caller.
  const bool propria = d && !d->InTransaction();
  if (propria) d->StartTransaction();
  try {
    GravaId("update korda_ven.romaneio set id_viagem_monitoramento = :id where sequencial_romaneio = :chave", "",
            vSequencialRomaneio);
    // This read and the one of the invoices select by manifest and not by platform id, so clearing
    // the trip or the orders first does not hide the rows still to be cleared.
    for (const auto& e : LeEntregasRavex())
      GravaId("update korda_ven.pedido set id_entrega_monitoramento = :id where sequencial_pedido = :chave", "",
              e.pedido);
    for (const auto& n : LeNotasRavex()) {
      GravaId("update korda_nfe.nota_fiscal set id_integracao_monitoramento = :id where id_nota_fiscal = :chave", "",
              n.idNotaFiscal);
      // Here the key is the invoice's, so one update clears all its items; the send stores them
      // one by one by id_item_nota.
      GravaId("update korda_nfe.item_nota set id_integracao_monitoramento = :id where id_nota_fiscal = :chave", "",
              n.idNotaFiscal);
    }
    if (propria) d->Commit();
  } catch (...) {
    // With a transaction of its own, either all the ids go or none. If the platform had already
    // accepted the cancel, a later attempt that no longer finds the trip skips the request and
    // goes straight to the clearing.
    if (propria) d->Rollback();
    throw;
  }
  exibirLog("Viagem Faturada cancelada com sucesso", ui::clGreen);
  // The answer and the status are those of the last request: the cancel when it was sent,
  // otherwise the search. The logged body follows suit, "{}" standing for the search.
  GravaLogIntegracao(ARecurso, 0, "Cancelamento Viagem Faturada Concluído", restResponse.Content,
                     naPlataforma ? corpo : std::string("{}"), "", vStatusCode, AIdAPI);
  return true;
}

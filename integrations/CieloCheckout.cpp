#include "integrations/CieloCheckout.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

#include "integrations/QuenmarCheckout_API_Conn.h"
#include "integrations/Registro.h"
#include "integrations/RequisicaoViagem.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace {

using Op = TCieloCheckout::TOperacao;
using nlohmann::json;

const char* const kRetornoVazio = "Retorno da API vazio. Por favor verifique.";
const int kHorasVigencia = 360;

struct Operacao {
  const char* recurso;
  const char* letra;
};

Operacao DaOperacao(Op op) {
  switch (op) {
    case Op::Criar: return {"CriarLinkPagamento", "I"};
    case Op::Atualizar: return {"AtualizarLinkPagamento", "U"};
    case Op::ConsultarLink: return {"ConsultarLinkPagamento", "G"};
    case Op::Excluir: return {"ExcluirLinkPagamento", "D"};
    case Op::ConsultarOrderNumber: return {"ConsultarPagamentoCheckoutOrderNumber", "G"};
    case Op::ConsultarIDLink: return {"ConsultarPagamentoIDLink", "G"};
    case Op::Capturar: return {"CapturarTransacao", "U"};
    case Op::Cancelar: return {"CancelarTransacao", "U"};
  }
  return {"", ""};
}

// An amount in cents, from the number itself.
long long Centavos(double valor) { return std::llround(valor * 100.0); }

// The order as the operations read it; amounts in cents, the weight in grams.
struct Pedido {
  double sequencial = 0;
  std::string numero, idLink, orderNumberLink, cartaoSituacao, idApi;
  int tipoIntegracao = 0;
  long long valorTotal = 0, valorEnviado = 0, valorTotalNota = 0, peso = 0;
  std::string descricaoProdutos;
};

// The text of a number without a fraction ("5071"), or as the rtl writes it.
std::string TextoNumero(db::TQuery& q, const char* campo) {
  if (q.FieldByName(campo)->IsNull()) return "";
  const double v = q.FieldByName(campo)->AsFloat();
  if (std::trunc(v) == v && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  return integracoes::TextoCampo(q, campo);
}

// Reads the order; false when it does not exist.
bool LePedido(const std::string& alias, double sequencial, Pedido& p) {
  db::TQuery q(alias);
  q.SQL.Add("select p.numero_pedido, p.sequencial_pedido, p.id_link, p.order_number_link, p.situacao,");
  q.SQL.Add("       p.cartao_situacao, e.prec_acresc_pre_autorizado, e.tipo_integracao_api, e.id_integracao_api,");
  q.SQL.Add("       e.id_auto_texto_integracao,");
  q.SQL.Add("       nvl(korda_ven.pkg_pedido.busca_valor_pre_autorizacao(p.sequencial_pedido), 0) valor_total,");
  q.SQL.Add("       nvl((select h.valor from korda_ven.historico_transacao_cartao h");
  q.SQL.Add("             where h.id_historico_transacao_cartao = (select max(h2.id_historico_transacao_cartao)");
  q.SQL.Add("                     from korda_ven.historico_transacao_cartao h2");
  q.SQL.Add("                    where h2.sequencial_pedido = p.sequencial_pedido)), 0) valor_enviado,");
  q.SQL.Add("       (select sum(t.valor) from korda_fin.relacionamento_titulo_receber r");
  q.SQL.Add("          join korda_fin.titulo_receber t on t.sequencial_titulo_receber = r.sequencial_titulo_receber");
  q.SQL.Add("         where r.sequencial_pedido = p.sequencial_pedido) valor_titulos");
  q.SQL.Add("  from korda_ven.pedido p");
  q.SQL.Add("  left join korda_fin.especie_cobranca e on e.id_especie_cobranca = p.id_especie_cobranca");
  q.SQL.Add(" where p.sequencial_pedido = :sequencial_pedido");
  q.ParamByName("sequencial_pedido").SetAsFloat(sequencial);
  q.Open();
  if (q.IsEmpty()) return false;
  p.sequencial = sequencial;
  p.numero = TextoNumero(q, "numero_pedido");
  p.idLink = rtl::Trim(integracoes::TextoCampo(q, "id_link"));
  p.orderNumberLink = rtl::Trim(integracoes::TextoCampo(q, "order_number_link"));
  p.cartaoSituacao = integracoes::TextoCampo(q, "cartao_situacao");
  p.tipoIntegracao = q.FieldByName("tipo_integracao_api")->IsNull() ? 0 : q.FieldByName("tipo_integracao_api")->AsInteger();
  p.idApi = TextoNumero(q, "id_integracao_api");
  p.valorTotal = Centavos(q.FieldByName("valor_total")->AsFloat());
  p.valorEnviado = Centavos(q.FieldByName("valor_enviado")->AsFloat());
  p.valorTotalNota = q.FieldByName("valor_titulos")->IsNull() ? p.valorEnviado
                                                                : Centavos(q.FieldByName("valor_titulos")->AsFloat());

  // Weight and description of the items.
  db::TQuery i(alias);
  i.SQL.Add("select substr(pr.descricao, 1, 20) descricao, i.expedido, i.quantidade, i.quantidade_peso,");
  i.SQL.Add("       i.tipo_unidade_medida, i.peso_medio_estoque, pr.peso_liquido, i.valor_unitario");
  i.SQL.Add("  from korda_ven.item_pedido i");
  i.SQL.Add("  join korda_ven.produto pr on pr.sequencial_produto = i.sequencial_produto");
  i.SQL.Add(" where i.sequencial_pedido = :sequencial_pedido");
  i.SQL.Add(" order by i.sequencial_item_pedido");
  i.ParamByName("sequencial_pedido").SetAsFloat(sequencial);
  i.Open();
  const rtl::TFormatSettings br = rtl::TFormatSettings::Brazilian();
  double pesoTotal = 0;
  std::string descricao;
  auto num = [&](const char* c) { return i.FieldByName(c)->IsNull() ? 0.0 : i.FieldByName(c)->AsFloat(); };
  for (i.First(); !i.Eof(); i.Next()) {
    double peso;
    const bool expedido = num("expedido") == 1;
    if (expedido) peso = num("quantidade_peso") != 0 ? num("quantidade_peso") : num("quantidade");
    else if (integracoes::TextoCampo(i, "tipo_unidade_medida") == "U")
      peso = num("quantidade") * (num("peso_medio_estoque") != 0 ? num("peso_medio_estoque") : num("peso_liquido"));
    else peso = num("quantidade");
    pesoTotal += peso;
    const double base = expedido || integracoes::TextoCampo(i, "tipo_unidade_medida") != "U" ? peso : num("quantidade");
    const double valor = std::round(base * num("valor_unitario") * 100.0) / 100.0;
    std::string nome = integracoes::TextoCampo(i, "descricao");
    nome.resize(std::max<size_t>(nome.size(), 20), ' ');
    if (!descricao.empty()) descricao += ",";
    descricao += nome + " - " + rtl::FormatFloat("#,##0.000", peso, br) + "(KG) - " +
                 rtl::FormatFloat("R$ #,##0.00", valor, br) + "|";
  }
  if (descricao.size() > 512) descricao.resize(512);
  p.descricaoProdutos = rtl::StringReplace(descricao, "|,", "|", rtl::rfReplaceAll);
  p.peso = std::llround(pesoTotal * 1000.0);
  return true;
}

rtl::TDateTime AgoraBanco(const std::string& alias) {
  db::TQuery q(alias);
  q.SQL.Add("select sysdate agora from dual");
  q.Open();
  return q.FieldByName("agora")->AsDateTime();
}

// An ISO 8601 time as written (no time-zone conversion); `padrao` when absent or unreadable.
rtl::TDateTime DataIso(const json& j, rtl::TDateTime padrao) {
  if (!j.is_string()) return padrao;
  rtl::TDateTime t;
  std::optional<int> offset;
  return rtl::TryParseISO8601(j.get<std::string>(), t, offset) ? t : padrao;
}

json Objeto(const std::string& texto) {
  if (rtl::Trim(texto).empty()) throw rtl::Exception(kRetornoVazio);
  json j = json::parse(texto, nullptr, false);
  if (!j.is_object()) throw rtl::Exception("Retorno da API não é um objeto JSON: " + texto.substr(0, 200));
  return j;
}

const json& Membro(const json& j, const char* nome) {
  static const json nulo;
  return j.is_object() && j.contains(nome) ? j[nome] : nulo;
}

std::string TextoMembro(const json& j, const char* nome) {
  const json& v = Membro(j, nome);
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return "";
  return v.dump();
}

long long InteiroMembro(const json& j, const char* nome) {
  const json& v = Membro(j, nome);
  if (v.is_number_integer()) return v.get<long long>();
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    if (!s.empty() && s.find_first_not_of("0123456789-") == std::string::npos) return std::stoll(s);
  }
  if (v.is_null()) return 0;
  throw rtl::Exception(std::string("Valor inválido no retorno da API: ") + nome);
}

// One card event of the order.
struct Historico {
  std::string operacao;
  rtl::TDateTime dataEvento = 0;
  std::optional<rtl::TDateTime> vigencia;
  std::optional<double> valor;
  int status = 0;
  std::string bandeira, codigoAutorizacao, link;
};

void InsereHistorico(const std::string& alias, double pedido, const Historico& h) {
  const double id = integracoes::ProximoValorSequencia(alias, "korda_ven.sq_historico_transacao_cartao");
  db::TQuery q(alias);
  q.SQL.Add("insert into korda_ven.historico_transacao_cartao (id_historico_transacao_cartao, sequencial_pedido,");
  q.SQL.Add("  operacao, data, data_evento, vigencia_autorizacao, valor, status, bandeira, codigo_autorizacao,");
  q.SQL.Add("  link_preautorizacao) values (:id, :pedido, :operacao, :data, :data_evento, :vigencia, :valor,");
  q.SQL.Add("  :status, :bandeira, :codigo, :link)");
  q.ParamByName("id").SetAsFloat(id);
  q.ParamByName("pedido").SetAsFloat(pedido);
  q.ParamByName("operacao").SetAsString(h.operacao);
  q.ParamByName("data").SetAsDateTime(rtl::Now());
  q.ParamByName("data_evento").SetAsDateTime(h.dataEvento);
  if (h.vigencia) q.ParamByName("vigencia").SetAsDateTime(*h.vigencia);
  else {
    q.ParamByName("vigencia").SetDataType(data::ftDateTime);
    q.ParamByName("vigencia").Clear();
  }
  if (h.valor) q.ParamByName("valor").SetAsFloat(*h.valor);
  else {
    q.ParamByName("valor").SetDataType(data::ftFloat);
    q.ParamByName("valor").Clear();
  }
  q.ParamByName("status").SetAsInteger(h.status);
  q.ParamByName("bandeira").SetAsString(h.bandeira);
  q.ParamByName("codigo").SetAsString(h.codigoAutorizacao);
  q.ParamByName("link").SetAsString(h.link);
  q.ExecSQL();
}

void AtualizaPedido(const std::string& alias, double pedido, const std::string& sets,
                    const std::vector<std::pair<std::string, std::string>>& textos) {
  db::TQuery q(alias);
  q.SQL.Add("update korda_ven.pedido set " + sets + " where sequencial_pedido = :sequencial_pedido");
  for (const auto& [nome, valor] : textos) q.ParamByName(nome).SetAsString(valor);
  q.ParamByName("sequencial_pedido").SetAsFloat(pedido);
  q.ExecSQL();
}

// Runs the statements of a store as one block on the connection of the alias.
template <class F>
void EmBloco(const std::string& alias, F&& f) {
  db::TDatabase* d = db::TDatabase::FindDatabase(alias);
  if (!d) throw rtl::Exception("Conexão " + alias + " não encontrada.");
  d->StartTransaction();
  try {
    f();
    d->Commit();
  } catch (...) {
    d->Rollback();
    throw;
  }
}

// The link store after create, update, link query and delete.
void GravaLinkPagamento(const std::string& alias, const Pedido& p, Op op, const std::string& retorno) {
  const rtl::TDateTime agora = rtl::Now();
  Historico h;
  h.dataEvento = agora;
  std::string idLink, url;
  if (op != Op::Excluir) {
    const json j = Objeto(retorno);
    idLink = TextoMembro(j, "id");
    url = TextoMembro(j, "shortUrl");
    h.valor = static_cast<double>(InteiroMembro(j, "price")) / 100.0;
    h.vigencia = DataIso(Membro(j, "expirationDate"), rtl::IncHour(agora, kHorasVigencia));
    h.operacao = "A";
    h.status = 1;
    h.link = url;
  } else {
    h.operacao = "C";
    h.status = 5;
  }
  EmBloco(alias, [&] {
    AtualizaPedido(alias, p.sequencial,
                   op == Op::Excluir ? "id_link = null, url_link = null, cartao_situacao = 'C'"
                                     : "id_link = :id_link, url_link = :url_link, situacao = 'E', cartao_situacao = 'P'",
                   op == Op::Excluir ? std::vector<std::pair<std::string, std::string>>{}
                                     : std::vector<std::pair<std::string, std::string>>{{"id_link", idLink},
                                                                                        {"url_link", url}});
    InsereHistorico(alias, p.sequencial, h);
    if (op != Op::Excluir) {
      db::TQuery n(alias);
      n.SQL.Add("begin korda_ven.pkg_pedido.inserir_notificacao_link_pgto(:sequencial_pedido); end;");
      n.ParamByName("sequencial_pedido").SetAsFloat(p.sequencial);
      n.ExecSQL();
    }
  });
}

// The capture and void store.
void GravaTransacaoCartao(const std::string& alias, const Pedido& p, bool captura, const std::string& retorno) {
  const json j = Objeto(retorno);
  const long long codigo = InteiroMembro(j, "status");
  if (captura) {
    const char* texto = nullptr;
    switch (codigo) {
      case 1:
      case 6: texto = "Transação em processamento"; break;
      case 3: texto = "Transação não autorizada"; break;
      case 4: texto = "Transação expirada"; break;
      case 5: texto = "Transação cancelada pelo logista"; break;
      case 8: texto = "Transação cancelada pelo cliente"; break;
      default: break;
    }
    if (texto) throw rtl::Exception(std::string("Erro ao capturar a transação: ") + texto);
  }
  if (codigo < 1 || codigo > 8)
    throw rtl::Exception("Situação da transação não reconhecida no retorno da API: " + std::to_string(codigo));
  Historico h;
  h.operacao = captura ? "V" : "C";
  h.dataEvento = rtl::Now();
  h.valor = static_cast<double>(p.valorTotalNota) / 100.0;
  h.status = static_cast<int>(codigo);
  EmBloco(alias, [&] {
    AtualizaPedido(alias, p.sequencial, captura ? "cartao_situacao = 'A'" : "cartao_situacao = 'C'", {});
    InsereHistorico(alias, p.sequencial, h);
  });
}

// The card state and history letter of a payment code; false for codes that store nothing.
bool EstadoPagamento(int codigo, std::string& cartao, std::string& operacaoHistorico, const char* letraPaga) {
  if (codigo == 3) {
    cartao = "R";
    operacaoHistorico = "C";
  } else if (codigo == 4 || codigo == 5 || codigo == 8) {
    cartao = "C";
    operacaoHistorico = "C";
  } else if (codigo == 2 || codigo == 7) {
    cartao = "A";
    operacaoHistorico = letraPaga;
  } else {
    return false;
  }
  return true;
}

// The store of the payment query by the checkout's order number.
void GravaPagamentoPedido(const std::string& alias, const Pedido& p, const std::string& retorno) {
  const json j = Objeto(retorno);
  const json& itens = Membro(Membro(j, "cart"), "items");
  if (!itens.is_array() || itens.empty()) throw rtl::Exception("Retorno da API sem itens no carrinho. Por favor verifique.");
  const json& pagamento = Membro(j, "payment");
  Historico h;
  h.valor = static_cast<double>(InteiroMembro(itens[0], "unitPrice")) / 100.0;
  h.dataEvento = DataIso(Membro(pagamento, "createdDate"), rtl::Now());
  h.vigencia = rtl::IncHour(DataIso(Membro(pagamento, "finishedDate"), rtl::Now()), kHorasVigencia);
  h.status = TCieloCheckout::RetornaCodigoStatusCheckout(TextoMembro(pagamento, "status"));
  h.codigoAutorizacao = TextoMembro(pagamento, "authorizationCode");
  h.bandeira = TextoMembro(pagamento, "brand");
  std::string cartao;
  if (!EstadoPagamento(h.status, cartao, h.operacao, "F")) return;
  EmBloco(alias, [&] {
    AtualizaPedido(alias, p.sequencial, "cartao_situacao = :cartao", {{"cartao", cartao}});
    InsereHistorico(alias, p.sequencial, h);
  });
}

// The store of the payment query by the link.
void GravaPagamentoLink(const std::string& alias, const Pedido& p, const std::string& retorno) {
  const json j = Objeto(retorno);
  const json& pedidos = Membro(j, "orders");
  if (!pedidos.is_array() || pedidos.empty()) return;
  const json& pedido = pedidos[0];
  const json& pagamento = Membro(pedido, "payment");
  Historico h;
  const std::string orderNumber = TextoMembro(pedido, "orderNumber");
  h.dataEvento = DataIso(Membro(pagamento, "createdDate"), rtl::Now());
  h.status = TCieloCheckout::RetornaCodigoStatusCheckout(TextoMembro(pagamento, "status"));
  h.valor = static_cast<double>(InteiroMembro(pagamento, "price")) / 100.0;
  h.vigencia = rtl::IncHour(rtl::Now(), kHorasVigencia);
  std::string cartao;
  if (!EstadoPagamento(h.status, cartao, h.operacao, "P")) return;
  const std::string situacao = cartao == "A" ? "A" : "C";
  EmBloco(alias, [&] {
    db::TQuery rpl(alias);
    rpl.SQL.Add("begin korda.pkg_rpl.enable_replication_mode; end;");
    rpl.ExecSQL();
    AtualizaPedido(alias, p.sequencial,
                   "order_number_link = nvl(:order_number, order_number_link), situacao = :situacao, "
                   "cartao_situacao = :cartao, data_alteracao = sysdate",
                   {{"order_number", orderNumber}, {"situacao", situacao}, {"cartao", cartao}});
    InsereHistorico(alias, p.sequencial, h);
  });
  db::TQuery rpl(alias);
  rpl.SQL.Add("begin korda.pkg_rpl.disable_replication_mode; end;");
  rpl.ExecSQL();
}

// The link is in force while its latest pre-authorization validity (the delivery date when no
// link row has one) is not before the database's clock.
bool LinkPagamentoVigente(const std::string& alias, double pedido) {
  db::TQuery q(alias);
  q.SQL.Add("select max(h.vigencia_autorizacao) vigencia, max(p.data_entrega) data_entrega, count(*) n");
  q.SQL.Add("  from korda_ven.historico_transacao_cartao h");
  q.SQL.Add("  join korda_ven.pedido p on p.sequencial_pedido = h.sequencial_pedido");
  q.SQL.Add(" where h.sequencial_pedido = :sequencial_pedido and h.operacao = 'A'");
  q.ParamByName("sequencial_pedido").SetAsFloat(pedido);
  q.Open();
  if (q.IsEmpty() || q.FieldByName("n")->AsInteger() == 0) return false;
  const data::TField* limite =
      q.FieldByName("vigencia")->IsNull() ? q.FieldByName("data_entrega") : q.FieldByName("vigencia");
  return !limite->IsNull() && limite->AsDateTime() >= AgoraBanco(alias);
}

// Renews the API's token when it has expired (or there is none) and stores it protected.
void RenovaTokenCheckout(TQuenmarCheckoutConn& conexao, const std::string& idApi, const std::string& chave) {
  try {
    const std::string alias = conexao.NomeConexao();
    db::TQuery q(alias);
    q.SQL.Add("select id_integracao_api, nome, usuario, senha, token, validade_token from korda_mat.integracao_api");
    q.SQL.Add(" where id_integracao_api = :id_integracao_api");
    q.ParamByName("id_integracao_api").SetAsString(idApi);
    q.Open();
    if (q.IsEmpty()) throw rtl::Exception("API não encontrada.");
    const bool valido = !q.FieldByName("validade_token")->IsNull() &&
                        rtl::Now() < q.FieldByName("validade_token")->AsDateTime() &&
                        !rtl::Trim(integracoes::TextoCampo(q, "token")).empty();
    if (valido) return;

    TQuenmarCheckoutConn token;
    int status = 0;
    std::string retorno;
    std::string resultado = "Falha ao gerar o Token de Autenticação.";
    if (token.RecursoHabilitado(idApi, "Token"))
      resultado = token.RequestJson(idApi, "I", token.RetornaNomeServico(idApi, "Token"), "", chave, "{}", "", status,
                                    retorno, "I", TAutenticacao::BASIC, false, true);
    token.Desconectar();
    if (resultado != "OK" || status < 200 || status > 299)
      throw rtl::Exception("Falha ao gerar o Token de Autenticação.");
    const json j = Objeto(retorno);
    const std::string novo = TextoMembro(j, "access_token");
    const long long segundos = InteiroMembro(j, "expires_in");
    if (novo.empty() || segundos <= 0) throw rtl::Exception("Falha ao gerar o Token de Autenticação.");
    db::TQuery u(alias);
    u.SQL.Add("update korda_mat.integracao_api set token = :token, validade_token = :validade");
    u.SQL.Add(" where id_integracao_api = :id_integracao_api");
    u.ParamByName("token").SetAsString(integracoes::SegredoGuardado(novo));
    u.ParamByName("validade").SetAsDateTime(rtl::IncSecond(rtl::Now(), segundos));
    u.ParamByName("id_integracao_api").SetAsString(idApi);
    u.ExecSQL();
  } catch (const std::exception&) {
    throw rtl::Exception("Falha ao gerar novo token.");
  }
}

std::string CorpoLink(const Pedido& p, bool comDescricao) {
  nlohmann::ordered_json j;
  j["Type"] = "Asset";
  j["name"] = "Pedido (" + p.numero + ")";
  j["description"] = p.descricaoProdutos;
  if (comDescricao) j["showDescription"] = "true";
  j["price"] = std::to_string(p.valorTotal);
  j["weight"] = std::to_string(p.peso);
  j["shipping"] = nlohmann::ordered_json{{"type", "Free"}};
  j["SoftDescriptor"] = "Pedido" + p.numero;
  return j.dump();
}

}  // namespace

int TCieloCheckout::RetornaCodigoStatusCheckout(const std::string& palavra) {
  const std::string p = rtl::UpperCase(palavra);
  static const std::pair<const char*, int> tabela[] = {
      {"PENDENTE", 1},  {"PENDING", 1},  {"PAGO", 2},       {"PAID", 2},         {"NEGADO", 3},
      {"DENIED", 3},    {"EXPIRADO", 4}, {"EXPIRED", 4},    {"CANCELADO", 5},    {"CANCELED", 5},
      {"ANULADO", 5},   {"VOIDED", 5},   {"NÃO FINALIZADO", 6}, {"NOT FINISHED", 6}, {"AUTORIZADO", 7},
      {"AUTHORIZED", 7}, {"CHARGEBACK", 8}};
  for (auto [w, c] : tabela)
    if (p == w) return c;
  return 0;
}

std::string TCieloCheckout::getCamposJsonString(const std::string& texto, const std::string& value) {
  std::string ascii;
  for (unsigned char c : texto) ascii += c < 0x80 ? static_cast<char>(c) : '?';
  return integracoes::getCamposJsonString(ascii, rtl::Trim(value));
}

std::string TCieloCheckout::Executa(Op op, const std::string& AIdPedido, std::string& AJsonRetorno) {
  AJsonRetorno.clear();
  const Operacao o = DaOperacao(op);
  std::string resultado;
  try {
    TQuenmarCheckoutConn conexao;
    const std::string alias = conexao.NomeConexao();
    const std::string id = rtl::Trim(AIdPedido);
    const bool numero = !id.empty() && id.size() <= 15 && id.find_first_not_of("0123456789") == std::string::npos;
    const double sequencial = numero ? static_cast<double>(std::stoll(id)) : 0;
    if (op == Op::Criar && sequencial != 0) {
      db::TQuery a(alias);
      a.SQL.Add("begin korda_ven.pkg_pedido.atualiza_perc_pre_autorizacao(:p_sequencial_pedido); end;");
      a.ParamByName("p_sequencial_pedido").SetAsFloat(sequencial);
      a.ExecSQL();
    }
    Pedido p;
    if (!LePedido(alias, sequencial, p)) throw rtl::Exception("Pedido não foi encontrado, Verifique.");
    if (p.tipoIntegracao != 1) throw rtl::Exception("Espécie de Cobrança não configurada para Checkout Cielo, Verifique.");

    std::string parametro;
    switch (op) {
      case Op::Atualizar:
      case Op::ConsultarLink:
      case Op::Excluir:
      case Op::ConsultarIDLink:
        if (p.idLink.empty()) throw rtl::Exception("ID Link Checkout Cielo não localizado, Verifique.");
        parametro = op == Op::ConsultarIDLink ? p.idLink + "/payments" : p.idLink;
        break;
      case Op::ConsultarOrderNumber:
        if (p.orderNumberLink.empty()) throw rtl::Exception("Order Number Link não gerado para o pedido, Verifique.");
        parametro = p.orderNumberLink;
        break;
      case Op::Capturar:
      case Op::Cancelar: {
        if (op == Op::Cancelar && p.cartaoSituacao == "C")
          throw rtl::Exception("A Transação já está cancelado no sistema Cielo, Verifique.");
        if (p.valorEnviado < p.valorTotalNota)
          throw rtl::Exception(
              "O Valor Total da Nota Fiscal é maior que o Valor enviado para Pagamento Cartão de Crédito, Verifique.");
        const std::string acao = op == Op::Capturar ? "/capture" : "/void";
        parametro = p.orderNumberLink + acao;
        if (p.valorEnviado != p.valorTotalNota) parametro += "?amount=" + std::to_string(p.valorTotalNota);
        break;
      }
      case Op::Criar: break;
    }

    if (conexao.RecursoHabilitado(p.idApi, o.recurso)) {
      try {
        RenovaTokenCheckout(conexao, p.idApi, AIdPedido);
        const std::string caminho = conexao.RetornaNomeServico(p.idApi, o.recurso);
        const std::string corpo = op == Op::Criar || op == Op::Atualizar ? CorpoLink(p, op == Op::Criar) : "{}";
        const bool verifica = op == Op::ConsultarIDLink;
        const bool vigente = verifica ? LinkPagamentoVigente(alias, p.sequencial) : true;
        int status = 0;
        resultado = conexao.RequestJson(p.idApi, o.letra, caminho, o.recurso, AIdPedido, corpo, parametro, status,
                                        AJsonRetorno, o.letra, TAutenticacao::OAUTH2, verifica, vigente);
      } catch (const std::exception& e) {
        resultado = e.what();
      }
    } else if (op == Op::Excluir) {
      // Clearing the link without the service would leave a payable link behind.
      throw rtl::Exception(std::string("Recurso ") + o.recurso +
                           " não configurado para a API do Checkout, o link não foi excluído. Verifique.");
    } else {
      resultado = "OK";
    }

    if (resultado == "OK") {
      try {
        switch (op) {
          case Op::Criar:
          case Op::Atualizar:
          case Op::ConsultarLink:
          case Op::Excluir: GravaLinkPagamento(alias, p, op, AJsonRetorno); break;
          case Op::ConsultarOrderNumber: GravaPagamentoPedido(alias, p, AJsonRetorno); break;
          case Op::ConsultarIDLink: GravaPagamentoLink(alias, p, AJsonRetorno); break;
          case Op::Capturar:
          case Op::Cancelar: GravaTransacaoCartao(alias, p, op == Op::Capturar, AJsonRetorno); break;
        }
      } catch (const std::exception& e) {
        resultado = e.what();
      }
    }
  } catch (const std::exception& e) {
    resultado = e.what();
  }
  return resultado;
}

std::string TCieloCheckout::CriarLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno) {
  return Executa(Op::Criar, AIdPedido, AJsonRetorno);
}
std::string TCieloCheckout::AtualizarLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno) {
  return Executa(Op::Atualizar, AIdPedido, AJsonRetorno);
}
std::string TCieloCheckout::ConsultarLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno) {
  return Executa(Op::ConsultarLink, AIdPedido, AJsonRetorno);
}
std::string TCieloCheckout::ExcluirLinkPagamento(const std::string& AIdPedido, std::string& AJsonRetorno) {
  return Executa(Op::Excluir, AIdPedido, AJsonRetorno);
}
std::string TCieloCheckout::ConsultarPagamentoCheckoutOrderNumber(const std::string& AIdPedido,
                                                                  std::string& AJsonRetorno) {
  return Executa(Op::ConsultarOrderNumber, AIdPedido, AJsonRetorno);
}
std::string TCieloCheckout::ConsultarPagamentoIDLink(const std::string& AIdPedido, std::string& AJsonRetorno) {
  return Executa(Op::ConsultarIDLink, AIdPedido, AJsonRetorno);
}
std::string TCieloCheckout::CapturarTransacao(const std::string& AIdPedido, std::string& AJsonRetorno) {
  return Executa(Op::Capturar, AIdPedido, AJsonRetorno);
}
std::string TCieloCheckout::CancelarTransacao(const std::string& AIdPedido, std::string& AJsonRetorno) {
  return Executa(Op::Cancelar, AIdPedido, AJsonRetorno);
}

// The Ravex master data an order needs before it is sent: the client's type as a reference group,
// the platform's ids of the state and the city of the client's address, and the client as a
// delivery point. Creates are keyed at the platform by our code or name, so a create whose answer
// was lost and is sent again gets the record it made, not a second one.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "integrations/IntegracaoMonitoramentoViagens.h"
#include "integrations/RavexComum.h"
#include "integrations/Registro.h"
#include "platform/db/Query.h"
#include "platform/net/CurlSession.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

using integracoes::ravex::GravaId;
using integracoes::ravex::IdResposta;

namespace {

// Goes through long long because std::to_string on a double prints six decimals: 1234.0 gives
// "1234" here and "1234.000000" without the cast. A fraction is cut off, not rounded.
std::string Inteiro(double v) { return std::to_string(static_cast<long long>(v)); }

std::string Texto(db::TQuery& q, const char* campo) { return integracoes::TextoCampo(q, campo); }

// Copies the ASCII digits in order and stops adding at maximo, so the excess is lost from the
// right. "12345-678" gives "12345678" with a limit of 10 and "12345" with a limit of 5; text
// without digits gives an empty string.
std::string Digitos(const std::string& s, size_t maximo) {
  std::string out;
  for (char c : s)
    if (c >= '0' && c <= '9' && out.size() < maximo) out += c;
  return out;
}

const char* const kSufixo = ", verifique no console de integração";

}  // namespace

// Appends its select to q and opens it, so q must arrive with no SQL of its own and
// vSequencialPedido must already hold the order. The result is a snapshot: ids stored by a later
// step show up only in a newly opened query. It is empty when the order does not exist or its
// client has no row; a missing client type or delivery place only leaves nulls, because those
// joins are left joins.
void TF_IntegracaoMonitoramentoViagens::AbreClienteRavex(db::TQuery& q) {
  // The client is the order's shipment client when it names one. The address is the order's delivery
  // place when it names one; the state, the city and their platform ids are the place's when the
  // place has a state, else the client's (so an id is never taken from another address).
  const auto doLocal = [](const char* condicao, const char* campo) {
    // Builds one select column with its trailing comma, so another column has to follow the last
    // call. With comUf and "uf" it gives " case when length(trim(le.uf)) > 0 then le.uf else c.uf
    // end uf,".
    return std::string(" case when ") + condicao + " then le." + campo + " else c." + campo + " end " + campo + ",";
  };
  // Two conditions are needed because a delivery place may have a street but no state. Such a
  // place supplies street, number, district and postal code, while state, city and both platform
  // ids come from the client together. A null le.uf makes the second condition null, which a case
  // treats as not met.
  const char* const comLocal = "le.sequencial_local_entrega is not null";
  const char* const comUf = "length(trim(le.uf)) > 0";
  q.SQL.Add("select c.codigo_cliente, c.sequencial_tipo_cliente, t.descricao tipo_descricao,");
  q.SQL.Add(" t.id_integracao_ravex tipo_integracao_ravex, c.id_integracao_ravex cliente_integracao_ravex,");
  q.SQL.Add(" c.cgc, c.inscricao, c.razao_social, c.telefone, c.e_mail, c.contato,");
  for (const char* campo : {"endereco", "numero", "bairro", "cep"}) q.SQL.Add(doLocal(comLocal, campo));
  for (const char* campo : {"uf", "cidade", "id_uf_ravex", "id_cidade_ravex"}) q.SQL.Add(doLocal(comUf, campo));
  q.SQL.Add(" nvl(le.latitude, c.latitude) latitude, nvl(le.longitude, c.longitude) longitude,");
  // Uses the same condition as the four state and city columns, so ObtemLocalRavex writes a found
  // id to the row whose address was searched. Changing one condition without the other would store
  // ids on the wrong record.
  q.SQL.Add(std::string(" case when ") + comUf + " then 'localEntrega' else 'cliente' end identifica_uf,");
  q.SQL.Add(" le.sequencial_local_entrega");
  q.SQL.Add(" from korda_ven.pedido p");
  q.SQL.Add(" join korda_fin.cliente c on c.codigo_cliente = nvl(p.codigo_cliente_remessa, p.codigo_cliente)");
  q.SQL.Add(" left join korda_fin.tipo_cliente t on t.sequencial_tipo_cliente = c.sequencial_tipo_cliente");
  q.SQL.Add(" left join korda_fin.local_entrega le on le.sequencial_local_entrega = p.sequencial_local_entrega");
  q.SQL.Add(" where p.sequencial_pedido = :pedido");
  q.ParamByName("pedido").SetAsFloat(vSequencialPedido);
  q.Open();
}

// Has three outcomes, so callers must test both the return value and achou. False means the
// request failed and Pendente was told; true with achou false means the platform answered but has
// no such record; true with achou true comes with a non-empty id.
bool TF_IntegracaoMonitoramentoViagens::BuscaRavex(const std::string& url, const std::string& nomeFalha,
                                                   const std::string& identificadorFalha, const std::string& falha,
                                                   bool& achou, std::string& id) {
  achou = false;
  id.clear();
  try {
    Executa(net::TRESTRequestMethod::rmGET, url, "{}");
    vStatusCode = restResponse.StatusCode;
    // With exceptions switched off, malformed text gives a discarded value, which is not an
    // object, and so ends in the same error as a JSON array. This check runs before the status is
    // looked at: a 404 whose body is not a JSON object counts as a failure, not as not found.
    const auto j = nlohmann::json::parse(restResponse.Content, nullptr, false);
    if (!j.is_object()) throw rtl::Exception("Resposta não é um objeto JSON: " + restResponse.Content);
    if (!SucessoRavex()) {
      // Not found is said with 404 or a plain "success" false; any other refusal is a failure.
      if (restResponse.StatusCode == 404 || restResponse.StatusCode == 200) return true;
      throw rtl::Exception(restResponse.Content);
    }
    id = IdResposta(restResponse.Content);
    // A success without an id is turned into a failure, so achou cannot be true with nothing to
    // store.
    if (id.empty()) throw rtl::Exception("Resposta sem o id: " + restResponse.Content);
    achou = true;
    return true;
  } catch (const std::exception& e) {
    // Set again because Executa may throw before the copy inside the try has run.
    vStatusCode = restResponse.StatusCode;
    vJsonRetorno = Detalhe(e);
    Pendente(nomeFalha, "{}", identificadorFalha, falha + vJsonRetorno + kSufixo);
    return false;
  }
}

// Registers the client type and stores the returned id on its row, from where AbreClienteRavex
// reads it as tipo_integracao_ravex for the delivery point. vSequencialTipoCliente is the key of
// both the select and the update, so it must be set before the call.
bool TF_IntegracaoMonitoramentoViagens::enviarGrupoReferencia(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Enviando Tipo de Cliente...", ui::clBlack);
  const auto reg = VerificaRegistro(AIdAPI, ARecurso, "enviarGrupoReferencia");
  db::TQuery q("Data_Base");
  q.SQL.Add("select descricao from korda_fin.tipo_cliente where sequencial_tipo_cliente = :tipo");
  q.ParamByName("tipo").SetAsFloat(vSequencialTipoCliente);
  q.Open();
  // A description already held in vDescricaoTipoCliente wins; the table's value is used only when
  // that field is empty.
  const std::string nome = vDescricaoTipoCliente.empty() ? Texto(q, "descricao") : vDescricaoTipoCliente;
  const std::string corpo = nlohmann::ordered_json{{"nome", nome}}.dump();
  std::string id;
  if (!EnviaRavex(reg.recurso, corpo, "enviarGrupoReferencia", "Envio de Grupo de Referência Pendente",
                  "Atenção! Falha no Envio do Grupo de Referência - ", kSufixo, id))
    return false;
  // Storing the id is what makes PreparaClienteRavex skip this step the next time the type turns
  // up.
  GravaId("update korda_fin.tipo_cliente set id_integracao_ravex = :id where sequencial_tipo_cliente = :chave", id,
          vSequencialTipoCliente);
  exibirLog("Tipo de Cliente enviado com sucesso...", ui::clGreen);
  GravaLogIntegracao(ARecurso, 0, "Confirmação de Envio do Grupo de Referência Concluído", restResponse.Content, corpo,
                     "", vStatusCode, AIdAPI);
  return true;
}

bool TF_IntegracaoMonitoramentoViagens::ObterEstado(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Buscando Estado...", ui::clBlack);
  return ObtemLocalRavex(AIdAPI, ARecurso, false);
}

bool TF_IntegracaoMonitoramentoViagens::ObterCidade(double AIdAPI, const std::string& ARecurso) {
  return ObtemLocalRavex(AIdAPI, ARecurso, true);
}

// Does the search for both ObterEstado and ObterCidade. True does not mean found: an unknown state
// or city is only shown in the log and its id stays empty, which enviarPontoReferencia later
// refuses for the city. Failures also set vErro, besides returning false.
bool TF_IntegracaoMonitoramentoViagens::ObtemLocalRavex(double AIdAPI, const std::string& ARecurso, bool cidade) {
  const std::string nome = cidade ? "ObterCidade" : "ObterEstado";
  if (!ChecaRegistro(AIdAPI, ARecurso, cidade ? "obterCidade" : "ObterEstado")) {
    vErro = true;
    return false;
  }
  if (cidade) exibirLog("Buscando Cidade...", ui::clBlack);
  db::TQuery q("Data_Base");
  // Opened anew here so that the city search sees the state id that ObterEstado has just stored.
  AbreClienteRavex(q);
  // The city is searched within the state's id (one stored earlier in the same pass included).
  std::string url = registro_.recurso;
  // Fills the placeholders of the registered resource: for state SP, ":sigla" becomes "SP" and
  // ":pais" becomes "Brasil". Values are encoded because a city such as "São Paulo" holds a space
  // and an accent, which a URL cannot carry as they are. Both arms name the vector type since a
  // bare brace list is not allowed as an operand of the conditional.
  for (const auto& [marca, valor] :
       cidade ? std::vector<std::pair<std::string, std::string>>{{":estadoId", Texto(q, "id_uf_ravex")},
                                                                 {":nome", Texto(q, "cidade")}}
              : std::vector<std::pair<std::string, std::string>>{{":sigla", Texto(q, "uf")}, {":pais", "Brasil"}})
    url = rtl::StringReplace(url, marca, net::UrlEncode(valor), rtl::rfReplaceAll);
  bool achou = false;
  std::string id;
  if (!BuscaRavex(url, cidade ? "obterCidade" : "ObterEstado", "Localiza " + nome + " Pendente",
                  "Atenção! Falha no " + nome + " - ", achou, id)) {
    vErro = true;
    return false;
  }
  if (!achou) {
    exibirLog(cidade ? "Cidade não encontrada" : "Estado não encontrada", ui::clHighlight);
    return true;
  }
  // The ids belong to the address they were searched for: the delivery place's or the client's.
  if (Texto(q, "identifica_uf") == "localEntrega" && !Texto(q, "sequencial_local_entrega").empty())
    GravaId(cidade ? "update korda_fin.local_entrega set id_cidade_ravex = :id where sequencial_local_entrega = :chave"
                   : "update korda_fin.local_entrega set id_uf_ravex = :id where sequencial_local_entrega = :chave",
            id, q.FieldByName("sequencial_local_entrega")->AsFloat());
  else
    GravaId(cidade ? "update korda_fin.cliente set id_cidade_ravex = :id where codigo_cliente = :chave"
                   : "update korda_fin.cliente set id_uf_ravex = :id where codigo_cliente = :chave",
            id, q.FieldByName("codigo_cliente")->AsFloat());
  exibirLog(cidade ? "Cidade encontrado com sucesso..." : "Estado encontrado com sucesso...", ui::clGreen);
  GravaLogIntegracao(ARecurso, 0, nome, restResponse.Content, "{}", Inteiro(vSequencialPedido), vStatusCode, AIdAPI);
  return true;
}

// Reads the client again instead of taking it from the caller, so the group and city ids stored by
// the earlier steps are in the body. The returned id goes to the client under vCodigoCliente,
// which PreparaClienteRavex sets.
bool TF_IntegracaoMonitoramentoViagens::enviarPontoReferencia(double AIdAPI, const std::string& ARecurso) {
  exibirLog("Enviando Ponto de Referencia...", ui::clBlack);
  const auto reg = VerificaRegistro(AIdAPI, ARecurso, "enviarPontoReferencia");
  db::TQuery q("Data_Base");
  AbreClienteRavex(q);
  // A city that was not found arrives here as an empty id, since the search itself reports no
  // failure. The point is refused before any request is made.
  if (rtl::Trim(Texto(q, "id_cidade_ravex")).empty()) {
    vStatusCode = 999;
    // Emptied because no request was made in this branch, so the reply of an earlier step must not
    // pass for the answer to this one.
    vJsonRetorno.clear();
    Pendente("enviarPontoReferencia", "", "Envio de Ponto de Referência Pendente",
             "cidadeId não encontrada, verifique se a cidade informada do cliente possui cadastro na plataforma "
             "Ravex e envie novamente.");
    return false;
  }
  const std::string numero = Texto(q, "numero"), bairro = Texto(q, "bairro");
  const std::string latitude = Texto(q, "latitude"), longitude = Texto(q, "longitude");
  const std::string corpo =
      nlohmann::ordered_json{{"codigo", Texto(q, "codigo_cliente")},
                             {"tipoPessoa", "F"},
                             {"cnPjCpf", Texto(q, "cgc")},
                             {"numeroIdentificacao", Texto(q, "inscricao")},
                             {"nome", Texto(q, "razao_social")},
                             {"telefone", Digitos(Texto(q, "telefone"), 20)},
                             {"email", Texto(q, "e_mail")},
                             {"contato", Texto(q, "contato")},
                             {"endereco", Texto(q, "endereco") + (numero.empty() ? "" : ", " + numero)},
                             {"complemento", ""},
                             {"bairro", bairro.empty() ? " " : bairro},
                             {"cep", Digitos(Texto(q, "cep"), 10)},
                             {"latitude", latitude.empty() ? "0" : latitude},
                             {"longitude", longitude.empty() ? "0" : longitude},
                             {"grupoReferenciaId", Texto(q, "tipo_integracao_ravex")},
                             {"cidadeId", Texto(q, "id_cidade_ravex")}}
          .dump();
  std::string id;
  if (!EnviaRavex(reg.recurso, corpo, "enviarPontoReferencia", "Envio de Ponto de Referência Pendente",
                  "Atenção! Falha no Envio do Ponto de Referência - ", kSufixo, id))
    return false;
  GravaId("update korda_fin.cliente set id_integracao_ravex = :id where codigo_cliente = :chave", id, vCodigoCliente);
  exibirLog("Ponto de Referência enviado com sucesso...", ui::clGreen);
  GravaLogIntegracao(ARecurso, 0, "Envio de Ponto de Referência Concluído", restResponse.Content, corpo, id,
                     vStatusCode, AIdAPI);
  return true;
}

// Runs the steps in the order their ids depend on each other: type, state, city, then the point.
// Steps whose id is already stored are skipped, so a pass that broke off resumes where it stopped.
// It ends with false at the first step that fails.
bool TF_IntegracaoMonitoramentoViagens::PreparaClienteRavex(double AIdAPI) {
  // Opens a new query at each call, because an open one does not show ids stored after it was
  // read. The unique_ptr lets q be replaced by the newer query, which also frees the older one.
  auto cliente = [this] {
    auto q = std::make_unique<db::TQuery>("Data_Base");
    AbreClienteRavex(*q);
    return q;
  };
  auto q = cliente();
  // Without a client type there is no reference group for the delivery point.
  if (q->IsEmpty() || Texto(*q, "sequencial_tipo_cliente").empty()) {
    vStatusCode = 999;
    vJsonRetorno.clear();
    Pendente("enviarPontoReferencia", "", "Envio de Ponto de Referência Pendente",
             "Atenção! Cliente " + (q->IsEmpty() ? std::string() : Texto(*q, "codigo_cliente")) + " do pedido " +
                 Inteiro(vSequencialPedido) + " sem Tipo de Cliente, verifique o cadastro do cliente");
    return false;
  }
  // These fields are how the client reaches the senders: enviarGrupoReferencia and
  // enviarPontoReferencia use them as the keys of their updates.
  vCodigoCliente = q->FieldByName("codigo_cliente")->AsFloat();
  vSequencialTipoCliente = q->FieldByName("sequencial_tipo_cliente")->AsFloat();
  if (Texto(*q, "tipo_integracao_ravex").empty() && !enviarGrupoReferencia(AIdAPI, "enviarGrupoReferencia"))
    return false;
  q = cliente();
  // A client that already has its point ends here, so no state or city is searched for it.
  if (!Texto(*q, "cliente_integracao_ravex").empty()) return true;
  if (Texto(*q, "id_cidade_ravex").empty()) {
    // ObterEstado returns true even when the state is unknown, so the id is read again below
    // instead of being taken for granted. If it is still empty, the city search is skipped and
    // enviarPontoReferencia reports the missing city.
    if (Texto(*q, "id_uf_ravex").empty() && !ObterEstado(AIdAPI, "obterEstado")) return false;
    // The city is searched within the state's id: without one there is nothing to search.
    if (!Texto(*cliente(), "id_uf_ravex").empty() && !ObterCidade(AIdAPI, "obterCidade")) return false;
  } else {
    exibirLog("Cidade e Estado já parametrizados...", ui::clBlack);
  }
  return enviarPontoReferencia(AIdAPI, "enviarPontoReferencia");
}

/*
 * Answers the slip service's requests from memory on two HTTPS servers. The main server goes
 * through Atende, which passes inclusions and print requests to their own methods and handles
 * queries and discards itself; the second goes to Baixa. An inclusion creates a record and its id,
 * a print request turns that id into a protocol, and a download turns the protocol into a PDF, so
 * the calls must come in that order. The request handlers and the test code share the records, the
 * pending fault and the switches under m_.
 */
#include "peers/RegBoletoPeer.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/rtl/Encoding.h"
#include "peers/JsonReply.h"
#include "peers/PdfSimples.h"

namespace peers {
namespace {

using nlohmann::json;

PeerReply Json(int status, const json& j) { return JsonReply(status, j); }

// Gives "" for a value that is not an object, an absent member or a member of another type, so
// Inclui treats an account sent as the number 12 like one that was not sent.
std::string Texto(const json& o, const char* nome) {
  if (!o.is_object() || !o.contains(nome) || !o[nome].is_string()) return "";
  return o[nome].get<std::string>();
}

}  // namespace

RegBoletoPeer::RegBoletoPeer(const std::string& certFile, const std::string& keyFile)
    : principal_(HttpPeerOptions{true, certFile, keyFile, "", 60000}),
      secundario_(HttpPeerOptions{true, certFile, keyFile, "", 60000}) {
  principal_.On("*", "*", [this](const RecordedRequest& r) { return Atende(r); });
  secundario_.On("*", "*", [this](const RecordedRequest& r) { return Baixa(r); });
}

// There is one slot, not a queue: a second call before the next inclusion replaces the first fault
// and its delay.
void RegBoletoPeer::Falha(RegBoletoFalha f, int atrasoMs) {
  std::lock_guard<std::mutex> l(m_);
  falha_ = f;
  atraso_ = atrasoMs;
}

void RegBoletoPeer::ContaProibida(const std::string& conta) {
  std::lock_guard<std::mutex> l(m_);
  proibidas_.insert(conta);
}

// The id must be registered, since at throws std::out_of_range for an unknown one. The situation
// "FALHA" makes Imprime refuse the slip.
void RegBoletoPeer::Situacao(const std::string& id, const std::string& situacao, const std::string& motivo) {
  std::lock_guard<std::mutex> l(m_);
  registros_.at(id).situacao = situacao;
  registros_.at(id).motivo = motivo;
}

void RegBoletoPeer::ImpressaoProcessando(bool on) {
  std::lock_guard<std::mutex> l(m_);
  processando_ = on;
}

std::map<std::string, RegBoletoPeer::Registro> RegBoletoPeer::Registros() const {
  std::lock_guard<std::mutex> l(m_);
  return registros_;
}

std::string RegBoletoPeer::Pdf(const std::string& id) { return PdfUmaLinha("Boleto registrado " + id); }

PeerReply RegBoletoPeer::Atende(const RecordedRequest& r) {
  if (r.Header("cnpj-cedente").empty()) return Json(403, {{"_mensagem", "Cedente não informado"}});
  // Inclui and Imprime lock m_ themselves and std::mutex is not recursive, so both are dispatched
  // before the lock below is taken.
  if (r.Method == "POST" && r.Path == "/api/v1/boletos/lote") return Inclui(r);
  if (r.Method == "POST" && r.Path == "/api/v1/boletos/impressao/lote") return Imprime(r);
  std::lock_guard<std::mutex> l(m_);
  if (r.Method == "GET" && r.Path == "/api/v1/boletos") {
    auto p = r.Params.find("IdIntegracao");
    if (p == r.Params.end()) p = r.Params.find("idIntegracao");
    // An absent parameter, an unknown id and a discarded slip all end in status 200 with this list
    // empty.
    json dados = json::array();
    if (p != r.Params.end()) {
      auto it = registros_.find(p->second);
      if (it != registros_.end() && !it->second.descartado)
        dados.push_back({{"idintegracao", it->first}, {"situacao", it->second.situacao}, {"motivo", it->second.motivo}});
    }
    return Json(200, {{"_status", "sucesso"}, {"_dados", dados}});
  }
  if (r.Method == "POST" && r.Path == "/api/v1/boletos/descarta/lote") {
    // With these arguments parse returns a discarded value instead of throwing, so a broken body
    // fails the array check and becomes a 400.
    const json ids = json::parse(rtl::Cp1252ToUtf8(r.Body), nullptr, false);
    if (!ids.is_array()) return Json(400, {{"_mensagem", "Lista de boletos inválida"}});
    json ok = json::array();
    for (const json& id : ids) {
      // An element that is not a string takes end() and is skipped like an unknown id; neither is
      // listed under _falha.
      auto it = id.is_string() ? registros_.find(id.get<std::string>()) : registros_.end();
      if (it == registros_.end()) continue;
      // The record stays in the map, only marked, and Inclui then accepts the same account and
      // number again under a new id.
      it->second.descartado = true;
      ok.push_back({{"idintegracao", it->first}});
    }
    return Json(200, {{"_dados", {{"_sucesso", ok}, {"_falha", json::array()}}}});
  }
  return Json(404, {{"_mensagem", "Operação desconhecida"}});
}

PeerReply RegBoletoPeer::Inclui(const RecordedRequest& r) {
  if (r.Header("Content-Type").rfind("application/json", 0) != 0)
    return Json(400, {{"_mensagem", "Content-Type deve ser application/json"}});
  const json lote = json::parse(rtl::Cp1252ToUtf8(r.Body), nullptr, false);
  if (!lote.is_array() || lote.size() != 1 || !lote[0].is_object())
    return Json(400, {{"_mensagem", "Lote de boletos inválido"}});
  const json& b = lote[0];
  const std::string conta = Texto(b, "CedenteContaNumero"), nosso = Texto(b, "TituloNossoNumero");
  if (conta.empty() || Texto(b, "CedenteContaCodigoBanco").empty() || Texto(b, "CedenteConvenioNumero").empty())
    return Json(400, {{"_mensagem", "Campos obrigatórios do cedente não informados"}});
  std::lock_guard<std::mutex> l(m_);
  // This refusal and the 400s above return before the fault is taken, so the fault stays pending
  // for a later inclusion.
  if (proibidas_.count(conta)) return Json(403, {{"_mensagem", "Conta não pertence ao cedente"}});
  const RegBoletoFalha falha = falha_;
  falha_ = RegBoletoFalha::Nenhuma;
  if (falha == RegBoletoFalha::Erro500) return Json(500, {{"_mensagem", "Erro interno"}});
  json sucesso = json::array(), falhas = json::array();
  const std::string valor = Texto(b, "TituloValor");
  std::string existente;
  // At most one live record can match, because a second one for the same account and number is
  // refused below.
  for (const auto& [id, reg] : registros_)
    if (!reg.descartado && reg.conta == conta && reg.nossoNumero == nosso) existente = id;
  if (valor.empty() || valor == "0,00") {
    falhas.push_back({{"_erro", {{"erros", {{"TituloValor", "Valor do título inválido"}}}}}});
  } else if (!existente.empty()) {
    falhas.push_back({{"_dados", {{"idintegracao", existente}}},
                      {"_erro", {{"erros", {{"TituloNossoNumero", "Nosso número já cadastrado para esta conta"}}}}}});
  } else {
    char id[32];
    // The first id is "rb-0001-Q". The counter moves only when a slip is registered, so refusals
    // leave no gaps.
    std::snprintf(id, sizeof id, "rb-%04d-Q", proximo_++);
    Registro reg;
    reg.conta = conta;
    reg.nossoNumero = nosso;
    // dump writes the parsed object anew: keys come out sorted and the original spacing is gone,
    // so compare members rather than raw text.
    reg.corpo = b.dump();
    registros_[id] = reg;
    sucesso.push_back({{"idintegracao", id}, {"situacao", "SALVO"}});
  }
  PeerReply rep = Json(200, {{"_status", "sucesso"}, {"_dados", {{"_sucesso", sucesso}, {"_falha", falhas}}}});
  // The record already exists here, so a client that sends the slip again is refused as a
  // duplicate and learns the id from that refusal.
  if (falha == RegBoletoFalha::Derruba) rep.DropConnection = true;
  if (falha == RegBoletoFalha::Atrasa) rep.DelayMs = atraso_;
  if (falha == RegBoletoFalha::JsonRuim) rep.Body = "<html>gateway</html>";
  return rep;
}

PeerReply RegBoletoPeer::Imprime(const RecordedRequest& r) {
  const json pedido = json::parse(rtl::Cp1252ToUtf8(r.Body), nullptr, false);
  if (!pedido.is_object() || !pedido.contains("Boletos") || !pedido["Boletos"].is_array() ||
      pedido["Boletos"].size() != 1 || !pedido["Boletos"][0].is_string() || !pedido.contains("TipoImpressao"))
    return Json(400, {{"_mensagem", "Pedido de impressão inválido"}});
  const std::string id = pedido["Boletos"][0].get<std::string>();
  std::lock_guard<std::mutex> l(m_);
  auto it = registros_.find(id);
  if (it == registros_.end() || it->second.descartado) return Json(400, {{"_mensagem", "Boleto não encontrado"}});
  if (it->second.situacao == "FALHA")
    return Json(200, {{"_dados", {{"_falha", {{{"idintegracao", id}, {"situacao", "FALHA"}}}}}}});
  if (processando_) return Json(200, {{"_dados", {{"situacao", "PROCESSANDO"}}}});
  // Protocols are not erased, so size plus one is unique: "pr/1+x", then "pr/2+x", even for the
  // same slip. The slash and plus make the client escape the protocol in the download path.
  const std::string protocolo = "pr/" + std::to_string(protocolos_.size() + 1) + "+x";
  protocolos_[protocolo] = id;
  return Json(200, {{"_dados", {{"protocolo", protocolo}, {"situacao", "PROCESSADO"}}}});
}

PeerReply RegBoletoPeer::Baixa(const RecordedRequest& r) {
  const std::string prefixo = "/api/v1/boletos/impressao/lote/";
  if (r.Method != "GET" || r.Path.rfind(prefixo, 0) != 0 || r.Header("cnpj-cedente").empty())
    return Json(404, {{"_mensagem", "Operação desconhecida"}});
  std::string protocolo;
  const std::string enc = r.Path.substr(prefixo.size());
  // Undoes percent escapes: "pr%2F1%2Bx" becomes "pr/1+x". A plain plus stays a plus, and a
  // percent sign without two characters after it is copied as it is.
  for (std::size_t i = 0; i < enc.size(); ++i) {
    if (enc[i] == '%' && i + 2 < enc.size()) {
      protocolo += static_cast<char>(std::stoi(enc.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      protocolo += enc[i];
    }
  }
  std::lock_guard<std::mutex> l(m_);
  auto it = protocolos_.find(protocolo);
  if (it == protocolos_.end()) return Json(404, {{"_mensagem", "Protocolo desconhecido"}});
  PeerReply rep;
  // The slip's record is not consulted again, so a protocol given before a discard still delivers
  // its PDF.
  rep.Body = Pdf(it->second);
  rep.ContentType = "application/pdf";
  return rep;
}

}  // namespace peers

#include "peers/PedidoPeers.h"

#include <nlohmann/json.hpp>

#include "platform/rtl/Base64.h"
#include "peers/JsonReply.h"

namespace peers {
namespace {

using nlohmann::json;

PeerReply Vazio(int status) {
  PeerReply r;
  r.Status = status;
  return r;
}

// What a fault turns a reply into: nullopt-like Status 0 means "do the work and answer `feito`".
bool RecusaAntes(const FalhaAgendada& f, PeerReply& out) {
  if (f.tipo == FalhaPedido::Erro500) {
    out = JsonReply(500, json{{"status", "Erro"}, {"message", "Erro interno do servidor"}});
    return true;
  }
  if (f.tipo == FalhaPedido::Recusa) {
    out = JsonReply(f.valor, json{{"status", "Erro"}, {"message", "Requisição recusada"}});
    return true;
  }
  return false;
}

PeerReply DepoisDoTrabalho(const FalhaAgendada& f, PeerReply feito) {
  if (f.tipo == FalhaPedido::Atrasa) feito.DelayMs = f.valor;
  if (f.tipo == FalhaPedido::Derruba) feito.DropConnection = true;
  if (f.tipo == FalhaPedido::Malformado) {
    feito.Body = "<html>erro</html>";
    feito.ContentType = "text/html";
  }
  return feito;
}

FalhaAgendada Consome(FalhaAgendada& f) {
  FalhaAgendada atual = f;
  f = FalhaAgendada{};
  return atual;
}

}  // namespace

PeerDeDocumentos::PeerDeDocumentos(const std::string& certFile, const std::string& keyFile)
    : peer_(HttpPeerOptions{true, certFile, keyFile, "", 60000}) {
  peer_.On("*", "*", [this](const RecordedRequest& r) { return Atende(r); });
}

void PeerDeDocumentos::Credenciais(const std::string& usuario, const std::string& senha) {
  std::lock_guard<std::mutex> l(m_);
  usuario_ = usuario;
  senha_ = senha;
}

void PeerDeDocumentos::Falha(FalhaPedido f, int valor) {
  std::lock_guard<std::mutex> l(m_);
  falha_ = {f, valor};
}

std::vector<std::string> PeerDeDocumentos::Recebidos() const {
  std::lock_guard<std::mutex> l(m_);
  return recebidos_;
}

PeerReply PeerDeDocumentos::Atende(const RecordedRequest& r) {
  std::lock_guard<std::mutex> l(m_);
  if (r.Header("Authorization") != "Basic " + rtl::Base64Encode(usuario_ + ":" + senha_)) return NaoAutorizado();
  if (r.Method != "POST") return Vazio(405);
  const FalhaAgendada f = Consome(falha_);
  PeerReply out;
  if (RecusaAntes(f, out)) return out;
  PeerReply feito = Recebe(r);
  if (feito.Status >= 200 && feito.Status <= 299) recebidos_.push_back(r.Body);
  return DepoisDoTrabalho(f, feito);
}

void WebhookPeer::Resposta(const std::string& status, const std::string& texto, const std::string& chave) {
  std::lock_guard<std::mutex> l(m_);
  status_ = status;
  texto_ = texto;
  chave_ = chave;
}

PeerReply WebhookPeer::NaoAutorizado() const {
  return JsonReply(401, json{{"status", "Erro"}, {"message", "Credenciais inválidas"}});
}

PeerReply WebhookPeer::Recebe(const RecordedRequest& r) {
  if (!json::accept(r.Body)) return JsonReply(400, json{{"status", "Erro"}, {"message", "JSON inválido"}});
  return JsonReply(200, json{{"status", status_}, {chave_, texto_}});
}

void SafeTracePeer::Resposta(const std::string& texto) {
  std::lock_guard<std::mutex> l(m_);
  resposta_ = texto;
}

PeerReply SafeTracePeer::NaoAutorizado() const {
  PeerReply negado = Vazio(401);
  negado.Body = "Usuario ou senha invalidos";
  return negado;
}

PeerReply SafeTracePeer::Recebe(const RecordedRequest&) {
  PeerReply feito = Vazio(200);
  feito.Body = resposta_;
  return feito;
}

CheckoutPeer::CheckoutPeer(const std::string& certFile, const std::string& keyFile)
    : peer_(HttpPeerOptions{true, certFile, keyFile, "", 60000}) {
  peer_.On("*", "*", [this](const RecordedRequest& r) { return Atende(r); });
}

void CheckoutPeer::Credenciais(const std::string& clientId, const std::string& secret, int expiresIn) {
  std::lock_guard<std::mutex> l(m_);
  clientId_ = clientId;
  secret_ = secret;
  expiresIn_ = expiresIn;
}

void CheckoutPeer::NovoLink(const Link& lk) {
  std::lock_guard<std::mutex> l(m_);
  links_[lk.id] = lk;
}

void CheckoutPeer::NovoPedido(const Pedido& p) {
  std::lock_guard<std::mutex> l(m_);
  pedidos_[p.orderNumber] = p;
}

CheckoutPeer::Pedido CheckoutPeer::PedidoDe(const std::string& orderNumber) const {
  std::lock_guard<std::mutex> l(m_);
  auto it = pedidos_.find(orderNumber);
  return it == pedidos_.end() ? Pedido{} : it->second;
}

std::map<std::string, CheckoutPeer::Link> CheckoutPeer::Links() const {
  std::lock_guard<std::mutex> l(m_);
  return links_;
}

std::vector<std::string> CheckoutPeer::Tokens() const {
  std::lock_guard<std::mutex> l(m_);
  return tokens_;
}

void CheckoutPeer::Falha(FalhaPedido f, int valor) {
  std::lock_guard<std::mutex> l(m_);
  falha_ = {f, valor};
}

PeerReply CheckoutPeer::Atende(const RecordedRequest& r) {
  std::lock_guard<std::mutex> l(m_);
  const std::string base = "/api/";
  if (r.Path.rfind(base, 0) != 0) return Vazio(404);
  const std::string caminho = r.Path.substr(base.size());
  if (caminho == "oauth/token") {
    if (r.Method != "POST" || r.Header("Authorization") != "Basic " + rtl::Base64Encode(clientId_ + ":" + secret_))
      return JsonReply(401, json{{"message", "invalid_client"}});
    tokens_.push_back("tk-" + std::to_string(tokens_.size() + 1) + "-a8f3c2");
    return JsonReply(201, json{{"access_token", tokens_.back()}, {"token_type", "bearer"}, {"expires_in", expiresIn_}});
  }
  bool autorizado = false;
  for (const auto& t : tokens_) autorizado = autorizado || r.Header("Authorization") == "Bearer " + t;
  if (!autorizado) return JsonReply(401, json{{"message", "invalid_token"}});
  const FalhaAgendada f = Consome(falha_);
  PeerReply out;
  if (RecusaAntes(f, out)) return out;
  return DepoisDoTrabalho(f, Trata(r, caminho));
}

PeerReply CheckoutPeer::Trata(const RecordedRequest& r, const std::string& caminho) {
  auto partes = [&] {
    std::vector<std::string> p;
    size_t i = 0;
    while (i <= caminho.size()) {
      size_t j = caminho.find('/', i);
      if (j == std::string::npos) j = caminho.size();
      p.push_back(caminho.substr(i, j - i));
      i = j + 1;
    }
    return p;
  }();
  auto linkJson = [](const Link& lk) {
    return json{{"id", lk.id}, {"shortUrl", lk.shortUrl}, {"price", lk.price}, {"expirationDate", "2026-12-28T10:00:00"}};
  };
  if (partes[0] == "links") {
    if (partes.size() == 1 && r.Method == "POST") {
      json corpo = json::parse(r.Body, nullptr, false);
      Link lk;
      lk.id = "lk-" + std::to_string(proximo_++);
      lk.shortUrl = "https://pg.exemplo/" + lk.id;
      lk.price = corpo.is_object() && corpo.contains("price") ? std::stol(corpo["price"].get<std::string>()) : 0;
      links_[lk.id] = lk;
      return JsonReply(201, linkJson(lk));
    }
    auto it = links_.find(partes.size() > 1 ? partes[1] : "");
    if (it == links_.end() || it->second.gone) return Vazio(404);
    if (partes.size() == 3 && partes[2] == "payments" && r.Method == "GET") {
      json orders = json::array();
      for (const auto& [n, p] : pedidos_)
        if (p.linkId == it->first)
          orders.push_back(json{{"orderNumber", n},
                                {"payment", {{"createdDate", "2026-12-17T09:30:00"}, {"status", p.status},
                                             {"price", p.unitPrice}}}});
      return JsonReply(200, json{{"id", it->first}, {"orders", orders}});
    }
    if (r.Method == "DELETE") {
      links_.erase(it);
      return Vazio(204);
    }
    if (r.Method == "PUT") {
      json corpo = json::parse(r.Body, nullptr, false);
      if (corpo.is_object() && corpo.contains("price")) it->second.price = std::stol(corpo["price"].get<std::string>());
    }
    return JsonReply(200, linkJson(it->second));
  }
  if (partes[0] == "orders" && partes.size() >= 2) {
    auto it = pedidos_.find(partes[1]);
    if (it == pedidos_.end()) return JsonReply(404, json{{"message", "Pedido não encontrado"}});
    Pedido& p = it->second;
    if (partes.size() == 3 && r.Method == "PUT" && (partes[2] == "capture" || partes[2] == "void")) {
      auto amount = r.Params.find("amount");
      p.operacoes.push_back(partes[2] + (amount == r.Params.end() ? "" : "?amount=" + amount->second));
      return JsonReply(200, json{{"status", partes[2] == "capture" ? p.codigoCaptura : p.codigoCancelamento}});
    }
    if (partes.size() == 2 && r.Method == "GET")
      return JsonReply(200, json{{"orderNumber", p.orderNumber},
                                 {"cart", {{"items", json::array({json{{"unitPrice", p.unitPrice}}})}}},
                                 {"payment", {{"createdDate", "2026-12-17T09:30:00"},
                                              {"finishedDate", "2026-12-17T09:31:00"},
                                              {"status", p.status},
                                              {"authorizationCode", "AUT123"},
                                              {"brand", "Visa"}}}});
  }
  return Vazio(404);
}

}  // namespace peers

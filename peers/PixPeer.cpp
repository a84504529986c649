/*
 * Plays the provider side of PIX charges. One catch-all handler serves the token request, then
 * demands the bearer token, splits the path into resource and transaction id, and branches on the
 * method. Charges sit in a map by transaction id, guarded by the same mutex as the credentials and
 * the pending fault, so a test may change them while requests come in. Credentials must be set
 * before the client asks for a token, and a fault before the creation it should hit.
 */
#include "peers/PixPeer.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "peers/JsonReply.h"

namespace peers {
namespace {

using nlohmann::json;

// The provider's own copy-and-paste payload for a location (CRC16-CCITT computed here, apart from the client).
std::string BrCode(const std::string& location) {
  // A field is id, two-digit length, value: tlv("58", "BR") gives "5802BR". Two digits limit a
  // value to 99 bytes; field 26 reaches 89 with a "cobv" location and a 35-character id.
  auto tlv = [](const std::string& id, const std::string& v) {
    char n[3];
    std::snprintf(n, sizeof n, "%02zu", v.size());
    return id + n + v;
  };
  std::string s = tlv("00", "01") + tlv("01", "12") + tlv("26", tlv("00", "br.gov.bcb.pix") + tlv("25", location)) +
                  tlv("52", "0000") + tlv("53", "986") + tlv("58", "BR") + tlv("59", "PROVEDOR TESTE") +
                  tlv("60", "SAO PAULO") + tlv("62", tlv("05", "***")) + "6304";
  // The checksum runs over the text including the closing "6304", its own tag and length, so those
  // must be appended before this loop. The high bit goes first, with start value 0xFFFF and
  // polynomial 0x1021.
  unsigned crc = 0xFFFF;
  for (unsigned char c : s) {
    crc ^= c << 8;
    for (int i = 0; i < 8; ++i) crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) & 0xFFFF : (crc << 1) & 0xFFFF;
  }
  char h[5];
  std::snprintf(h, sizeof h, "%04X", crc);
  return s + h;
}

PeerReply Json(int status, const json& j) { return JsonReply(status, j); }

}  // namespace

PixPeer::PixPeer(const std::string& certFile, const std::string& keyFile, const std::string& clientCA)
    : peer_(HttpPeerOptions{true, certFile, keyFile, clientCA, 60000}) {
  peer_.On("*", "*", [this](const RecordedRequest& r) { return Atende(r); });
}

void PixPeer::Credenciais(const std::string& id, const std::string& secret) {
  std::lock_guard<std::mutex> l(m_);
  id_ = id;
  secret_ = secret;
}

void PixPeer::Falha(PixFalha f, int atrasoMs) {
  std::lock_guard<std::mutex> l(m_);
  falha_ = f;
  atraso_ = atrasoMs;
}

void PixPeer::MudaStatus(const std::string& txid, const std::string& status) {
  std::lock_guard<std::mutex> l(m_);
  // An id not yet known gets a new entry with only the status set, so call this after the charge
  // was created.
  cobrancas_[txid].status = status;
}

std::map<std::string, PixPeer::Cobranca> PixPeer::Cobrancas() const {
  std::lock_guard<std::mutex> l(m_);
  return cobrancas_;
}

PeerReply PixPeer::Atende(const RecordedRequest& r) {
  std::lock_guard<std::mutex> l(m_);
  auto param = [&](const char* k) {
    auto i = r.Params.find(k);
    return i == r.Params.end() ? std::string() : i->second;
  };
  if (r.Path == "/oauth/token") {
    if (r.Method != "POST" || param("grant_type") != "client_credentials" || param("client_id") != id_ ||
        param("client_secret") != secret_ || r.ClientCertSubject.empty())
      return Json(401, {{"error", "invalid_client"}});
    return Json(200, {{"access_token", token_}, {"token_type", "Bearer"}, {"expires_in", 300}});
  }
  if (r.Header("Authorization") != "Bearer " + token_) return Json(401, {{"title", "Não autorizado"}});
  const std::string base = "/pix/v2/";
  if (r.Path.rfind(base, 0) != 0) return Json(404, {{"title", "Não encontrado"}});
  const std::string resto = r.Path.substr(base.size());
  const auto barra = resto.find('/');
  if (barra == std::string::npos) return Json(404, {{"title", "Não encontrado"}});
  const std::string recurso = resto.substr(0, barra), txid = resto.substr(barra + 1);
  auto it = cobrancas_.find(txid);
  auto visao = [&](const Cobranca& c) {
    // A body that is not JSON parses to a discarded value instead of throwing; an empty object
    // then takes its place, so the fields below can still be set.
    json j = json::parse(c.corpo, nullptr, false);
    if (!j.is_object()) j = json::object();
    j["txid"] = txid;
    j["status"] = c.status;
    j["loc"] = {{"location", c.location}, {"tipoCob", c.recurso}};
    j["location"] = c.location;
    j["pixCopiaECola"] = c.pixCopiaECola;
    return j;
  };
  if (r.Method == "GET") {
    if (it == cobrancas_.end() || it->second.recurso != recurso) return Json(404, {{"title", "Cobrança não encontrada"}});
    return Json(200, visao(it->second));
  }
  if (r.Method == "PATCH") {
    if (it == cobrancas_.end()) return Json(404, {{"title", "Cobrança não encontrada"}});
    const json j = json::parse(r.Body, nullptr, false);
    if (j.is_object() && j.contains("status")) it->second.status = j["status"].get<std::string>();
    return Json(200, visao(it->second));
  }
  if (r.Method == "PUT") {
    if (txid.size() < 26 || txid.size() > 35) return Json(400, {{"title", "txid inválido"}});
    if (it != cobrancas_.end()) return Json(409, {{"title", "Já existe cobrança com este txid"}});
    // The fault is used up only here, so a creation refused with 400 or 409 leaves it pending.
    // Erro500 returns before the charge is stored and a retry can succeed; after the other faults
    // the charge exists and a retry gets 409.
    const PixFalha f = falha_;
    falha_ = PixFalha::Nenhuma;
    if (f == PixFalha::Erro500) return Json(500, {{"title", "Erro interno"}});
    Cobranca c;
    c.recurso = recurso;
    c.corpo = r.Body;
    c.location = "pix.provedor.example/qr/v2/" + recurso + "/" + txid;
    c.pixCopiaECola = BrCode(c.location);
    cobrancas_[txid] = c;
    PeerReply rep = Json(201, visao(c));
    if (f == PixFalha::Derruba) rep.DropConnection = true;
    if (f == PixFalha::JsonRuim) rep.Body = "<html>ok</html>";
    if (f == PixFalha::Atrasa) rep.DelayMs = atraso_;
    return rep;
  }
  return Json(405, {{"title", "Método não permitido"}});
}

}  // namespace peers

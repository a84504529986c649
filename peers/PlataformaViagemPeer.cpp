/*
 * Plays one of three trip platforms over HTTP, chosen by the layout given at construction. A
 * catch-all handler takes the lock, picks at most one scheduled fault and passes the request to
 * the handler of the layout, which checks the credentials and answers from maps and lists kept in
 * memory. New records take their ids from counters, and later requests refer to them by those ids.
 * The public methods prepare or copy this state under the same non-recursive mutex, so code
 * running inside a handler must not call them.
 */
#include "peers/PlataformaViagemPeer.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <regex>

#include "platform/crypto/Base64.h"

namespace peers {

namespace {

// Members keep the order they are written in (ids before messages, as the platforms answer).
using Ordenado = nlohmann::ordered_json;

PeerReply Json(int status, const Ordenado& corpo) {
  PeerReply r;
  r.Status = status;
  r.Body = corpo.dump();
  r.ContentType = "application/json; charset=utf-8";
  return r;
}

// The inner braces make a JSON array, so the body is {"error":["Não autorizado"]}: a list of texts
// even when it holds just one.
PeerReply NaoAutorizado() { return Json(401, {{"error", {"Não autorizado"}}}); }

// Searching backwards from position 0 can match only at the start, so the rest of a long path is
// not scanned.
bool Comeca(const std::string& s, const std::string& prefixo) { return s.rfind(prefixo, 0) == 0; }

// The path's last segment after a prefix ("/ws/veiculo/ABC1D23" -> "ABC1D23").
std::string Resto(const std::string& path, const std::string& prefixo) { return path.substr(prefixo.size()); }

}  // namespace

// The server options are read from the member, not from the parameter, which has been moved from
// by then. This needs options_ to be declared before http_ in the class.
PlataformaViagemPeer::PlataformaViagemPeer(Layout layout, PlataformaViagemOptions options)
    : layout_(layout), options_(std::move(options)), http_(options_.Http) {
  http_.On("*", "*", [this](const RecordedRequest& r) { return Atende(r); });
}

// Stops the server first, while the members that Atende works on still exist.
PlataformaViagemPeer::~PlataformaViagemPeer() { http_.Stop(); }

std::string PlataformaViagemPeer::Base() const {
  // The handlers compare paths against these same prefixes as literals, so a change here must be
  // made there too.
  return http_.Url(layout_ == Layout::Pathfind ? "/pf/" : layout_ == Layout::Trafegus ? "/ws/" : "/rx/");
}

void PlataformaViagemPeer::Falhar(FalhaPlataforma falha) {
  std::lock_guard<std::mutex> l(mutex_);
  // Faults queue up: several may wait at once, and each is used by the first request that matches
  // it.
  falhas_.push_back(std::move(falha));
}

std::map<std::string, int> PlataformaViagemPeer::Cadastros(const std::string& tipo) const {
  std::lock_guard<std::mutex> l(mutex_);
  auto it = cadastros_.find(tipo);
  // A type with nothing registered gives an empty map; find is used so that asking does not create
  // an entry.
  return it == cadastros_.end() ? std::map<std::string, int>{} : it->second;
}

void PlataformaViagemPeer::Cadastra(const std::string& tipo, const std::string& documento, int codigo) {
  std::lock_guard<std::mutex> l(mutex_);
  // Registers a document as if the client had done it, with a code chosen by the caller. The
  // counter for new codes does not move, and a code already held by the document is replaced.
  cadastros_[tipo][documento] = codigo;
}

std::map<int, PlataformaViagemPeer::Viagem> PlataformaViagemPeer::Viagens() const {
  std::lock_guard<std::mutex> l(mutex_);
  return viagens_;
}

void PlataformaViagemPeer::StatusViagemDuplicada(int status) {
  std::lock_guard<std::mutex> l(mutex_);
  // The HTTP status given to a trip whose external code is already taken; the body stays the same
  // whatever the status.
  statusDuplicada_ = status;
}

int PlataformaViagemPeer::TokensEmitidos() const {
  std::lock_guard<std::mutex> l(mutex_);
  // Counts successful logins only, since a refused one returns before the counter moves. It shows
  // whether a client reuses its token or logs in again.
  return tokens_;
}

std::vector<std::string> PlataformaViagemPeer::Carregamentos() const {
  std::lock_guard<std::mutex> l(mutex_);
  return carregamentos_;
}

std::map<std::string, std::string> PlataformaViagemPeer::Rotas() const {
  std::lock_guard<std::mutex> l(mutex_);
  return rotas_;
}

void PlataformaViagemPeer::DefineRotas(std::vector<RotaRavex> rotas) {
  std::lock_guard<std::mutex> l(mutex_);
  // Replaces the whole list, so routes set earlier are gone from later answers.
  rotasRavex_ = std::move(rotas);
}

std::vector<std::pair<std::string, std::string>> PlataformaViagemPeer::Janelas() const {
  std::lock_guard<std::mutex> l(mutex_);
  return janelas_;
}

std::vector<std::string> PlataformaViagemPeer::Cancelamentos() const {
  std::lock_guard<std::mutex> l(mutex_);
  return cancelamentos_;
}

void PlataformaViagemPeer::LiberacaoConcluida(bool sim) {
  std::lock_guard<std::mutex> l(mutex_);
  concluida_ = sim;
}

void PlataformaViagemPeer::RespostaReversao(const std::string& status) {
  std::lock_guard<std::mutex> l(mutex_);
  reversao_ = status;
}

PeerReply PlataformaViagemPeer::Atende(const RecordedRequest& r) {
  // Held until the answer is built, so looking a record up and adding it form one step even when
  // requests arrive together. The layout handlers rely on this lock and take none themselves.
  std::unique_lock<std::mutex> l(mutex_);
  std::optional<FalhaPlataforma> falha;
  // The oldest matching fault wins. An empty method matches any method and the path is compared as
  // a prefix, so "/ws/viagem" also catches "/ws/viagem/12". The fault is copied before erase, and
  // the loop ends at once because erase invalidates the iterator.
  for (auto it = falhas_.begin(); it != falhas_.end(); ++it)
    if ((it->Metodo.empty() || it->Metodo == r.Method) && Comeca(r.Path, it->Caminho)) {
      falha = *it;
      falhas_.erase(it);
      break;
    }
  if (falha) {
    // These three kinds answer before the layout handler runs, so the request leaves no trace in
    // the stored data, and not even the credentials are checked.
    switch (falha->Tipo) {
      case TipoFalha::Erro5xx: return Json(503, {{"message", "Serviço indisponível"}});
      case TipoFalha::Malformado: {
        // Labelled as JSON but cut-off HTML, so a client that trusts the content type fails while
        // parsing.
        PeerReply m;
        m.Body = "<html>erro interno";
        m.ContentType = "application/json";
        return m;
      }
      case TipoFalha::Recusa: return Json(falha->Status, {{"error", {"Recusado pelo teste"}}});
      default: break;
    }
  }
  PeerReply resposta = layout_ == Layout::Pathfind   ? Pathfind(r)
                       : layout_ == Layout::Trafegus ? Trafegus(r)
                                                     : Ravex(r);
  // Delay and dropped connection are put on the finished answer: the work is already done, and the
  // client meets a late or lost reply to a request that did take effect.
  if (falha && falha->Tipo == TipoFalha::Atraso) resposta.DelayMs = falha->AtrasoMs;
  if (falha && falha->Tipo == TipoFalha::DerrubaDepois) resposta.DropConnection = true;
  return resposta;
}

PeerReply PlataformaViagemPeer::Pathfind(const RecordedRequest& r) {
  // Parsing without exceptions turns an empty or broken body into a discarded value. The is_object
  // and is_array checks below are false for it, so a GET without a body passes through here.
  const auto corpo = nlohmann::json::parse(r.Body, nullptr, false);
  if (r.Method == "POST" && r.Path == "/pf/auth/token") {
    if (!corpo.is_object() || corpo.value("operationCode", "") != options_.Dominio ||
        corpo.value("userCode", "") != options_.Usuario || corpo.value("uuid", "") != options_.Senha)
      return NaoAutorizado();
    // Each login replaces the token, so the one before it is refused from then on. The first is
    // "pf-token-1-ç"; its last letter lies outside ASCII, so the client must send the text back
    // byte for byte.
    token_ = "pf-token-" + std::to_string(++tokens_) + "-ç";
    return Json(200, {{"token", token_}, {"expiresIn", 7200}});
  }
  // Without the check for an empty token, a bare "Bearer " would match before any login.
  if (token_.empty() || r.Header("Authorization") != "Bearer " + token_) return NaoAutorizado();
  if (r.Method == "POST" && r.Path == "/pf/carregamento") {
    if (!corpo.is_array() || corpo.empty()) return Json(400, {{"error", {"corpo inválido"}}});
    for (const auto& rota : corpo) {
      if (!rota.contains("idRoute") || !rota["idRoute"].is_string() || !rota.contains("pois"))
        return Json(400, {{"error", {"rota inválida"}}});
      // A route loaded again goes back to LOADED, whatever state it had reached.
      rotas_[rota["idRoute"].get<std::string>()] = "LOADED";
    }
    carregamentos_.push_back(r.Body);
    return Json(200, {{"result", "OK"}});
  }
  const std::string prefixo = "/pf/rotas/";
  if (Comeca(r.Path, prefixo)) {
    std::string resto = Resto(r.Path, prefixo);
    // "/pf/rotas/R1/liberacao" splits into route "R1" and action "liberacao". Without a second
    // slash the action is empty, matches no branch and ends in the 404 below.
    const auto barra = resto.find('/');
    const std::string rota = resto.substr(0, barra), acao = barra == std::string::npos ? "" : resto.substr(barra + 1);
    if (!rotas_.count(rota)) return Json(404, {{"error", {"rota desconhecida"}}});
    if (r.Method == "POST" && acao == "liberacao") {
      // The release is only accepted here, hence 202; the client learns the outcome by polling the
      // same path with GET.
      rotas_[rota] = "RELEASING";
      return Json(202, {{"status", "RELEASING"}});
    }
    if (r.Method == "GET" && acao == "liberacao") {
      // The stored state moves to DONE when the client asks, not when LiberacaoConcluida is
      // called. The answer follows that flag alone, so the test decides how long the client keeps
      // polling.
      if (concluida_) rotas_[rota] = "DONE";
      return Json(200, {{"status", concluida_ ? "DONE" : "PENDING"}});
    }
    if (r.Method == "POST" && acao == "reversao") {
      // Only the word REVERTED changes the route. Any other configured status is passed on as it
      // is and the route keeps its state, which lets a test play a refused reversal.
      if (reversao_ == "REVERTED") rotas_[rota] = "REVERTED";
      return Json(200, {{"status", reversao_}});
    }
  }
  return Json(404, {{"error", {"recurso desconhecido"}}});
}

PeerReply PlataformaViagemPeer::Trafegus(const RecordedRequest& r) {
  // This layout has no login: the Basic credentials and the application header must both be right
  // on every request.
  if (r.Header("Authorization") !=
          "Basic " + crypto::Base64Encode(options_.Usuario + ":" + options_.Senha) ||
      r.Header("X-App-Trafegus") != options_.Aplicacao)
    return NaoAutorizado();
  const auto corpo = nlohmann::json::parse(r.Body, nullptr, false);
  // For each type, the body field that holds the document and the answer field that returns the
  // new code. The type name itself also serves as path segment and as key of the JSON array.
  static const std::map<std::string, std::pair<std::string, std::string>> tipos = {
      {"veiculo", {"placa", "codigo_veiculo"}},
      {"motorista", {"cpf_motorista", "codigo_motorista"}},
      {"ajudante", {"cpf_ajudante", "codigo_embarcador"}},
      {"transportador", {"documento_transportador", "codigo_transportador"}}};
  for (const auto& [tipo, campos] : tipos) {
    const std::string prefixo = "/ws/" + tipo + "/";
    if (r.Method == "GET" && Comeca(r.Path, prefixo)) {
      const auto& cad = cadastros_[tipo];
      auto it = cad.find(Resto(r.Path, prefixo));
      // Not found is a 200 with "total" 0, so the client must read the body and not the status.
      if (it == cad.end()) return Json(200, {{"total", 0}});
      // A query gives the code as text, "7", while the registration below gives it as the number
      // 7; a client has to accept both forms.
      Ordenado achado{{"codigo", std::to_string(it->second)}, {"documento", it->first}};
      return Json(200, Ordenado{{tipo, Ordenado::array({achado})}});
    }
    if (r.Method == "POST" && r.Path == "/ws/" + tipo) {
      if (!corpo.is_object() || !corpo.contains(tipo) || !corpo[tipo].is_array() || corpo[tipo].empty())
        return Json(200, {{"error", {"corpo inválido"}}});
      // Only the first element is registered; further ones in the same array are ignored.
      const auto& item = corpo[tipo][0];
      const std::string doc = item.value(campos.first, "");
      if (doc.empty()) return Json(200, {{"error", {"documento obrigatório"}}});
      // A document sent again gets a fresh code that replaces the old one, so a client that skips
      // the lookup shows up as a changed code.
      const int codigo = ++proximo_;
      cadastros_[tipo][doc] = codigo;
      return Json(200, {{campos.second, codigo}, {"mensagem", {"Cadastrado"}}});
    }
  }
  if (r.Method == "POST" && r.Path == "/ws/viagem") {
    if (!corpo.is_object() || !corpo.contains("viagem") || !corpo["viagem"].is_array() || corpo["viagem"].empty())
      return Json(400, {{"error", {"corpo inválido"}}});
    const auto& v = corpo["viagem"][0];
    const std::string externo = v.value("viag_codigo_externo", "");
    // The external code is tested before the vehicle and the carrier, so a repeated trip gets the
    // duplicate answer in any case. The status is not looked at: a cancelled trip still holds its
    // code.
    for (const auto& [id, existente] : viagens_)
      if (existente.CodigoExterno == externo)
        return Json(statusDuplicada_, {{"error", {"Viagem já cadastrada para o código externo " + externo}}});
    // Vehicle and carrier must have been registered first, by POST or through Cadastra. The
    // refusal comes with status 200 and an "error" list.
    if (!cadastros_["veiculo"].count(v["veiculos"][0].value("placa", "")) ||
        !cadastros_["transportador"].count(v.value("documento_transportador", "")))
      return Json(200, {{"error", {"Veículo ou transportador não cadastrado"}}});
    // Trips and registrations draw from one counter: if a vehicle got 8, a trip made next gets 9,
    // so mixing up the two kinds of code is noticed.
    const int id = ++proximo_;
    // Status 0 stands until the PUT below sets 1 (confirmed) or 2 (cancelled).
    viagens_[id] = {externo, 0, r.Body};
    Ordenado viagem{{"cod_viagem", id}};
    return Json(200, Ordenado{{"viagem", Ordenado::array({viagem})}, {"mensagem", {"Viagem cadastrada"}}});
  }
  // The trip kept under an external code, as the platform finds it (also after a lost answer).
  const std::string externo = "/ws/viagem/externo/";
  if (r.Method == "GET" && Comeca(r.Path, externo)) {
    const std::string codigo = Resto(r.Path, externo);
    // Cancelled trips are found too, with status 2, so the caller must read "status_viagem" before
    // taking the trip as live.
    for (const auto& [id, viagem] : viagens_)
      if (viagem.CodigoExterno == codigo) {
        Ordenado achada{{"cod_viagem", id}, {"viag_codigo_externo", codigo}, {"status_viagem", viagem.Status}};
        return Json(200, Ordenado{{"viagem", Ordenado::array({achada})}});
      }
    return Json(200, {{"total", 0}});
  }
  const std::string prefixo = "/ws/viagem/";
  if (r.Method == "PUT" && Comeca(r.Path, prefixo)) {
    std::string resto = Resto(r.Path, prefixo);
    const auto barra = resto.find('/');
    int id = 0;
    try {
      // For "12/status" this converts "12"; what follows the slash plays no part. Text that is no
      // number, or one too large for an int, throws and is answered as an unknown trip.
      id = std::stoi(resto.substr(0, barra));
    } catch (const std::exception&) {
      return Json(404, {{"error", {"viagem desconhecida"}}});
    }
    auto it = viagens_.find(id);
    if (it == viagens_.end()) return Json(404, {{"error", {"viagem desconhecida"}}});
    if (!corpo.is_object() || !corpo.contains("status_viagem")) return Json(400, {{"error", {"corpo inválido"}}});
    // A missing id counts as 0 and is refused along with every value but 1 and 2.
    const int novo = corpo["status_viagem"].value("id_novo_status", 0);
    if (novo != 1 && novo != 2) return Json(400, {{"error", {"status inválido"}}});
    it->second.Status = novo;
    return Json(201, {{"mensagem", {novo == 1 ? "Viagem efetivada" : "Viagem cancelada"}}});
  }
  return Json(404, {{"error", {"recurso desconhecido"}}});
}

PeerReply PlataformaViagemPeer::Ravex(const RecordedRequest& r) {
  // Reads a request parameter, with an absent one giving an empty string, so absent and empty are
  // treated alike below.
  auto campo = [&](const char* nome) {
    auto it = r.Params.find(nome);
    return it == r.Params.end() ? std::string() : it->second;
  };
  if (r.Method == "POST" && r.Path == "/rx/token") {
    // The login comes as request parameters, not as JSON, and its refusal has its own body instead
    // of the list used by NaoAutorizado.
    if (campo("grant_type") != "password" || campo("username") != options_.Usuario ||
        campo("password") != options_.Senha)
      return Json(401, {{"success", false}, {"error", "invalid_grant"}});
    token_ = "rx-token-" + std::to_string(++tokens_) + "-ç";
    return Json(200, {{"access_token", token_}, {"token_type", "bearer"}});
  }
  if (token_.empty() || r.Header("Authorization") != "Bearer " + token_) return NaoAutorizado();
  if (r.Method == "GET" && r.Path == "/rx/rotas") {
    // The window in the platform's one date form; any other is refused, never misread.
    const auto data = [](const std::string& t) {
      // Milliseconds and the closing Z are both required: a time ending in ":00Z" is refused, one
      // ending in ":00.000Z" passes.
      static const std::regex forma(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)");
      return std::regex_match(t, forma);
    };
    if (campo("pDataInicial").empty() || campo("pDataFinal").empty())
      return Json(400, {{"success", false}, {"message", "janela obrigatória"}});
    if (!data(campo("pDataInicial")) || !data(campo("pDataFinal")))
      return Json(400, {{"success", false}, {"message", "data inválida: use aaaa-mm-ddThh:mm:ss.zzzZ"}});
    // Only accepted windows are recorded. They do not filter the answer: the routes set by
    // DefineRotas are returned whatever the window.
    janelas_.push_back({campo("pDataInicial"), campo("pDataFinal")});
    // The array is written by hand so that the distance goes out unquoted, exactly as the test
    // spelled it; it must therefore be valid JSON by itself. Id and plate go through dump, which
    // quotes and escapes them.
    std::string dados = "[";
    for (const auto& rota : rotasRavex_) {
      // A size of 1 means only the opening bracket is there, so the first route gets no comma.
      if (dados.size() > 1) dados += ",";
      dados += "{\"id\":" + Ordenado(rota.Id).dump() + ",\"veiculo\":{\"Placa\":" + Ordenado(rota.Placa).dump() +
               "},\"distanciaAjustadaemMetros\":" + rota.Distancia + "}";
    }
    PeerReply p;
    p.Body = "{\"success\":true,\"data\":" + dados + "]}";
    p.ContentType = "application/json; charset=utf-8";
    return p;
  }
  const std::string prefixo = "/rx/rotas/";
  if (r.Method == "GET" && Comeca(r.Path, prefixo)) {
    const std::string resto = Resto(r.Path, prefixo);
    const std::string id = resto.substr(0, resto.find('/'));
    for (const auto& rota : rotasRavex_)
      if (rota.Id == id) {
        Ordenado dados = Ordenado::array();
        // The stop id is a plain count from 1 in list order, apart from the "sequencia" the test
        // gave, so a client that confuses the two is found out.
        int n = 0;
        for (const auto& [pedido, sequencia] : rota.Paradas)
          dados.push_back({{"id", ++n}, {"pedido", {{"numero", pedido}}}, {"sequencia", sequencia}});
        return Json(200, {{"success", true}, {"data", dados}});
      }
    return Json(404, {{"success", false}, {"message", "rota desconhecida"}});
  }
  if (r.Method == "GET" && (r.Path == "/rx/estados" || r.Path == "/rx/cidades")) {
    // The states (by their letters in Brazil) and the cities (by state id and name) it knows.
    static const std::map<std::string, int> estados = {{"GO", 52}, {"MG", 31}, {"MS", 50}};
    // The key takes the state id as text, as it arrives in the query. "MG" gives 31 from the
    // states, and 31 with "Uberaba" then gives 3170107, so the state has to be asked for first.
    static const std::map<std::pair<std::string, std::string>, int> cidades = {
        {{"31", "Uberaba"}, 3170107}, {{"50", "Campo Grande"}, 5002704}, {{"52", "Goiânia"}, 5208707}};
    if (r.Path == "/rx/estados") {
      const auto it = estados.find(campo("sigla"));
      // An unknown state is a 200 with "success" false, while an unknown city below is a 404; the
      // client has to handle both ways.
      if (campo("pais") != "Brasil" || it == estados.end())
        return Json(200, {{"success", false}, {"message", "Estado não encontrado"}});
      return Json(200, {{"success", true}, {"data", {{"id", it->second}, {"sigla", it->first}}}});
    }
    const auto it = cidades.find({campo("estadoId"), campo("nome")});
    if (it == cidades.end()) return Json(404, {{"success", false}, {"message", "Cidade não encontrada"}});
    return Json(200, {{"success", true}, {"data", {{"id", it->second}, {"nome", it->first.second}}}});
  }
  // A registration keyed by one field of its body, made once (its id under the prefix) and answered
  // with the same id again; refused when the key or a field it needs is missing.
  const auto registra = [&](std::map<std::string, RegistroRavex>& registros, const char* chave, const char* prefixoId,
                            std::initializer_list<const char*> exigidos) {
    const auto corpo = nlohmann::json::parse(r.Body, nullptr, false);
    // The is_object test must come first because value() throws on anything else. The loop keeps
    // that protection by putting "falta" on the left of each "or". Required fields are only tested
    // for being filled in, not looked up among the records.
    bool falta = !corpo.is_object() || corpo.value(chave, std::string()).empty();
    for (const char* exigido : exigidos) falta = falta || corpo.value(exigido, std::string()).empty();
    if (falta) return Json(400, {{"success", false}, {"message", "dados obrigatórios ausentes"}});
    // Indexing creates an empty record for a new key, and the empty id marks it as new. A repeated
    // request finds the id set and keeps the first body. The counter is shared by the kinds: after
    // "GR-5" a new point gets "PT-6".
    auto& registro = registros[corpo[chave].get<std::string>()];
    if (registro.Id.empty()) registro = {prefixoId + std::to_string(++proximoRavex_), r.Body};
    return Json(200, {{"success", true}, {"data", registro.Id}});
  };
  // Reference groups are keyed by their name, delivery points by the client's code; a point needs
  // its group and its city.
  if (r.Method == "POST" && r.Path == "/rx/gruposReferencia") return registra(gruposRavex_, "nome", "GR-", {});
  if (r.Method == "POST" && r.Path == "/rx/pontosReferencia")
    return registra(pontosRavex_, "codigo", "PT-", {"grupoReferenciaId", "cidadeId"});
  const std::string transportadoras = "/rx/transportadoras/";
  if (r.Method == "GET" && Comeca(r.Path, transportadoras)) {
    // The carriers it knows, by their CNPJ.
    static const std::map<std::string, std::string> conhecidas = {{"11222333000181", "TR-5301"},
                                                                  {"44555666000172", "TR-901"}};
    // This list is fixed and no request adds to it, so a test must use one of these two carriers
    // when it needs a known one.
    const auto it = conhecidas.find(Resto(r.Path, transportadoras));
    if (it == conhecidas.end()) return Json(404, {{"success", false}, {"message", "Transportadora não encontrada"}});
    return Json(200, {{"success", true}, {"data", {{"id", it->second}, {"cnpj", it->first}}}});
  }
  // Vehicle types are keyed by their name, vehicles by their plate; a vehicle needs its carrier and type.
  if (r.Method == "POST" && r.Path == "/rx/tiposVeiculo") return registra(tiposVeiculoRavex_, "nome", "TV-", {});
  if (r.Method == "POST" && r.Path == "/rx/veiculos")
    return registra(veiculosRavex_, "placa", "VE-", {"transportadoraId", "tipoVeiculoId"});
  if (r.Method == "POST" && (r.Path == "/rx/produtos" || r.Path == "/rx/pedidos")) {
    const auto corpo = nlohmann::json::parse(r.Body, nullptr, false);
    // Products and orders share this branch: a product is keyed by "codigo", an order by "numero",
    // and only the order also needs a delivery point. A repeated key gets its first id again.
    const bool produto = r.Path == "/rx/produtos";
    const char* chave = produto ? "codigo" : "numero";
    if (!corpo.is_object() || !corpo.contains(chave) || !corpo[chave].is_string() ||
        corpo[chave].get<std::string>().empty() ||
        (!produto && corpo.value("pontoReferenciaId", std::string()).empty()))
      return Json(400, {{"success", false}, {"message", "dados obrigatórios ausentes"}});
    auto& registros = produto ? produtosRavex_ : pedidosRavex_;
    auto& registro = registros[corpo[chave].get<std::string>()];
    if (registro.Id.empty()) registro = {(produto ? "PR-" : "PD-") + std::to_string(++proximoRavex_), r.Body};
    return Json(200, {{"success", true}, {"data", registro.Id}});
  }
  const std::string rotaPedidos = "/rx/pedidos/";
  // The id sits in the middle, so both ends of the path are tested: "/rx/pedidos/PD-4/itens" gives
  // "PD-4". The size test keeps the subtraction from going below zero.
  if (Comeca(r.Path, rotaPedidos) && r.Path.size() > 6 && r.Path.compare(r.Path.size() - 6, 6, "/itens") == 0 &&
      (r.Method == "GET" || r.Method == "POST")) {
    // The items of an order: listed (id and product of each) or one created.
    const std::string resto = Resto(r.Path, rotaPedidos);
    const std::string id = resto.substr(0, resto.find('/'));
    bool existe = false;
    // Orders are stored by their number but the path carries the id, so the map has to be searched
    // by value.
    for (const auto& [numero, pedido] : pedidosRavex_) existe = existe || pedido.Id == id;
    if (!existe) return Json(404, {{"success", false}, {"message", "pedido desconhecido"}});
    if (r.Method == "GET") {
      Ordenado dados = Ordenado::array();
      // The product id is read back from the stored body. That body was checked to be an object
      // when the item was created, so value() has an object to work on.
      for (const auto& [pedido, item] : itensRavex_)
        if (pedido == id)
          dados.push_back({{"id", item.Id},
                           {"produtoId", nlohmann::json::parse(item.Corpo, nullptr, false).value("produtoId", "")}});
      return Json(200, {{"success", true}, {"data", dados}});
    }
    const auto corpo = nlohmann::json::parse(r.Body, nullptr, false);
    if (!corpo.is_object() || corpo.value("produtoId", std::string()).empty())
      return Json(400, {{"success", false}, {"message", "produto obrigatório"}});
    // Items have no key of their own: each POST adds another, even for the same product. A client
    // that repeats after a lost answer must list the items first.
    itensRavex_.push_back({id, {"IT-" + std::to_string(++proximoRavex_), r.Body}});
    return Json(200, {{"success", true}, {"data", itensRavex_.back().second.Id}});
  }
  if (Comeca(r.Path, "/rx/viagens")) return ViagemRavex(r);
  const std::string roteirizacoes = "/rx/roteirizacoes/";
  if (r.Method == "PUT" && Comeca(r.Path, roteirizacoes)) {
    const std::string resto = Resto(r.Path, roteirizacoes);
    const std::string id = resto.substr(0, resto.find('/'));
    // "9/pedidos/cancelar" is recorded as "pedidos 9" and "9/cancelar" as "rota 9". The id is not
    // looked up, so any is accepted, and a repeated call is recorded again.
    const bool pedidos = resto.find("/pedidos/") != std::string::npos;
    cancelamentos_.push_back((pedidos ? "pedidos " : "rota ") + id);
    return Json(200, {{"success", true},
                      {"data", pedidos ? "Pedidos da roteirização " + id + " cancelados"
                                       : "Roteirização " + id + " cancelada"}});
  }
  return Json(404, {{"success", false}, {"message", "recurso desconhecido"}});
}

PeerReply PlataformaViagemPeer::ViagemRavex(const RecordedRequest& r) {
  // /rx/viagens[/identificador/<id> | /<trip>[/cancelar | /entregas[/<delivery>/notas[/<invoice>/itens]]]]
  std::vector<std::string> partes;
  // At each turn i stands on a slash and the text up to the next one is a part:
  // "/rx/viagens/VF-3/entregas" gives "VF-3" and "entregas". The bare path gives no parts, which
  // means a new trip.
  for (size_t i = std::string("/rx/viagens").size(); i < r.Path.size();) {
    const size_t fim = r.Path.find('/', i + 1);
    partes.push_back(r.Path.substr(i + 1, fim == std::string::npos ? std::string::npos : fim - i - 1));
    i = fim == std::string::npos ? r.Path.size() : fim;
  }
  const auto corpo = nlohmann::json::parse(r.Body, nullptr, false);
  auto naoAchou = [](const char* o) { return Json(404, {{"success", false}, {"message", std::string(o) + " não encontrada"}}); };
  // Invoices are kept by number and series within their delivery and items by their sequence within
  // their invoice: a second create answers the id already given.
  auto cria = [&](std::vector<ParteViagem>& onde, const char* prefixo, const std::string& pai, const std::string& chave,
                  bool unica) {
    // With "unica" the pair of parent and key decides: the same key under another parent is a new
    // record. Without it a record is added each time.
    for (const auto& x : onde)
      if (unica && x.Pai == pai && x.Chave == chave) return Json(200, {{"success", true}, {"data", x.Id}});
    onde.push_back({prefixo + std::to_string(++proximoRavex_), pai, chave, r.Body});
    return Json(200, {{"success", true}, {"data", onde.back().Id}});
  };
  // Must come before the search by trip id, which would take "identificador" for an id. Cancelled
  // trips are passed over, so the earliest live one with that identifier is returned.
  if (partes.size() == 2 && partes[0] == "identificador" && r.Method == "GET") {
    for (const auto& v : viagensFaturadas_)
      if (!v.Cancelada && v.Identificador == partes[1])
        return Json(200, {{"success", true}, {"data", {{"id", v.Id}, {"identificador", v.Identificador}}}});
    return naoAchou("viagem");
  }
  if (partes.empty() && r.Method == "POST") {
    if (!corpo.is_object() || corpo.value("identificador", "").empty() || corpo.value("veiculoId", "").empty())
      return Json(400, {{"success", false}, {"message", "identificador e veículo obrigatórios"}});
    // The identifier is not tested for repeats here; a client avoids a second trip by asking for
    // the identifier first.
    viagensFaturadas_.push_back({"VF-" + std::to_string(++proximoRavex_), corpo.value("identificador", ""), r.Body});
    return Json(200, {{"success", true}, {"data", viagensFaturadas_.back().Id}});
  }
  // The pointer goes into the vector and stays valid because nothing is added to viagensFaturadas_
  // from here on. A cancelled trip is not matched, so cancelling it twice or adding to it ends in
  // a 404.
  ViagemFaturada* v = nullptr;
  for (auto& x : viagensFaturadas_)
    if (!partes.empty() && x.Id == partes[0] && !x.Cancelada) v = &x;
  if (!v) return naoAchou("viagem");
  if (partes.size() == 2 && partes[1] == "cancelar" && r.Method == "PUT") {
    // Only reason 20020 is accepted; a missing one counts as 0 and is refused.
    if (!corpo.is_object() || corpo.value("motivoId", 0) != 20020)
      return Json(400, {{"success", false}, {"message", "motivo obrigatório"}});
    v->Cancelada = true;
    return Json(200, {{"success", true}, {"data", "Viagem " + v->Id + " cancelada"}});
  }
  if (partes.size() == 2 && partes[1] == "entregas") {
    if (r.Method == "POST") {
      if (!corpo.is_object() || corpo.value("pontoReferenciaId", "").empty())
        return Json(400, {{"success", false}, {"message", "ponto de referência obrigatório"}});
      // Not unique: two deliveries at the same point are two records with their own ids.
      return cria(v->Entregas, "EN-", v->Id, corpo.value("pontoReferenciaId", ""), false);
    }
    const auto ponto = r.Params.find("pontoReferenciaId");
    Ordenado dados = Ordenado::array();
    // Without the point parameter nothing matches, and the answer is the same 404 as for a point
    // with no delivery.
    for (const auto& e : v->Entregas)
      if (ponto != r.Params.end() && e.Chave == ponto->second) dados.push_back({{"id", e.Id}});
    if (dados.empty()) return naoAchou("entrega");
    return Json(200, {{"success", true}, {"data", dados}});
  }
  // The parent is compared as well as the id, so an invoice of one delivery cannot be reached
  // through the path of another.
  auto pertence = [](const std::vector<ParteViagem>& lista, const std::string& id, const std::string& pai) {
    for (const auto& x : lista)
      if (x.Id == id && x.Pai == pai) return true;
    return false;
  };
  // The parts run trip, "entregas", delivery, "notas", invoice, "itens": four of them create an
  // invoice and six an item. Five match neither branch and fall to the 404 at the end.
  if (r.Method == "POST" && partes.size() >= 4 && partes[1] == "entregas" && partes[3] == "notas") {
    if (!pertence(v->Entregas, partes[2], v->Id)) return naoAchou("entrega");
    if (partes.size() == 4) {
      if (!corpo.is_object() || corpo.value("numero", "").empty())
        return Json(400, {{"success", false}, {"message", "número obrigatório"}});
      // Number "123" with series "1" gives the key "123/1", so the same number in another series
      // is a separate invoice.
      return cria(v->Notas, "NF-", partes[2], corpo.value("numero", "") + "/" + corpo.value("serie", ""), true);
    }
    if (partes.size() == 6 && partes[5] == "itens") {
      if (!pertence(v->Notas, partes[4], partes[2])) return naoAchou("nota fiscal");
      if (!corpo.is_object() || corpo.value("referenciaItem", "").empty())
        return Json(400, {{"success", false}, {"message", "item obrigatório"}});
      // Items are told apart by "sequencia" within their invoice: sending the same sequence again
      // returns the first id and keeps the first body.
      return cria(v->Itens, "IN-", partes[4], corpo.value("sequencia", ""), true);
    }
  }
  return Json(404, {{"success", false}, {"message", "recurso desconhecido"}});
}

// Returns a copy, cancelled trips included, so a test can look through it without the lock while
// requests go on.
std::vector<PlataformaViagemPeer::ViagemFaturada> PlataformaViagemPeer::ViagensFaturadas() const {
  std::lock_guard<std::mutex> l(mutex_);
  return viagensFaturadas_;
}

std::map<std::string, PlataformaViagemPeer::RegistroRavex> PlataformaViagemPeer::ProdutosRavex() const {
  std::lock_guard<std::mutex> l(mutex_);
  return produtosRavex_;
}

std::map<std::string, PlataformaViagemPeer::RegistroRavex> PlataformaViagemPeer::GruposRavex() const {
  std::lock_guard<std::mutex> l(mutex_);
  return gruposRavex_;
}

std::map<std::string, PlataformaViagemPeer::RegistroRavex> PlataformaViagemPeer::PontosRavex() const {
  std::lock_guard<std::mutex> l(mutex_);
  return pontosRavex_;
}

std::map<std::string, PlataformaViagemPeer::RegistroRavex> PlataformaViagemPeer::TiposVeiculoRavex() const {
  std::lock_guard<std::mutex> l(mutex_);
  return tiposVeiculoRavex_;
}

std::map<std::string, PlataformaViagemPeer::RegistroRavex> PlataformaViagemPeer::VeiculosRavex() const {
  std::lock_guard<std::mutex> l(mutex_);
  return veiculosRavex_;
}

std::map<std::string, PlataformaViagemPeer::RegistroRavex> PlataformaViagemPeer::PedidosRavex() const {
  std::lock_guard<std::mutex> l(mutex_);
  return pedidosRavex_;
}

// Pairs of order id and item in the order they were created; the first value is the id the order
// was given ("PD-4"), not its number.
std::vector<std::pair<std::string, PlataformaViagemPeer::RegistroRavex>> PlataformaViagemPeer::ItensRavex() const {
  std::lock_guard<std::mutex> l(mutex_);
  return itensRavex_;
}

}  // namespace peers

/*
 * Answers the trip service's SOAP posts from memory. A request passes the queued faults, the
 * namespace and SOAPAction checks and the login check, in that order, before it can touch the
 * trips; Resposta then builds the answer, with Id 0 for a refusal. The test side arms faults and
 * refusals and reads the trips through methods that take the same mutex the handler holds for a
 * whole request.
 */
#include "peers/SiviraPeer.h"

#include "peers/XmlPeer.h"

namespace peers {

namespace {

using xml::Doc;
using xml::Escapa;
using xml::Filho;
using xml::Nome;
using xml::Texto;

std::string Ns(xmlNode* n) { return n->ns ? reinterpret_cast<const char*>(n->ns->href) : ""; }

}  // namespace

// http_ and proximo_ are initialised from o_, so o_ must stay declared before them in the class.
SiviraPeer::SiviraPeer(SiviraPeerOptions options) : o_(std::move(options)), http_(o_.Http), proximo_(o_.PrimeiroId) {
  http_.On("POST", "/sivirafull/Service.asmx", [this](const RecordedRequest& r) { return Atende(r); });
}

// mutex_ and viagens_ are declared after http_ and so are destroyed before it; serving has to end
// while they still exist.
SiviraPeer::~SiviraPeer() { http_.Stop(); }

void SiviraPeer::Falhar(FalhaSivira falha, int status, int atrasoMs) {
  std::lock_guard l(mutex_);
  falhas_.Agenda(falha, status, atrasoMs);
}

// Holds a single refusal: a second call before the next import replaces the text, and an empty
// text disarms it.
void SiviraPeer::RecusaImportacao(const std::string& mensagem) {
  std::lock_guard l(mutex_);
  recusa_ = mensagem;
}

std::map<std::string, SiviraPeer::Viagem> SiviraPeer::Viagens() const {
  std::lock_guard l(mutex_);
  return viagens_;
}

std::string SiviraPeer::Resposta(const std::string& operacao, int id, const std::string& mensagem,
                                 const std::string& identificador) const {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
         "envelope/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/"
         "XMLSchema\"><soap:Body><" + operacao + "Response xmlns=\"" + o_.Namespace + "\"><" + operacao +
         "Result><Id>" + std::to_string(id) + "</Id><Mensagem>" + Escapa(mensagem) + "</Mensagem>" +
         (identificador.empty() ? std::string() : "<Identificador>" + Escapa(identificador) + "</Identificador>") +
         "</" + operacao + "Result></" + operacao + "Response></soap:Body></soap:Envelope>";
}

PeerReply SiviraPeer::Atende(const RecordedRequest& r) {
  std::lock_guard l(mutex_);
  PeerReply reply;
  reply.ContentType = "text/xml; charset=utf-8";
  // Taken before the body is parsed, so even an invalid request uses up a queued fault.
  if (auto falha = falhas_.Proxima(reply, "Erro interno do serviço de viagens")) return *falha;
  Doc doc;
  xmlNode* op = xml::Operacao(doc, r.Body);
  if (!op || Ns(op) != o_.Namespace) return {400, "pedido inválido", "text/plain"};
  const std::string operacao = Nome(op);
  if (r.Header("SOAPAction") != "\"" + o_.Namespace + "/" + operacao + "\"") return {400, "ação inválida"};
  if (Texto(Filho(op, "Login")) != o_.Login || Texto(Filho(op, "Senha")) != o_.Senha) {
    reply.Body = Resposta(operacao, 0, "Login ou senha inválidos", "");
  } else if (operacao == "ImportarViagem") {
    xmlNode* viagem = Filho(op, "Viagem");
    const std::string identificador = Texto(Filho(viagem, "Identificador"));
    // Spent even by an import without identifier or deliveries, while a wrong login leaves it
    // armed.
    if (!recusa_.empty()) {
      reply.Body = Resposta(operacao, 0, recusa_, identificador);
      recusa_.clear();
    } else if (identificador.empty() || !Filho(viagem, "Entregas")) {
      reply.Body = Resposta(operacao, 0, "Viagem sem identificador ou sem entregas", identificador);
    } else {
      // Creates an unknown trip with id 0, which marks it as new. With PrimeiroId 88001 the first
      // trip gets 88001; sent again it keeps that id and importacoes becomes 2.
      Viagem& v = viagens_[identificador];
      // A trip sent again under its identifier is the same trip (also after a cancellation).
      if (v.id == 0) v.id = proximo_++;
      v.cancelada = false;
      ++v.importacoes;
      reply.Body = Resposta(operacao, v.id, v.importacoes == 1 ? "Viagem importada com sucesso" : "Viagem atualizada",
                            identificador);
    }
  } else if (operacao == "CancelarViagem") {
    const std::string identificador = Texto(Filho(op, "Identificador"));
    auto it = viagens_.find(identificador);
    // The id must match as well as the identifier, and as text: "088001" does not match 88001.
    // find is used because operator[] would add an empty trip.
    if (it == viagens_.end() || std::to_string(it->second.id) != Texto(Filho(op, "IdViagem"))) {
      reply.Body = Resposta(operacao, 0, "Viagem não encontrada", identificador);
    } else {
      // Cancelling a cancelled trip confirms it again.
      const bool antes = it->second.cancelada;
      it->second.cancelada = true;
      it->second.anomalia = Texto(Filho(op, "Anomalia"));
      reply.Body = Resposta(operacao, it->second.id, antes ? "Viagem já cancelada" : "Viagem cancelada", identificador);
    }
  } else {
    reply.Body = Resposta(operacao, 0, "Operação " + operacao + " não atendida", "");
  }
  return reply;
}

}  // namespace peers

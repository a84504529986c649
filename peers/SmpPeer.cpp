/*
 * Plays the trip-request service in memory: a posted envelope first meets the queued faults, then
 * the action and token checks, and then inserts, finds, cancels or lists SMPs. smps_ holds the
 * status and dados_ the data sent at insertion, both under the key "number/year". Business
 * refusals travel inside a SOAP answer as TransacaoOk false with coded messages, while an
 * unreadable body or a wrong action gets HTTP 400. Atende holds mutex_ for the whole request, so a
 * status set by a test falls before or after it.
 */
#include "peers/SmpPeer.h"

#include <memory>

#include "peers/XmlPeer.h"

namespace peers {

namespace {

using xml::Doc;
using xml::Escapa;
using xml::Filho;
using xml::Nome;
using xml::Texto;

}  // namespace

// The route is added in the body, once the rest of the state the handler uses exists.
SmpPeer::SmpPeer(SmpPeerOptions options) : o_(std::move(options)), http_(o_.Http), proximo_(o_.PrimeiroNumero) {
  http_.On("POST", "/ApisulLog.Integracao.SMP.svc", [this](const RecordedRequest& r) { return Atende(r); });
}

// The handler uses members that are destroyed before http_, so serving has to end first.
SmpPeer::~SmpPeer() { http_.Stop(); }

void SmpPeer::Falhar(FalhaSmp falha, int status, int atrasoMs) {
  std::lock_guard l(mutex_);
  falhas_.Agenda(falha, status, atrasoMs);
}

// The whole list goes out in one answer to the next insertion; another call before that replaces
// it.
void SmpPeer::RecusaInsercao(std::vector<std::pair<int, std::string>> erros) {
  std::lock_guard l(mutex_);
  recusas_ = std::move(erros);
}

std::map<std::string, std::string> SmpPeer::Smps() const {
  std::lock_guard l(mutex_);
  return smps_;
}

// An unknown key is added, not refused, and such an SMP then shows an empty carrier and start. The
// handler finds it only if the key has the form "4711/2024".
void SmpPeer::DefineStatus(const std::string& numeroAno, const std::string& status) {
  std::lock_guard l(mutex_);
  smps_[numeroAno] = status;
}

// Declares the prefixes a, b, c and i that the callers' fragments use; conteudo goes in as markup,
// unescaped.
std::string SmpPeer::Resposta(const std::string& operacao, const std::string& conteudo) const {
  const std::string base = o_.DataContrato + "/2004/07/";
  return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><" + operacao +
         "Response xmlns=\"" + o_.Servico + "\"><" + operacao + "Result xmlns:a=\"" + base +
         "ApisulLog.Modelo.Retorno\" xmlns:b=\"" + base + "ApisulLog.Integracao.Modelo.Retorno\" xmlns:c=\"" + base +
         "ApisulLog.Integracao.Modelo\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">" + conteudo + "</" +
         operacao + "Result></" + operacao + "Response></s:Body></s:Envelope>";
}

PeerReply SmpPeer::Atende(const RecordedRequest& r) {
  std::unique_lock l(mutex_);
  PeerReply reply;
  reply.ContentType = "text/xml; charset=utf-8";
  if (auto falha = falhas_.Proxima(reply, "Erro interno do serviço SMP")) return *falha;
  Doc doc;
  xmlNode* op = xml::Operacao(doc, r.Body);
  if (!op) return {400, "pedido inválido", "text/plain"};
  const std::string operacao = Nome(op);
  // Servico must end in a slash, since the contract name is appended directly. The header is
  // compared with its double quotes included.
  if (r.Header("SOAPAction") != "\"" + o_.Servico + "ISMP/" + operacao + "\"") return {400, "ação inválida"};
  // Builds a refusal with one message; the code sits in the body and leaves the HTTP status alone.
  auto recusa = [&](int codigo, const std::string& msg) {
    return Resposta(operacao, "<a:MensagensErro><a:RetornoMensagem><a:Codigo>" + std::to_string(codigo) +
                                  "</a:Codigo><a:Mensagem>" + Escapa(msg) +
                                  "</a:Mensagem></a:RetornoMensagem></a:MensagensErro><a:TransacaoOk>false"
                                  "</a:TransacaoOk>");
  };
  // Compared as text: with Token 7, "07" is refused.
  if (Texto(Filho(op, "token")) != std::to_string(o_.Token)) {
    reply.Body = recusa(401, "Token de integração inválido");
  } else if (operacao == "InsereSMP") {
    // The refusal comes before a number is taken, so it leaves no gap in the numbering.
    if (!recusas_.empty()) {
      std::string erros;
      for (const auto& [c, m] : recusas_)
        erros += "<a:RetornoMensagem><a:Codigo>" + std::to_string(c) + "</a:Codigo><a:Mensagem>" + Escapa(m) +
                 "</a:Mensagem></a:RetornoMensagem>";
      recusas_.clear();
      reply.Body = Resposta(operacao, "<a:MensagensErro>" + erros + "</a:MensagensErro><a:TransacaoOk>false"
                                      "</a:TransacaoOk>");
    } else {
      // An accepted insertion takes a new number even for a trip already sent: with the default
      // options two sendings become 4711/2024 and 4712/2024.
      const int numero = proximo_++;
      const std::string chave = std::to_string(numero) + "/" + std::to_string(o_.Ano);
      smps_[chave] = "Em aberto";
      xmlNode* smp = Filho(op, "smp");
      xmlNode* veiculos = Filho(smp, "Veiculos");
      xmlNode* veiculo = veiculos ? Filho(veiculos, "VeiculoModeloIntegracao") : nullptr;
      dados_[chave] = {Texto(Filho(smp, "CNPJTransportadora")), Texto(Filho(smp, "DataInicioViagem")),
                       veiculo ? Texto(Filho(veiculo, "Placa")) : std::string()};
      // A success also carries a warning with code 5, so a client must not take any message for a
      // failure. For number 4711 IdSMP is 904711, distinct from NumeroSMP. With SemNumero the SMP
      // is stored all the same, and BuscaListaSMP still shows its number.
      reply.Body = Resposta(
          operacao, "<a:MensagensErro/><a:TransacaoOk>true</a:TransacaoOk><a:MensagensAviso><a:RetornoMensagem>"
                    "<a:Codigo>5</a:Codigo><a:Mensagem>Rastreador sem posição recente</a:Mensagem></a:RetornoMensagem>"
                    "</a:MensagensAviso>" +
                        std::string(o_.MensagemSucesso
                                        ? "<a:MensagensSucesso><a:RetornoMensagem><a:Codigo>1</a:Codigo><a:Mensagem>"
                                          "SMP inserida com sucesso</a:Mensagem></a:RetornoMensagem></a:MensagensSucesso>"
                                        : "<a:MensagensSucesso i:nil=\"true\"/>") +
                        (o_.SemNumero ? std::string()
                                      : "<b:AnoSMP>" + std::to_string(o_.Ano) + "</b:AnoSMP><b:IdSMP>" +
                                            std::to_string(900000 + numero) + "</b:IdSMP><b:NumeroSMP>" +
                                            std::to_string(numero) + "</b:NumeroSMP>"));
    }
  } else if (operacao == "BuscaSMP" || operacao == "CancelaSMP") {
    xmlNode* p = Filho(op, operacao == "BuscaSMP" ? "buscaSMPModeloIntegracao" : "cancelaSMPModeloIntegracao");
    const std::string chave = Texto(Filho(p, "NumeroSMP")) + "/" + Texto(Filho(p, "AnoSMP"));
    auto it = smps_.find(chave);
    if (it == smps_.end()) {
      reply.Body = recusa(404, "SMP " + chave + " não encontrada");
    } else if (operacao == "BuscaSMP") {
      const Dados& d = dados_[chave];
      const auto barra = chave.find('/');
      reply.Body = Resposta(operacao, "<a:TransacaoOk>true</a:TransacaoOk><b:SMP><c:AnoSMP>" + chave.substr(barra + 1) +
                                          "</c:AnoSMP><c:CNPJTransportadora>" + Escapa(d.transportadora) +
                                          "</c:CNPJTransportadora><c:DataInicioViagem>" + d.inicio +
                                          "</c:DataInicioViagem><c:NumeroSMP>" + chave.substr(0, barra) +
                                          "</c:NumeroSMP><c:Status>" + Escapa(it->second) + "</c:Status></b:SMP>");
    } else {
      // Spent by the first cancellation that finds its SMP; a 404 leaves it armed. TransacaoOk is
      // true either way, so the client has to read SMPCancelada.
      const bool cancela = !naoCancela_;
      naoCancela_ = false;
      if (cancela) it->second = "Cancelada";
      reply.Body = Resposta(operacao, std::string("<a:TransacaoOk>true</a:TransacaoOk><b:SMPCancelada>") +
                                          (cancela ? "true" : "false") + "</b:SMPCancelada>");
    }
  } else if (operacao == "BuscaListaSMP") {
    // The summaries carry the number but not the year.
    std::string lista;
    // Keys sort as text, so "10000/2024" comes before "4711/2024". dados_[chave] may add an empty
    // record, which does not disturb the loop because it walks smps_.
    for (const auto& [chave, status] : smps_) {
      const Dados& d = dados_[chave];
      lista += "<c:SMPResumidaModeloIntegracao><c:CNPJTransportadora>" + Escapa(d.transportadora) +
               "</c:CNPJTransportadora>" +
               (d.inicio.empty() ? std::string() : "<c:DataInicioViagem>" + d.inicio + "</c:DataInicioViagem>") +
               "<c:NumeroSMP>" + chave.substr(0, chave.find('/')) + "</c:NumeroSMP><c:Placa>" + Escapa(d.placa) +
               "</c:Placa><c:Status>" + Escapa(status) + "</c:Status></c:SMPResumidaModeloIntegracao>";
    }
    reply.Body = Resposta(operacao, "<a:TransacaoOk>true</a:TransacaoOk><b:ListaResumidaSMPs>" + lista +
                                        "</b:ListaResumidaSMPs>");
  } else {
    reply.Body = recusa(501, "Operação " + operacao + " não atendida");
  }
  return reply;
}

}  // namespace peers

#pragma once
// What the tax authority's peers share: the HTTPS server that requires a client certificate, the
// time of the answers, and how an injected fault replaces or spoils an answer.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "peers/HttpPeer.h"
#include "peers/SefazTipos.h"

namespace xml {
class Document;
class SchemaValidator;
}
namespace crypto {
class Certificate;
}

namespace peers {

// The authority's signature on the answers it keeps (a registered event's): its server certificate
// signs the element, where the answer is written, before it goes into the batch and the envelope.
class AssinanteSefaz {
 public:
  // Without a certificate and key file the answers go unsigned.
  void Definir(const std::string& aCertFile, const std::string& aKeyFile);
  std::string Assinado(const std::string& aTexto, const char* aElemento) const;

 private:
  std::shared_ptr<const crypto::Certificate> cert_;
};

// What every tax-authority peer keeps under one lock: the faults waiting for the next requests,
// the log of exchanges and the schema validators of its folder and namespace.
class EstadoSefaz {
 public:
  EstadoSefaz() = default;
  EstadoSefaz(const EstadoSefaz&) = delete;
  EstadoSefaz& operator=(const EstadoSefaz&) = delete;

  mutable std::mutex mu;
  std::string SchemaDir, Namespace;
  AssinanteSefaz Autoridade;

  // The next requests get these faults, in order (takes the lock).
  void FalharProximos(std::vector<SefazFalhaPedido> aFalhas);
  // Every exchange so far (takes the lock).
  std::vector<SefazTroca> Trocas() const;
  // With the lock held: the fault of this request (none when the queue is empty).
  SefazFalhaPedido ProximaFalha();
  // With the lock held: keeps an exchange.
  void Registrar(SefazTroca aTroca) { trocas_.push_back(std::move(aTroca)); }
  // With the lock held: the validator of a root schema of the folder.
  std::shared_ptr<xml::SchemaValidator> Validador(const std::string& aArquivo);

 private:
  std::deque<SefazFalhaPedido> fila_;
  std::vector<SefazTroca> trocas_;
  std::map<std::string, std::shared_ptr<xml::SchemaValidator>> validadores_;
};

// A SOAP service of a tax-authority peer: its name, the schemas of its request and of its answer,
// the root of its answer and the element of its result.
struct ServicoSefaz {
  std::string Nome, EsquemaPedido, EsquemaResposta, Raiz, Resultado;
};

// How a peer reads and answers one request of a service.
struct AtendimentoSefaz {
  // SOAP 1.1 (text/xml with a SOAPAction, the result inside RespostaSoap11) instead of 1.2.
  bool Soap11 = false;
  std::string RespostaSoap11;
  // The body element that holds the message.
  std::string TagDados;
  // The message as the service reads it (a send's document unzipped); none: as it came.
  std::function<std::string(std::string)> Preparar;
  // The answer to a readable message, with the fault of this request.
  std::function<std::string(const std::string&, const xml::Document&, const SefazFalhaPedido&)> Responder;
  // The answer to a request that cannot be read, with the status and reason of its refusal: 215
  // for a message that does not parse, 214 for one that unpacks past the service's limit.
  std::function<std::string(int aCStat, const std::string& aXMotivo)> Ilegivel;
};

// One SOAP exchange of a service under the peer's lock: the fault of the request taken from the
// queue, the content type refused (415) when it is not the service's SOAP version, the faults
// without work answered at the HTTP level, the message answered, the result wrapped in its
// element of the peer's namespace and envelope, the fault on the answer applied and the
// exchange kept.
PeerReply AtenderSoapSefaz(EstadoSefaz& aEstado, const ServicoSefaz& s, const RecordedRequest& req, int aAtrasoMs,
                           const AtendimentoSefaz& a);

// The content of the SOAP body's element aTag (any prefix): blanks before it and an XML
// declaration dropped (a base64 text stays as it is).
std::string DadosMsgSefaz(const std::string& aCorpo, const std::string& aTag);

// "<tag>v</tag>".
std::string ElementoSefaz(const std::string& tag, const std::string& v);
// A protocol element (protNFe, protCTe) of version 4.00: its infProt with Id aPrefixoId + nProt
// when numbered, the key under aTagChave, and the digest when given.
std::string ProtocoloSefaz(const std::string& aRaiz, const std::string& aPrefixoId, const std::string& aVerAplic,
                           const std::string& tpAmb, const std::string& aTagChave, const std::string& chave,
                           const std::string& nProt, const std::string& digVal, int cStat, const std::string& xMotivo);
// The Brasília time now, as the services write it.
std::string AgoraSefaz();
// An HTTPS peer on loopback that requires a client certificate of the CA, answering POSTs of each
// path with atender(path, request).
std::unique_ptr<HttpPeer> IniciarPeerSefaz(
    const std::string& aCert, const std::string& aKey, const std::string& aCA, int aMaxLifetimeMs,
    const std::vector<std::string>& aCaminhos,
    std::function<PeerReply(const std::string&, const RecordedRequest&)> aAtender);
// The same, serving every path of a service table (path -> service).
template <class Servicos>
std::unique_ptr<HttpPeer> IniciarPeerSefaz(
    const std::string& aCert, const std::string& aKey, const std::string& aCA, int aMaxLifetimeMs,
    const Servicos& aServicos, std::function<PeerReply(const std::string&, const RecordedRequest&)> aAtender) {
  std::vector<std::string> caminhos;
  for (const auto& par : aServicos) caminhos.push_back(par.first);
  return IniciarPeerSefaz(aCert, aKey, aCA, aMaxLifetimeMs, caminhos, std::move(aAtender));
}
// True when the fault answers at the HTTP level (503, 404) without any work; fills the reply.
bool FalhaSemTrabalho(SefazFalha aFalha, PeerReply& aReply);
// A zip archive holding one file (the kit's server-list downloads).
std::string Zip(const std::string& nome, const std::string& texto);
// The namespace declarations the authority's services write on their SOAP 1.2 envelope.
inline constexpr const char* kDeclaracoesEnvelope =
    "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"";
// The SOAP 1.2 envelope of a body.
std::string EnvelopeSefaz(const std::string& aCorpo);
// Spoils the finished answer as the fault asks (late, dropped, malformed); true when the answer
// still reaches the client as it is.
bool AplicarFalhaResposta(SefazFalha aFalha, int aAtrasoMs, const std::string& aMalformado, PeerReply& aReply);

}  // namespace peers

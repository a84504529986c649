/*
 * Shared base of the simulated tax-authority services: it opens the TLS peer, unwraps each SOAP
 * request, hands the message to a service's callbacks and wraps their answer. AtenderSoapSefaz
 * drives one request from the queued fault to the recorded exchange, using most of the helpers
 * here. The fault queue and the exchanges live in EstadoSefaz under its mutex, which is held for
 * the whole request. The remaining helpers build what the callbacks return: protocols, timestamps,
 * signatures and zip archives.
 */
#include "peers/SefazComum.h"

#include <zip.h>

#include <cstdio>
#include <ctime>

#include <stdexcept>

#include "fiscalkit/foundation/vizPaths.h"
#include "platform/crypto/Certificate.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/net/NetExceptions.h"
#include "platform/xml/Document.h"
#include "platform/xml/SchemaValidator.h"

namespace peers {

void EstadoSefaz::FalharProximos(std::vector<SefazFalhaPedido> aFalhas) {
  std::lock_guard lock(mu);
  for (auto& f : aFalhas) fila_.push_back(f);
}

std::vector<SefazTroca> EstadoSefaz::Trocas() const {
  std::lock_guard lock(mu);
  return trocas_;
}

// Takes no lock, so the caller must hold mu, as AtenderSoapSefaz does. An empty queue yields a
// default-constructed fault.
SefazFalhaPedido EstadoSefaz::ProximaFalha() {
  SefazFalhaPedido falha;
  if (!fila_.empty()) {
    falha = fila_.front();
    fila_.pop_front();
  }
  return falha;
}

// Each schema file is loaded on first use and its validator is shared afterwards. The cache is
// changed without locking here.
std::shared_ptr<xml::SchemaValidator> EstadoSefaz::Validador(const std::string& aArquivo) {
  auto& v = validadores_[aArquivo];
  if (!v) {
    v = std::make_shared<xml::SchemaValidator>(SchemaDir);
    v->AddSchema(Namespace, aArquivo);
  }
  return v;
}

// Works on the text, so a namespace prefix on the tag does not matter. With aTag "dados",
// "<n:dados a='1'> <x/></n:dados>" gives "<x/>". Throws when the tag or its closing form is
// absent.
std::string DadosMsgSefaz(const std::string& aCorpo, const std::string& aTag) {
  const auto p = aCorpo.find(aTag);
  if (p == std::string::npos) throw std::runtime_error("sem " + aTag);
  const auto ini = aCorpo.find('>', p) + 1;
  const auto fim = aCorpo.find(aTag + ">", ini);
  if (fim == std::string::npos) throw std::runtime_error(aTag + " sem fim");
  // The search above stops at the tag's name, so going back to the previous '<' also leaves out
  // the slash and any prefix.
  std::string m = aCorpo.substr(ini, aCorpo.rfind('<', fim) - ini);
  // Leading blanks go first because the declaration test below matches only at position 0.
  const auto c = m.find_first_not_of(" \r\n\t");
  m = c == std::string::npos ? std::string() : m.substr(c);
  if (m.rfind("<?xml", 0) == 0) m = m.substr(m.find("?>") + 2);
  return m;
}

// The value is inserted as it stands: it may hold nested elements, and plain text must arrive
// already escaped.
std::string ElementoSefaz(const std::string& tag, const std::string& v) {
  return "<" + tag + ">" + v + "</" + tag + ">";
}

std::string ProtocoloSefaz(const std::string& aRaiz, const std::string& aPrefixoId, const std::string& aVerAplic,
                           const std::string& tpAmb, const std::string& aTagChave, const std::string& chave,
                           const std::string& nProt, const std::string& digVal, int cStat, const std::string& xMotivo) {
  std::string inf = ElementoSefaz("tpAmb", tpAmb) + ElementoSefaz("verAplic", aVerAplic) +
                    ElementoSefaz(aTagChave, chave) + ElementoSefaz("dhRecbto", AgoraSefaz());
  // An empty nProt drops both this element and the Id attribute, which is built from it: prefix
  // "P" and number "12" give Id="P12".
  if (!nProt.empty()) inf += ElementoSefaz("nProt", nProt);
  if (!digVal.empty()) inf += ElementoSefaz("digVal", digVal);
  inf += ElementoSefaz("cStat", std::to_string(cStat)) + ElementoSefaz("xMotivo", xMotivo);
  return "<" + aRaiz + " versao=\"4.00\"><infProt" +
         (nProt.empty() ? std::string() : " Id=\"" + aPrefixoId + nProt + "\"") + ">" + inf + "</infProt></" + aRaiz +
         ">";
}

std::string AgoraSefaz() {
  // Shifting the clock three hours and formatting it as UTC keeps the result independent of the
  // machine's time zone: 15:00 UTC becomes 12:00-03:00.
  const std::time_t t = std::time(nullptr) - 3 * 3600;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S-03:00", &tm);
  return buf;
}

std::unique_ptr<HttpPeer> IniciarPeerSefaz(
    const std::string& aCert, const std::string& aKey, const std::string& aCA, int aMaxLifetimeMs,
    const std::vector<std::string>& aCaminhos,
    std::function<PeerReply(const std::string&, const RecordedRequest&)> aAtender) {
  HttpPeerOptions h;
  h.Tls = true;
  h.CertFile = aCert;
  h.KeyFile = aKey;
  h.ClientCAFile = aCA;
  h.MaxLifetimeMs = aMaxLifetimeMs;
  auto http = std::make_unique<HttpPeer>(h);
  // The path and the callback are captured by value because the handlers outlive this loop and its
  // arguments.
  for (const std::string& p : aCaminhos)
    http->On("POST", p, [aAtender, p](const RecordedRequest& r) { return aAtender(p, r); });
  return http;
}

bool FalhaSemTrabalho(SefazFalha aFalha, PeerReply& aReply) {
  if (aFalha != SefazFalha::Erro5xx && aFalha != SefazFalha::NaoEncontrado) return false;
  aReply.Status = aFalha == SefazFalha::Erro5xx ? 503 : 404;
  aReply.Body = aFalha == SefazFalha::Erro5xx ? "Service Unavailable" : "Not Found";
  return true;
}

std::string Zip(const std::string& nome, const std::string& texto) {
  zip_error_t erro;
  zip_error_init(&erro);
  zip_source_t* buf = zip_source_buffer_create(nullptr, 0, 0, &erro);
  // zip_close releases the archive's hold on the source; this extra reference keeps the buffer
  // alive to be read back, and zip_source_free drops it at the end.
  zip_source_keep(buf);
  zip_t* z = zip_open_from_source(buf, ZIP_TRUNCATE, &erro);
  // The text is referenced, not copied, so it must stay alive until zip_close reads it and writes
  // the archive into buf.
  zip_source_t* arq = zip_source_buffer(z, texto.data(), texto.size(), 0);
  zip_file_add(z, nome.c_str(), arq, ZIP_FL_OVERWRITE);
  zip_close(z);
  zip_source_open(buf);
  zip_source_seek(buf, 0, SEEK_END);
  const zip_int64_t n = zip_source_tell(buf);
  zip_source_seek(buf, 0, SEEK_SET);
  std::string out(static_cast<std::size_t>(n), '\0');
  zip_source_read(buf, out.data(), static_cast<zip_uint64_t>(n));
  zip_source_close(buf);
  zip_source_free(buf);
  return out;
}

void AssinanteSefaz::Definir(const std::string& aCertFile, const std::string& aKeyFile) {
  // Clearing first means a failed load leaves no certificate, and Assinado then returns its text
  // unsigned.
  cert_.reset();
  if (!aCertFile.empty() && !aKeyFile.empty())
    cert_ = std::make_shared<const crypto::Certificate>(
        crypto::Certificate::FromPem(vizPaths::LoadFromFile(aCertFile), vizPaths::LoadFromFile(aKeyFile)));
}

std::string AssinanteSefaz::Assinado(const std::string& aTexto, const char* aElemento) const {
  return cert_ ? crypto::SignXml(aTexto, aElemento, *cert_) : aTexto;
}

std::string EnvelopeSefaz(const std::string& aCorpo) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope " + std::string(kDeclaracoesEnvelope) +
         "><soap:Body>" + aCorpo + "</soap:Body></soap:Envelope>";
}

// Returns whether the client gets a usable answer, which decides if the caller records it. Atraso
// still counts, since the answer arrives complete but late.
bool AplicarFalhaResposta(SefazFalha aFalha, int aAtrasoMs, const std::string& aMalformado, PeerReply& aReply) {
  switch (aFalha) {
    case SefazFalha::Atraso: aReply.DelayMs = aAtrasoMs; return true;
    case SefazFalha::QuedaAposGravar: aReply.DropConnection = true; return false;
    case SefazFalha::XmlMalformado: aReply.Body = aMalformado; return false;
    case SefazFalha::RespostaEnorme: aReply.StreamBytes = 8 * 1024 * 1024; return false;
    default: return true;
  }
}

PeerReply AtenderSoapSefaz(EstadoSefaz& aEstado, const ServicoSefaz& s, const RecordedRequest& req, int aAtrasoMs,
                           const AtendimentoSefaz& a) {
  std::lock_guard lock(aEstado.mu);
  // Taken before any check, so even a request refused with 415 uses up one queued fault.
  const SefazFalhaPedido falha = aEstado.ProximaFalha();
  SefazTroca troca{s.Nome, "", "", s.EsquemaPedido, s.EsquemaResposta};
  PeerReply reply;
  reply.ContentType = a.Soap11 ? "text/xml; charset=utf-8" : "application/soap+xml; charset=utf-8";
  // Each service speaks one SOAP version, told by the content type (and SOAPAction for 1.1).
  const std::string tipo = req.Header("Content-Type");
  if (a.Soap11 ? (tipo.rfind("text/xml", 0) != 0 || req.Header("SOAPAction").empty())
               : tipo.rfind("application/soap+xml", 0) != 0) {
    aEstado.Registrar(troca);
    return PeerReply{415, "Unsupported Media Type", "text/plain", {}, 0};
  }
  // Decided before the message is parsed, so the service's callbacks never run and its state stays
  // unchanged.
  if (FalhaSemTrabalho(falha.Tipo, reply)) {
    aEstado.Registrar(troca);
    return reply;
  }
  std::string resposta;
  try {
    // The result is discarded; parsing serves only to throw on a malformed envelope, since the
    // extraction below is a plain text search.
    xml::Document::Parse(req.Body);  // a well-formed envelope
    std::string mensagem = DadosMsgSefaz(req.Body, a.TagDados);
    if (a.Preparar) mensagem = a.Preparar(std::move(mensagem));
    // Stored before the second parse, so a message that is not well-formed still appears in the
    // exchange.
    troca.Pedido = mensagem;
    const xml::Document msg = xml::Document::Parse(mensagem);
    resposta = a.Responder(mensagem, msg, falha);
  } catch (const net::EIdResponseTooLarge&) {
    // A zipped message that unpacks past the service's limit is refused as an oversize one.
    resposta = a.Ilegivel(214, "Rejeição: Tamanho da mensagem excedeu o limite estabelecido");
  } catch (const std::exception&) {
    // Also covers exceptions thrown by Preparar or Responder. The rejection is wrapped and sent
    // like a normal answer.
    resposta = a.Ilegivel(215, "Rejeição: Falha no schema XML");
  }
  const std::string ns = aEstado.Namespace + "/wsdl/" + s.Nome;
  const std::string resultado = "<" + s.Resultado + " xmlns=\"" + ns + "\">" + resposta + "</" + s.Resultado + ">";
  reply.Body = a.Soap11 ? "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                          "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><" +
                              a.RespostaSoap11 + " xmlns=\"" + ns + "\">" + resultado + "</" + a.RespostaSoap11 +
                              "></soap:Body></soap:Envelope>"
                        : EnvelopeSefaz(resultado);
  // For QuedaAposGravar the service has already done its work, yet the recorded answer stays empty
  // because the client never receives it.
  if (AplicarFalhaResposta(falha.Tipo, aAtrasoMs, "<soap:Envelope><soap:Body><" + s.Resultado + ">", reply))
    troca.Resposta = resposta;
  aEstado.Registrar(troca);
  return reply;
}

}  // namespace peers

/*
 * Answers the SOAP operation averbaCTe20 over HTTP and keeps the outcome of each registration in
 * memory. A request is parsed and checked against the contract, recorded together with the
 * problems found, and then answered according to the mode in force, the credentials and the
 * 44-digit key in the CT-e XML. Replies are built from the inside out: an XML fragment is escaped
 * into a SOAP response or fault, which is wrapped in an ISO-8859-1 envelope. The mode, recorded
 * requests, registrations and protocol counter are shared between requests and read or changed
 * under one mutex.
 */
#include "peers/SeguradoraPeer.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <regex>

#include "platform/rtl/Encoding.h"
#include "platform/rtl/XmlEscape.h"

namespace peers {

namespace {

const char* const kNs = "urn:ATMWebSvr";
// The order matters: the names received are compared with this list as a whole, and the values are
// then picked by position.
const std::vector<std::string> kArgumentos = {"usuario", "senha", "codatm", "xmlCTe"};

std::string Escapa(const std::string& s) { return rtl::XmlEscape(s, rtl::kXmlEscapeNoApos); }

// The conversion covers the finished envelope, so callers pass UTF-8 and the bytes agree with the
// encoding declared in the prolog.
std::string Envelope(const std::string& corpo) {
  return rtl::Utf8ToLatin1(
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
      "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
      "<SOAP-ENV:Body>" +
      corpo + "</SOAP-ENV:Body></SOAP-ENV:Envelope>");
}

// Response is an xsd:string, so retorno travels as escaped text: a client has to parse the
// envelope first and then parse that text as XML of its own.
std::string Resposta(const std::string& retorno) {
  return Envelope(std::string("<ns1:averbaCTe20Response xmlns:ns1=\"") + kNs +
                  "\"><Response xsi:type=\"xsd:string\">" + Escapa(retorno) + "</Response></ns1:averbaCTe20Response>");
}

std::string Falha(const std::string& texto) {
  return Envelope("<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>" + Escapa(texto) +
                  "</faultstring></SOAP-ENV:Fault>");
}

// Cuts fields out of the access key by fixed offset: characters 22 to 33 being "001000000123" give
// series 001 and number 000000123. The key must be the full 44 digits, because substr throws when
// the offset lies past the end.
std::string Documento(const std::string& chave) {
  return "<NUMDOC>" + chave.substr(25, 9) + "</NUMDOC><SERIEDOC>" + chave.substr(22, 3) +
         "</SERIEDOC><FILIALDOC>0001</FILIALDOC><CNPJEMISSOR>" + chave.substr(6, 14) + "</CNPJEMISSOR>";
}

std::string Protocolo(const std::string& numero) {
  return "<PROTOCOLO><DATA>2026-12-18</DATA><HORA>10:15:00</HORA><PROTOCOLONUMERO>" + numero +
         "</PROTOCOLONUMERO></PROTOCOLO>";
}

// xmlNodeGetContent returns an allocated copy, which is freed here once copied; a null result
// becomes an empty string.
std::string Texto(xmlNode* n) {
  xmlChar* t = xmlNodeGetContent(n);
  std::string s = t ? reinterpret_cast<const char*>(t) : "";
  xmlFree(t);
  return s;
}

}  // namespace

SeguradoraPeer::SeguradoraPeer(std::string usuario, std::string senha, HttpPeerOptions options)
    : usuario_(std::move(usuario)), senha_(std::move(senha)), http_(std::make_unique<HttpPeer>(std::move(options))) {
  // The handler holds a plain this pointer, so the object must stay alive and at the same address
  // while http_ can still call it.
  http_->On("POST", "/20/index.soap", [this](const RecordedRequest& r) { return Atende(r); });
}

std::string SeguradoraPeer::Host() const { return http_->Url(); }

void SeguradoraPeer::Modo(SeguradoraModo m, int atrasoMs) {
  std::lock_guard<std::mutex> l(mu_);
  modo_ = m;
  atrasoMs_ = atrasoMs;
}

std::vector<SeguradoraRequisicao> SeguradoraPeer::Requisicoes() const {
  std::lock_guard<std::mutex> l(mu_);
  return requisicoes_;
}

std::map<std::string, std::string> SeguradoraPeer::Averbados() const {
  std::lock_guard<std::mutex> l(mu_);
  return averbados_;
}

// Contract problems are collected rather than stopping at the first, so the recorded request shows
// them together, while the fault sent back quotes just the first. Parsing works on locals and
// needs no lock.
PeerReply SeguradoraPeer::Atende(const RecordedRequest& r) {
  SeguradoraRequisicao q;
  q.SoapAction = r.Header("SOAPAction");
  q.ContentType = r.Header("Content-Type");
  if (q.SoapAction != "\"urn:ATMWebSvr#averbaCTe20\"") q.Problemas.push_back("SOAPAction " + q.SoapAction);
  if (q.ContentType != "text/xml; charset=ISO-8859-1") q.Problemas.push_back("Content-Type " + q.ContentType);
  if (r.Body.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", 0) != 0)
    q.Problemas.push_back("declaração XML sem ISO-8859-1");
  // Malformed XML yields a null document, which ends up as the missing-operation problem below;
  // XML_PARSE_NONET keeps the parser off the network.
  xmlDoc* doc = xmlReadMemory(r.Body.data(), static_cast<int>(r.Body.size()), nullptr, nullptr, XML_PARSE_NONET);
  xmlNode* op = nullptr;
  if (doc) {
    for (xmlNode* b = xmlDocGetRootElement(doc)->children; b; b = b->next)
      if (b->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(b->name)) == "Body")
        for (xmlNode* c = b->children; c; c = c->next)
          if (c->type == XML_ELEMENT_NODE && !op) op = c;
  }
  if (!op) {
    q.Problemas.push_back("envelope sem operação");
  } else {
    q.Operacao = reinterpret_cast<const char*>(op->name);
    if (!op->ns || std::string(reinterpret_cast<const char*>(op->ns->href)) != kNs)
      q.Problemas.push_back("operação fora de " + std::string(kNs));
    std::vector<std::pair<std::string, std::string>> args;
    for (xmlNode* c = op->children; c; c = c->next)
      if (c->type == XML_ELEMENT_NODE) {
        if (c->ns) q.Problemas.push_back(std::string("argumento qualificado: ") + reinterpret_cast<const char*>(c->name));
        args.emplace_back(reinterpret_cast<const char*>(c->name), Texto(c));
      }
    std::vector<std::string> nomes;
    for (const auto& a : args) nomes.push_back(a.first);
    // Comparing the vectors checks names, order and count at once, which is what makes indexing
    // args from 0 to 3 valid.
    if (nomes != kArgumentos) q.Problemas.push_back("argumentos fora da ordem do contrato");
    else {
      q.Usuario = args[0].second;
      q.Senha = args[1].second;
      q.CodAtm = args[2].second;
      q.Xml = args[3].second;
    }
  }
  // The names and values needed were copied into q, so nothing points into the tree any more.
  if (doc) xmlFreeDoc(doc);

  // Held until the reply is built, so looking up a key and registering it are one step: two
  // simultaneous requests for the same key cannot both get a new protocol.
  std::lock_guard<std::mutex> l(mu_);
  requisicoes_.push_back(q);
  PeerReply rep;
  rep.ContentType = "text/xml; charset=ISO-8859-1";
  if (!q.Problemas.empty()) {
    rep.Status = 500;
    rep.Body = Falha("Requisição inválida: " + q.Problemas.front());
    return rep;
  }
  // These modes answer before the credentials are looked at; the others go on to the checks below.
  switch (modo_) {
    case SeguradoraModo::Falha:
      rep.Status = 500;
      rep.Body = Falha("Serviço de averbação indisponível");
      return rep;
    case SeguradoraModo::Status503:
      rep.Status = 503;
      rep.ContentType = "text/plain";
      rep.Body = "Servico indisponivel";
      return rep;
    case SeguradoraModo::Malformada:
      rep.Body = "<html>erro interno";
      return rep;
    default:
      break;
  }
  // Refused credentials come back as an ERRO inside a normal response, not as a SOAP fault. The
  // codatm is merely required to be non-empty.
  if (q.Usuario != usuario_ || q.Senha != senha_ || q.CodAtm.empty()) {
    rep.Body = Resposta("<RETORNO><ERRO><ERRODETALHE><CODIGO>002</CODIGO><DESCCOMPLETA>Usuário ou senha inválidos"
                        "</DESCCOMPLETA></ERRODETALHE></ERRO></RETORNO>");
    return rep;
  }
  std::smatch m;
  const bool cancelamento = q.Xml.find("<procEventoCTe") != std::string::npos;
  // The Id attribute is tried first, then chCTe, which is where a cancellation event carries the
  // key of its CT-e.
  if (!std::regex_search(q.Xml, m, std::regex("Id=\"CTe(\\d{44})\"")) &&
      !std::regex_search(q.Xml, m, std::regex("<chCTe>(\\d{44})</chCTe>"))) {
    rep.Body = Resposta("<RETORNO><ERRO><ERRODETALHE><CODIGO>010</CODIGO><DESCCOMPLETA>XML do CT-e inválido"
                        "</DESCCOMPLETA><VALORENVIADO>" + std::to_string(q.Xml.size()) +
                        "</VALORENVIADO></ERRODETALHE></ERRO></RETORNO>");
    return rep;
  }
  // The suffix gives a cancellation its own entry, so it is not taken for a repeat of the CT-e's
  // registration.
  const std::string chave = m[1].str() + (cancelamento ? "-can" : "");
  const std::string doc44 = m[1].str();
  // This mode and the next two return before averbados_ is touched, so the same key can still be
  // registered afterwards.
  if (modo_ == SeguradoraModo::Teste) {
    rep.Body = Resposta("<RETORNO><TESTE>" + Documento(doc44) + Protocolo("TESTE") + "</TESTE></RETORNO>");
    return rep;
  }
  if (modo_ == SeguradoraModo::Erro) {
    rep.Body = Resposta("<RETORNO><ERRO>" + Documento(doc44) +
                        "<ERRODETALHE><CODIGO>031</CODIGO><VALORENVIADO>150000.00</VALORENVIADO><VALORESPERADO>"
                        "100000.00</VALORESPERADO><LIMITE>100000.00</LIMITE><DESCCOMPLETA>Valor da mercadoria acima "
                        "do limite da apólice</DESCCOMPLETA></ERRODETALHE></ERRO></RETORNO>");
    return rep;
  }
  if (modo_ == SeguradoraModo::MarcadorMinusculo) {
    rep.Body = Resposta("<retorno><averbado>" + Documento(doc44) + Protocolo("X") + "</averbado></retorno>");
    return rep;
  }
  // A repeated key gets error 001 with the protocol stored the first time, and the counter does
  // not move.
  auto it = averbados_.find(chave);
  if (it != averbados_.end()) {
    rep.Body = Resposta("<RETORNO><ERRO>" + Documento(doc44) + "<ERRODETALHE><CODIGO>001</CODIGO><DESCCOMPLETA>"
                        "Documento já averbado</DESCCOMPLETA>" + Protocolo(it->second) +
                        "</ERRODETALHE></ERRO></RETORNO>");
  } else {
    // The counter is incremented before use: going from 0 to 1 gives "0600100001".
    const std::string numero = "0600" + std::to_string(100000 + ++protocolo_);
    averbados_[chave] = numero;
    rep.Body = Resposta("<RETORNO><AVERBADO>" + Documento(doc44) + Protocolo(numero) + "</AVERBADO></RETORNO>");
  }
  // Delay and drop apply after the registration is stored. A client that lost the answer and
  // resends once the mode has changed back therefore gets 001 with the original protocol.
  if (modo_ == SeguradoraModo::Atrasa) rep.DelayMs = atrasoMs_;
  if (modo_ == SeguradoraModo::Derruba) rep.DropConnection = true;
  return rep;
}

}  // namespace peers

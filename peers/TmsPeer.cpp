/*
 * Answers SOAP 1.1 posts on a local HTTP server with scripted replies, after checking each request
 * against a table of expected operations. Expect fills the table and Answer the scripts; an
 * operation must be in the table before its request arrives, or the request gets a fault. Handle
 * parses the body, gathers mismatches, records the request, then builds the reply. One mutex
 * guards the table, the scripts and the recorded requests, which the caller and the HTTP handler
 * share.
 */
#include "peers/TmsPeer.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace peers {

namespace {

const char* kSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";
const char* kSoap12 = "http://www.w3.org/2003/05/soap-envelope";
const char* kXsi = "http://www.w3.org/2001/XMLSchema-instance";

std::string S(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }
std::string NsOf(xmlNode* n) { return n->ns ? S(n->ns->href) : ""; }
// Text nodes are skipped, so indentation between elements doesn't shift the positions that Handle
// compares.
std::vector<xmlNode*> Elements(xmlNode* n) {
  std::vector<xmlNode*> out;
  for (xmlNode* c = n ? n->children : nullptr; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) out.push_back(c);
  return out;
}
bool IsNil(xmlNode* n) {
  xmlChar* v = xmlGetNsProp(n, reinterpret_cast<const xmlChar*>("nil"), reinterpret_cast<const xmlChar*>(kXsi));
  std::string s = S(v);
  xmlFree(v);
  return s == "true";
}
struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

}  // namespace

TmsPeer::TmsPeer(TmsPeerOptions options)
    : options_(std::move(options)),
      http_(HttpPeerOptions{options_.Tls, options_.CertFile, options_.KeyFile, "", 60000}) {
  // The handler keeps a pointer to this object. http_ is declared last, so it is built after the
  // mutex and maps the handler uses and destroyed before them.
  http_.On("POST", "*", [this](const RecordedRequest& rec) { return Handle(rec); });
}

std::string TmsPeer::Url(const std::string& portType) const {
  // The service's addresses drop the interface's leading "I".
  return http_.Url("/" + (portType.size() > 1 && portType[0] == 'I' ? portType.substr(1) : portType) + ".svc");
}

void TmsPeer::Expect(TmsExpectedOperation esperada) {
  std::lock_guard lock(mu_);
  if (esperada.PortType.empty()) esperada.PortType = options_.PortType;
  // The move assignment runs only after the key has been built, so the names are still intact
  // there. A second call with the same key replaces the first.
  table_[esperada.PortType + "/" + esperada.Name] = std::move(esperada);
}

void TmsPeer::Answer(const std::string& operation, TmsAnswer answer) {
  std::lock_guard lock(mu_);
  // Requests read the script without consuming it, so it holds until another call replaces it.
  answers_[operation] = std::move(answer);
}

std::vector<TmsRequest> TmsPeer::Requests() const {
  std::lock_guard lock(mu_);
  return requests_;
}

std::string TmsPeer::Envelope(const std::string& ns, const std::string& body) const {
  return "<s:Envelope xmlns:s=\"" + ns + "\"><s:Body>" + body + "</s:Body></s:Envelope>";
}

PeerReply TmsPeer::Handle(const RecordedRequest& rec) {
  TmsRequest req;
  // The port type addressed: "/NFe.svc" is "INFe".
  const size_t dot = rec.Path.rfind(".svc");
  // For "/NFe.svc" dot is 4, so substr(1, 3) gives "NFe". A path without ".svc" counts as the
  // default port type.
  req.PortType = dot == std::string::npos ? options_.PortType : "I" + rec.Path.substr(1, dot - 1);
  req.SoapAction = rec.Header("SOAPAction");
  req.Body = rec.Body;
  // Problems accumulate instead of ending the check, so one fault can report several mismatches.
  auto problem = [&](const std::string& p) { req.Problems.push_back(p); };
  if (rec.Header("Content-Type").rfind("text/xml", 0) != 0) problem("Content-Type " + rec.Header("Content-Type"));

  // The nodes used below belong to this document, so it has to live until the checks are done.
  std::unique_ptr<xmlDoc, DocFree> doc(xmlReadMemory(rec.Body.data(), static_cast<int>(rec.Body.size()), "req.xml",
                                                     "UTF-8",
                                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
  xmlNode* wrapper = nullptr;
  if (!root || S(root->name) != "Envelope" || NsOf(root) != kSoap11) {
    problem("o pedido não é um envelope SOAP 1.1");
  } else {
    auto parts = Elements(root);
    if (parts.size() != 1 || S(parts[0]->name) != "Body") problem("o envelope deve ter só o Body");
    // With a Header before the Body the count is already a problem, but taking the last part lets
    // the operation still be read and checked.
    auto body = parts.empty() ? std::vector<xmlNode*>{} : Elements(parts.back());
    if (body.size() != 1) problem("o Body deve ter um elemento");
    else wrapper = body[0];
  }
  // Stays empty for an unknown operation: the empty Name skips the count check and the empty
  // Params leave the loop nothing to do.
  TmsExpectedOperation esperada;
  if (wrapper) {
    req.Operation = S(wrapper->name);
    if (NsOf(wrapper) != options_.ServiceNamespace)
      problem("elemento " + req.Operation + " no namespace " + NsOf(wrapper));
    // The quotes are part of the expected header value: "urn:x/", "ICargas" and "Incluir" give
    // "urn:x/ICargas/Incluir" inside quotes.
    const std::string action = "\"" + options_.ServiceNamespace + req.PortType + "/" + req.Operation + "\"";
    if (req.SoapAction != action) problem("SOAPAction " + req.SoapAction + " no lugar de " + action);
    {
      std::lock_guard lock(mu_);
      auto it = table_.find(req.PortType + "/" + req.Operation);
      if (it == table_.end()) problem("operação desconhecida " + req.PortType + "." + req.Operation);
      else esperada = it->second;
    }
    auto params = Elements(wrapper);
    if (!esperada.Name.empty() && params.size() != esperada.Params.size())
      problem(std::to_string(params.size()) + " parâmetros no lugar de " + std::to_string(esperada.Params.size()));
    // Parameters are matched by position up to the shorter list. With three sent and two expected,
    // the count is reported and the first two are still compared.
    for (size_t i = 0; i < params.size() && i < esperada.Params.size(); ++i) {
      const auto& want = esperada.Params[i];
      xmlNode* p = params[i];
      if (S(p->name) != want.Name)
        problem("parâmetro " + std::to_string(i + 1) + " é " + S(p->name) + ", esperado " + want.Name);
      // A nil parameter must carry no namespace, unlike one with a value, and its items are not
      // looked at.
      if (IsNil(p)) {
        if (!NsOf(p).empty()) problem("parâmetro nulo " + want.Name + " com namespace " + NsOf(p));
        continue;
      }
      if (NsOf(p) != options_.ServiceNamespace) problem("parâmetro " + want.Name + " no namespace " + NsOf(p));
      if (want.ItemName.empty()) continue;
      for (xmlNode* item : Elements(p)) {
        if (S(item->name) != want.ItemName)
          problem("item " + S(item->name) + " em " + want.Name + ", esperado " + want.ItemName);
        // A nil item is excused from the namespace check, but not from the name check above.
        if (!IsNil(item) && NsOf(item) != want.ItemNamespace)
          problem("item de " + want.Name + " no namespace " + NsOf(item) + ", esperado " + want.ItemNamespace);
      }
    }
  }

  TmsAnswer answer;
  {
    std::lock_guard lock(mu_);
    // Recorded before the reply is returned and even when refused, so a caller holding the answer
    // finds its request in Requests().
    requests_.push_back(req);
    if (auto it = answers_.find(req.Operation); it != answers_.end()) answer = it->second;
    else if (auto any = answers_.find("*"); any != answers_.end()) answer = any->second;
  }
  PeerReply reply;
  reply.ContentType = "text/xml; charset=utf-8";
  if (!req.Problems.empty()) {
    std::string text;
    for (const auto& p : req.Problems) text += (text.empty() ? "" : "; ") + p;
    // A mismatch overrides whatever was scripted, even a drop or a delay. Only this local copy
    // changes, so the script still serves later requests.
    answer.Kind = TmsAnswerKind::Fault;
    answer.FaultCode = "s:Client";
    answer.FaultString = "Pedido não confere: " + text;
  }
  const std::string op = req.Operation;
  const std::string name = answer.ResultName.empty() ? op + "Result" : answer.ResultName;
  // Declares the prefixes "a" and "i" that ResultXml may use; the element itself takes the default
  // namespace of the wrapper below.
  const std::string result = "<" + name + " xmlns:a=\"" + options_.DataContractBase +
                             "/2004/07/ZIV.WebService\" xmlns:i=\"" + kXsi + "\">" + answer.ResultXml + "</" + name +
                             ">";
  const std::string wrapped = "<" + op + "Response xmlns=\"" + options_.ServiceNamespace + "\">" + answer.Siblings +
                              result + "</" + op + "Response>";
  switch (answer.Kind) {
    // Late differs from Result only in the delay, so it falls through to the same body.
    case TmsAnswerKind::Late: reply.DelayMs = answer.DelayMs; [[fallthrough]];
    case TmsAnswerKind::Result: reply.Body = Envelope(kSoap11, wrapped); break;
    case TmsAnswerKind::Fault:
      reply.Status = 500;
      reply.Body = Envelope(kSoap11, "<s:Fault><faultcode>" + answer.FaultCode + "</faultcode><faultstring>" +
                                         answer.FaultString + "</faultstring></s:Fault>");
      break;
    case TmsAnswerKind::Drop:
      reply.DropConnection = true;
      reply.Body = Envelope(kSoap11, wrapped);
      break;
    case TmsAnswerKind::Status5xx:
      reply.Status = 503;
      reply.ContentType = "text/plain";
      reply.Body = "Service Unavailable";
      break;
    // The content type remains text/xml, so the client meets the failure when it parses the
    // cut-off envelope.
    case TmsAnswerKind::Malformed: reply.Body = "<s:Envelope xmlns:s=\"" + std::string(kSoap11) + "\"><s:Body><"; break;
    case TmsAnswerKind::Soap12:
      // SOAP 1.2 has its own media type as well as its own envelope namespace, so both change
      // together.
      reply.ContentType = "application/soap+xml; charset=utf-8";
      reply.Body = Envelope(kSoap12, wrapped);
      break;
    case TmsAnswerKind::TwoBodies:
      reply.Body = "<s:Envelope xmlns:s=\"" + std::string(kSoap11) + "\"><s:Body>" + wrapped + "</s:Body><s:Body>" +
                   wrapped + "</s:Body></s:Envelope>";
      break;
    case TmsAnswerKind::OddWrapper:
      // Built apart from the usual result, so ResultName and Siblings have no effect here and the
      // prefixes are declared again.
      reply.Body = Envelope(kSoap11, "<Resposta xmlns=\"" + options_.ServiceNamespace + "\"><Outro xmlns:a=\"" +
                                         options_.DataContractBase + "/2004/07/ZIV.WebService\" xmlns:i=\"" + kXsi +
                                         "\">" + answer.ResultXml + "</Outro></Resposta>");
      break;
    case TmsAnswerKind::EmptyBody: reply.Body = Envelope(kSoap11, ""); break;
  }
  return reply;
}

}  // namespace peers

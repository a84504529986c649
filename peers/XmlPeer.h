#pragma once
// What the SOAP peers share: libxml2's tree walked by element name to read a request, and the
// queue of faults a peer meets instead of answering.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <optional>
#include <string>
#include <vector>

#include "peers/HttpPeer.h"
#include "platform/rtl/XmlEscape.h"

namespace peers::xml {

// A parsed document, freed with it.
struct Doc {
  xmlDoc* d = nullptr;
  ~Doc() { xmlFreeDoc(d); }
};

inline std::string Nome(xmlNode* n) { return reinterpret_cast<const char*>(n->name); }

// The first child element of that local name (nullptr when none, or for a null parent).
inline xmlNode* Filho(xmlNode* n, const std::string& nome) {
  for (xmlNode* c = n ? n->children : nullptr; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && Nome(c) == nome) return c;
  return nullptr;
}

// The text content of an element ("" for a null one).
inline std::string Texto(xmlNode* n) {
  if (!n) return {};
  xmlChar* t = xmlNodeGetContent(n);
  std::string s = t ? reinterpret_cast<const char*>(t) : "";
  xmlFree(t);
  return s;
}

inline std::string Escapa(const std::string& s) { return rtl::XmlEscape(s, rtl::kXmlEscapeMinimal); }

// The operation element of a SOAP request (the last element of its Body); nullptr when the body
// is no envelope.
inline xmlNode* Operacao(Doc& doc, const std::string& corpo) {
  doc.d = xmlReadMemory(corpo.data(), static_cast<int>(corpo.size()), nullptr, "UTF-8", XML_PARSE_NONET);
  xmlNode* body = Filho(doc.d ? xmlDocGetRootElement(doc.d) : nullptr, "Body");
  xmlNode* op = nullptr;
  for (xmlNode* c = body ? body->children : nullptr; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) op = c;
  return op;
}

}  // namespace peers::xml

namespace peers {

// How a SOAP peer fails a request.
enum class FalhaSoap {
  Atraso,         // answers normally after the delay
  DerrubaDepois,  // does the work, then drops the connection without the answer
  Erro5xx,        // 503 with a plain text, nothing done
  Malformado,     // 200 with a body that is not XML, nothing done
  Fault,          // 500 with a SOAP fault, nothing done
  Recusa          // the given status without a body, nothing done
};

// The faults scheduled for the next requests, one each, in order.
class FalhasSoap {
 public:
  void Agenda(FalhaSoap tipo, int status, int atrasoMs) { fila_.push_back({tipo, status, atrasoMs}); }
  // The next fault: the reply that takes the place of the answer, or nullopt when the request is
  // served (late, or with the connection dropped afterwards, as `reply` then says).
  std::optional<PeerReply> Proxima(PeerReply& reply, const std::string& textoFault) {
    if (fila_.empty()) return std::nullopt;
    const Falha f = fila_.front();
    fila_.erase(fila_.begin());
    switch (f.tipo) {
      case FalhaSoap::Atraso: reply.DelayMs = f.atraso; return std::nullopt;
      case FalhaSoap::DerrubaDepois: reply.DropConnection = true; return std::nullopt;
      case FalhaSoap::Erro5xx: return PeerReply{503, "Serviço indisponível", "text/plain"};
      case FalhaSoap::Malformado: return PeerReply{200, "<html>manutenção", "text/xml"};
      case FalhaSoap::Fault:
        return PeerReply{500,
                         "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault>"
                         "<faultcode>s:Server</faultcode><faultstring>" + xml::Escapa(textoFault) +
                             "</faultstring></s:Fault></s:Body></s:Envelope>",
                         "text/xml; charset=utf-8"};
      case FalhaSoap::Recusa: return PeerReply{f.status, "", "text/plain"};
    }
    return std::nullopt;
  }

 private:
  struct Falha {
    FalhaSoap tipo;
    int status, atraso;
  };
  std::vector<Falha> fila_;
};

}  // namespace peers

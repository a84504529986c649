/*
 * Plays the CT-e authority over SOAP, keeping in memory what it authorises, cancels, voids and
 * distributes. The path picks a row of the service table; Atender wraps that row in callbacks for
 * the shared SOAP routine, and its Responder picks the method by the root of the answer. The
 * operations feed each other: an authorised CT-e can be queried, can take events and joins the
 * distribution list, and a cancellation changes later queries and events. The methods of Impl that
 * do this take no lock themselves, while the two that publish documents take the state's mutex.
 */
#include "peers/SefazCTePeer.h"

#include "peers/SefazComum.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <stdexcept>

#include "fiscalkit/foundation/vizGovUtils.h"
#include "platform/crypto/XmlSigner.h"
#include "platform/xml/Document.h"
#include "platform/xml/SchemaValidator.h"

namespace peers {

namespace {
const std::string kNs = "http://www.portalfiscal.inf.br/cte";
const std::string kVerAplic = "SP-CTe-4.00";

std::string El(const std::string& tag, const std::string& v) { return ElementoSefaz(tag, v); }

using Servico = ServicoSefaz;

// Maps each path to its service name, request schema, answer schema, answer root and result tag.
// The table is static, so the references to its rows held by the callbacks in Atender stay valid.
// A row with an empty request schema needs its own branch in Responder ahead of the schema check,
// and a new path also needs its line in ListaServidores.
const std::map<std::string, Servico>& Servicos() {
  static const std::map<std::string, Servico> s = {
      {"/ws/CTeStatusServicoV4",
       {"CTeStatusServicoV4", "consStatServCTe_v4.00.xsd", "retConsStatServCTe_v4.00.xsd", "retConsStatServCTe",
        "cteStatusServicoCTResult"}},
      {"/ws/CTeConsultaV4",
       {"CTeConsultaV4", "consSitCTe_v4.00.xsd", "retConsSitCTe_v4.00.xsd", "retConsSitCTe", "cteConsultaCTResult"}},
      {"/ws/CTeRecepcaoSincV4",
       {"CTeRecepcaoSincV4", "cte_v4.00.xsd", "retCTe_v4.00.xsd", "retCTe", "cteRecepcaoResult"}},
      {"/ws/CTeRecepcaoEventoV4",
       {"CTeRecepcaoEventoV4", "eventoCTe_v4.00.xsd", "retEventoCTe_v4.00.xsd", "retEventoCTe",
        "cteRecepcaoEventoResult"}},
      // EPEC: the prior-issue contingency registers the key of a CT-e not yet authorised.
      {"/ws/CTeRecepcaoEventoEPECV4",
       {"CTeRecepcaoEventoEPECV4", "eventoCTe_v4.00.xsd", "retEventoCTe_v4.00.xsd", "retEventoCTe",
        "cteRecepcaoEventoResult"}},
      {"/ws/CTeRecepcaoSimpV4",
       {"CTeRecepcaoSimpV4", "cteSimp_v4.00.xsd", "retCTeSimp_v4.00.xsd", "retCTeSimp", "cteRecepcaoSimpResult"}},
      // SOAP 1.1; no schema of its request ships, so its shape is checked here.
      {"/ws/CTeDistribuicaoDFe", {"CTeDistribuicaoDFe", "", "", "retDistDFeInt", "cteDistDFeInteresseResult"}},
      // Closed by the states in 2023 and without schemas here: signature and shape are checked.
      {"/ws/CteRecepcao", {"CteRecepcao", "", "", "retEnviCte", "cteRecepcaoLoteResult"}},
      {"/ws/CteRetRecepcao", {"CteRetRecepcao", "", "", "retConsReciCTe", "cteRetRecepcaoResult"}},
      {"/ws/CteInutilizacao", {"CteInutilizacao", "", "", "retInutCTe", "cteInutilizacaoCTResult"}},
  };
  return s;
}

bool Digitos(const std::string& v, std::size_t n) {
  return v.size() == n && v.find_first_not_of("0123456789") == std::string::npos;
}

// The element children of a node.
std::vector<xml::Node> Filhos(const xml::Node& n) {
  // Dropping the nodes that are not elements lets callers use positions: in an indented message,
  // f[0] is the first element and not the whitespace before it.
  std::vector<xml::Node> f;
  for (const xml::Node& c : n.Children())
    if (c.IsElement()) f.push_back(c);
  return f;
}

// Pads on the left and leaves longer text whole: "7" with 3 gives "007", and "1234" with 3 stays
// "1234".
std::string Zeros(const std::string& v, std::size_t n) { return v.size() >= n ? v : std::string(n - v.size(), '0') + v; }

// The shape of a distribution request (distDFeInt 1.00, unsigned): "" when right, else what is wrong.
std::string FormaDistribuicao(const xml::Document& msg) {
  const xml::Node raiz = msg.Root();
  if (raiz.Name() != "distDFeInt") return "raiz " + raiz.Name();
  if (raiz.NamespaceUri() != kNs) return "namespace " + raiz.NamespaceUri();
  if (raiz.Attribute("versao") != "1.00") return "versao " + raiz.Attribute("versao");
  // The four elements are checked by position: environment, state, CNPJ or CPF, then the group
  // with the NSU. The count comes first, so the indexes below are within range.
  const std::vector<xml::Node> f = Filhos(raiz);
  if (f.size() != 4) return "esperados 4 elementos";
  const std::string tpAmb = f[0].Text();
  if (f[0].Name() != "tpAmb" || (tpAmb != "1" && tpAmb != "2")) return "tpAmb";
  if (f[1].Name() != "cUFAutor" || !Digitos(f[1].Text(), 2)) return "cUFAutor";
  if (!(f[2].Name() == "CNPJ" && Digitos(f[2].Text(), 14)) && !(f[2].Name() == "CPF" && Digitos(f[2].Text(), 11)))
    return "CNPJ/CPF";
  // Any group other than distNSU is paired with NSU here; the check below then refuses a group
  // that is neither distNSU nor consNSU.
  const std::string grupo = f[3].Name(), campo = grupo == "distNSU" ? "ultNSU" : "NSU";
  const std::vector<xml::Node> nsu = Filhos(f[3]);
  if ((grupo != "distNSU" && grupo != "consNSU") || nsu.size() != 1 || nsu[0].Name() != campo ||
      !Digitos(nsu[0].Text(), 15))
    return grupo + " sem " + campo + " de 15 dígitos";
  return "";
}

// The schema of an event type's detail group, with its description; empty for an unknown type.
std::pair<std::string, std::string> DetalheEvento(const std::string& aTpEvento) {
  static const std::map<std::string, std::pair<std::string, std::string>> d = {
      {"110111", {"evCancCTe_v4.00.xsd", "Cancelamento"}},
      {"110110", {"evCCeCTe_v4.00.xsd", "Carta de Correcao"}},
      {"110113", {"evEPECCTe_v4.00.xsd", "EPEC"}},
      {"110160", {"evRegMultimodal_v4.00.xsd", "Registro Multimodal"}},
      {"610110", {"evPrestDesacordo_v4.00.xsd", "Prestacao do Servico em Desacordo"}},
      {"610111", {"evCancPrestDesacordo_v4.00.xsd", "Cancelamento Prestacao do Servico em Desacordo"}},
      {"110180", {"evCECTe_v4.00.xsd", "Comprovante de Entrega do CT-e"}},
      {"110181", {"evCancCECTe_v4.00.xsd", "Cancelamento do Comprovante de Entrega do CT-e"}},
      {"110190", {"evIECTe_v4.00.xsd", "Insucesso na Entrega do CT-e"}},
      {"110191", {"evCancIECTe_v4.00.xsd", "Cancelamento do Insucesso de Entrega do CT-e"}}};
  // An unknown type gives an empty schema name, which Evento must test before it asks for a
  // validator.
  const auto it = d.find(aTpEvento);
  return it == d.end() ? std::pair<std::string, std::string>{} : it->second;
}

// The markup of an element that declares the CT-e namespace itself.
std::string ComNamespace(const xml::Node& n) {
  // An element cut out of a message may rely on the xmlns of its parent and would fail the schema
  // on its own. The declaration goes right after the tag name: for "<evCancCTe>", whose name has 9
  // letters, at index 10. Only the opening tag is searched, so an xmlns deeper inside does not
  // count.
  std::string m = n.Markup();
  if (m.substr(0, m.find('>')).find("xmlns=") == std::string::npos)
    m.insert(1 + n.Name().size(), " xmlns=\"" + kNs + "\"");
  return m;
}

// An XML declaration is legal only at the very start of a document, so it must go before the text
// is embedded in cteProc or procEventoCTe.
std::string SemDeclaracao(const std::string& x) { return x.rfind("<?xml", 0) == 0 ? x.substr(x.find("?>") + 2) : x; }
}  // namespace

struct SefazCTePeer::Impl : EstadoSefaz {
  SefazCTePeerOptions o;
  std::map<std::string, std::string> autorizados;  // key -> protCTe
  std::map<std::string, std::string> lotes;        // receipt -> protCTe of each CT-e of the batch
  std::vector<std::string> inutilizadas;           // voided ranges: cUF CNPJ mod serie nCTIni nCTFin
  std::vector<std::string> documentosDFe;          // distributed documents; the NSU is the position + 1
  std::map<std::size_t, std::string> empacotadosDFe;  // position -> the packed text handed over as given
  std::map<std::string, std::vector<std::string>> procEventos;  // key -> procEventoCTe of its registered events
  std::map<std::string, std::string> eventos;                   // "key type sequence" -> its nProt
  // Reading with [] adds a false entry for a key, so being in this map does not mean cancelled:
  // the value decides.
  std::map<std::string, bool> canceladas;                        // keys cancelled by event
  // Authorisations, voidings and events draw from this one counter, so no two of them share a
  // protocol number.
  long long seqProt = 0;

  static std::string Resposta(const Servico& s, const std::string& tpAmb, const std::string& cUF, int cStat,
                              const std::string& xMotivo) {
    // The order of the elements matters to a schema: the answers to the two synchronous sends
    // carry cUF in second place, so their body is built again below. The status answer also gets
    // its time and average delay.
    std::string corpo = El("tpAmb", tpAmb) + El("verAplic", kVerAplic) + El("cStat", std::to_string(cStat)) +
                        El("xMotivo", xMotivo) + El("cUF", cUF);
    if (s.Raiz == "retConsStatServCTe") corpo += El("dhRecbto", AgoraSefaz()) + El("tMed", "1");
    if (s.Raiz == "retCTe" || s.Raiz == "retCTeSimp")
      corpo = El("tpAmb", tpAmb) + El("cUF", cUF) + El("verAplic", kVerAplic) + El("cStat", std::to_string(cStat)) +
              El("xMotivo", xMotivo);
    return "<" + s.Raiz + " xmlns=\"" + kNs + "\" versao=\"4.00\">" + corpo + "</" + s.Raiz + ">";
  }

  static std::string ProtCTe(const std::string& tpAmb, const std::string& chave, const std::string& nProt,
                             const std::string& digVal, int cStat, const std::string& xMotivo) {
    return ProtocoloSefaz("protCTe", "CTe", kVerAplic, tpAmb, "chCTe", chave, nProt, digVal, cStat, xMotivo);
  }

  // The answer to a synchronous send: the document is authorised once per key.
  std::string Recepcao(const Servico& s, const std::string& documento) {
    const xml::Document doc = xml::Document::Parse(documento);
    const std::string tpAmb = doc.Root().Find("tpAmb").Text(), cUF = doc.Root().Find("cUF").Text();
    // The outer answer says 104 even when the CT-e is refused; the verdict (100, 204 or 297) is in
    // the protocol from Autorizar.
    const std::string prot = Autorizar(tpAmb, documento, doc.Root());
    const std::string r = Resposta(s, tpAmb, cUF, 104, "Arquivo processado");
    // The protocol is spliced in before the last closing tag, which is the one of the root that
    // Resposta has just written.
    return r.substr(0, r.rfind("</")) + prot + r.substr(r.rfind("</"));
  }

  // The protocol of one CT-e of a send: refused signature, duplicate, or authorised once per key.
  std::string Autorizar(const std::string& tpAmb, const std::string& documento, const xml::Node& cte) {
    const std::string id = cte.Find("infCte").Attribute("Id");
    // An Id is "CTe" plus the 44 digits of the key, 47 characters in all; an Id of another length
    // is used whole.
    const std::string chave = id.size() == 47 ? id.substr(3) : id;
    // The signature comes before the duplicate check, so a damaged copy of an authorised CT-e gets
    // 297 and not 204.
    if (!crypto::VerifyXmlSignature(documento).valid)
      return ProtCTe(tpAmb, chave, "", "", 297, "Rejeição: Assinatura difere do calculado");
    if (auto it = autorizados.find(chave); it != autorizados.end()) {
      // The stored protocol is text: 7 is the length of "<nProt>" and 15 that of the number, so
      // both must change together with the way the number is built below.
      const std::string nProt = it->second.substr(it->second.find("<nProt>") + 7, 15);
      return ProtCTe(tpAmb, chave, "", "", 204, "Rejeição: Duplicidade de CT-e [nProt:" + nProt + "]");
    }
    const std::string n = std::to_string(++seqProt);
    // "135" plus the counter padded to 12 digits: the first one is 135000000000001. The digest is
    // copied from the CT-e's own signature, which ties the protocol to that document.
    const std::string prot = ProtCTe(tpAmb, chave, "135" + std::string(12 - n.size(), '0') + n,
                                     cte.Find("DigestValue").Text(), 100, "Autorizado o uso do CT-e");
    autorizados[chave] = prot;
    // An authorised CT-e also joins the distribution list, with its protocol, and so takes the
    // next NSU.
    documentosDFe.push_back("<cteProc xmlns=\"" + kNs + "\" versao=\"4.00\">" + SemDeclaracao(documento) + prot +
                            "</cteProc>");
    return prot;
  }

  static std::string Ret(const std::string& raiz, const std::string& versao, const std::string& corpo) {
    return "<" + raiz + " xmlns=\"" + kNs + "\" versao=\"" + versao + "\">" + corpo + "</" + raiz + ">";
  }

  // The batch send (enviCTe 3.00, 1 to 50 signed CT-e): a receipt whose query answers their protocols.
  std::string Lote(const xml::Document& msg) {
    const xml::Node raiz = msg.Root();
    const std::vector<xml::Node> f = Filhos(raiz);
    // The state comes from the first CT-e, since the batch header has none; "35" stands in when
    // the batch holds no CT-e.
    const std::string cUF = f.size() > 1 ? Zeros(f[1].Find("cUF").Text(), 2) : "35";
    auto ret = [&](int cStat, const std::string& xMotivo, const std::string& resto) {
      return Ret("retEnviCte", "3.00", El("tpAmb", "2") + El("cUF", cUF) + El("verAplic", kVerAplic) +
                                           El("cStat", std::to_string(cStat)) + El("xMotivo", xMotivo) + resto);
    };
    // Between 2 and 51 elements means idLote followed by 1 to 50 CT-e. idLote must have 1 to 15
    // digits.
    if (raiz.Name() != "enviCTe" || raiz.NamespaceUri() != kNs || raiz.Attribute("versao") != "3.00" || f.size() < 2 ||
        f.size() > 51 || f[0].Name() != "idLote" || f[0].Text().empty() || f[0].Text().size() > 15 ||
        f[0].Text().find_first_not_of("0123456789") != std::string::npos)
      return ret(215, "Rejeição: Falha no schema XML", "");
    std::string prots;
    std::string tpAmb = "2";
    for (std::size_t i = 1; i < f.size(); ++i) {
      if (f[i].Name() != "CTe" || !f[i].Find("Signature")) return ret(215, "Rejeição: Falha no schema XML", "");
      tpAmb = f[i].Find("tpAmb").Text();
      // Each CT-e is checked on its own, as a document.
      prots += Autorizar(tpAmb, f[i].Markup(), f[i]);
    }
    const std::string n = std::to_string(lotes.size() + 1);
    // State, "1" and a 12-digit sequence: the first batch of state 35 gets 351000000000001. Recibo
    // accepts exactly 15 digits, so this length must hold.
    const std::string nRec = cUF + "1" + std::string(12 - n.size(), '0') + n;
    lotes[nRec] = prots;
    return ret(103, "Lote recebido com sucesso",
               El("infRec", El("nRec", nRec) + El("dhRecbto", AgoraSefaz()) + El("tMed", "1")));
  }

  // The receipt query (consReciCTe 3.00).
  std::string Recibo(const xml::Document& msg) {
    const xml::Node raiz = msg.Root();
    const std::vector<xml::Node> f = Filhos(raiz);
    const std::string tpAmb = f.empty() ? "2" : f[0].Text();
    auto ret = [&](const std::string& nRec, int cStat, const std::string& xMotivo, const std::string& resto) {
      // The state is read from the first two digits of the receipt, which is why the refusal below
      // passes 15 zeros rather than an empty text.
      return Ret("retConsReciCTe", "3.00", El("tpAmb", tpAmb) + El("verAplic", kVerAplic) + El("nRec", nRec) +
                                               El("cStat", std::to_string(cStat)) + El("xMotivo", xMotivo) +
                                               El("cUF", nRec.substr(0, 2)) + resto);
    };
    if (raiz.Name() != "consReciCTe" || raiz.NamespaceUri() != kNs || raiz.Attribute("versao") != "3.00" ||
        f.size() != 2 || f[0].Name() != "tpAmb" || f[1].Name() != "nRec" || !Digitos(f[1].Text(), 15))
      return ret("000000000000000", 215, "Rejeição: Falha no schema XML", "");
    const std::string nRec = f[1].Text();
    auto it = lotes.find(nRec);
    if (it == lotes.end()) return ret(nRec, 106, "Lote não localizado", "");
    // The verdicts were settled when the batch arrived, so asking again gives the same protocols
    // and authorises nothing new.
    return ret(nRec, 104, "Lote processado", it->second);
  }

  // The voiding of a range (inutCTe 3.00 or 4.00, signed): once per range.
  std::string Inutilizacao(const xml::Document& msg, const std::string& texto) {
    const xml::Node raiz = msg.Root(), inf = raiz.Find("infInut");
    const std::string versao = raiz.Attribute("versao") == "4.00" ? "4.00" : "3.00";
    // infInut can be absent, and the refusal is built with these same fields, so each read goes
    // through this test and gives "" instead.
    auto campo = [&](const char* n) { return inf ? inf.Find(n).Text() : std::string(); };
    auto ret = [&](int cStat, const std::string& xMotivo, const std::string& resto) {
      return Ret("retInutCTe", versao,
                 "<infInut>" + El("tpAmb", campo("tpAmb").empty() ? "2" : campo("tpAmb")) + El("verAplic", kVerAplic) +
                     El("cStat", std::to_string(cStat)) + El("xMotivo", xMotivo) +
                     El("cUF", campo("cUF").empty() ? "35" : campo("cUF")) + resto + "</infInut>");
    };
    // The padding gives one spelling per range: series 1, numbers 10 to 20, ends in
    // 001000000010000000020, whether the series came as "1" or "001". The same text must follow
    // "ID" in the signed Id and is the key of the voided list.
    const std::string faixa = campo("cUF") + campo("CNPJ") + campo("mod") + Zeros(campo("serie"), 3) +
                              Zeros(campo("nCTIni"), 9) + Zeros(campo("nCTFin"), 9);
    // The justification needs at least 15 bytes, so an accented letter in UTF-8 counts as two.
    if (raiz.Name() != "inutCTe" || raiz.NamespaceUri() != kNs ||
        (raiz.Attribute("versao") != "3.00" && raiz.Attribute("versao") != "4.00") || !inf ||
        campo("xServ") != "INUTILIZAR" || !Digitos(campo("CNPJ"), 14) || campo("xJust").size() < 15 ||
        inf.Attribute("Id") != "ID" + faixa || !raiz.Find("Signature"))
      return ret(215, "Rejeição: Falha no schema XML", "");
    if (!crypto::VerifyXmlSignature(texto).valid) return ret(297, "Rejeição: Assinatura difere do calculado", "");
    const std::string dados = El("ano", campo("ano")) + El("CNPJ", campo("CNPJ")) + El("mod", campo("mod")) +
                              El("serie", campo("serie")) + El("nCTIni", campo("nCTIni")) +
                              El("nCTFin", campo("nCTFin")) + El("dhRecbto", AgoraSefaz());
    // The whole text is compared, so a range counts as used when state, CNPJ, model, series and
    // both ends are equal.
    if (std::find(inutilizadas.begin(), inutilizadas.end(), faixa) != inutilizadas.end())
      return ret(256, "Rejeição: Uma numeração da faixa já está utilizada", dados);
    inutilizadas.push_back(faixa);
    const std::string n = std::to_string(++seqProt);
    return ret(102, "Inutilização de número homologado", dados + El("nProt", "135" + std::string(12 - n.size(), '0') + n));
  }

  static std::string RetEvento(const std::string& tpAmb, const std::string& cOrgao, int cStat,
                               const std::string& xMotivo, const std::string& registro, const std::string& id = "") {
    // Refusals have no Id attribute. A registered event gets one, because the authority's
    // signature refers to the element by its Id.
    return Ret("retEventoCTe", "4.00",
               "<infEvento" + (id.empty() ? std::string() : " Id=\"" + id + "\"") + ">" + El("tpAmb", tpAmb) +
                   El("verAplic", kVerAplic) + El("cOrgao", cOrgao) + El("cStat", std::to_string(cStat)) +
                   El("xMotivo", xMotivo) + registro + "</infEvento>");
  }

  // The event reception: a signed eventoCTe whose detail follows its type's schema is registered
  // once per key, type and sequence, on an authorised CT-e that is not cancelled.
  std::string Evento(const xml::Document& msg, const std::string& texto, const SefazFalhaPedido& falha, bool epec) {
    const xml::Node inf = msg.Root().Child("infEvento");
    auto campo = [&](const char* n) { return inf ? inf.Child(n).Text() : std::string(); };
    // These two values go into every answer, refusals too, so they get defaults in case the event
    // lacks them.
    const std::string tpAmb = campo("tpAmb").empty() ? "2" : campo("tpAmb");
    const std::string cOrgao = campo("cOrgao").empty() ? "35" : campo("cOrgao");
    const std::string chave = campo("chCTe"), tp = campo("tpEvento"), seq = campo("nSeqEvento");
    auto recusa = [&](int cStat, const std::string& xMotivo) { return RetEvento(tpAmb, cOrgao, cStat, xMotivo, ""); };
    // A requested status fault comes before every check, so even a malformed event gets that
    // status and nothing is registered.
    if (falha.Tipo == SefazFalha::CStat) return recusa(falha.CStat, "Rejeição: serviço indisponível no momento");
    if (!Validador("eventoCTe_v4.00.xsd")->ValidateText(texto).empty() || !inf)
      return recusa(215, "Rejeição: Falha no schema XML");
    const auto [esquema, descricao] = DetalheEvento(tp);
    const std::vector<xml::Node> det = Filhos(inf.Child("detEvento"));
    // The event schema does not settle the detail, so its single element is validated on its own
    // against the schema of its type. The empty name is tested first, so that no validator is
    // requested for an unknown type.
    if (esquema.empty() || det.size() != 1 || !Validador(esquema)->ValidateText(ComNamespace(det[0])).empty())
      return recusa(215, "Rejeição: Falha no schema XML do detalhe do evento");
    // "ID", the 6-digit type, the 44-digit key and the sequence on 3 digits: sequence "1" ends the
    // Id in "001", 55 characters in all.
    if (inf.Attribute("Id") != "ID" + tp + chave + Zeros(seq, 3)) return recusa(215, "Rejeição: Id do evento difere");
    if (!crypto::VerifyXmlSignature(texto).valid) return recusa(297, "Rejeição: Assinatura difere do calculado");
    // Each service takes its own events: the EPEC only the EPEC, the others every other type.
    if (epec != (tp == "110113")) return recusa(489, "Rejeição: Tipo de evento não atendido por este serviço");
    // The EPEC leaves here because its key must not be authorised yet, while the lookup below
    // requires an authorised one.
    if (epec) return Epec(texto, tpAmb, cOrgao, chave, seq, falha);
    const auto aut = autorizados.find(chave);
    if (aut == autorizados.end()) return recusa(217, "Rejeição: CT-e não consta na base de dados da SEFAZ");
    const std::string id = chave + " " + tp + " " + Zeros(seq, 3);
    // Duplicates are tested before cancellation, so sending the same cancellation twice gets 573
    // with its protocol, while another event on the cancelled key gets 218.
    if (auto it = eventos.find(id); it != eventos.end())
      return recusa(573, "Rejeição: Duplicidade de evento [nProt:" + it->second + "]");
    if (canceladas[chave]) return recusa(218, "Rejeição: CT-e já está cancelado na base de dados da SEFAZ");
    if (tp == "110111") {
      // A cancellation must quote the protocol of the authorisation it undoes, read from the
      // stored text by the same offsets as in Autorizar.
      const std::string nProtCTe = aut->second.substr(aut->second.find("<nProt>") + 7, 15);
      if (det[0].Child("nProt").Text() != nProtCTe)
        return recusa(222, "Rejeição: Protocolo de Autorização de Uso difere do cadastrado");
    }
    // This fault comes after all the rules, so it hits an event that would have been accepted, and
    // before the key is marked, so the CT-e stays authorised.
    if (falha.CStatEvento != 0) return recusa(falha.CStatEvento, "Rejeição: evento recusado pelo serviço");
    if (tp == "110111") canceladas[chave] = true;
    return RegistrarEvento(texto, tpAmb, cOrgao, 135, "Evento registrado e vinculado a CT-e", chave, tp, descricao, seq);
  }

  // Registers an event under a new protocol, kept for the key's queries; its answer.
  std::string RegistrarEvento(const std::string& texto, const std::string& tpAmb, const std::string& cOrgao, int cStat,
                        const std::string& xMotivo, const std::string& chave, const std::string& tp,
                        const std::string& descricao, const std::string& seq) {
    const std::string n = std::to_string(++seqProt);
    const std::string nProt = "135" + std::string(12 - n.size(), '0') + n;
    // Signed by the authority, with its Id, as it registers it.
    const std::string ret =
        Autoridade.Assinado(RetEvento(tpAmb, cOrgao, cStat, xMotivo,
                                      El("chCTe", chave) + El("tpEvento", tp) + El("xEvento", descricao) +
                                          El("nSeqEvento", seq) + El("dhRegEvento", AgoraSefaz()) + El("nProt", nProt),
                                      "ID" + nProt),
                            "infEvento");
    // This key must be spelled exactly as in Evento and Epec, with the sequence on 3 digits;
    // otherwise their duplicate checks would not find the event.
    eventos[chave + " " + tp + " " + Zeros(seq, 3)] = nProt;
    // The signed event and the signed answer are kept together, ready for Situacao to append as
    // they are.
    procEventos[chave].push_back("<procEventoCTe xmlns=\"" + kNs + "\" versao=\"4.00\">" + SemDeclaracao(texto) + ret +
                                 "</procEventoCTe>");
    return ret;
  }

  // An EPEC: registered once per key (136, not linked to a CT-e yet) to the national authorities
  // of the contingency, for a key neither authorised nor cancelled.
  std::string Epec(const std::string& texto, const std::string& tpAmb, const std::string& cOrgao,
                   const std::string& chave, const std::string& seq, const SefazFalhaPedido& falha) {
    auto recusa = [&](int cStat, const std::string& xMotivo) { return RetEvento(tpAmb, cOrgao, cStat, xMotivo, ""); };
    if (cOrgao != "35" && cOrgao != "43") return recusa(250, "Rejeição: cOrgao difere do autorizador do EPEC");
    // State (2), year and month (4), CNPJ (14), model (2), series (3) and number (9) fill the
    // first 34 digits of a key, so index 34 holds the emission type.
    if (!Digitos(chave, 44) || chave.substr(34, 1) != "4")
      return recusa(252, "Rejeição: Chave de acesso do EPEC sem tipo de emissão 4");
    const std::string id = chave + " 110113 " + Zeros(seq, 3);
    if (auto it = eventos.find(id); it != eventos.end())
      return recusa(573, "Rejeição: Duplicidade de evento [nProt:" + it->second + "]");
    if (autorizados.count(chave) || canceladas[chave])
      return recusa(630, "Rejeição: CT-e já autorizado ou cancelado para a chave do EPEC");
    if (falha.CStatEvento != 0) return recusa(falha.CStatEvento, "Rejeição: evento recusado pelo serviço");
    // The EPEC leaves the key out of the authorised ones, so the CT-e itself can still be sent and
    // authorised later.
    return RegistrarEvento(texto, tpAmb, cOrgao, 136, "Evento registrado, mas não vinculado a CT-e", chave, "110113", "EPEC",
                     seq);
  }

  // The answer to a query by key: the protocol of an authorised key.
  std::string Situacao(const Servico& s, const std::string& tpAmb, const std::string& chave) {
    auto it = autorizados.find(chave);
    // A key known only by its EPEC also ends here with 217, since events are returned for
    // authorised keys only.
    if (it == autorizados.end())
      return Resposta(s, tpAmb, chave.substr(0, 2), 217, "Rejeição: CT-e não consta na base de dados da SEFAZ");
    // A key refused in an event may have a false entry in the map, so both its presence and its
    // value are tested.
    const bool cancelada = canceladas.count(chave) && canceladas[chave];
    const std::string r = Resposta(s, tpAmb, chave.substr(0, 2), cancelada ? 101 : 100,
                                   cancelada ? "Cancelamento de CT-e homologado" : "Autorizado o uso do CT-e");
    std::string procs;
    for (const std::string& p : procEventos[chave]) procs += p;
    // The original authorisation protocol is returned even for a cancelled key, followed by its
    // events in the order of registration; the 101 outside tells the cancellation.
    return r.substr(0, r.rfind("</")) + it->second + procs + r.substr(r.rfind("</"));
  }

  // The docZip of the document at a position: the packed text published as given, else the document packed.
  std::string DocZip(std::size_t i) const {
    const auto e = empacotadosDFe.find(i);
    return e != empacotadosDFe.end() ? e->second : vizGov::TvizGovUtils().CompressBase64Gz(documentosDFe[i]);
  }

  // The answer to a distribution request: the documents after ultNSU (at most 50) or the one of NSU.
  std::string Distribuicao(const xml::Document& msg) {
    const std::string tpAmb = msg.Root().Find("tpAmb").Text();
    auto resposta = [&](int cStat, const std::string& xMotivo, const std::string& resto) {
      return "<retDistDFeInt xmlns=\"" + kNs + "\" versao=\"1.00\">" + El("tpAmb", tpAmb) +
             El("verAplic", kVerAplic) + El("cStat", std::to_string(cStat)) + El("xMotivo", xMotivo) +
             El("dhResp", AgoraSefaz()) + resto + "</retDistDFeInt>";
    };
    const std::string forma = FormaDistribuicao(msg);
    if (!forma.empty()) return resposta(215, "Rejeição: Falha no schema XML (" + forma + ")", "");
    auto nsu15 = [](std::size_t n) {
      const std::string t = std::to_string(n);
      return std::string(15 - t.size(), '0') + t;
    };
    const xml::Node ult = msg.Root().Find("ultNSU");
    // The shape check has already guaranteed 15 digits, so the conversion neither fails nor
    // overflows 64 bits.
    const std::size_t de = std::stoull(ult ? ult.Text() : msg.Root().Find("NSU").Text());
    // Positions start at 0 and NSUs at 1. With 120 documents, ultNSU 50 gives positions 50 to 99,
    // which are NSUs 51 to 100. A query for NSU 7 gives position 6 alone. For NSU 0 the
    // subtraction wraps to the largest value, the loop does not run and the answer is 137.
    std::size_t ini = ult ? de : de - 1, fim = ult ? std::min(documentosDFe.size(), de + 50) : de;
    std::string lote;
    // The second bound serves the query for one NSU, where fim comes from the request and may lie
    // past the list.
    for (std::size_t i = ini; i < fim && i < documentosDFe.size(); ++i)
      lote += "<docZip NSU=\"" + nsu15(i + 1) + "\" schema=\"procCTe_v4.00.xsd\">" + DocZip(i) + "</docZip>";
    // With nothing found, the client's own number is returned, so its position does not move.
    // Otherwise it is the last NSU sent: 100 in the case of 120 documents after 50, with maxNSU
    // 120 telling the client to ask again.
    const std::string nsus = El("ultNSU", nsu15(lote.empty() ? de : std::min(fim, documentosDFe.size()))) +
                             El("maxNSU", nsu15(documentosDFe.size()));
    if (lote.empty()) return resposta(137, "Nenhum documento localizado", nsus);
    return resposta(138, "Documento(s) localizado(s)", nsus + El("loteDistDFeInt", lote));
  }

  PeerReply Atender(const std::string& path, const RecordedRequest& req) {
    // at throws for a path outside the table; the server is started with this same table.
    const Servico& s = Servicos().at(path);
    AtendimentoSefaz a;
    a.Soap11 = s.Raiz == "retDistDFeInt";
    a.RespostaSoap11 = "cteDistDFeInteresseResponse";
    a.TagDados = "cteDadosMsg";
    // The document of a send travels gzipped in base64.
    if (s.Raiz == "retCTe" || s.Raiz == "retCTeSimp")
      a.Preparar = [](std::string m) { return vizGov::TvizGovUtils().DecompressBase64Gz(m); };
    a.Responder = [this, &s, soap11 = a.Soap11](const std::string& mensagem, const xml::Document& msg,
                                                const SefazFalhaPedido& falha) {
      const xml::Node cuf = msg.Root().Find("cUF");
      const std::string uf = cuf ? cuf.Text() : "35";
      // Events go first because Evento applies the requested faults itself, inside the layout of
      // an event answer.
      if (s.Raiz == "retEventoCTe") return Evento(msg, mensagem, falha, s.Nome == "CTeRecepcaoEventoEPECV4");
      if (falha.Tipo == SefazFalha::CStat)
        return Resposta(s, "2", uf, falha.CStat, "Rejeição: serviço indisponível no momento");
      // The four services without a request schema must leave by these branches, since the check
      // after them looks up a validator by the schema's name.
      if (soap11) return Distribuicao(msg);
      if (s.Raiz == "retEnviCte") return Lote(msg);
      if (s.Raiz == "retConsReciCTe") return Recibo(msg);
      if (s.Raiz == "retInutCTe") return Inutilizacao(msg, mensagem);
      if (!Validador(s.EsquemaPedido)->ValidateText(mensagem).empty())
        return Resposta(s, "2", uf, 215, "Rejeição: Falha no schema XML");
      if (s.Raiz == "retCTe" || s.Raiz == "retCTeSimp") return Recepcao(s, mensagem);
      if (s.Raiz == "retConsStatServCTe")
        return Resposta(s, msg.Root().Find("tpAmb").Text(), uf, 107, "Serviço em Operação");
      // The query by key is the one service of the table left at this point.
      return Situacao(s, msg.Root().Find("tpAmb").Text(), msg.Root().Find("chCTe").Text());
    };
    // No message is passed to this callback, so environment and state are fixed values.
    a.Ilegivel = [&s](int cStat, const std::string& xMotivo) { return Resposta(s, "2", "35", cStat, xMotivo); };
    return AtenderSoapSefaz(*this, s, req, o.AtrasoMs, a);
  }
};

SefazCTePeer::SefazCTePeer(SefazCTePeerOptions options) : impl_(std::make_unique<Impl>()) {
  // The options, the schema folder and the signing identity must be in place before the server
  // starts, because a request may arrive as soon as it listens. The same certificate and key serve
  // the TLS server and the authority's signature.
  impl_->o = std::move(options);
  impl_->SchemaDir = impl_->o.SchemaDir;
  impl_->Namespace = kNs;
  impl_->Autoridade.Definir(impl_->o.CertFile, impl_->o.KeyFile);
  // The handler keeps a plain pointer to the heap object, which does not depend on the address of
  // the SefazCTePeer itself.
  Impl* impl = impl_.get();
  http_ = IniciarPeerSefaz(impl->o.CertFile, impl->o.KeyFile, impl->o.ClientCAFile, impl->o.MaxLifetimeMs, Servicos(),
                           [impl](const std::string& p, const RecordedRequest& r) { return impl->Atender(p, r); });
}

// The server stops first, while the Impl its handler points to still exists.
SefazCTePeer::~SefazCTePeer() { http_->Stop(); }

std::string SefazCTePeer::ListaServidores(bool aProducao) const {
  // Builds INI text with CRLF line ends. The flag changes only the general portal address; the
  // service addresses point to this server in both cases.
  std::string t = "[GERAL]\r\nendereco=" +
                  std::string(aProducao ? "https://www.cte.fazenda.gov.br/portal/webServices.aspx"
                                        : "https://hom.cte.fazenda.gov.br/portal/webServices.aspx") +
                  "\r\n";
  for (const char* secao :
       {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG",    "PA",   "PB",
        "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO", "SVCRS", "SVCSP"}) {
    t += std::string("[") + secao + "]\r\n";
    t += "CteStatusServicoV4=" + Url("/ws/CTeStatusServicoV4") + "\r\n";
    // The names on the left are what the reader of the list looks up and may differ from the path,
    // as here. The paths must match the service table letter by letter, including "Cte" against
    // "CTe".
    t += "CTeConsultaProtocoloV4=" + Url("/ws/CTeConsultaV4") + "\r\n";
    t += "CTeRecepcaoSincV4=" + Url("/ws/CTeRecepcaoSincV4") + "\r\n";
    t += "CTeRecepcaoSimpV4=" + Url("/ws/CTeRecepcaoSimpV4") + "\r\n";
    t += "CTeRecepcaoEventoV4=" + Url("/ws/CTeRecepcaoEventoV4") + "\r\n";
    t += "CTeRecepcaoEventoEPECV4=" + Url("/ws/CTeRecepcaoEventoEPECV4") + "\r\n";
    t += "CTeDistribuicaoDFe=" + Url("/ws/CTeDistribuicaoDFe") + "\r\n";
    t += "CTeRecepcao=" + Url("/ws/CteRecepcao") + "\r\n";
    t += "CTeRetRecepcao=" + Url("/ws/CteRetRecepcao") + "\r\n";
    t += "CTeInutilizacao=" + Url("/ws/CteInutilizacao") + "\r\n";
  }
  return t;
}

void SefazCTePeer::FalharProximos(std::vector<SefazFalhaPedido> aFalhas) { impl_->FalharProximos(std::move(aFalhas)); }

void SefazCTePeer::PublicarDocumentoDFe(const std::string& aXml) {
  std::lock_guard lock(impl_->mu);
  // The text takes the next NSU and is stored unchecked and as given; DocZip packs it when a
  // client asks for it.
  impl_->documentosDFe.push_back(aXml);
}

void SefazCTePeer::PublicarDocZipDFe(std::string aEmpacotado) {
  std::lock_guard lock(impl_->mu);
  // The position must be read before the list grows: with 3 documents the packed text goes to
  // position 3, and the empty entry added next makes it NSU 4. That entry keeps the numbering in
  // step, and DocZip takes the packed text in its place.
  impl_->empacotadosDFe[impl_->documentosDFe.size()] = std::move(aEmpacotado);
  impl_->documentosDFe.emplace_back();
}

std::vector<SefazTroca> SefazCTePeer::Trocas() const { return impl_->Trocas(); }

}  // namespace peers

/*
 * Plays the document server over HTTP: each request enters Atende, which serves generated files
 * first, then picks a fault, checks the company's cookie, routes by method and path, and applies
 * the fault to the reply. Callers load companies, documents and events beforehand and read back
 * copies of what was recorded. That state is shared under m_, a non-recursive mutex that handlers
 * such as Consulta take themselves, so Atende must not hold it while it routes. Replies are mostly
 * text fields ended by d_, and errors are texts that begin with EXCEPTION.
 */
#include "peers/GestorEdocPeer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <random>

#include "peers/PdfSimples.h"
#include "peers/GestorEdocTexto.h"

namespace peers {

using namespace gestor;

namespace {

// A coupon's batch for the document server (its arquivo opens with "Formato=tx2" and "NumLote="),
// not a CF-e for the SAT host.
bool LoteDeCupom(const std::string& corpo) {
  // The prefix is compared after URL decoding, and any second form field disqualifies the body.
  // Atende relies on this to split one path, nfce/envia, between coupon batches and SAT coupons.
  const auto form = GestorEdocPeer::Formulario(corpo);
  return form.size() == 1 && form[0].first == "arquivo" && form[0].second.rfind("Formato=tx2\r\nNumLote=", 0) == 0;
}

}  // namespace

// One wildcard route takes every method and path, so unknown addresses also reach Atende and get
// their 404 there. The delimiter is fixed for the life of the peer.
GestorEdocPeer::GestorEdocPeer(char delimitador) : d_(delimitador) {
  http_.On("*", "*", [this](const RecordedRequest& r) { return Atende(r); });
}

// Registering the same CNPJ again replaces the whole company, so credentials can be changed
// between requests. CadastraDocumento treats a repeated key the same way.
void GestorEdocPeer::CadastraEmpresa(const std::string& cnpj, const Empresa& e) {
  std::lock_guard<std::mutex> l(m_);
  empresas_[cnpj] = e;
}

void GestorEdocPeer::CadastraDocumento(const std::string& chave, const Documento& d) {
  std::lock_guard<std::mutex> l(m_);
  documentos_[chave] = d;
}

void GestorEdocPeer::CadastraEvento(Evento e) {
  std::lock_guard<std::mutex> l(m_);
  // A handle of 0 asks for the next free number. A handle given by the caller is kept as it is and
  // does not move the counter.
  if (e.handle == 0) e.handle = proximoHandle_++;
  eventos_.push_back(std::move(e));
}

// Arms a single fault for the next request to the given path, or to any path when it is empty.
// Requests to other paths leave it armed, and a second call before it fires replaces it. The delay
// matters only for Atrasa.
void GestorEdocPeer::Falha(GestorEdocFalha f, int atrasoMs, const std::string& caminho) {
  std::lock_guard<std::mutex> l(m_);
  falha_ = f;
  atraso_ = atrasoMs;
  caminhoFalha_ = caminho;
}

// Inutiliza clears this flag when it refuses, so setting it affects one request and not those that
// follow.
void GestorEdocPeer::RecusaInutilizacao(bool recusa) {
  std::lock_guard<std::mutex> l(m_);
  recusaInutilizacao_ = recusa;
}

std::string GestorEdocPeer::PdfCFe(const std::string& chave) { return PdfUmaLinha("CF-e SAT " + chave); }

// Characters 20 and 21 of a 44-digit access key hold the document model, after the state (2), year
// and month (4) and CNPJ (14). Model 65 is the NFC-e, titled DANFCE; anything else, including a
// key of another length, is titled DANFE.
std::string GestorEdocPeer::PdfDanfe(const std::string& chave) {
  return PdfUmaLinha((chave.size() == 44 && chave.substr(20, 2) == "65" ? "DANFCE " : "DANFE ") + chave);
}

// Returns a copy made under the lock, so the caller can go through it while requests keep adding
// events. The other list getters work the same way.
std::vector<GestorEdocPeer::Evento> GestorEdocPeer::Eventos() const {
  std::lock_guard<std::mutex> l(m_);
  return eventos_;
}

std::vector<GestorEdocPeer::Email> GestorEdocPeer::Emails() const {
  std::lock_guard<std::mutex> l(m_);
  return emails_;
}

std::vector<GestorEdocPeer::Inutilizacao> GestorEdocPeer::Inutilizacoes() const {
  std::lock_guard<std::mutex> l(m_);
  return inutilizacoes_;
}

std::vector<std::string> GestorEdocPeer::Cookies() const {
  std::lock_guard<std::mutex> l(m_);
  return cookies_;
}

std::string GestorEdocPeer::PdfCCe(const std::string& chave) { return PdfUmaLinha("Carta de Correcao " + chave); }

std::string GestorEdocPeer::PdfDacte(const std::string& chave) { return PdfUmaLinha("DACTE " + chave); }

// A received document has only its key here. That is enough for ImprimeDocumento to accept it, but
// Consulta will not find it.
void GestorEdocPeer::CadastraDocumentoRecebido(const std::string& chave) {
  std::lock_guard<std::mutex> l(m_);
  recebidos_.insert(chave);
}

std::vector<GestorEdocPeer::ImpressaoDocumento> GestorEdocPeer::ImpressoesDocumento() const {
  std::lock_guard<std::mutex> l(m_);
  return impressoesDocumento_;
}

std::string GestorEdocPeer::Decodifica(const std::string& s) { return gestor::Decodifica(s); }

// Splits on the raw separators first and decodes each piece afterwards, so an encoded & or =
// inside a value stays part of it. Order and repeated names are kept. "a=1&b" gives (a, 1) and (b,
// empty), and a trailing & adds nothing.
std::vector<std::pair<std::string, std::string>> GestorEdocPeer::Formulario(const std::string& corpo) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t inicio = 0;
  while (inicio < corpo.size()) {
    size_t fim = corpo.find('&', inicio);
    std::string par = corpo.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
    auto eq = par.find('=');
    if (eq == std::string::npos)
      out.emplace_back(Decodifica(par), "");
    else
      out.emplace_back(Decodifica(par.substr(0, eq)), Decodifica(par.substr(eq + 1)));
    if (fim == std::string::npos) break;
    inicio = fim + 1;
  }
  return out;
}

// The last field gets a delimiter too: with '|', the fields OK and Impresso become "OK|Impresso|".
std::string GestorEdocPeer::Linha(const std::vector<std::string>& campos) const {
  std::string s;
  for (const auto& c : campos) s += c + d_;
  return s;
}

PeerReply GestorEdocPeer::Texto(const std::string& corpo) const {
  PeerReply r;
  r.Body = corpo;
  r.ContentType = "text/plain; charset=utf-8";
  return r;
}

// File downloads return before the fault and cookie steps, so they neither use up an armed fault
// nor appear in Cookies().
PeerReply GestorEdocPeer::Atende(const RecordedRequest& r) {
  // The XML files of the NFS-e exports are fetched by address alone: a cookie there is a leak.
  if (r.Method == "GET" && r.Path.rfind("/EdocAPIWeb/arquivos/nfse-", 0) == 0) {
    std::lock_guard<std::mutex> l(m_);
    if (!r.Header("Cookie").empty()) recusas_.push_back(r.Path + ": o cookie da empresa foi enviado ao endereço do arquivo");
    // The fixed prefix has 26 characters and ".xml" has 4, hence 30. A path of 32 characters
    // leaves a handle of 2. The shorter case is guarded because the subtraction is unsigned and
    // would wrap.
    const std::string handle = r.Path.substr(26, r.Path.size() >= 30 ? r.Path.size() - 30 : 0);
    // The pointer leads into shared state, so the lock stays held until the reply text has been
    // built from it.
    const Rps* x = RpsPorHandle(handle);
    if (!x || r.Path.size() < 30 || r.Path.substr(r.Path.size() - 4) != ".xml") return PeerReply{404, "Not Found"};
    PeerReply p = Texto("<?xml version=\"1.0\" encoding=\"UTF-8\"?><CompNfse><Nfse><Numero>" + x->nfse +
                        "</Numero><IdentificacaoRps><Numero>" + x->numero + "</Numero><Serie>" + x->serie +
                        "</Serie></IdentificacaoRps><Tomador>Clínica</Tomador></Nfse></CompNfse>");
    p.ContentType = "application/xml";
    return p;
  }
  // The PDFs of the print requests are fetched by address alone, without the cookie.
  if (r.Method == "GET" && r.Path.rfind("/EdocAPIWeb/pdf/", 0) == 0) {
    std::string nome = r.Path.substr(16);
    // Handled apart from the other PDFs because this suffix has 9 characters. The 8-character
    // comparison further down would see "mdfe.pdf" and answer 404.
    if (nome.size() == 44 + 9 && nome.compare(44, 9, "-mdfe.pdf") == 0) {
      PeerReply p = Texto(PdfMDFe(nome.substr(0, 44)));
      p.ContentType = "application/pdf";
      return p;
    }
    if (nome.rfind("nfse-", 0) == 0 && nome.size() > 9 && nome.substr(nome.size() - 4) == ".pdf") {
      std::lock_guard<std::mutex> l(m_);
      if (!r.Header("Cookie").empty()) recusas_.push_back(r.Path + ": o cookie da empresa foi enviado ao endereço do PDF");
      // The 9 characters removed are "nfse-" and ".pdf": "nfse-17.pdf" has 11, which leaves the
      // handle "17". The size test above guarantees at least one character.
      const Rps* x = RpsPorHandle(nome.substr(5, nome.size() - 9));
      if (!x) return PeerReply{404, "Not Found"};
      PeerReply p = Texto(PdfUmaLinha("NFS-e " + x->nfse + " RPS " + x->numero));
      p.ContentType = "application/pdf";
      return p;
    }
    // The four accepted suffixes all have 8 characters, so a name under 9 has no room for a key
    // and ends in 404. The key is not looked up; the PDF is made from the name alone.
    const std::string fim = nome.size() < 9 ? "" : nome.substr(nome.size() - 8);
    if (fim != "-cce.pdf" && fim != "-cfe.pdf" && fim != "-dfe.pdf" && fim != "-cte.pdf")
      return PeerReply{404, "Not Found"};
    const std::string chave = nome.substr(0, nome.size() - 8);
    PeerReply p = Texto(fim == "-cce.pdf"   ? PdfCCe(chave)
                        : fim == "-cfe.pdf" ? PdfCFe(chave)
                        : fim == "-cte.pdf" ? PdfDacte(chave)
                                            : PdfDanfe(chave));
    p.ContentType = "application/pdf";
    return p;
  }
  GestorEdocFalha falha;
  int atraso = 0;
  {
    // The fault is chosen and disarmed in one locked step, so two simultaneous requests cannot
    // both receive it. This happens before the cookie check, so a request that is then denied has
    // still used it up.
    std::lock_guard<std::mutex> l(m_);
    falha = GestorEdocFalha::Nenhuma;
    if (caminhoFalha_.empty() || caminhoFalha_ == r.Path) {
      falha = falha_;
      atraso = atraso_;
      falha_ = GestorEdocFalha::Nenhuma;
    }
    // Random faults apply only under nfe/ and only when no armed fault was taken. A percentage of
    // 0 turns them off.
    if (falha == GestorEdocFalha::Nenhuma && percentual_ > 0 && r.Path.rfind("/EdocAPIWeb/nfe/", 0) == 0) {
      // Each draw gets its own generator from a seed that grows by one, so the same first seed and
      // the same order of requests repeat the same faults. At 25 percent, remainders 0 to 24
      // trigger one, and a second draw picks which of the four.
      std::mt19937 g(semente_++);
      if (static_cast<int>(g() % 100) < percentual_) {
        static const GestorEdocFalha sorteio[] = {GestorEdocFalha::Atrasa, GestorEdocFalha::Derruba,
                                                  GestorEdocFalha::Erro500, GestorEdocFalha::SemDelimitador};
        falha = sorteio[g() % 4];
        atraso = atrasoAleatorio_;
      }
    }
    const std::string cookie = r.Header("Cookie");
    // Recorded before validation, so Cookies() also shows those that were refused.
    cookies_.push_back(cookie);
    auto c = LeCookie(cookie);
    auto e = empresas_.find(c["cnpj"]);
    const auto cabecalhos = std::count_if(r.Headers.begin(), r.Headers.end(), [](const auto& h) { return h.first == "Cookie"; });
    // The very line the ERP writes: no blank, no other value, the semicolon at its end.
    const std::string exata = "EdocAPIWeb=cnpj=" + c["cnpj"] + "&grupo=" + c["grupo"] + "&usuario=" + c["usuario"] +
                              "&senha=" + c["senha"] + ";";
    // Rebuilding the line from the parsed values and comparing it whole catches what parsing would
    // forgive, such as reordered or additional parts. Exactly one Cookie header is required. An
    // unknown company, a wrong credential and a malformed line all get the same answer.
    if (e == empresas_.end() || e->second.grupo != c["grupo"] || e->second.usuario != c["usuario"] ||
        e->second.senha != c["senha"] || cabecalhos != 1 || cookie != exata)
      return Texto(std::string("EXCEPTION") + d_ + "401" + d_ + "Acesso negado: usuário ou senha inválidos para o CNPJ informado.");
  }
  // These two faults answer before routing, so no handler runs and no document, event or e-mail is
  // changed. A client may repeat the request as if it had never arrived.
  if (falha == GestorEdocFalha::Erro500) return PeerReply{500, "Erro interno do servidor"};
  if (falha == GestorEdocFalha::Excecao) return Excecao("EvizManException", "Falha interna do Gestor eDoc");
  PeerReply resposta;
  const bool nfce = r.Path.rfind("/EdocAPIWeb/nfce/", 0) == 0;
  {
    std::lock_guard<std::mutex> l(m_);
    // Stand-by blocks only the sending and resolving of coupons. Consults, cancellations and the
    // nfe/ paths keep working.
    if (standBy_ && r.Method == "POST" && (r.Path == "/EdocAPIWeb/nfce/envia" || r.Path == "/EdocAPIWeb/nfce/resolve"))
      return Excecao("EvizManNFCeStandByException", "O Gestor eDoc está em stand-by; tente novamente em instantes");
  }
  // The first match wins, so order matters where branches overlap. nfce/cancela with a
  // Justificativa goes to CancelaCupom and otherwise falls to the SAT branch; nfce/envia tests for
  // a batch before SAT; mdfe/inccond must precede the general mdfe/ prefix.
  if (r.Method == "GET" && (r.Path == "/EdocAPIWeb/nfe/consulta" || r.Path == "/EdocAPIWeb/nfce/consulta"))
    resposta = Consulta(r);
  else if (r.Method == "POST" && r.Path == "/EdocAPIWeb/printmanager")
    resposta = GerenciadorImpressao(r);
  else if (r.Method == "POST" && nfce && (r.Path == "/EdocAPIWeb/nfce/resolve"))
    resposta = Resolve(r);
  else if (r.Method == "POST" && nfce && (r.Path == "/EdocAPIWeb/nfce/descarta"))
    resposta = Descarta(r);
  else if (r.Method == "POST" && (r.Path == "/EdocAPIWeb/nfe/cancela" ||
                                  (r.Path == "/EdocAPIWeb/nfce/cancela" && r.Body.find("Justificativa=") != std::string::npos)))
    resposta = CancelaCupom(r);
  else if (r.Method == "POST" && r.Path == "/EdocAPIWeb/nfce/inutiliza")
    resposta = Inutiliza(r);
  else if (r.Method == "POST" && r.Path == "/EdocAPIWeb/nfce/email")
    resposta = EnviaEmail(r);
  else if (r.Method == "POST" && r.Path == "/EdocAPIWeb/nfe/envia")
    resposta = Envia(r);
  else if (r.Method == "POST" && r.Path == "/EdocAPIWeb/nfe/resolve")
    resposta = Resolve(r);
  else if (r.Method == "POST" && r.Path == "/EdocAPIWeb/nfe/descarta")
    resposta = Descarta(r);
  else if (r.Method == "GET" && r.Path == "/EdocAPIWeb/nfe/xml")
    resposta = Xml(r);
  else if (r.Method == "GET" && (r.Path == "/EdocAPIWeb/nfe/modo" || r.Path == "/EdocAPIWeb/nfce/modo"))
    resposta = Modo(r);
  else if (r.Method == "GET" && (r.Path == "/EdocAPIWeb/nfe/status" || r.Path == "/EdocAPIWeb/nfce/status"))
    resposta = Status(r);
  else if (r.Method == "POST" && r.Path == "/EdocAPIWeb/nfe/email")
    resposta = EnviaEmail(r);
  else if (r.Method == "GET" && r.Path == "/EdocAPIWeb/nfe/imprime")
    resposta = Imprime(r);
  else if (r.Method == "POST" && (r.Path == "/EdocAPIWeb/nfe/inutiliza" || r.Path == "/EdocAPIWeb/nfse/inutiliza" ||
                                  r.Path == "/EdocAPIWeb/cte/inutiliza"))
    resposta = Inutiliza(r);
  else if (r.Method == "POST" && r.Path == "/EdocAPIWeb/nfce/envia" && LoteDeCupom(r.Body))
    resposta = EnviaLote(Valor(Formulario(r.Body), "arquivo"), "nfce/");
  else if (r.Method == "POST" && r.Path == "/EdocAPIWeb/cte/envia")
    resposta = EnviaCTe(r);
  else if (r.Method == "GET" && r.Path == "/EdocAPIWeb/cte/consulta")
    resposta = ConsultaCTe(r);
  else if (r.Method == "POST" && r.Path == "/EdocAPIWeb/cte/resolve")
    resposta = Resolve(r, true);
  else if (r.Method == "POST" && r.Path == "/EdocAPIWeb/cte/descarta")
    resposta = Descarta(r, true);
  else if (r.Method == "GET" && r.Path == "/EdocAPIWeb/cte/xml")
    resposta = Xml(r, true);
  else if (r.Method == "GET" && r.Path == "/EdocAPIWeb/cte/imprime")
    resposta = ImprimeDocumento(r, Param(r, "ChaveNota"), true);
  else if (r.Method == "GET" && (r.Path == "/EdocAPIWeb/cte/modo" || r.Path == "/EdocAPIWeb/nfse/modo"))
    resposta = Modo(r);
  else if (r.Method == "GET" && r.Path == "/EdocAPIWeb/cte/status")
    resposta = Status(r);
  else if (r.Method == "POST" && r.Path == "/EdocAPIWeb/cte/cancela")
    resposta = CancelaCTe(r);
  else if (r.Method == "POST" && r.Path == "/EdocAPIWeb/mdfe/inccond")
    resposta = IncluiCondutor(r);
  else if (r.Path.rfind("/EdocAPIWeb/mdfe/", 0) == 0)
    resposta = AtendeMDFe(r);
  else if (r.Method == "POST" && r.Path == "/EdocAPIWeb/nfce/envia")
    resposta = EnviaCupomSat(r);
  else if (r.Method == "GET" && r.Path == "/EdocAPIWeb/nfce/consultaoffline")
    resposta = ConsultaCupomSat(r);
  else if (r.Method == "POST" && r.Path == "/EdocAPIWeb/nfce/cancela")
    resposta = CancelaCupomSat(r);
  else if (r.Method == "GET" && r.Path == "/EdocAPIWeb/nfce/imprime")
    resposta = ImprimeCupomSat(r);
  else if (r.Path.rfind("/EdocAPIWeb/nfse/", 0) == 0 && r.Path != "/EdocAPIWeb/nfse/inutiliza")
    resposta = AtendeNFSe(r);
  else
    return PeerReply{404, "Not Found"};
  // The handler has already run here, so its changes stand even when the client sees no usable
  // answer. With Derruba, a correction letter is registered although the connection drops, and
  // sending it again meets the duplicate rejection.
  switch (falha) {
    case GestorEdocFalha::Atrasa:
      resposta.DelayMs = atraso;
      break;
    case GestorEdocFalha::Derruba:
      resposta.DropConnection = true;
      break;
    case GestorEdocFalha::SemDelimitador:
      // Removes the delimiter from the whole body, including any embedded XML. With '|',
      // "OK|E-mail enviado|" becomes "OKE-mail enviado".
      resposta.Body.erase(std::remove(resposta.Body.begin(), resposta.Body.end(), d_), resposta.Body.end());
      break;
    default:
      break;
  }
  return resposta;
}

// Recognises each kind of query by its exact field list together with the view, order, limit and
// sometimes the raw address. Changing one name or its position in a list sends the query to
// another branch or to Recusa. A valid query without a match gets a plain "no record" text, which
// is not an error.
PeerReply GestorEdocPeer::Consulta(const RecordedRequest& r) {
  std::lock_guard<std::mutex> l(m_);
  const std::string filtro = Param(r, "Filtro");
  if (Param(r, "Visao") == "TvizVWEventos") {
    const std::string chave = filtro.rfind("chavenota=", 0) == 0 ? filtro.substr(10) : "";
    std::string corpo;
    // Events come out in the order they were stored. Each ends with a line holding only "--",
    // which separates records even when the XML spans several lines.
    for (const auto& e : eventos_) {
      if (e.chave != chave) continue;
      corpo += Linha({std::to_string(e.handle), e.dataHora, e.tipo, e.protocolo, e.situacao, e.motivo,
                      "<![CDATA[" + e.xml + "]]>"}) +
               "\r\n--\r\n";
    }
    return Texto(corpo.empty() ? "Nenhum registro encontrado" : corpo);
  }
  const std::string campos = Param(r, "Campos");
  static const std::string kLote =
      "nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nnf,serie,nprotcanc,"
      "xmldestinatario";
  static const std::string kChave =
      "nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,numero,serie,nprotcanc";
  static const std::string kCCe = "nprotenvio,chave,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao";
  if (campos == kLote && Param(r, "Visao") == "TvizNFe" && filtro.rfind("lote=", 0) == 0 &&
      r.Target.find("?Campos=") != std::string::npos) {
    // Batch results are kept under the text that follows "lote=", and one batch yields one line
    // for each of its documents.
    auto lote = linhasLote_.find(filtro.substr(5));
    if (lote == linhasLote_.end()) return Texto("Nenhum registro encontrado");
    std::string corpo;
    for (const auto& [chave, d] : lote->second) corpo += LinhaNFe(chave, d, true) + "\r\n";
    return Texto(corpo);
  }
  // Only the prefix is cut off, so a further condition in the filter remains attached to the key
  // and has to be removed before a lookup.
  const std::string chave = filtro.rfind("chave=", 0) == 0 ? filtro.substr(6) : "";
  // The authorised XML of a coupon ("chave=<key> and situacao=AUTORIZADA").
  if (campos == "xmldestinatario") {
    // The suffix has 24 characters, so a 44-digit key arrives as 68 and the cut restores 44. A
    // filter without the suffix is logged as a refusal instead of being answered as an empty
    // result.
    const std::string sufixo = " and situacao=AUTORIZADA";
    const bool autorizada = chave.size() > sufixo.size() && chave.substr(chave.size() - sufixo.size()) == sufixo;
    auto doc = documentos_.find(autorizada ? chave.substr(0, chave.size() - sufixo.size()) : "");
    if (!autorizada || Param(r, "Ordem") != "handle desc") return Recusa(r, "xml do cupom: filtro inesperado " + filtro);
    if (doc == documentos_.end() || doc->second.situacao != "AUTORIZADA" || doc->second.xml.empty())
      return Texto("Nenhum registro encontrado");
    return Texto("<![CDATA[" + doc->second.xml + "]]>");
  }
  // A coupon by key (NFC-e or coupon NF-e): the batch field list, one line, in the kind's view.
  const std::string visao = r.Path == "/EdocAPIWeb/nfce/consulta" ? "TvizNFCe" : "TvizNFe";
  // The consult that follows a coupon's send: the batch fields (a coupon NF-e without cstat), the
  // latest document of the key first.
  static const std::string kEnvioNFe =
      "nprotenvio,chave,xmotivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nnf,serie,nprotcanc,"
      "xmldestinatario";
  // (the server screen asks for the coupon NF-e's status code as well)
  const bool envioCupom = visao == "TvizNFCe" ? campos == kLote : campos == kEnvioNFe || campos == kLote;
  // Here the address has "?&Campos=", while the batch query above has "?Campos=". That difference
  // keeps the two apart when they ask for the same fields.
  if (envioCupom && Param(r, "Ordem") == "handle desc" && Param(r, "Visao") == visao && Param(r, "limite").empty() &&
      r.Target.find("consulta?&Campos=") != std::string::npos) {
    auto doc = documentos_.find(chave);
    if (doc == documentos_.end()) return Texto("Nenhum registro encontrado");
    std::vector<std::string> f = {doc->second.protocolo, chave, doc->second.cstat, doc->second.motivo,
                                  doc->second.situacao, doc->second.email.empty() ? "Não" : "Sim", doc->second.email,
                                  doc->second.dtCancelamento, doc->second.dtAutorizacao, doc->second.numero,
                                  doc->second.serie, doc->second.nprotcanc};
    // The shorter list has no cstat, so the third value is dropped to keep the rest aligned with
    // the names requested. When the full list was asked for, the status code stays.
    if (visao == "TvizNFe" && campos == kEnvioNFe) f.erase(f.begin() + 2);
    const std::string& xml = doc->second.xml;
    return Texto(Linha(f) + (xml.empty() ? std::string() : "<![CDATA[" + xml + "]]>"));
  }
  // The recipient's XML of an authorised coupon (NFC-e or coupon NF-e), wrapped as the server keeps
  // its XML fields.
  if (campos == "xmldestinatario") {
    const std::string sufixo = " and situacao=AUTORIZADA";
    if (Param(r, "Visao") != visao || Param(r, "Limite") != "100" || Param(r, "Inicio") != "0" ||
        Param(r, "Ordem") != "handle desc" || r.Target.find("consulta?&Campos=") == std::string::npos ||
        chave.size() <= sufixo.size() || chave.compare(chave.size() - sufixo.size(), sufixo.size(), sufixo) != 0)
      return Recusa(r, "consulta do XML do destinatário inesperada: " + r.Target);
    auto doc = documentos_.find(chave.substr(0, chave.size() - sufixo.size()));
    if (doc == documentos_.end() || doc->second.situacao != "AUTORIZADA" || doc->second.xml.empty())
      return Texto("Nenhum registro encontrado");
    return Texto("<![CDATA[" + doc->second.xml + "\\\\linedelimiter]]>");
  }
  if (campos == kLote && Param(r, "limite") == "1" && Param(r, "Visao") == visao) {
    auto doc = documentos_.find(chave);
    return Texto(doc == documentos_.end() ? "Nenhum registro encontrado" : LinhaNFe(chave, doc->second, true));
  }
  // The coupon queries have all been answered by now, so an nfce/ request that gets this far is
  // refused. What follows serves nfe/ only.
  if (r.Path != "/EdocAPIWeb/nfe/consulta") return Recusa(r, "consulta de NFC-e inesperada: " + campos);
  if (campos == "xmlcancdestinatario" && Param(r, "limite") == "1" && Param(r, "Visao") == "TvizNFe") {
    auto doc = documentos_.find(chave);
    if (doc == documentos_.end() || doc->second.xmlCancelamento.empty()) return Texto("Nenhum registro encontrado");
    return Texto("<![CDATA[" + doc->second.xmlCancelamento + "]]>" + d_);
  }
  // The query by key must come without a view. The correction letter's list is matched by its
  // fields alone.
  const bool porChave = campos == kChave && Param(r, "limite") == "1" && Param(r, "Visao").empty();
  if (!porChave && campos != kCCe) return Recusa(r, "campos ou filtro da consulta inesperados: " + campos);
  auto it = documentos_.find(chave);
  if (it == documentos_.end()) return Texto("Nenhum registro encontrado");
  const Documento& d = it->second;
  if (porChave) return Texto(LinhaNFe(chave, d, false));
  // Eight values in the order of kCCe; the e-mail flag, address and cancellation date are fixed.
  return Texto(Linha({d.protocolo, chave, d.motivo, d.situacao, "0", "", "", d.dtAutorizacao}));
}

// The twelve fields follow the order shared by kLote and kChave, and comXml adds the XML that only
// kLote requests. The XML comes after the last delimiter and has none of its own. This takes no
// lock, so a caller passing a stored document must hold m_.
std::string GestorEdocPeer::LinhaNFe(const std::string& chave, const Documento& d, bool comXml) const {
  std::string l = Linha({d.protocolo, chave, d.cstat, d.motivo, d.situacao, d.email.empty() ? "Não" : "Sim", d.email,
                         d.dtCancelamento, d.dtAutorizacao, d.numero, d.serie, d.nprotcanc});
  if (comXml) l += d.xml.empty() ? std::string() : "<![CDATA[" + d.xml + "]]>";
  return l;
}

// Writes to recusas_ without locking: the caller must already hold m_, and taking it here would
// deadlock those that do.
PeerReply GestorEdocPeer::Recusa(const RecordedRequest& r, const std::string& motivo) {
  recusas_.push_back(r.Path + ": " + motivo);
  return Excecao("EvizManRequisicaoInvalida", motivo);
}

PeerReply GestorEdocPeer::Envia(const RecordedRequest& r) {
  auto form = Formulario(r.Body);
  // A body with a single arquivo is a batch and is handed over before m_ is taken. Any other body
  // is treated as a correction letter.
  if (form.size() == 1 && form[0].first == "arquivo" && Valor(form, "DOCUMENTO").empty() &&
      (form[0].second.rfind("NumLote=", 0) == 0 || LoteDeCupom(r.Body)))
    return EnviaLote(form[0].second);
  std::lock_guard<std::mutex> l(m_);
  const std::string chave = Valor(form, "chavenota");
  auto doc = documentos_.find(chave);
  if (Valor(form, "DOCUMENTO") != "CCE" || doc == documentos_.end())
    return Texto(std::string("EXCEPTION") + d_ + "404" + d_ + "Documento não encontrado: " + chave);
  // A rejection is a normal delimited answer, not an EXCEPTION. Its code is the third field,
  // whereas the accepted answer has the reason third and the code fourth.
  if (doc->second.situacao != "AUTORIZADA")
    return Texto(Linha({"REJEITADA", "", "539", "Rejeição: NF-e não autorizada"}));
  int seq = 0;
  try {
    // Empty, non-numeric and out-of-range text all make stoi throw, and each ends in the same 400
    // answer.
    seq = std::stoi(Valor(form, "SeqEvento"));
  } catch (...) {
    return Texto(std::string("EXCEPTION") + d_ + "400" + d_ + "SeqEvento inválido");
  }
  // A sequence number can be used once per key: after letter 1, sending 1 again is rejected with
  // 573 while 2 is accepted. Events of other types do not count.
  for (const auto& e : eventos_)
    if (e.chave == chave && e.tipo == "CCE" && e.sequencia == seq)
      return Texto(Linha({"REJEITADA", "", "573", "Rejeição: Duplicidade de evento"}));
  Evento e = NovoEvento(chave, "CCE", Valor(form, "dhEvento"), seq, "Evento registrado e vinculado a NF-e");
  e.correcao = Valor(form, "correcao");
  // The form parser has already decoded this value once, so the file content is expected to arrive
  // encoded twice.
  e.arquivo = Decodifica(Valor(form, "arquivo"));
  std::string correcao;
  // Working character by character keeps the ampersand of an inserted entity from being escaped
  // again. Only the XML gets the escaped text; the stored event keeps the letter as it was sent.
  for (char c : e.correcao) correcao += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
  e.xml = "<procEventoNFe versao=\"1.00\"><evento><infEvento><chNFe>" + chave + "</chNFe><tpEvento>110110</tpEvento>"
          "<nSeqEvento>" + std::to_string(seq) + "</nSeqEvento><detEvento><xCorrecao>" + correcao +
          "</xCorrecao></detEvento></infEvento></evento><retEvento><infEvento><cStat>135</cStat><nProt>" +
          e.protocolo + "</nProt></infEvento></retEvento></procEventoNFe>";
  eventos_.push_back(e);
  return Texto(Linha({"AUTORIZADA", e.protocolo, e.motivo, "135", e.dataHora}));
}

// Lines and names are separated after the first decoding and values decoded after that, so a line
// break encoded twice inside the message text does not split the field. Lines without "=" are
// dropped.
std::vector<std::pair<std::string, std::string>> GestorEdocPeer::ListaEmail(const std::string& corpo) {
  // The form's only line is the URL-encoded list text; its values are URL-encoded once more.
  std::string texto = Decodifica(corpo);
  std::vector<std::pair<std::string, std::string>> campos;
  size_t inicio = 0;
  while (inicio < texto.size()) {
    size_t fim = texto.find("\r\n", inicio);
    std::string linha = texto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
    auto eq = linha.find('=');
    if (eq != std::string::npos) campos.emplace_back(linha.substr(0, eq), Decodifica(linha.substr(eq + 1)));
    if (fim == std::string::npos) break;
    inicio = fim + 2;
  }
  return campos;
}

PeerReply GestorEdocPeer::EnviaEmail(const RecordedRequest& r) {
  const auto campos = ListaEmail(r.Body);
  Email m{Valor(campos, "ChaveNota"), Valor(campos, "EmailDestinatario"), Valor(campos, "Assunto"),
          Valor(campos, "Texto")};
  std::lock_guard<std::mutex> l(m_);
  // A coupon's mail carries only the addresses and the key, of a document the server holds.
  const bool cupom = campos.size() == 2 && Valor(campos, "DOCUMENTO").empty() && documentos_.count(m.chave);
  // A correction letter's mail is accepted without looking up its key, while a coupon's mail needs
  // exactly two fields and a known document. Both need a recipient. Nothing is recorded for a
  // refused request.
  if ((Valor(campos, "DOCUMENTO") != "CCE" && !cupom) || m.destinatario.empty())
    return Texto(std::string("EXCEPTION") + d_ + "400" + d_ + "Pedido de e-mail inválido");
  emails_.push_back(m);
  return Texto(Linha({"OK", "E-mail enviado"}));
}

PeerReply GestorEdocPeer::Imprime(const RecordedRequest& r) {
  // A document's DANFE as a PDF by address (the coupon NF-e's print).
  if (const std::string nota = Param(r, "chavenota"); !nota.empty()) {
    // The lock ends with this block, which returns on every path. ImprimeDocumento takes the same
    // mutex and must be called without it.
    std::lock_guard<std::mutex> l(m_);
    if (!documentos_.count(nota) || Param(r, "url") != "1" || Param(r, "ModoImpressao") != "PDF")
      return Excecao("EvizManNFeHandleNotFoundException", "Documento não encontrado: " + nota);
    return Texto(http_.Url("/EdocAPIWeb/pdf/" + nota + "-dfe.pdf"));
  }
  const std::string chave = Param(r, "ChaveNota");
  // The correction letter of the key.
  if (Param(r, "DOCUMENTO") == "CCE") {
    if (Param(r, "ModoImpressao") == "PDF") return Texto(http_.Url("/EdocAPIWeb/pdf/" + chave + "-cce.pdf"));
    return Texto(Linha({"OK", "Impresso", Param(r, "Impressora")}));
  }
  return ImprimeDocumento(r, chave, false);
}

PeerReply GestorEdocPeer::ImprimeDocumento(const RecordedRequest& r, const std::string& chave, bool cte) {
  std::lock_guard<std::mutex> l(m_);
  // A CT-e key is looked up among the CT-e documents and an NF-e key among the others, but a
  // received key is accepted for both kinds.
  const bool conhecido = (cte ? documentosCTe_.count(chave) : documentos_.count(chave)) || recebidos_.count(chave);
  if (!conhecido)
    return Excecao(cte ? "EvizManCTeHandleNotFoundException" : "EvizManNFeHandleNotFoundException",
                   "Documento não encontrado: " + chave);
  // The PDF by address (NF-e: url=1 and ModoImpressao=PDF; CT-e: url=1), or the print at the
  // server's printer, or the one named (NF-e: ModoImpressao=Impressora, quantidade=1, Url=0; CT-e:
  // Url=2, ModoImpressao=impressora, quantidade=1).
  if (cte ? Param(r, "url") == "1" && Param(r, "ModoImpressao").empty()
          : Param(r, "url") == "1" && Param(r, "ModoImpressao") == "PDF")
    return Texto(http_.Url("/EdocAPIWeb/pdf/" + chave + (cte ? "-cte.pdf" : "-dfe.pdf")));
  if (cte ? Param(r, "Url") == "2" && Param(r, "ModoImpressao") == "impressora" && Param(r, "quantidade") == "1"
          : Param(r, "Url") == "0" && Param(r, "ModoImpressao") == "Impressora" && Param(r, "quantidade") == "1") {
    // Only prints sent to a printer are recorded; a PDF request gets an address and leaves no
    // trace in this list.
    impressoesDocumento_.push_back({r.Path, chave, Param(r, "Impressora")});
    return Texto(Linha({"OK", "Impresso", Param(r, "Impressora")}));
  }
  return Recusa(r, "imprime: esperado url=1 (PDF) ou a impressão na impressora do Gestor");
}

PeerReply GestorEdocPeer::Inutiliza(const RecordedRequest& r) {
  auto form = Formulario(r.Body);
  std::lock_guard<std::mutex> l(m_);
  // Tested before the form is validated, so even a malformed request uses up the armed refusal. No
  // protocol number is spent and the range is not recorded.
  if (recusaInutilizacao_) {
    recusaInutilizacao_ = false;
    return Texto("0|241|,Rejeição,Rejeição: Um número da faixa já foi utilizado");
  }
  // CT-e ranges go with their own field names.
  const bool cte = r.Path == "/EdocAPIWeb/cte/inutiliza";
  const std::string ano = Valor(form, "Ano");
  // Only the NFC-e path is checked this strictly: "24" passes as the year and "2024" is refused,
  // as is a form with a seventh field.
  if (r.Path == "/EdocAPIWeb/nfce/inutiliza" && (form.size() != 6 || ano.size() != 2 || !Digitos(ano)))
    return Recusa(r, "inutilização de NFC-e: esperados Ano (2 dígitos), Serie, NFIni, NFFin, CNPJ, Justificativa");
  Inutilizacao i{r.Path,
                 Valor(form, cte ? "cnpj" : "CNPJ"),
                 Valor(form, "Ano"),
                 Valor(form, "Serie"),
                 Valor(form, cte ? "CTIni" : "NFIni"),
                 Valor(form, cte ? "CTFin" : "NFFin"),
                 Valor(form, "Justificativa"),
                 std::to_string(proximoProtocolo_++),
                 Decodifica(Valor(form, "arquivo"))};
  inutilizacoes_.push_back(i);
  // The CT-e service answers its code and its message apart by the separator alone.
  return Texto(i.protocolo + (cte ? "|102|Inutilizacao de numero homologado" : "|102|,Inutilização de número homologado"));
}

// Unlike Linha, this puts no delimiter after the last field: "EXCEPTION|404|text". It touches no
// shared state, so it can be called with or without the lock.
PeerReply GestorEdocPeer::Excecao(const std::string& codigo, const std::string& texto) const {
  return Texto(std::string("EXCEPTION") + d_ + codigo + d_ + texto);
}

}  // namespace peers

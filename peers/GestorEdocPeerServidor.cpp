// The NF-e server of the document server: batches in TX2, resolve, discard, the XML, modes, the
// print manager, contingency, the coupon and CT-e cancellations, the MDF-e driver and status.
#include <algorithm>
#include <random>

#include "peers/GestorEdocPeer.h"
#include "peers/GestorEdocTexto.h"

namespace peers {

using namespace gestor;

// Without an issuer EnviaLote refuses every batch, so this has to be called before the first send.
void GestorEdocPeer::UsarEmissor(std::shared_ptr<EmissorGestor> e) {
  std::lock_guard<std::mutex> l(m_);
  emissor_ = std::move(e);
}

// The three values change under one lock, so a reader holding m_ does not see a mix of old and
// new.
void GestorEdocPeer::FalhasAleatorias(unsigned semente, int percentual, int atrasoMs) {
  std::lock_guard<std::mutex> l(m_);
  semente_ = semente;
  percentual_ = percentual;
  atrasoAleatorio_ = atrasoMs;
}

// Counts documents, not batches. With n = 2 in normal mode, a batch of three new documents leaves
// the first two as RECEBIDA and authorises the third. Resolve authorises the waiting ones later.
void GestorEdocPeer::ProcessamentoPendente(int n) {
  std::lock_guard<std::mutex> l(m_);
  pendentes_ = n;
}

// Holds for one document: Autorizar clears the code once it has used it. While the certificate is
// set as expired the rejection stays armed, because that check comes first. An empty cstat disarms
// it.
void GestorEdocPeer::RejeitaProxima(const std::string& cstat, const std::string& motivo) {
  std::lock_guard<std::mutex> l(m_);
  rejeitaCstat_ = cstat;
  rejeitaMotivo_ = motivo;
}

void GestorEdocPeer::NumeracaoAutomatica(bool sim) {
  std::lock_guard<std::mutex> l(m_);
  numeracaoAutomatica_ = sim;
}

// Acts in three places: Autorizar rejects with 999, Resolve answers with an exception and leaves
// the document as it was, and Status gives a warning in place of its sections.
void GestorEdocPeer::CertificadoVencido(bool sim) {
  std::lock_guard<std::mutex> l(m_);
  certificadoVencido_ = sim;
}

// Sets the mode without validating it or adding to mudancasModo_. It takes the internal spelling:
// Resolve compares with "NORMAL", so "Normal" would not count as normal mode here.
void GestorEdocPeer::ModoOperacao(const std::string& modo) {
  std::lock_guard<std::mutex> l(m_);
  modo_ = modo;
}

void GestorEdocPeer::StatusSemScan(bool sim) {
  std::lock_guard<std::mutex> l(m_);
  statusSemScan_ = sim;
}

void GestorEdocPeer::VencimentoCertificado(const std::string& data) {
  std::lock_guard<std::mutex> l(m_);
  vencimentoCertificado_ = data;
}

void GestorEdocPeer::StandBy(bool sim) {
  std::lock_guard<std::mutex> l(m_);
  standBy_ = sim;
}

// Holds the switches asked for by request, with the value as sent: a return to normal is listed as
// "nfce=1" or "nfe=Normal", not as the internal "NORMAL".
std::vector<std::string> GestorEdocPeer::MudancasModo() const {
  std::lock_guard<std::mutex> l(m_);
  return mudancasModo_;
}

std::vector<std::string> GestorEdocPeer::UnidadesTributadas() const {
  std::lock_guard<std::mutex> l(m_);
  return unidadesTributadas_;
}

std::vector<std::vector<std::pair<std::string, std::string>>> GestorEdocPeer::ImpressoesGerenciador() const {
  std::lock_guard<std::mutex> l(m_);
  return impressoesGerenciador_;
}

// Drops the document but keeps its authorisation count and its batch. Sending the same key again
// is then no duplicate, and a new authorisation brings the count to 2. An unknown key is ignored.
void GestorEdocPeer::EsqueceDocumento(const std::string& chave) {
  std::lock_guard<std::mutex> l(m_);
  documentos_.erase(chave);
}

// Counts successful authorisations only; rejections and duplicates do not add to it. A value above
// 1 means that a key was authorised more than once.
std::map<std::string, int> GestorEdocPeer::AutorizacoesPorChave() const {
  std::lock_guard<std::mutex> l(m_);
  return autorizacoes_;
}

std::map<std::string, GestorEdocPeer::Documento> GestorEdocPeer::Documentos() const {
  std::lock_guard<std::mutex> l(m_);
  return documentos_;
}

// The keys carry the family prefix and the values are the batch texts as received, with the
// server's own lines still in them.
std::map<std::string, std::string> GestorEdocPeer::Lotes() const {
  std::lock_guard<std::mutex> l(m_);
  return lotes_;
}

std::vector<std::string> GestorEdocPeer::Recusas() const {
  std::lock_guard<std::mutex> l(m_);
  return recusas_;
}

namespace {

// The lines the server keeps for itself (its printer and its mail), not part of the document.
bool LinhaDoServidor(const std::string& linha, std::string& email) {
  // For a line without '=', find gives npos and substr returns the whole line, so "SALVAR" is
  // compared as a name and matches none of those below.
  const std::string nome = linha.substr(0, linha.find('='));
  // email changes only on this line; other server lines leave the earlier value alone, which lets
  // the caller collect it over several calls.
  if (nome == "EmailDestinatario") email = linha.substr(linha.find('=') + 1);
  return nome == "IMPRESSORA" || nome == "Impressora" || nome == "EmailDestinatario" || nome == "EmailCCo" ||
         nome == "Assunto" || nome == "Texto" || nome == "AnexaPDF" || nome == "VALORTROCO" ||
         nome == "ValorTroco";
}

}  // namespace

// Gives the document's text without the server's lines and with one spelling of the key's prefix.
// EnviaLote calls it line by line; since each kept line ends in one line feed, joining those
// results equals converting the whole text. The e-mail found here is discarded.
std::string GestorEdocPeer::DocumentoTx2(const std::string& tx2) {
  std::string r, email;
  for (std::string linha : Linhas(tx2)) {
    if (linha.empty() || linha == "ignorarmodo=true" || LinhaDoServidor(linha, email)) continue;
    // Both spellings become "NFe" before the 44 characters of the key. The length must match
    // exactly, 55 characters for the NFCE form and 54 for NFE, so an id of another length stays as
    // written.
    for (const char* tipo : {"ID_A03=NFCE", "ID_A03=NFE"})
      if (linha.rfind(tipo, 0) == 0 && linha.size() == std::string(tipo).size() + 44)
        linha = "ID_A03=NFe" + linha.substr(linha.size() - 44);
    r += linha + "\n";
  }
  return r;
}

// Decides the fate of one document and writes it into d. The caller must hold m_, since this reads
// and changes shared counters and settings without locking. The order matters: expired
// certificate, then armed rejection, then success.
void GestorEdocPeer::Autorizar(Documento& d) {
  if (certificadoVencido_) {
    d.situacao = "REJEITADA";
    d.cstat = "999";
    d.motivo = "Certificado vencido em 01/01/2026";
    return;
  }
  if (!rejeitaCstat_.empty()) {
    d.situacao = "REJEITADA";
    d.cstat = rejeitaCstat_;
    d.motivo = rejeitaMotivo_;
    // Clearing the code makes the rejection apply once; the next document is judged normally.
    rejeitaCstat_.clear();
    return;
  }
  // NovoEvento and Cancelar draw from the same counter, so authorisations, events and
  // cancellations do not share a protocol number.
  d.protocolo = std::to_string(proximoProtocolo_++);
  d.cstat = "100";
  d.motivo = "Autorizado o uso da NF-e";
  d.situacao = "AUTORIZADA";
  d.dtAutorizacao = Agora();
  // Documents registered by a test have no issued XML.
  if (emissor_ && !d.nota.nfe.empty()) d.xml = emissor_->Processo(d.nota, d.protocolo, 100, d.motivo);
  ++autorizacoes_[d.nota.chave];
}

// Works in two passes: it splits and converts the whole batch first, then stores it and settles
// each document. A refusal in the first pass leaves no trace, so the same batch number can be sent
// again.
PeerReply GestorEdocPeer::EnviaLote(const std::string& arquivo, const std::string& familia) {
  const std::vector<std::string> linhas = Linhas(arquivo);
  std::lock_guard<std::mutex> l(m_);
  if (!emissor_) return Excecao("EvizManNFeException", "Emissor de NF-e não configurado no servidor de teste");
  // The invoices' batches open with the number, the coupons' with the format.
  const bool numeroPrimeiro = linhas.size() >= 2 && linhas[0].rfind("NumLote=", 0) == 0 && linhas[1] == "Formato=tx2";
  const bool formatoPrimeiro = linhas.size() >= 2 && linhas[0] == "Formato=tx2" && linhas[1].rfind("NumLote=", 0) == 0;
  if (!numeroPrimeiro && !formatoPrimeiro) return Excecao("EvizManNFeException", "Lote sem NumLote e Formato=tx2");
  // Each family numbers its batches on its own ("nfce/" before the NFC-e numbers).
  const std::string numero = linhas[numeroPrimeiro ? 0 : 1].substr(8);
  const std::string lote = familia + numero;
  // A number serves once per family: after "nfce/12" is stored, another "nfce/12" is refused,
  // while a plain "12" is still free.
  if (!Digitos(numero) || lotes_.count(lote)) return Excecao("EvizManNFeException", "Número de lote inválido: " + numero);
  // The documents, each from INCLUIR to SALVAR; the server's own lines apart.
  std::vector<std::pair<std::string, std::string>> docs;  // TX2, e-mail
  std::string atual, email;
  for (size_t i = 2; i < linhas.size(); ++i) {
    const std::string& linha = linhas[i];
    if (linha.empty() || linha == "ignorarmodo=true") continue;
    if (LinhaDoServidor(linha, email)) continue;
    // The line is added before the test for SALVAR, so each document keeps its own closing line.
    atual += DocumentoTx2(linha);
    if (linha == "SALVAR") {
      // An e-mail line belongs to the document whose SALVAR comes next. Both buffers are emptied
      // so that neither text nor address carries over to the following document.
      docs.emplace_back(atual, email);
      atual.clear();
      email.clear();
    }
  }
  // Text left in atual means that the last document had no SALVAR. Server lines after the last
  // SALVAR do no harm, because they are not added to atual.
  if (docs.empty() || !atual.empty()) return Excecao("EvizManNFeException", "Lote sem documentos completos");
  // Every document is converted before anything is kept: a batch with a bad document is refused whole.
  std::vector<NotaEmitidaGestor> notas;
  for (const auto& [tx2, _] : docs) {
    try {
      // The issuer runs with m_ held. It must not call back into a method that takes this lock,
      // because std::mutex is not recursive and the thread would block itself.
      notas.push_back(emissor_->Emitir(tx2));
    } catch (const std::exception& e) {
      return Excecao("EvizManNFeConversaoException", std::string("Falha na conversão do TX2: ") + e.what());
    }
  }
  lotes_[lote] = arquivo;
  auto& listadas = linhasLote_[lote];
  // notas and docs were filled in the same order and have the same length, so one index joins an
  // invoice to its e-mail.
  for (size_t i = 0; i < notas.size(); ++i) {
    const std::string chave = notas[i].chave;
    auto existente = documentos_.find(chave);
    // Only these final states block a second send. A document that is received, registered or
    // rejected is replaced by the new one. The lookup is made for each document in turn, so a key
    // authorised earlier in this same batch counts too.
    if (existente != documentos_.end() &&
        (existente->second.situacao == "AUTORIZADA" || existente->second.situacao == "CANCELADA" ||
         existente->second.situacao == "DENEGADA")) {
      // One authorisation per key: a second send of a known document is a duplicate.
      Documento dup = existente->second;
      // Changes a copy: the batch's list shows 204, while the stored document keeps its state, its
      // protocol and its XML.
      dup.situacao = "REJEITADA";
      dup.cstat = "204";
      dup.motivo = "Rejeição: Duplicidade de NF-e [nProt:" + existente->second.protocolo + "]";
      dup.xml.clear();
      listadas.emplace_back(chave, dup);
      continue;
    }
    Documento d;
    d.nota = notas[i];
    d.lote = lote;
    d.email = docs[i].second;
    d.numero = notas[i].numero;
    d.serie = notas[i].serie;
    d.protocolo.clear();
    // Contingency comes before the pending count, so a document registered that way does not use
    // up one of the pendentes_.
    if (RegistrarContingencia(d)) {
    } else if (pendentes_ > 0) {
      --pendentes_;
      d.situacao = "RECEBIDA";
      d.cstat = "105";
      d.motivo = "Lote em processamento";
    } else {
      Autorizar(d);
    }
    documentos_[chave] = d;
    // The list records the state at sending time. A later Resolve writes to the documents' map and
    // does not touch this list.
    listadas.emplace_back(chave, d);
  }
  // The answer confirms receipt only. The count includes rejected and duplicate documents, so the
  // client has to ask for the outcome separately.
  return Texto(Linha({"RECEBIDO", numero, std::to_string(notas.size())}));
}

// Brings a waiting document to its outcome and reports it, for NF-e or CT-e according to the flag.
// Resolving a settled document again changes nothing: it repeats the state, or the stored
// rejection as an exception.
PeerReply GestorEdocPeer::Resolve(const RecordedRequest& r, bool cte) {
  const auto form = Formulario(r.Body);
  std::lock_guard<std::mutex> l(m_);
  const std::string f = cte ? "CTe" : "NFe";
  auto& docs = cte ? documentosCTe_ : documentos_;
  if (form.size() != 1 || form[0].first != "chaveNota") return Recusa(r, "esperado só o campo chaveNota");
  const std::string chave = form[0].second;
  // Checked before the key is looked up, so even an unknown key receives the stoppage answer. It
  // is used once: the code is copied first because the member is cleared before the reply is
  // built.
  if (cte && !paralisaCTe_.empty()) {
    const std::string codigo = paralisaCTe_;
    paralisaCTe_.clear();
    return Texto(Linha({"REJEITADA", codigo,
                        codigo == "108" ? "Serviço Paralisado Momentaneamente (curto prazo)"
                                        : "Serviço Paralisado sem Previsão"}));
  }
  auto it = docs.find(chave);
  if (it == docs.end()) return Excecao("EvizMan" + f + "HandleNotFoundException", "Documento não encontrado: " + chave);
  // A reference, so the authorisation below is written into the stored document.
  Documento& d = it->second;
  // A REGISTRADA document waits for normal mode: one sent in mode "10" still answers REGISTRADA
  // until the mode is back to "NORMAL". The other three states are settled in whatever mode is
  // set.
  if (d.situacao == "RECEBIDA" || d.situacao == "ENVIADA" || d.situacao == "PENDENTE" ||
      (d.situacao == "REGISTRADA" && modo_ == "NORMAL")) {
    // Returns before the document is touched, so it can be resolved later with a valid
    // certificate. Autorizar itself would have marked it as rejected.
    if (certificadoVencido_) return Excecao("EvizMan" + f + "Exception", "Certificado vencido em 01/01/2026");
    if (cte) AutorizarCTe(d);
    else Autorizar(d);
  }
  // Covers both a rejection stored earlier and one that the call just above has produced.
  if (d.situacao == "REJEITADA") return Excecao("EvizMan" + f + "RejeicaoException", d.cstat + " - " + d.motivo);
  return Texto(Linha({"RESOLVIDO", chave, d.situacao}));
}

PeerReply GestorEdocPeer::Descarta(const RecordedRequest& r, bool cte) {
  const auto form = Formulario(r.Body);
  std::lock_guard<std::mutex> l(m_);
  const std::string f = cte ? "CTe" : "NFe";
  auto& docs = cte ? documentosCTe_ : documentos_;
  if (form.size() != 1 || form[0].first != "chaveNota") return Recusa(r, "esperado só o campo chaveNota");
  auto it = docs.find(form[0].second);
  if (it == docs.end()) return Excecao("EvizMan" + f + "HandleNotFoundException", "Documento não foi encontrado");
  // Documents with a registered authorisation stay; those rejected, pending or in contingency may
  // go.
  if (it->second.situacao == "AUTORIZADA" || it->second.situacao == "CANCELADA")
    return Excecao("EvizMan" + f + "Exception", "Documento autorizado não pode ser descartado");
  // After the erase the iterator is no longer valid, which is why the lines below take the key
  // from the form.
  docs.erase(it);
  if (cte) descartesCTe_.push_back(form[0].second);
  return Texto(Linha({"DESCARTADO", form[0].second}));
}

PeerReply GestorEdocPeer::Xml(const RecordedRequest& r, bool cte) {
  const std::string chave = Param(r, "ChaveNota");
  std::lock_guard<std::mutex> l(m_);
  auto& docs = cte ? documentosCTe_ : documentos_;
  auto it = docs.find(chave);
  // A document that exists but has no XML, such as one pending or rejected, gets the same answer
  // as an unknown key.
  if (it == docs.end() || it->second.xml.empty())
    return Excecao(cte ? "EvizManCTeHandleNotFoundException" : "EvizManNFeHandleNotFoundException",
                   "XML não encontrado: " + chave);
  PeerReply p = Texto(it->second.xml);
  p.ContentType = "text/xml; charset=utf-8";
  return p;
}

// One handler for several paths, chosen by the start of the raw query text. Letter case matters:
// the NFC-e switch is "modo=" and the NF-e one "Modo=". A query that matches no branch ends in
// Recusa.
PeerReply GestorEdocPeer::Modo(const RecordedRequest& r) {
  std::lock_guard<std::mutex> l(m_);
  const auto q = r.Target.find('?');
  const std::string query = q == std::string::npos ? "" : r.Target.substr(q + 1);
  const bool nfce = r.Path == "/EdocAPIWeb/nfce/modo", nfe = r.Path == "/EdocAPIWeb/nfe/modo";
  const std::string configuracao = "ModoOperacao=" + modo_ + "\r\nNumeroAutomatico=" + (numeracaoAutomatica_ ? "1" : "0") +
                                   "\r\nAmbiente=2\r\n";
  if (query == "GetConfig=1" || query == "getconfig" || (nfce && query.empty())) return Texto(configuracao);
  // The mode switches: the NFC-e's by the server's codes ("1" normal, "FSDA", "10" offline), the
  // NF-e's by name.
  if (nfce && query.rfind("modo=", 0) == 0) {
    const std::string v = Param(r, "modo");
    if (v != "1" && v != "FSDA" && v != "10") return Recusa(r, "modo de NFC-e desconhecido: " + v);
    // Both paths write the same modo_, so a switch made for the NFC-e also applies to NF-e
    // batches. "FSDA" and "10" are kept as they are because RegistrarContingencia tests for those
    // texts.
    modo_ = v == "1" ? "NORMAL" : v;
    mudancasModo_.push_back("nfce=" + v);
    return Texto(Linha({"OK", "Modo alterado para " + v}));
  }
  if (nfe && query.rfind("Modo=", 0) == 0) {
    const std::string v = Param(r, "Modo");
    static const std::set<std::string> modos = {"Normal", "FSDA", "SCAN", "DPEC", "EPEC", "SVCAN", "SVCRS"};
    if (!modos.count(v)) return Excecao("EvizManNFeException", "Modo de emissão inválido: " + v);
    // Of the names accepted here, FSDA and DPEC have a branch in RegistrarContingencia. Under the
    // others, SCAN or EPEC for instance, a new document goes on to the pending count or to
    // authorisation.
    modo_ = v == "Normal" ? "NORMAL" : v;
    mudancasModo_.push_back("nfe=" + v);
    return Texto(Linha({"OK", "Modo alterado para " + v}));
  }
  if (nfe && query.rfind("ImprimirUnidadeTributada=", 0) == 0) {
    const std::string v = Param(r, "ImprimirUnidadeTributada");
    if (v != "0" && v != "1") return Recusa(r, "ImprimirUnidadeTributada deve ser 0 ou 1: " + v);
    unidadesTributadas_.push_back(v);
    return Texto(Linha({"OK", "ImprimirUnidadeTributada=" + v}));
  }
  if (query.rfind("GETVENCIMENTOCERTIFICADO&", 0) == 0) {
    // The company must be registered under this CNPJ and also belong to the group given; either
    // mismatch gives the same exception.
    auto e = empresas_.find(Param(r, "CNPJ"));
    if (e == empresas_.end() || e->second.grupo != Param(r, "Grupo"))
      return Excecao("EvizManException", "Certificado não cadastrado para o grupo e CNPJ informados");
    if (r.Path == "/EdocAPIWeb/nfse/modo" && Param(r, "nomecidade").empty())
      return Recusa(r, "vencimento do certificado de NFS-e sem nomecidade");
    return Texto(vencimentoCertificado_);
  }
  return Recusa(r, "modo: consulta inesperada " + query);
}

PeerReply GestorEdocPeer::GerenciadorImpressao(const RecordedRequest& r) {
  const auto form = Formulario(r.Body);
  std::lock_guard<std::mutex> l(m_);
  static const char* const kCampos[] = {"chave", "Visao", "sincronizadopm", "cnpj", "grupo"};
  // The fields must be exactly these five in this order. The count is checked first, so the loop
  // does not index past the form.
  if (form.size() != 5) return Recusa(r, "printmanager: esperados chave, Visao, sincronizadopm, cnpj e grupo");
  for (size_t i = 0; i < 5; ++i)
    if (form[i].first != kCampos[i]) return Recusa(r, std::string("printmanager: esperado ") + kCampos[i]);
  // A different Visao or sincronizadopm value gets the same "not found" answer as an unknown key.
  if (!documentos_.count(form[0].second) || form[1].second != "TvizNFCe" || form[2].second != "0")
    return Excecao("EvizManNFCeHandleNotFoundException", "Documento não encontrado: " + form[0].second);
  impressoesGerenciador_.push_back(form);
  return Texto(Linha({"OK", "Enviado ao gerenciador de impressão"}));
}

// Returns true when the mode settled the document. In any other mode it returns false with d
// untouched, and EnviaLote carries on to the pending count or to Autorizar.
bool GestorEdocPeer::RegistrarContingencia(Documento& d) {
  // FS-DA: registered with 999; DPEC: received by the contingency system (124); offline NFC-e:
  // registered; none of them authorised yet (a later resolve in normal mode authorises them).
  if (modo_ == "FSDA") {
    d.situacao = "REGISTRADA";
    d.cstat = "999";
    d.motivo = "Registrada em contingência FS-DA";
  } else if (modo_ == "DPEC") {
    // ENVIADA differs from REGISTRADA in Resolve, which authorises it without waiting for the mode
    // to be normal.
    d.situacao = "ENVIADA";
    d.cstat = "124";
    d.motivo = "DPEC recebido pelo Sistema de Contingência Eletrônica";
  } else if (modo_ == "10") {
    d.situacao = "REGISTRADA";
    d.cstat = "";
    d.motivo = "NFC-e registrada em contingência offline";
  } else {
    return false;
  }
  return true;
}

PeerReply GestorEdocPeer::CancelaCupom(const RecordedRequest& r) {
  const auto form = Formulario(r.Body);
  std::lock_guard<std::mutex> l(m_);
  if (form.size() != 4 || form[0].first != "ChaveNota" || form[1].first != "Justificativa" || form[2].first != "CNPJ" ||
      form[3].first != "Grupo")
    return Recusa(r, "cancelamento: esperados ChaveNota, Justificativa, CNPJ e Grupo");
  // The key is looked up before the armed refusal is read, so a request for an unknown document
  // does not use it up.
  auto it = documentos_.find(form[0].second);
  if (it == documentos_.end()) return Excecao("EvizManNFCeHandleNotFoundException", "Documento não encontrado");
  Documento& d = it->second;
  if (!recusaStatus_.empty()) {
    const std::string resposta = std::string("0") + d_ + recusaStatus_ + d_ + recusaDescricao_;
    recusaStatus_.clear();
    return Texto(resposta);
  }
  // Any state but AUTORIZADA ends here, so a second cancellation gets 218 and the first protocol
  // stays.
  if (d.situacao != "AUTORIZADA") return Texto(std::string("0") + d_ + "218" + d_ + "Rejeição: NFC-e já cancelada");
  // Has to run before the reply, because it fills in the nprotcanc that the reply begins with.
  Cancelar(form[0].second, d, "NFe", form[1].second);
  return Texto(d.nprotcanc + d_ + "135" + d_ + "Evento registrado e vinculado a NFC-e");
}

// Builds an event with the next handle and protocol but does not store it; the caller completes it
// and adds it to eventos_. The caller must hold m_, as both counters are shared.
GestorEdocPeer::Evento GestorEdocPeer::NovoEvento(const std::string& chave, const std::string& tipo,
                                                  const std::string& dataHora, int sequencia,
                                                  const std::string& motivo) {
  Evento e;
  e.handle = proximoHandle_++;
  e.chave = chave;
  e.tipo = tipo;
  e.dataHora = dataHora;
  e.protocolo = std::to_string(proximoProtocolo_++);
  e.situacao = "135";
  e.motivo = motivo;
  e.sequencia = sequencia;
  return e;
}

PeerReply GestorEdocPeer::IncluiCondutor(const RecordedRequest& r) {
  // One form line: ChaveNota, DHEvento, NumProtocolo, SequenciaEvento, Documento=ICO, NomeCondutor
  // and CPFCondutor, in this order, each value URL-encoded.
  const auto form = Formulario(r.Body);
  static const char* const kCampos[] = {"ChaveNota",       "DHEvento", "NumProtocolo", "SequenciaEvento",
                                        "Documento",       "NomeCondutor", "CPFCondutor"};
  std::lock_guard<std::mutex> l(m_);
  if (form.size() != 7) return Recusa(r, "inclusão de condutor: esperados 7 campos");
  for (size_t i = 0; i < 7; ++i)
    if (form[i].first != kCampos[i]) return Recusa(r, std::string("inclusão de condutor: esperado ") + kCampos[i]);
  const std::string chave = form[0].second, sequencia = form[3].second;
  if (!Digitos(chave, 44) || form[4].second != "ICO" || !Digitos(form[6].second, 11) || form[5].second.empty() ||
      !Digitos(sequencia) || form[2].second.empty())
    return Recusa(r, "inclusão de condutor: chave, documento, nome, CPF, protocolo ou sequência inválidos");
  // Compared as a number, so "01" and "1" are the same sequence. Key, type and sequence together
  // identify an event.
  const int seq = std::stoi(sequencia);
  for (const auto& e : eventos_)
    if (e.chave == chave && e.tipo == "ICO" && e.sequencia == seq)
      return Texto(Linha({"REJEITADA", "", "573", "Rejeição: Duplicidade de evento"}));
  // Made only after the duplicate check, so a repeated event takes no handle or protocol.
  Evento e = NovoEvento(chave, "ICO", form[1].second, seq, "Evento registrado e vinculado a MDF-e");
  e.correcao = form[5].second + ";" + form[6].second;
  std::string nome;
  // Escapes the characters that would break the XML. The plain name stays in correcao, followed by
  // a semicolon and the CPF.
  for (char c : form[5].second) nome += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
  e.xml = "<evIncCondutorMDFe><descEvento>Inclusao Condutor</descEvento><condutor><xNome>" + nome + "</xNome><CPF>" +
          form[6].second + "</CPF></condutor></evIncCondutorMDFe>";
  eventos_.push_back(e);
  return Texto(Linha({"AUTORIZADA", e.protocolo, e.motivo, "135", e.dataHora}));
}

// Records the cancellation in the document without checking its state: callers must have found it
// AUTORIZADA and must hold m_.
void GestorEdocPeer::Cancelar(const std::string& chave, Documento& d, const std::string& tipo,
                              const std::string& justificativa) {
  const bool cte = tipo == "CTe";
  d.situacao = "CANCELADA";
  // Only a CT-e has its code and reason replaced, which CancelaCTe then reads for its reply. An
  // NF-e keeps those of its authorisation, and CancelaCupom writes 135 into the reply itself.
  if (cte) {
    d.cstat = "135";
    d.motivo = "Evento registrado e vinculado a CT-e";
  }
  // Stored apart from d.protocolo, so the authorisation's protocol is still there after the
  // cancellation.
  d.nprotcanc = std::to_string(proximoProtocolo_++);
  d.dtCancelamento = Agora();
  // tipo is spliced into the element names: "CTe" gives procEventoCTe, eventoCTe and chCTe, so its
  // spelling must be exact.
  d.xmlCancelamento = "<procEvento" + tipo + " versao=\"" + (cte ? "4.00" : "1.00") +
                      "\" xmlns=\"http://www.portalfiscal.inf.br/" + (cte ? "cte" : "nfe") + "\"><evento" + tipo +
                      "><infEvento><ch" + tipo + ">" + chave + "</ch" + tipo +
                      "><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento></infEvento></evento" + tipo + "><retEvento" +
                      tipo + "><infEvento><cStat>135</cStat><nProt>" + d.nprotcanc + "</nProt></infEvento></retEvento" +
                      tipo + "></procEvento" + tipo + ">";
  cancelamentos_.push_back({chave, justificativa});
}

PeerReply GestorEdocPeer::CancelaCTe(const RecordedRequest& r) {
  const auto form = Formulario(r.Body);
  std::lock_guard<std::mutex> l(m_);
  if (form.size() != 5 || form[0].first != "ChaveNota" || form[1].first != "Justificativa" || form[2].first != "fuso" ||
      form[3].first != "CNPJ" || form[4].first != "Grupo")
    return Recusa(r, "cancelamento de CT-e: esperados ChaveNota, Justificativa, fuso, CNPJ e Grupo");
  auto it = documentosCTe_.find(form[0].second);
  if (it == documentosCTe_.end()) return Excecao("EvizManCTeHandleNotFoundException", "Documento não encontrado");
  Documento& d = it->second;
  if (!recusaStatus_.empty()) {
    // The reply opens with the separator itself, leaving the first field empty where CancelaCupom
    // puts "0".
    const std::string resposta = std::string(1, d_) + recusaStatus_ + d_ + recusaDescricao_;
    recusaStatus_.clear();
    return Texto(resposta);
  }
  if (d.situacao != "AUTORIZADA") return Texto(std::string(1, d_) + "218" + d_ + "Rejeição: CT-e já está cancelado");
  Cancelar(form[0].second, d, "CTe", form[1].second);
  return Texto(d.nprotcanc + d_ + d.cstat + d_ + d.motivo);
}

std::vector<std::pair<std::string, std::string>> GestorEdocPeer::Cancelamentos() const {
  std::lock_guard<std::mutex> l(m_);
  return cancelamentos_;
}

PeerReply GestorEdocPeer::Status(const RecordedRequest& r) {
  std::lock_guard<std::mutex> l(m_);
  if (certificadoVencido_) return Texto("Atenção: Certificado vencido em 01/01/2026 00:00:00. Renove o certificado.");
  // The NF-e's sections carry the status code in thirteen characters ("[cStat: 107] "), the
  // others as "107|".
  const std::string codigo = r.Path == "/EdocAPIWeb/nfe/status" ? "[cStat: 107] " : "107|";
  // The SCAN line drops out entirely when statusSemScan_ is set, and the other sections stay.
  // Lotes counts the stored batches of all families together; refused batches are not in it.
  return Texto("AMBIENTE=Homologação\r\nMODOATUAL=" + modo_ + "\r\n" +
               (statusSemScan_ ? std::string() : "SCAN=" + codigo + "Serviço em Operação\r\n") + "NORMAL=" + codigo +
               "Serviço em Operação\r\n[Estatística]\r\nLotes=" + std::to_string(lotes_.size()) + "\r\n");
}

}  // namespace peers

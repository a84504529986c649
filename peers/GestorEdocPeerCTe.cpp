// The CT-e paths of the document server: the CT-e emitter, its batches, query and discards.
#include "peers/GestorEdocPeer.h"
#include "peers/GestorEdocTexto.h"

namespace peers {

using namespace gestor;

namespace {

// The key a CT-e text names ("ID_3=CTe" and 44 digits); empty when it names none.
std::string ChaveCTe(const std::string& texto) {
  // The key starts 8 characters after the match, the length of "ID_3=CTe", and the size test makes
  // sure a full 44 characters follow before the text is cut.
  const auto p = texto.find("ID_3=CTe");
  if (p == std::string::npos || texto.size() < p + 8 + 44) return {};
  const std::string chave = texto.substr(p + 8, 44);
  return chave.find_first_not_of("0123456789") == std::string::npos ? chave : std::string();
}

}  // namespace

void GestorEdocPeer::UsarEmissorCTe(std::shared_ptr<EmissorGestor> e) {
  std::lock_guard<std::mutex> l(m_);
  emissorCTe_ = std::move(e);
}

void GestorEdocPeer::CadastraDocumentoCTe(const std::string& chave, const Documento& d) {
  std::lock_guard<std::mutex> l(m_);
  documentosCTe_[chave] = d;
}

void GestorEdocPeer::CancelaCTe(const std::string& chave) {
  std::lock_guard<std::mutex> l(m_);
  // The key must already be registered: at() throws std::out_of_range for an unknown one. Cancelar
  // expects the lock to be held, as it is here.
  Cancelar(chave, documentosCTe_.at(chave), "CTe", "");
}

void GestorEdocPeer::FalhaXmlCancelamentoCTe(bool sim) {
  std::lock_guard<std::mutex> l(m_);
  falhaXmlCancelamentoCTe_ = sim;
}

void GestorEdocPeer::ParalisaServicoCTe(const std::string& codigo) {
  std::lock_guard<std::mutex> l(m_);
  paralisaCTe_ = codigo;
}

std::map<std::string, GestorEdocPeer::Documento> GestorEdocPeer::DocumentosCTe() const {
  std::lock_guard<std::mutex> l(m_);
  // Returns a copy made under the lock, so the caller can walk it while requests keep arriving.
  return documentosCTe_;
}

std::vector<std::string> GestorEdocPeer::EnviosCTe() const {
  std::lock_guard<std::mutex> l(m_);
  return enviosCTe_;
}

std::vector<std::string> GestorEdocPeer::DescartesCTe() const {
  std::lock_guard<std::mutex> l(m_);
  return descartesCTe_;
}

void GestorEdocPeer::AutorizarCTe(Documento& d) {
  // The common authorisation runs first because it can leave the document in another state, whose
  // reason must then stay untouched.
  Autorizar(d);
  if (d.situacao != "AUTORIZADA") return;
  d.motivo = "Autorizado o uso do CT-e";
  // The reason is replaced before this call so that the protocol inside the XML carries the CT-e
  // wording. A CT-e kept by key alone has an empty nfe and gets no XML here.
  if (emissorCTe_ && !d.cte.nfe.empty()) d.xml = emissorCTe_->Processo(d.cte, d.protocolo, 100, d.motivo);
}

PeerReply GestorEdocPeer::EnviaCTe(const RecordedRequest& r) {
  const auto form = Formulario(r.Body);
  if (form.size() != 1 || form[0].first != "arquivo") {
    // This lock belongs to the refusal only; the mutex is not recursive, so the one for the main
    // path is taken after this branch.
    std::lock_guard<std::mutex> l(m_);
    return Recusa(r, "envio de CT-e: esperado só o campo arquivo");
  }
  const std::string arquivo = form[0].second;
  const std::vector<std::string> linhas = Linhas(arquivo);
  std::lock_guard<std::mutex> l(m_);
  // Recorded before any check of the content, so EnviosCTe() also lists texts that are refused
  // below.
  enviosCTe_.push_back(arquivo);
  // A batch has its four header lines; a single CT-e goes without them.
  std::string lote;
  // A single CT-e starts after its "Formato=tx2" line; a batch starts at index 5, after its header
  // and that same line.
  size_t inicio = 1;
  if (!linhas.empty() && linhas[0] == "incluirenviCTe") {
    if (linhas.size() < 5 || linhas[1].rfind("idLote=", 0) != 0 || linhas[2].rfind("versao=", 0) != 0 ||
        linhas[3] != "salvarenviCTe" || linhas[4] != "Formato=tx2")
      return Excecao("EvizManCTeException", "Lote de CT-e com cabeçalho inválido");
    lote = linhas[1].substr(7);
    // A number counts as used once a line of its batch is stored, so a batch refused before that
    // point can be sent again under the same number.
    if (!Digitos(lote) || linhasLoteCTe_.count(lote)) return Excecao("EvizManCTeException", "Número de lote inválido: " + lote);
    inicio = 5;
  } else if (linhas.empty() || linhas[0] != "Formato=tx2") {
    return Excecao("EvizManCTeException", "Arquivo sem Formato=tx2");
  }
  // The CT-e, each from its "incluirCTe" line; the billing addresses are the server's.
  std::vector<std::pair<std::string, std::string>> docs;  // text, e-mail
  for (size_t i = inicio; i < linhas.size(); ++i) {
    const std::string& linha = linhas[i];
    if (linha.empty()) continue;
    // The "incluirCTe" line opens a new entry and is then appended to it below, so each text keeps
    // its opening line.
    if (linha == "incluirCTe") docs.emplace_back("", "");
    if (docs.empty()) return Excecao("EvizManCTeException", "Conteúdo inválido antes do primeiro CT-e: " + linha);
    if (linha.rfind("emaildestinatario=", 0) == 0) docs.back().second = linha.substr(18);
    else docs.back().first += linha + "\n";
  }
  if (docs.empty()) return Excecao("EvizManCTeInvalidContentException", "Nenhum CT-e no arquivo");
  if (lote.empty() && docs.size() != 1) return Excecao("EvizManCTeException", "Envio unitário com mais de um CT-e");
  // Every CT-e is converted before one is stored: a missing key or a failed conversion in the
  // third of three refuses the whole post and leaves no document behind.
  std::vector<NotaEmitidaGestor> emitidas;
  for (const auto& [texto, _] : docs) {
    NotaEmitidaGestor n;
    n.chave = ChaveCTe(texto);
    if (n.chave.empty()) return Excecao("EvizManCTeInvalidContentException", "CT-e sem chave de acesso (ID_3)");
    if (emissorCTe_ && texto.find("VERSAO_2=4.00") != std::string::npos) {
      try {
        // The format line was skipped when the texts were split, so it is put back for the
        // emitter. The result replaces n whole, so the key used from here on is the emitter's.
        n = emissorCTe_->Emitir("Formato=tx2\r\n" + texto);
      } catch (const std::exception& e) {
        return Excecao("EvizManCTeConversaoException", std::string("Falha na conversão do TX2: ") + e.what());
      }
    }
    emitidas.push_back(n);
  }
  for (size_t i = 0; i < emitidas.size(); ++i) {
    const std::string chave = emitidas[i].chave;
    auto existente = documentosCTe_.find(chave);
    Documento d;
    // Only an authorised CT-e blocks its key; one in another state is overwritten by the new
    // sending. A key repeated within one batch is caught too, since the first is stored before the
    // second is examined.
    if (existente != documentosCTe_.end() && existente->second.situacao == "AUTORIZADA") {
      // One authorisation per key.
      d = existente->second;
      d.situacao = "REJEITADA";
      d.cstat = "204";
      d.motivo = "Rejeição: Duplicidade de CT-e [nProt:" + existente->second.protocolo + "]";
      // The rejected copy goes to the batch lines alone, leaving the authorised document in place.
      // A duplicate sent singly therefore leaves no line.
      if (!lote.empty()) linhasLoteCTe_[lote].emplace_back(chave, d);
      continue;
    }
    d.cte = emitidas[i];
    d.nota.chave = chave;
    d.lote = lote;
    d.email = docs[i].second;
    // In the access key the series takes 3 digits from offset 22 and the number 9 from offset 25,
    // so "001000000123" there gives series "001" and number "000000123", zeros kept.
    d.numero = chave.substr(25, 9);
    d.serie = chave.substr(22, 3);
    // Contingency is tried first, so a CT-e registered that way does not use up one of the pending
    // places.
    if (RegistrarContingencia(d)) {
    } else if (pendentes_ > 0) {
      --pendentes_;
      d.situacao = "RECEBIDA";
      d.cstat = "105";
      d.motivo = "Lote em processamento";
    } else {
      AutorizarCTe(d);
    }
    documentosCTe_[chave] = d;
    if (!lote.empty()) linhasLoteCTe_[lote].emplace_back(chave, d);
  }
  // Duplicates count as received too; their rejection shows only in the batch query.
  return Texto(Linha({"RECEBIDO", lote.empty() ? emitidas[0].chave : lote, std::to_string(emitidas.size())}));
}

PeerReply GestorEdocPeer::ConsultaCTe(const RecordedRequest& r) {
  static const std::string kLote =
      "nprotenvio,chave,cstat,xmotivo,situacao,envemail,emailtomador,dtCancelamento,dtAutorizacao,nct,serie,nprotcanc,"
      "xmlcteautorizado";
  static const std::string kChave =
      "nprotenvio,chave,cstat,motivo,situacao,envemail,emailtomador,dtCancelamento,dtAutorizacao,numero,serie";
  std::lock_guard<std::mutex> l(m_);
  const std::string campos = Param(r, "Campos"), filtro = Param(r, "Filtro"), visao = Param(r, "Visao");
  if (campos == kLote && visao == "TvizCTe" && filtro.rfind("lote=", 0) == 0 && Param(r, "limite").empty()) {
    auto lote = linhasLoteCTe_.find(filtro.substr(5));
    if (lote == linhasLoteCTe_.end()) return Texto("Nenhum registro encontrado");
    std::string corpo;
    // A rejected line is shown as stored, because its key may lead to the earlier authorised CT-e.
    // Other lines take the current document, so later changes show, and fall back to the stored
    // copy when the key is gone.
    for (const auto& [chave, d] : lote->second) corpo += LinhaNFe(chave, documentosCTe_.count(chave) && d.situacao != "REJEITADA" ? documentosCTe_.at(chave) : d, true) + "\r\n";
    return Texto(corpo);
  }
  const std::string chave = filtro.rfind("chave=", 0) == 0 ? filtro.substr(6) : "";
  if (Param(r, "limite") != "1" || chave.empty()) return Recusa(r, "consulta de CT-e inesperada: " + campos);
  auto it = documentosCTe_.find(chave);
  if (campos == kChave && visao.empty())
    return Texto(it == documentosCTe_.end() ? "Nenhum registro encontrado" : LinhaNFe(chave, it->second, false));
  if (campos == "xmlctecancelamento" && visao == "TvizCTe") {
    // Tested before the lookup, so an unknown key also gets the 500 while the fault is on.
    if (falhaXmlCancelamentoCTe_) return PeerReply{500, "Erro interno do servidor"};
    if (it == documentosCTe_.end() || it->second.xmlCancelamento.empty()) return Texto("Nenhum registro encontrado");
    return Texto("<![CDATA[" + it->second.xmlCancelamento + "]]>" + d_);
  }
  return Recusa(r, "campos ou filtro da consulta de CT-e inesperados: " + campos);
}
}  // namespace peers

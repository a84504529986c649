// The document server's MDF-e paths: batches of manifests in TX2, the query by key in the 14 fields
// of the MDF-e view, resolve, discard, the cancellation and closing events, status and mode, the
// e-mail, the XML and the DAMDFE print address (the PDF itself is served by the PDF path of the
// peer, without the cookie).
#include <cctype>

#include "peers/GestorEdocPeer.h"
#include "peers/GestorEdocTexto.h"
#include "peers/PdfSimples.h"

namespace peers {

using gestor::Agora;
using gestor::Digitos;
using gestor::Valor;

namespace {

// A parameter of the request's query as sent (not decoded: the filters go as plain text).
std::string DaConsulta(const RecordedRequest& r, const std::string& nome) {
  const auto q = r.Target.find('?');
  if (q == std::string::npos) return {};
  const std::string query = "&" + r.Target.substr(q + 1);
  const auto p = query.find("&" + nome + "=");
  if (p == std::string::npos) return {};
  const auto inicio = p + nome.size() + 2;
  const auto fim = query.find('&', inicio);
  return query.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
}

std::string Maiusculas(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The value of a TX2 field of one manifest's lines (the name in any case); empty when absent.
std::string CampoTx2(const std::vector<std::string>& linhas, const std::string& nome) {
  const std::string procurado = Maiusculas(nome) + "=";
  for (const auto& l : linhas)
    if (Maiusculas(l.substr(0, procurado.size())) == procurado) return l.substr(procurado.size());
  return {};
}

}  // namespace

void GestorEdocPeer::CadastraDocumentoMDFe(const std::string& chave, const Documento& d) {
  std::lock_guard<std::mutex> l(m_);
  documentosMDFe_[chave] = d;
}

std::map<std::string, GestorEdocPeer::Documento> GestorEdocPeer::DocumentosMDFe() const {
  std::lock_guard<std::mutex> l(m_);
  return documentosMDFe_;
}

std::vector<std::string> GestorEdocPeer::EnviosMDFe() const {
  std::lock_guard<std::mutex> l(m_);
  return enviosMDFe_;
}

std::vector<std::string> GestorEdocPeer::DescartesMDFe() const {
  std::lock_guard<std::mutex> l(m_);
  return descartesMDFe_;
}

std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>
GestorEdocPeer::EventosMDFe() const {
  std::lock_guard<std::mutex> l(m_);
  return eventosMDFe_;
}

void GestorEdocPeer::RecusaEventoMDFe(const std::string& cstat, const std::string& motivo) {
  std::lock_guard<std::mutex> l(m_);
  recusaEventoCstat_ = cstat;
  recusaEventoMotivo_ = motivo;
}

void GestorEdocPeer::ModoMDFe(const std::string& modo) {
  std::lock_guard<std::mutex> l(m_);
  modoMDFe_ = modo;
}

void GestorEdocPeer::EnderecoPdfMDFe(const std::string& url) {
  std::lock_guard<std::mutex> l(m_);
  enderecoPdfMDFe_ = url;
}

void GestorEdocPeer::FalhaXmlMDFe(bool documento, bool cancelamento) {
  std::lock_guard<std::mutex> l(m_);
  falhaXmlMDFe_ = documento;
  falhaXmlCancelamentoMDFe_ = cancelamento;
}

std::string GestorEdocPeer::PdfMDFe(const std::string& chave) { return PdfUmaLinha("DAMDFE " + chave); }

std::string GestorEdocPeer::LinhaMDFe(const std::string& chave, const Documento& d) const {
  return Linha({d.protocolo, chave, d.cstat, d.motivo, d.situacao, "0", d.email, d.dtCancelamento, d.dtAutorizacao,
                d.numero, d.serie, d.nprotcanc, d.dtEncerramento, d.nprotenc});
}

void GestorEdocPeer::AutorizarMDFe(const std::string& chave, Documento& d) {
  d.situacao = "AUTORIZADA";
  d.cstat = "100";
  d.motivo = "Autorizado o uso do MDF-e";
  d.protocolo = std::to_string(proximoProtocolo_++);
  d.dtAutorizacao = Agora();
  ++autorizacoes_[chave];
  // The server's document of the manifest.
  d.xml = "<mdfeProc versao=\"3.00\" xmlns=\"http://www.portalfiscal.inf.br/mdfe\"><MDFe><infMDFe Id=\"MDFe" + chave +
          "\" versao=\"3.00\"/></MDFe><protMDFe versao=\"3.00\"><infProt><chMDFe>" + chave + "</chMDFe><nProt>" +
          d.protocolo + "</nProt><cStat>100</cStat></infProt></protMDFe></mdfeProc>";
}

PeerReply GestorEdocPeer::AtendeMDFe(const RecordedRequest& r) {
  const std::string caminho = r.Path.substr(17);
  if (r.Method == "POST" && caminho == "envia") return EnviaMDFe(r);
  if (r.Method == "GET" && caminho == "consulta") return ConsultaMDFe(r);
  if (r.Method == "POST" && (caminho == "cancela" || caminho == "encerra")) return EventoMDFe(r);
  if (r.Method == "GET" && caminho == "modo" && (DaConsulta(r, "Modo").empty())) return Modo(r);
  std::lock_guard<std::mutex> l(m_);
  const auto form = Formulario(r.Body);
  if (r.Method == "GET" && caminho == "status") {
    if (certificadoVencido_) return Texto("Atenção: Certificado vencido em 01/01/2026 00:00:00. Renove o certificado.");
    return Texto("AMBIENTE=Homologação\r\nMODOATUAL=" + modoMDFe_ +
                 "\r\nSCAN=107|Serviço em Operação\r\nNORMAL=107|Serviço em Operação\r\n[Estatística]\r\nLotes=" +
                 std::to_string(enviosMDFe_.size()) + "\r\n");
  }
  if (r.Method == "GET" && caminho == "modo") {
    const std::string modo = Decodifica(DaConsulta(r, "Modo"));
    if (modo != "NORMAL" && modo != "CONTINGENCIA") return Excecao("EvizManException", "Modo inválido: " + modo);
    modoMDFe_ = modo == "NORMAL" ? "Normal" : "Contingencia";
    return Texto(std::string("OK") + d_ + "Modo de emissão do MDF-e alterado para " + modoMDFe_);
  }
  if (r.Method == "POST" && (caminho == "resolve" || caminho == "descarta")) {
    if (form.size() != 1 || form[0].first != "chaveNota") return Recusa(r, caminho + ": esperado chaveNota");
    const std::string chave = form[0].second;
    auto it = documentosMDFe_.find(chave);
    if (it == documentosMDFe_.end()) return Excecao("EvizManMDFeHandleNotFoundException", "MDF-e não encontrado");
    Documento& d = it->second;
    if (caminho == "descarta") {
      descartesMDFe_.push_back(chave);
      documentosMDFe_.erase(it);
      return Texto(std::string("OK") + d_ + "MDF-e descartado");
    }
    if (d.situacao == "REJEITADA") return Excecao("EvizManRejeicaoException", d.cstat + " - " + d.motivo);
    if (d.situacao == "RECEBIDA") AutorizarMDFe(chave, d);
    return Texto(LinhaMDFe(chave, d));
  }
  if (r.Method == "POST" && caminho == "email") {
    const auto lista = ListaEmail(r.Body);
    const std::string chave = Valor(lista, "ChaveNota");
    if (!documentosMDFe_.count(chave) || Valor(lista, "EmailDestinatario").empty() ||
        Valor(lista, "AnexaPDF") != "1")
      return Recusa(r, "email: chave, destinatário ou anexo");
    emails_.push_back({chave, Valor(lista, "EmailDestinatario"), Valor(lista, "Assunto"), Valor(lista, "Texto")});
    return Texto(std::string("OK") + d_ + "E-mail enviado");
  }
  if (r.Method == "GET" && (caminho == "xml" || caminho == "imprime")) {
    const std::string chave = Decodifica(DaConsulta(r, "ChaveNota"));
    auto it = documentosMDFe_.find(chave);
    if (it == documentosMDFe_.end() || it->second.xml.empty())
      return Excecao("EvizManMDFeHandleNotFoundException", "MDF-e não encontrado");
    if (caminho == "xml") return Texto(it->second.xml);
    if (DaConsulta(r, "Url") != "1") return Recusa(r, "imprime: esperado Url=1");
    return Texto(enderecoPdfMDFe_.empty() ? Host() + ":" + Porta() + "/EdocAPIWeb/pdf/" + chave + "-mdfe.pdf"
                                          : enderecoPdfMDFe_);
  }
  return PeerReply{404, "Not Found"};
}

PeerReply GestorEdocPeer::EnviaMDFe(const RecordedRequest& r) {
  const auto form = Formulario(r.Body);
  std::lock_guard<std::mutex> l(m_);
  if (form.size() != 1 || form[0].first != "arquivo") return Recusa(r, "envia MDF-e: esperado arquivo");
  const std::string texto = form[0].second;
  enviosMDFe_.push_back(texto);
  std::vector<std::string> linhas;
  for (std::size_t i = 0; i < texto.size();) {
    std::size_t f = texto.find("\r\n", i);
    if (f == std::string::npos) f = texto.size();
    linhas.push_back(texto.substr(i, f - i));
    i = f + 2;
  }
  if (linhas.empty() || linhas[0] != "Formato=tx2") return Excecao("EvizManException", "Formato não informado");
  // Each manifest runs from its "incluirenviMDFe" to the next one.
  std::vector<std::vector<std::string>> manifestos;
  for (std::size_t i = 1; i < linhas.size(); ++i) {
    if (linhas[i] == "incluirenviMDFe") manifestos.emplace_back();
    else if (manifestos.empty() && !linhas[i].empty()) return Excecao("EvizManException", "Linha fora do MDF-e");
    if (!manifestos.empty()) manifestos.back().push_back(linhas[i]);
  }
  if (manifestos.empty()) return Excecao("EvizManException", "Nenhum MDF-e no lote");
  std::string corpo;
  for (const auto& m : manifestos) {
    const std::string id = CampoTx2(m, "id_3"), lote = CampoTx2(m, "idLote");
    const std::string chave = id.size() == 48 && Maiusculas(id.substr(0, 4)) == "MDFE" ? id.substr(4) : "";
    bool fechado = false;
    for (const auto& linha : m) fechado = fechado || linha == "salvarenviMDFe";
    if (!Digitos(chave, 44) || lote.empty() || CampoTx2(m, "versao") != "3.00" || !fechado)
      return Excecao("EvizManException", "MDF-e inválido no lote (chave, idLote, versao ou salvarenviMDFe)");
    if (!documentosMDFe_.count(chave)) {
      Documento novo;
      novo.situacao = novo.cstat = novo.motivo = "";
      documentosMDFe_[chave] = novo;
    }
    Documento& d = documentosMDFe_[chave];
    if (d.situacao == "AUTORIZADA" || d.situacao == "ENCERRADA" || d.situacao == "CANCELADA") {
      corpo += Linha({lote, chave, "204", "Rejeição: Duplicidade de MDF-e"}) + "\r\n";
      continue;
    }
    d.lote = lote;
    d.numero = CampoTx2(m, "nMDF_10");
    d.serie = CampoTx2(m, "serie_9");
    d.protocolo.clear();
    if (modoMDFe_ != "Normal") {
      d.situacao = "REGISTRADA";
      d.cstat = "999";
      d.motivo = "MDF-e registrado em Contingência";
      corpo += Linha({chave, "999", d.motivo}) + "\r\n";
      continue;
    }
    if (pendentes_ > 0) {
      --pendentes_;
      d.situacao = "RECEBIDA";
      d.cstat = "105";
      d.motivo = "Lote em processamento";
    } else if (!rejeitaCstat_.empty()) {
      d.situacao = "REJEITADA";
      d.cstat = rejeitaCstat_;
      d.motivo = rejeitaMotivo_;
      rejeitaCstat_.clear();
    } else {
      AutorizarMDFe(chave, d);
    }
    corpo += Linha({lote, chave, d.cstat, d.motivo}) + "\r\n";
  }
  return Texto(corpo);
}

PeerReply GestorEdocPeer::ConsultaMDFe(const RecordedRequest& r) {
  std::lock_guard<std::mutex> l(m_);
  static const std::string kChave =
      "nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nmdf,serie,nprotcanc,"
      "dtencerramento,nprotenc";
  const std::string campos = DaConsulta(r, "Campos"), filtro = DaConsulta(r, "Filtro");
  if (DaConsulta(r, "limite") != "1" || filtro.rfind("chave=", 0) != 0) return Recusa(r, "consulta MDF-e: filtro");
  const std::string chave = filtro.substr(6);
  auto it = documentosMDFe_.find(chave);
  if (campos == kChave) return Texto(it == documentosMDFe_.end() ? "Nenhum registro encontrado" : LinhaMDFe(chave, it->second));
  if (DaConsulta(r, "Visao") != "TvizMDFe") return Recusa(r, "consulta MDF-e: visão");
  if (it == documentosMDFe_.end()) return Texto("Nenhum registro encontrado");
  if (campos == "xml") {
    if (falhaXmlMDFe_) return Excecao("EvizManException", "Falha ao ler o XML do MDF-e");
    return Texto(it->second.xml.empty() ? "Nenhum registro encontrado" : it->second.xml);
  }
  if (campos == "xmlcancdestinatario") {
    if (falhaXmlCancelamentoMDFe_) return PeerReply{500, "Erro interno do servidor"};
    return Texto("<![CDATA[" + it->second.xmlCancelamento + "]]>");
  }
  return Recusa(r, "consulta MDF-e: campos " + campos);
}

PeerReply GestorEdocPeer::EventoMDFe(const RecordedRequest& r) {
  const auto form = Formulario(r.Body);
  const bool cancela = r.Path == "/EdocAPIWeb/mdfe/cancela";
  static const std::vector<std::string> kCancela = {"ChaveNota", "Justificativa", "DHEvento"};
  static const std::vector<std::string> kEncerra = {"ChaveNota",        "DHEvento",          "NumProtocolo",
                                                    "SequenciaEvento",  "DataEncerramento", "CodUfEncerramento",
                                                    "CodMunicipioEncerramento"};
  const auto& esperados = cancela ? kCancela : kEncerra;
  std::lock_guard<std::mutex> l(m_);
  if (form.size() != esperados.size()) return Recusa(r, "evento MDF-e: campos");
  for (std::size_t i = 0; i < form.size(); ++i)
    if (form[i].first != esperados[i]) return Recusa(r, "evento MDF-e: esperado " + esperados[i]);
  eventosMDFe_.emplace_back(r.Path, form);
  const std::string chave = form[0].second;
  auto it = documentosMDFe_.find(chave);
  if (it == documentosMDFe_.end()) return Excecao("EvizManMDFeHandleNotFoundException", "MDF-e não encontrado");
  Documento& d = it->second;
  if (!recusaEventoCstat_.empty()) {
    const std::string resposta = std::string() + d_ + recusaEventoCstat_ + d_ + recusaEventoMotivo_;
    recusaEventoCstat_.clear();
    return Texto(resposta);
  }
  if (d.situacao != "AUTORIZADA")
    return Texto(std::string() + d_ + (cancela ? "218" : "609") + d_ + "Rejeição: MDF-e não está autorizado");
  if (cancela) {
    if (form[1].second.size() < 15) return Texto(std::string() + d_ + "255" + d_ + "Rejeição: Justificativa inválida");
    Cancelar(chave, d, "MDFe", form[1].second);
    return Texto(d.nprotcanc + d_ + "135" + d_ + "Evento registrado e vinculado a MDF-e");
  }
  if (form[2].second != d.protocolo || form[3].second != "1" || form[4].second.size() != 10)
    return Texto(std::string() + d_ + "222" + d_ + "Rejeição: Protocolo de autorização ou data de encerramento inválidos");
  d.situacao = "ENCERRADA";
  d.cstat = "132";
  d.motivo = "Encerramento de MDF-e homologado";
  d.nprotenc = std::to_string(proximoProtocolo_++);
  d.dtEncerramento = Agora();
  return Texto(d.nprotenc + d_ + "135" + d_ + "Evento registrado e vinculado a MDF-e");
}

}  // namespace peers

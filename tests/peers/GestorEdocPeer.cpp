#include "tests/peers/GestorEdocPeer.h"

#include <algorithm>

#include "tests/peers/PdfSimples.h"

namespace peers {

namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A query parameter, split at its first "=" only ("Filtro=chave=..." keeps "chave=...").
std::string Param(const RecordedRequest& r, const std::string& nome) {
  auto q = r.Target.find('?');
  if (q == std::string::npos) return "";
  std::string query = r.Target.substr(q + 1);
  size_t inicio = 0;
  while (inicio < query.size()) {
    size_t fim = query.find('&', inicio);
    std::string par = query.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
    auto eq = par.find('=');
    if (eq != std::string::npos && par.substr(0, eq) == nome) return GestorEdocPeer::Decodifica(par.substr(eq + 1));
    if (fim == std::string::npos) break;
    inicio = fim + 1;
  }
  return "";
}

std::string Valor(const std::vector<std::pair<std::string, std::string>>& form, const std::string& nome) {
  for (const auto& [k, v] : form)
    if (k == nome) return v;
  return "";
}

// The values of the cookie line "EdocAPIWeb=cnpj=..&grupo=..&usuario=..&senha=..;".
std::map<std::string, std::string> LeCookie(const std::string& linha) {
  std::map<std::string, std::string> out;
  std::string s = linha;
  const std::string prefixo = "EdocAPIWeb=";
  if (s.compare(0, prefixo.size(), prefixo) != 0) return out;
  s = s.substr(prefixo.size());
  if (!s.empty() && s.back() == ';') s.pop_back();
  size_t inicio = 0;
  while (inicio <= s.size()) {
    size_t fim = s.find('&', inicio);
    std::string par = s.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
    auto eq = par.find('=');
    if (eq != std::string::npos) out[par.substr(0, eq)] = par.substr(eq + 1);
    if (fim == std::string::npos) break;
    inicio = fim + 1;
  }
  return out;
}

}  // namespace

GestorEdocPeer::GestorEdocPeer(char delimitador) : d_(delimitador) {
  http_.On("*", "*", [this](const RecordedRequest& r) { return Atende(r); });
}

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
  if (e.handle == 0) e.handle = proximoHandle_++;
  eventos_.push_back(std::move(e));
}

void GestorEdocPeer::Falha(GestorEdocFalha f, int atrasoMs, const std::string& caminho) {
  std::lock_guard<std::mutex> l(m_);
  falha_ = f;
  atraso_ = atrasoMs;
  caminhoFalha_ = caminho;
}

void GestorEdocPeer::RecusaInutilizacao(bool recusa) {
  std::lock_guard<std::mutex> l(m_);
  recusaInutilizacao_ = recusa;
}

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

std::string GestorEdocPeer::Decodifica(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out += ' ';
    } else if (s[i] == '%' && i + 2 < s.size() && Hex(s[i + 1]) >= 0 && Hex(s[i + 2]) >= 0) {
      out += static_cast<char>(Hex(s[i + 1]) * 16 + Hex(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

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

PeerReply GestorEdocPeer::Atende(const RecordedRequest& r) {
  // The PDFs of the print requests are fetched by address alone, without the cookie.
  if (r.Method == "GET" && r.Path.rfind("/EdocAPIWeb/pdf/", 0) == 0) {
    std::string nome = r.Path.substr(16);
    if (nome.size() < 9 || nome.substr(nome.size() - 8) != "-cce.pdf") return PeerReply{404, "Not Found"};
    PeerReply p = Texto(PdfCCe(nome.substr(0, nome.size() - 8)));
    p.ContentType = "application/pdf";
    return p;
  }
  GestorEdocFalha falha;
  int atraso = 0;
  {
    std::lock_guard<std::mutex> l(m_);
    falha = GestorEdocFalha::Nenhuma;
    if (caminhoFalha_.empty() || caminhoFalha_ == r.Path) {
      falha = falha_;
      atraso = atraso_;
      falha_ = GestorEdocFalha::Nenhuma;
    }
    const std::string cookie = r.Header("Cookie");
    cookies_.push_back(cookie);
    auto c = LeCookie(cookie);
    auto e = empresas_.find(c["cnpj"]);
    const auto cabecalhos = std::count_if(r.Headers.begin(), r.Headers.end(), [](const auto& h) { return h.first == "Cookie"; });
    if (e == empresas_.end() || e->second.grupo != c["grupo"] || e->second.usuario != c["usuario"] ||
        e->second.senha != c["senha"] || cabecalhos != 1)
      return Texto(std::string("EXCEPTION") + d_ + "401" + d_ + "Acesso negado: usuário ou senha inválidos para o CNPJ informado.");
  }
  if (falha == GestorEdocFalha::Erro500) return PeerReply{500, "Erro interno do servidor"};
  PeerReply resposta;
  if (r.Method == "GET" && r.Path == "/EdocAPIWeb/nfe/consulta")
    resposta = Consulta(r);
  else if (r.Method == "POST" && r.Path == "/EdocAPIWeb/nfe/envia")
    resposta = Envia(r);
  else if (r.Method == "POST" && r.Path == "/EdocAPIWeb/nfe/email")
    resposta = EnviaEmail(r);
  else if (r.Method == "GET" && r.Path == "/EdocAPIWeb/nfe/imprime")
    resposta = Imprime(r);
  else if (r.Method == "POST" && (r.Path == "/EdocAPIWeb/nfe/inutiliza" || r.Path == "/EdocAPIWeb/nfse/inutiliza" ||
                                  r.Path == "/EdocAPIWeb/cte/inutiliza"))
    resposta = Inutiliza(r);
  else
    return PeerReply{404, "Not Found"};
  switch (falha) {
    case GestorEdocFalha::Atrasa:
      resposta.DelayMs = atraso;
      break;
    case GestorEdocFalha::Derruba:
      resposta.DropConnection = true;
      break;
    case GestorEdocFalha::SemDelimitador:
      resposta.Body.erase(std::remove(resposta.Body.begin(), resposta.Body.end(), d_), resposta.Body.end());
      break;
    default:
      break;
  }
  return resposta;
}

PeerReply GestorEdocPeer::Consulta(const RecordedRequest& r) {
  std::lock_guard<std::mutex> l(m_);
  const std::string filtro = Param(r, "Filtro");
  if (Param(r, "Visao") == "TvizVWEventos") {
    const std::string chave = filtro.rfind("chavenota=", 0) == 0 ? filtro.substr(10) : "";
    std::string corpo;
    for (const auto& e : eventos_) {
      if (e.chave != chave) continue;
      corpo += Linha({std::to_string(e.handle), e.dataHora, e.tipo, e.protocolo, e.situacao, e.motivo,
                      "<![CDATA[" + e.xml + "]]>"}) +
               "\r\n--\r\n";
    }
    return Texto(corpo.empty() ? "Nenhum registro encontrado" : corpo);
  }
  const std::string chave = filtro.rfind("chave=", 0) == 0 ? filtro.substr(6) : "";
  auto it = documentos_.find(chave);
  if (it == documentos_.end()) return Texto("Nenhum registro encontrado");
  const Documento& d = it->second;
  return Texto(Linha({d.protocolo, chave, d.motivo, d.situacao, "0", "", "", d.dtAutorizacao}));
}

PeerReply GestorEdocPeer::Envia(const RecordedRequest& r) {
  auto form = Formulario(r.Body);
  std::lock_guard<std::mutex> l(m_);
  const std::string chave = Valor(form, "chavenota");
  auto doc = documentos_.find(chave);
  if (Valor(form, "DOCUMENTO") != "CCE" || doc == documentos_.end())
    return Texto(std::string("EXCEPTION") + d_ + "404" + d_ + "Documento não encontrado: " + chave);
  if (doc->second.situacao != "AUTORIZADA")
    return Texto(Linha({"REJEITADA", "", "539", "Rejeição: NF-e não autorizada"}));
  int seq = 0;
  try {
    seq = std::stoi(Valor(form, "SeqEvento"));
  } catch (...) {
    return Texto(std::string("EXCEPTION") + d_ + "400" + d_ + "SeqEvento inválido");
  }
  for (const auto& e : eventos_)
    if (e.chave == chave && e.tipo == "CCE" && e.sequencia == seq)
      return Texto(Linha({"REJEITADA", "", "573", "Rejeição: Duplicidade de evento"}));
  Evento e;
  e.handle = proximoHandle_++;
  e.chave = chave;
  e.tipo = "CCE";
  e.dataHora = Valor(form, "dhEvento");
  e.protocolo = std::to_string(proximoProtocolo_++);
  e.situacao = "135";
  e.motivo = "Evento registrado e vinculado a NF-e";
  e.sequencia = seq;
  e.correcao = Valor(form, "correcao");
  e.arquivo = Decodifica(Valor(form, "arquivo"));
  std::string correcao;
  for (char c : e.correcao) correcao += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
  e.xml = "<procEventoNFe versao=\"1.00\"><evento><infEvento><chNFe>" + chave + "</chNFe><tpEvento>110110</tpEvento>"
          "<nSeqEvento>" + std::to_string(seq) + "</nSeqEvento><detEvento><xCorrecao>" + correcao +
          "</xCorrecao></detEvento></infEvento></evento><retEvento><infEvento><cStat>135</cStat><nProt>" +
          e.protocolo + "</nProt></infEvento></retEvento></procEventoNFe>";
  eventos_.push_back(e);
  return Texto(Linha({"AUTORIZADA", e.protocolo, e.motivo, "135", e.dataHora}));
}

PeerReply GestorEdocPeer::EnviaEmail(const RecordedRequest& r) {
  // The form's only line is the URL-encoded list text; its values are URL-encoded once more.
  std::string texto = Decodifica(r.Body);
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
  Email m{Valor(campos, "ChaveNota"), Valor(campos, "EmailDestinatario"), Valor(campos, "Assunto"),
          Valor(campos, "Texto")};
  if (Valor(campos, "DOCUMENTO") != "CCE" || m.destinatario.empty())
    return Texto(std::string("EXCEPTION") + d_ + "400" + d_ + "Pedido de e-mail inválido");
  std::lock_guard<std::mutex> l(m_);
  emails_.push_back(m);
  return Texto(Linha({"OK", "E-mail enviado"}));
}

PeerReply GestorEdocPeer::Imprime(const RecordedRequest& r) {
  const std::string chave = Param(r, "ChaveNota");
  if (Param(r, "ModoImpressao") == "PDF") return Texto(http_.Url("/EdocAPIWeb/pdf/" + chave + "-cce.pdf"));
  return Texto(Linha({"OK", "Impresso", Param(r, "Impressora")}));
}

PeerReply GestorEdocPeer::Inutiliza(const RecordedRequest& r) {
  auto form = Formulario(r.Body);
  std::lock_guard<std::mutex> l(m_);
  if (recusaInutilizacao_) {
    recusaInutilizacao_ = false;
    return Texto("0|241|,Rejeição,Rejeição: Um número da faixa já foi utilizado");
  }
  // CT-e ranges go with their own field names.
  const bool cte = r.Path == "/EdocAPIWeb/cte/inutiliza";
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
  return Texto(i.protocolo + "|102|,Inutilização de número homologado");
}

}  // namespace peers

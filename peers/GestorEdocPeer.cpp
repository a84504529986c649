#include "peers/GestorEdocPeer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <random>

#include "peers/PdfSimples.h"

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

// A coupon's batch for the document server (its arquivo opens with "Formato=tx2" and "NumLote="),
// not a CF-e for the SAT host.
bool LoteDeCupom(const std::string& corpo) {
  const auto form = GestorEdocPeer::Formulario(corpo);
  return form.size() == 1 && form[0].first == "arquivo" && form[0].second.rfind("Formato=tx2\r\nNumLote=", 0) == 0;
}

// The values of the cookie line "EdocAPIWeb=cnpj=..&grupo=..&usuario=..&senha=..;", read in that
// order: the password is everything after "&senha=" up to the final ";" (it may hold "&" and ";").
std::map<std::string, std::string> LeCookie(const std::string& linha) {
  std::map<std::string, std::string> out;
  const std::string prefixo = "EdocAPIWeb=cnpj=";
  if (linha.compare(0, prefixo.size(), prefixo) != 0 || linha.empty() || linha.back() != ';') return out;
  const std::string s = linha.substr(prefixo.size(), linha.size() - prefixo.size() - 1);
  const auto g = s.find("&grupo="), u = s.find("&usuario=", g == std::string::npos ? 0 : g),
             p = s.find("&senha=", u == std::string::npos ? 0 : u);
  if (g == std::string::npos || u == std::string::npos || p == std::string::npos) return out;
  out["cnpj"] = s.substr(0, g);
  out["grupo"] = s.substr(g + 7, u - g - 7);
  out["usuario"] = s.substr(u + 9, p - u - 9);
  out["senha"] = s.substr(p + 7);
  return out;
}

// True when the text is digits only, `n` of them (any count when n is 0).
bool Digitos(const std::string& s, size_t n = 0) {
  if (s.empty() || (n && s.size() != n)) return false;
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// A number written as the SAT reads it: digits, a point and exactly `casas` decimals.
bool Decimal(const std::string& s, size_t casas) {
  const auto p = s.find('.');
  return p != std::string::npos && p > 0 && Digitos(s.substr(0, p)) && Digitos(s.substr(p + 1), casas);
}

// The check digit of an access key's first 43 digits (modulus 11, weights 2..9 from the right).
char DigitoChave(const std::string& chave43) {
  int soma = 0, peso = 2;
  for (auto it = chave43.rbegin(); it != chave43.rend(); ++it) {
    soma += (*it - '0') * peso;
    peso = peso == 9 ? 2 : peso + 1;
  }
  const int resto = soma % 11;
  return static_cast<char>('0' + (resto < 2 ? 0 : 11 - resto));
}

std::vector<std::string> Linhas(const std::string& texto) {
  std::vector<std::string> out;
  size_t inicio = 0;
  while (inicio < texto.size()) {
    size_t fim = texto.find('\n', inicio);
    std::string l = texto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
    if (fim == std::string::npos) break;
    inicio = fim + 1;
  }
  return out;
}

// What is wrong with a coupon's TX2 text as the SAT host reads it (empty when nothing); the
// integration id and the issuer's tax number read from it.
std::string ProblemaTx2Sat(const std::vector<std::string>& l, std::string& id, std::string& cnpj) {
  if (l.size() < 4 || l[0] != "Formato=tx2" || l[1].rfind("IdIntegracao=", 0) != 0 || l[2] != "INCLUIR" ||
      l.back() != "SALVAR")
    return "esperado Formato=tx2, IdIntegracao, INCLUIR ... SALVAR";
  id = l[1].substr(13);
  if (!Digitos(id)) return "IdIntegracao \"" + id + "\" não é um número";
  enum { Cabecalho, Item, Pagamento, Fim } onde = Cabecalho;
  std::map<std::string, std::string> grupo, cabecalho;
  int itens = 0, pagamentos = 0;
  auto falta = [&](std::initializer_list<const char*> chaves) -> std::string {
    for (const char* c : chaves)
      if (!grupo.count(c)) return std::string("falta ") + c;
    return "";
  };
  for (size_t i = 3; i + 1 < l.size(); ++i) {
    const std::string& linha = l[i];
    const std::string posicao = " (linha " + std::to_string(i + 1) + ")";
    if (linha == "INCLUIRITEM" || linha == "INCLUIRPARTE=PAGAMENTO") {
      if (onde == Item || onde == Pagamento) return linha + " fora de lugar" + posicao;
      if (onde == Cabecalho) {
        cabecalho = grupo;
        if (auto f = falta({"versaoDadosEnt_A03", "CNPJ_B11", "signAC_B12", "numeroCaixa_B14", "CNPJ_C02", "IE_C12",
                            "indRatISSQN_C16"});
            !f.empty())
          return f + " no cabeçalho";
        if (!Digitos(grupo["CNPJ_B11"], 14) || !Digitos(grupo["CNPJ_C02"], 14) || !Digitos(grupo["numeroCaixa_B14"], 3))
          return "CNPJ_B11, CNPJ_C02 ou numeroCaixa_B14 inválido";
      }
      if (linha == "INCLUIRITEM" && pagamentos > 0) return "item depois dos pagamentos" + posicao;
      onde = linha == "INCLUIRITEM" ? Item : Pagamento;
      grupo.clear();
      continue;
    }
    if (linha == "SALVARITEM") {
      if (onde != Item) return "SALVARITEM sem INCLUIRITEM" + posicao;
      if (auto f = falta({"nItem_H02", "cProd_I02", "xProd_I04", "NCM_I05", "CFOP_I06", "uCom_I07", "qCom_I08",
                          "vUnCom_I09", "indRegra_I11"});
          !f.empty())
        return f + " no item " + std::to_string(itens + 1);
      if (grupo["nItem_H02"] != std::to_string(++itens)) return "nItem_H02 fora de ordem" + posicao;
      if (!Decimal(grupo["qCom_I08"], 4) || !Decimal(grupo["vUnCom_I09"], 2) || !Digitos(grupo["CFOP_I06"], 4))
        return "qCom_I08, vUnCom_I09 ou CFOP_I06 mal escrito no item " + grupo["nItem_H02"];
      onde = Fim;
      continue;
    }
    if (linha == "SALVARPARTE=PAGAMENTO") {
      if (onde != Pagamento) return "SALVARPARTE sem INCLUIRPARTE" + posicao;
      if (auto f = falta({"cMP_WA03", "vMP_WA04"}); !f.empty()) return f + " no pagamento";
      if (!Digitos(grupo["cMP_WA03"], 2) || !Decimal(grupo["vMP_WA04"], 2)) return "pagamento mal escrito" + posicao;
      ++pagamentos;
      onde = Fim;
      continue;
    }
    const auto eq = linha.find('=');
    if (eq == std::string::npos || eq == 0) return "linha sem campo" + posicao;
    if (onde == Fim) {
      if (linha.rfind("Impressora=", 0) == 0 && i + 2 == l.size()) continue;
      return "campo fora de um grupo" + posicao;
    }
    if (!grupo.emplace(linha.substr(0, eq), linha.substr(eq + 1)).second)
      return "campo repetido " + linha.substr(0, eq) + posicao;
  }
  if (itens == 0 || pagamentos == 0) return "cupom sem itens ou sem pagamentos";
  cnpj = cabecalho["CNPJ_C02"];
  return "";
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

void GestorEdocPeer::RecusaCupomSat(const std::string& status, const std::string& descricao) {
  std::lock_guard<std::mutex> l(m_);
  recusaStatus_ = status;
  recusaDescricao_ = descricao;
}

void GestorEdocPeer::DataEmissaoSat(const std::string& data, const std::string& hora, bool semHifens) {
  std::lock_guard<std::mutex> l(m_);
  dataSat_ = data;
  horaSat_ = hora;
  dataSemHifens_ = semHifens;
}

void GestorEdocPeer::EnderecoPdfSat(const std::string& url) {
  std::lock_guard<std::mutex> l(m_);
  enderecoPdfSat_ = url;
}

std::vector<GestorEdocPeer::CupomSat> GestorEdocPeer::CuponsSat() const {
  std::lock_guard<std::mutex> l(m_);
  return cupons_;
}

std::vector<GestorEdocPeer::ImpressaoSat> GestorEdocPeer::ImpressoesSat() const {
  std::lock_guard<std::mutex> l(m_);
  return impressoes_;
}

std::string GestorEdocPeer::PdfCFe(const std::string& chave) { return PdfUmaLinha("CF-e SAT " + chave); }

std::string GestorEdocPeer::PdfDanfe(const std::string& chave) {
  return PdfUmaLinha((chave.size() == 44 && chave.substr(20, 2) == "65" ? "DANFCE " : "DANFE ") + chave);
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
  // The XML files of the NFS-e exports are fetched by address alone: a cookie there is a leak.
  if (r.Method == "GET" && r.Path.rfind("/EdocAPIWeb/arquivos/nfse-", 0) == 0) {
    std::lock_guard<std::mutex> l(m_);
    if (!r.Header("Cookie").empty()) recusas_.push_back(r.Path + ": o cookie da empresa foi enviado ao endereço do arquivo");
    const std::string handle = r.Path.substr(26, r.Path.size() >= 30 ? r.Path.size() - 30 : 0);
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
    if (nome.size() == 44 + 9 && nome.compare(44, 9, "-mdfe.pdf") == 0) {
      PeerReply p = Texto(PdfMDFe(nome.substr(0, 44)));
      p.ContentType = "application/pdf";
      return p;
    }
    if (nome.rfind("nfse-", 0) == 0 && nome.size() > 9 && nome.substr(nome.size() - 4) == ".pdf") {
      std::lock_guard<std::mutex> l(m_);
      if (!r.Header("Cookie").empty()) recusas_.push_back(r.Path + ": o cookie da empresa foi enviado ao endereço do PDF");
      const Rps* x = RpsPorHandle(nome.substr(5, nome.size() - 9));
      if (!x) return PeerReply{404, "Not Found"};
      PeerReply p = Texto(PdfUmaLinha("NFS-e " + x->nfse + " RPS " + x->numero));
      p.ContentType = "application/pdf";
      return p;
    }
    const std::string fim = nome.size() < 9 ? "" : nome.substr(nome.size() - 8);
    if (fim != "-cce.pdf" && fim != "-cfe.pdf" && fim != "-dfe.pdf") return PeerReply{404, "Not Found"};
    const std::string chave = nome.substr(0, nome.size() - 8);
    PeerReply p = Texto(fim == "-cce.pdf" ? PdfCCe(chave) : fim == "-cfe.pdf" ? PdfCFe(chave) : PdfDanfe(chave));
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
    if (falha == GestorEdocFalha::Nenhuma && percentual_ > 0 && r.Path.rfind("/EdocAPIWeb/nfe/", 0) == 0) {
      std::mt19937 g(semente_++);
      if (static_cast<int>(g() % 100) < percentual_) {
        static const GestorEdocFalha sorteio[] = {GestorEdocFalha::Atrasa, GestorEdocFalha::Derruba,
                                                  GestorEdocFalha::Erro500, GestorEdocFalha::SemDelimitador};
        falha = sorteio[g() % 4];
        atraso = atrasoAleatorio_;
      }
    }
    const std::string cookie = r.Header("Cookie");
    cookies_.push_back(cookie);
    auto c = LeCookie(cookie);
    auto e = empresas_.find(c["cnpj"]);
    const auto cabecalhos = std::count_if(r.Headers.begin(), r.Headers.end(), [](const auto& h) { return h.first == "Cookie"; });
    // The very line the ERP writes: no blank, no other value, the semicolon at its end.
    const std::string exata = "EdocAPIWeb=cnpj=" + c["cnpj"] + "&grupo=" + c["grupo"] + "&usuario=" + c["usuario"] +
                              "&senha=" + c["senha"] + ";";
    if (e == empresas_.end() || e->second.grupo != c["grupo"] || e->second.usuario != c["usuario"] ||
        e->second.senha != c["senha"] || cabecalhos != 1 || cookie != exata)
      return Texto(std::string("EXCEPTION") + d_ + "401" + d_ + "Acesso negado: usuário ou senha inválidos para o CNPJ informado.");
  }
  if (falha == GestorEdocFalha::Erro500) return PeerReply{500, "Erro interno do servidor"};
  if (falha == GestorEdocFalha::Excecao) return Excecao("EvizManException", "Falha interna do Gestor eDoc");
  PeerReply resposta;
  const bool nfce = r.Path.rfind("/EdocAPIWeb/nfce/", 0) == 0;
  {
    std::lock_guard<std::mutex> l(m_);
    if (standBy_ && r.Method == "POST" && (r.Path == "/EdocAPIWeb/nfce/envia" || r.Path == "/EdocAPIWeb/nfce/resolve"))
      return Excecao("EvizManNFCeStandByException", "O Gestor eDoc está em stand-by; tente novamente em instantes");
  }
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
  const std::string campos = Param(r, "Campos");
  static const std::string kLote =
      "nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nnf,serie,nprotcanc,"
      "xmldestinatario";
  static const std::string kChave =
      "nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,numero,serie,nprotcanc";
  static const std::string kCCe = "nprotenvio,chave,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao";
  if (campos == kLote && Param(r, "Visao") == "TvizNFe" && filtro.rfind("lote=", 0) == 0 &&
      r.Target.find("?Campos=") != std::string::npos) {
    auto lote = linhasLote_.find(filtro.substr(5));
    if (lote == linhasLote_.end()) return Texto("Nenhum registro encontrado");
    std::string corpo;
    for (const auto& [chave, d] : lote->second) corpo += LinhaNFe(chave, d, true) + "\r\n";
    return Texto(corpo);
  }
  const std::string chave = filtro.rfind("chave=", 0) == 0 ? filtro.substr(6) : "";
  // The authorised XML of a coupon ("chave=<key> and situacao=AUTORIZADA").
  if (campos == "xmldestinatario") {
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
  if (envioCupom && Param(r, "Ordem") == "handle desc" && Param(r, "Visao") == visao && Param(r, "limite").empty() &&
      r.Target.find("consulta?&Campos=") != std::string::npos) {
    auto doc = documentos_.find(chave);
    if (doc == documentos_.end()) return Texto("Nenhum registro encontrado");
    std::vector<std::string> f = {doc->second.protocolo, chave, doc->second.cstat, doc->second.motivo,
                                  doc->second.situacao, doc->second.email.empty() ? "Não" : "Sim", doc->second.email,
                                  doc->second.dtCancelamento, doc->second.dtAutorizacao, doc->second.numero,
                                  doc->second.serie, doc->second.nprotcanc};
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
  if (r.Path != "/EdocAPIWeb/nfe/consulta") return Recusa(r, "consulta de NFC-e inesperada: " + campos);
  if (campos == "xmlcancdestinatario" && Param(r, "limite") == "1" && Param(r, "Visao") == "TvizNFe") {
    auto doc = documentos_.find(chave);
    if (doc == documentos_.end() || doc->second.xmlCancelamento.empty()) return Texto("Nenhum registro encontrado");
    return Texto("<![CDATA[" + doc->second.xmlCancelamento + "]]>" + d_);
  }
  const bool porChave = campos == kChave && Param(r, "limite") == "1" && Param(r, "Visao").empty();
  if (!porChave && campos != kCCe) return Recusa(r, "campos ou filtro da consulta inesperados: " + campos);
  auto it = documentos_.find(chave);
  if (it == documentos_.end()) return Texto("Nenhum registro encontrado");
  const Documento& d = it->second;
  if (porChave) return Texto(LinhaNFe(chave, d, false));
  return Texto(Linha({d.protocolo, chave, d.motivo, d.situacao, "0", "", "", d.dtAutorizacao}));
}

std::string GestorEdocPeer::LinhaNFe(const std::string& chave, const Documento& d, bool comXml) const {
  std::string l = Linha({d.protocolo, chave, d.cstat, d.motivo, d.situacao, d.email.empty() ? "Não" : "Sim", d.email,
                         d.dtCancelamento, d.dtAutorizacao, d.numero, d.serie, d.nprotcanc});
  if (comXml) l += d.xml.empty() ? std::string() : "<![CDATA[" + d.xml + "]]>";
  return l;
}

PeerReply GestorEdocPeer::Recusa(const RecordedRequest& r, const std::string& motivo) {
  recusas_.push_back(r.Path + ": " + motivo);
  return Excecao("EvizManRequisicaoInvalida", motivo);
}

PeerReply GestorEdocPeer::Envia(const RecordedRequest& r) {
  auto form = Formulario(r.Body);
  if (form.size() == 1 && form[0].first == "arquivo" && Valor(form, "DOCUMENTO").empty() &&
      (form[0].second.rfind("NumLote=", 0) == 0 || LoteDeCupom(r.Body)))
    return EnviaLote(form[0].second);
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
  Evento e = NovoEvento(chave, "CCE", Valor(form, "dhEvento"), seq, "Evento registrado e vinculado a NF-e");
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
  if ((Valor(campos, "DOCUMENTO") != "CCE" && !cupom) || m.destinatario.empty())
    return Texto(std::string("EXCEPTION") + d_ + "400" + d_ + "Pedido de e-mail inválido");
  emails_.push_back(m);
  return Texto(Linha({"OK", "E-mail enviado"}));
}

PeerReply GestorEdocPeer::Imprime(const RecordedRequest& r) {
  // A document's DANFE as a PDF by address (the coupon NF-e's print).
  if (const std::string nota = Param(r, "chavenota"); !nota.empty()) {
    std::lock_guard<std::mutex> l(m_);
    if (!documentos_.count(nota) || Param(r, "url") != "1" || Param(r, "ModoImpressao") != "PDF")
      return Excecao("EvizManNFeHandleNotFoundException", "Documento não encontrado: " + nota);
    return Texto(http_.Url("/EdocAPIWeb/pdf/" + nota + "-dfe.pdf"));
  }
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
  const std::string ano = Valor(form, "Ano");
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

PeerReply GestorEdocPeer::Excecao(const std::string& codigo, const std::string& texto) const {
  return Texto(std::string("EXCEPTION") + d_ + codigo + d_ + texto);
}

PeerReply GestorEdocPeer::EnviaCupomSat(const RecordedRequest& r) {
  // The body is the whole TX2 text, URL-encoded as one piece.
  const std::string tx2 = Decodifica(r.Body);
  std::string id, cnpj;
  const std::string problema = ProblemaTx2Sat(Linhas(tx2), id, cnpj);
  if (!problema.empty()) return Excecao("400", "TX2 do cupom inválido: " + problema);
  std::lock_guard<std::mutex> l(m_);
  if (!recusaStatus_.empty()) {
    const std::string resposta = std::string("0") + d_ + d_ + recusaStatus_ + d_ + recusaDescricao_;
    recusaStatus_.clear();
    return Texto(resposta);
  }
  // Every send is a new CF-e, as at a real SAT: the integration id does not stop a second one.
  CupomSat c;
  c.idIntegracao = id;
  c.tx2 = tx2;
  c.status = "06000";
  c.descricao = "Emitido com sucesso + conteudo notas.";
  if (dataSat_.empty()) {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&t, &tm);
    char b[32];
    std::strftime(b, sizeof b, "%Y-%m-%d", &tm);
    c.dataEmissao = b;
    std::strftime(b, sizeof b, "%H:%M:%S", &tm);
    c.horaEmissao = b;
  } else {
    c.dataEmissao = dataSat_;
    c.horaEmissao = horaSat_;
  }
  const long numero = proximoNumeroCfe_++;
  c.numero = std::to_string(numero);
  const std::string nCF = std::string(6 - std::min<size_t>(6, c.numero.size()), '0') + c.numero;
  const std::string chave43 = "35" + c.dataEmissao.substr(2, 2) + c.dataEmissao.substr(5, 2) + cnpj + "59" +
                              "900004019" + nCF + std::string("00") + nCF.substr(2);
  c.chave = chave43 + DigitoChave(chave43);
  c.protocolo = std::to_string(proximoProtocoloSat_++);
  cupons_.push_back(c);
  return Texto(c.protocolo + d_ + c.chave + d_ + c.status + d_ + c.descricao);
}

PeerReply GestorEdocPeer::ConsultaCupomSat(const RecordedRequest& r) {
  const std::string filtro = Param(r, "filtro");
  if (Param(r, "consulta") != "sat" || filtro.rfind("idintegracao=", 0) != 0)
    return Excecao("400", "Consulta inválida: " + filtro);
  const std::string id = filtro.substr(13);
  std::lock_guard<std::mutex> l(m_);
  // The last coupon issued under the integration id.
  auto it = std::find_if(cupons_.rbegin(), cupons_.rend(), [&](const CupomSat& c) { return c.idIntegracao == id; });
  if (it == cupons_.rend()) return Texto("Nenhum registro foi encontrado");
  std::string data = it->dataEmissao;
  if (dataSemHifens_) data.erase(std::remove(data.begin(), data.end(), '-'), data.end());
  const std::string descricao = it->status == "07000" ? "Cupom cancelado" : "Cupom autorizado";
  return Texto(Linha({it->chave, id, it->status, "0", data, it->horaEmissao, it->numero, it->protocolo, "CFE",
                      descricao}));
}

PeerReply GestorEdocPeer::CancelaCupomSat(const RecordedRequest& r) {
  // "chavenota=" and the key, URL-encoded as one piece.
  const std::string corpo = Decodifica(r.Body);
  if (corpo.rfind("chavenota=", 0) != 0) return Excecao("400", "Pedido de cancelamento inválido");
  const std::string chave = corpo.substr(10);
  std::lock_guard<std::mutex> l(m_);
  auto it = std::find_if(cupons_.begin(), cupons_.end(), [&](const CupomSat& c) { return c.chave == chave; });
  if (it == cupons_.end()) return Excecao("404", "Cupom não encontrado: " + chave);
  if (it->status == "07000") return Texto(std::string("0") + d_ + "07007" + d_ + "Cupom já cancelado");
  it->status = "07000";
  it->protocoloCancelamento = std::to_string(proximoProtocoloSat_++);
  return Texto(it->protocoloCancelamento + d_ + it->status + d_ + "Cupom cancelado com sucesso");
}

PeerReply GestorEdocPeer::ImprimeCupomSat(const RecordedRequest& r) {
  const std::string chave = Param(r, "ChaveNota").empty() ? Param(r, "chavenota") : Param(r, "ChaveNota");
  std::lock_guard<std::mutex> l(m_);
  if (documentos_.count(chave)) {
    // A coupon the server issued: its PDF by address, or printed at the terminal's printer.
    if (Param(r, "url") == "1")
      return Texto(enderecoPdfSat_.empty() ? http_.Url("/EdocAPIWeb/pdf/" + chave + "-dfe.pdf") : enderecoPdfSat_);
    if (Param(r, "ModoImpressao") != "impressora" || Param(r, "Url") != "0" || Param(r, "quantidade") != "1")
      return Excecao("400", "Modo de impressão inválido");
    impressoes_.push_back({chave, Param(r, "Impressora"), Param(r, "quantidade")});
    return Texto(Linha({"OK", "Impresso", Param(r, "Impressora")}));
  }
  if (std::none_of(cupons_.begin(), cupons_.end(), [&](const CupomSat& c) { return c.chave == chave; }))
    return Excecao("404", "Cupom não encontrado: " + chave);
  if (Param(r, "ModoImpressao") == "PDF" && Param(r, "Url") == "1")
    return Texto(enderecoPdfSat_.empty() ? http_.Url("/EdocAPIWeb/pdf/" + chave + "-cfe.pdf") : enderecoPdfSat_);
  if (Param(r, "ModoImpressao") != "impressora" || Param(r, "Url") != "0")
    return Excecao("400", "Modo de impressão inválido");
  impressoes_.push_back({chave, Param(r, "Impressora"), Param(r, "quantidade")});
  return Texto(Linha({"OK", "Impresso", Param(r, "Impressora")}));
}

// ---- the NF-e server

void GestorEdocPeer::UsarEmissor(std::shared_ptr<EmissorGestor> e) {
  std::lock_guard<std::mutex> l(m_);
  emissor_ = std::move(e);
}

void GestorEdocPeer::FalhasAleatorias(unsigned semente, int percentual, int atrasoMs) {
  std::lock_guard<std::mutex> l(m_);
  semente_ = semente;
  percentual_ = percentual;
  atrasoAleatorio_ = atrasoMs;
}

void GestorEdocPeer::ProcessamentoPendente(int n) {
  std::lock_guard<std::mutex> l(m_);
  pendentes_ = n;
}

void GestorEdocPeer::RejeitaProxima(const std::string& cstat, const std::string& motivo) {
  std::lock_guard<std::mutex> l(m_);
  rejeitaCstat_ = cstat;
  rejeitaMotivo_ = motivo;
}

void GestorEdocPeer::NumeracaoAutomatica(bool sim) {
  std::lock_guard<std::mutex> l(m_);
  numeracaoAutomatica_ = sim;
}

void GestorEdocPeer::CertificadoVencido(bool sim) {
  std::lock_guard<std::mutex> l(m_);
  certificadoVencido_ = sim;
}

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

void GestorEdocPeer::EsqueceDocumento(const std::string& chave) {
  std::lock_guard<std::mutex> l(m_);
  documentos_.erase(chave);
}

std::map<std::string, int> GestorEdocPeer::AutorizacoesPorChave() const {
  std::lock_guard<std::mutex> l(m_);
  return autorizacoes_;
}

std::map<std::string, GestorEdocPeer::Documento> GestorEdocPeer::Documentos() const {
  std::lock_guard<std::mutex> l(m_);
  return documentos_;
}

std::map<std::string, std::string> GestorEdocPeer::Lotes() const {
  std::lock_guard<std::mutex> l(m_);
  return lotes_;
}

std::vector<std::string> GestorEdocPeer::Recusas() const {
  std::lock_guard<std::mutex> l(m_);
  return recusas_;
}

namespace {

std::string Agora() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&t, &tm);
  char b[32];
  std::strftime(b, sizeof b, "%d/%m/%Y %H:%M:%S", &tm);
  return b;
}

// The lines the server keeps for itself (its printer and its mail), not part of the document.
bool LinhaDoServidor(const std::string& linha, std::string& email) {
  const std::string nome = linha.substr(0, linha.find('='));
  if (nome == "EmailDestinatario") email = linha.substr(linha.find('=') + 1);
  return nome == "IMPRESSORA" || nome == "Impressora" || nome == "EmailDestinatario" || nome == "EmailCCo" ||
         nome == "Assunto" || nome == "Texto" || nome == "AnexaPDF" || nome == "VALORTROCO" ||
         nome == "ValorTroco";
}

}  // namespace

std::string GestorEdocPeer::DocumentoTx2(const std::string& tx2) {
  std::string r, email;
  for (std::string linha : Linhas(tx2)) {
    if (linha.empty() || linha == "ignorarmodo=true" || LinhaDoServidor(linha, email)) continue;
    for (const char* tipo : {"ID_A03=NFCE", "ID_A03=NFE"})
      if (linha.rfind(tipo, 0) == 0 && linha.size() == std::string(tipo).size() + 44)
        linha = "ID_A03=NFe" + linha.substr(linha.size() - 44);
    r += linha + "\n";
  }
  return r;
}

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
    rejeitaCstat_.clear();
    return;
  }
  d.protocolo = std::to_string(proximoProtocolo_++);
  d.cstat = "100";
  d.motivo = "Autorizado o uso da NF-e";
  d.situacao = "AUTORIZADA";
  d.dtAutorizacao = Agora();
  // Documents registered by a test have no issued XML.
  if (emissor_ && !d.nota.nfe.empty()) d.xml = emissor_->Processo(d.nota, d.protocolo, 100, d.motivo);
  ++autorizacoes_[d.nota.chave];
}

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
  if (!Digitos(numero) || lotes_.count(lote)) return Excecao("EvizManNFeException", "Número de lote inválido: " + numero);
  // The documents, each from INCLUIR to SALVAR; the server's own lines apart.
  std::vector<std::pair<std::string, std::string>> docs;  // TX2, e-mail
  std::string atual, email;
  for (size_t i = 2; i < linhas.size(); ++i) {
    const std::string& linha = linhas[i];
    if (linha.empty() || linha == "ignorarmodo=true") continue;
    if (LinhaDoServidor(linha, email)) continue;
    atual += DocumentoTx2(linha);
    if (linha == "SALVAR") {
      docs.emplace_back(atual, email);
      atual.clear();
      email.clear();
    }
  }
  if (docs.empty() || !atual.empty()) return Excecao("EvizManNFeException", "Lote sem documentos completos");
  // Every document is converted before anything is kept: a batch with a bad document is refused whole.
  std::vector<NotaEmitidaGestor> notas;
  for (const auto& [tx2, _] : docs) {
    try {
      notas.push_back(emissor_->Emitir(tx2));
    } catch (const std::exception& e) {
      return Excecao("EvizManNFeConversaoException", std::string("Falha na conversão do TX2: ") + e.what());
    }
  }
  lotes_[lote] = arquivo;
  auto& listadas = linhasLote_[lote];
  for (size_t i = 0; i < notas.size(); ++i) {
    const std::string chave = notas[i].chave;
    auto existente = documentos_.find(chave);
    if (existente != documentos_.end() &&
        (existente->second.situacao == "AUTORIZADA" || existente->second.situacao == "CANCELADA" ||
         existente->second.situacao == "DENEGADA")) {
      // One authorisation per key: a second send of a known document is a duplicate.
      Documento dup = existente->second;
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
    listadas.emplace_back(chave, d);
  }
  return Texto(Linha({"RECEBIDO", numero, std::to_string(notas.size())}));
}

PeerReply GestorEdocPeer::Resolve(const RecordedRequest& r, bool cte) {
  const auto form = Formulario(r.Body);
  std::lock_guard<std::mutex> l(m_);
  const std::string f = cte ? "CTe" : "NFe";
  auto& docs = cte ? documentosCTe_ : documentos_;
  if (form.size() != 1 || form[0].first != "chaveNota") return Recusa(r, "esperado só o campo chaveNota");
  const std::string chave = form[0].second;
  if (cte && !paralisaCTe_.empty()) {
    const std::string codigo = paralisaCTe_;
    paralisaCTe_.clear();
    return Texto(Linha({"REJEITADA", codigo,
                        codigo == "108" ? "Serviço Paralisado Momentaneamente (curto prazo)"
                                        : "Serviço Paralisado sem Previsão"}));
  }
  auto it = docs.find(chave);
  if (it == docs.end()) return Excecao("EvizMan" + f + "HandleNotFoundException", "Documento não encontrado: " + chave);
  Documento& d = it->second;
  if (d.situacao == "RECEBIDA" || d.situacao == "ENVIADA" || d.situacao == "PENDENTE" ||
      (d.situacao == "REGISTRADA" && modo_ == "NORMAL")) {
    if (certificadoVencido_) return Excecao("EvizMan" + f + "Exception", "Certificado vencido em 01/01/2026");
    if (cte) AutorizarCTe(d);
    else Autorizar(d);
  }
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
  if (it->second.situacao == "AUTORIZADA" || it->second.situacao == "CANCELADA")
    return Excecao("EvizMan" + f + "Exception", "Documento autorizado não pode ser descartado");
  docs.erase(it);
  if (cte) descartesCTe_.push_back(form[0].second);
  return Texto(Linha({"DESCARTADO", form[0].second}));
}

PeerReply GestorEdocPeer::Xml(const RecordedRequest& r, bool cte) {
  const std::string chave = Param(r, "ChaveNota");
  std::lock_guard<std::mutex> l(m_);
  auto& docs = cte ? documentosCTe_ : documentos_;
  auto it = docs.find(chave);
  if (it == docs.end() || it->second.xml.empty())
    return Excecao(cte ? "EvizManCTeHandleNotFoundException" : "EvizManNFeHandleNotFoundException",
                   "XML não encontrado: " + chave);
  PeerReply p = Texto(it->second.xml);
  p.ContentType = "text/xml; charset=utf-8";
  return p;
}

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
    modo_ = v == "1" ? "NORMAL" : v;
    mudancasModo_.push_back("nfce=" + v);
    return Texto(Linha({"OK", "Modo alterado para " + v}));
  }
  if (nfe && query.rfind("Modo=", 0) == 0) {
    const std::string v = Param(r, "Modo");
    static const std::set<std::string> modos = {"Normal", "FSDA", "SCAN", "DPEC", "EPEC", "SVCAN", "SVCRS"};
    if (!modos.count(v)) return Excecao("EvizManNFeException", "Modo de emissão inválido: " + v);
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
  if (form.size() != 5) return Recusa(r, "printmanager: esperados chave, Visao, sincronizadopm, cnpj e grupo");
  for (size_t i = 0; i < 5; ++i)
    if (form[i].first != kCampos[i]) return Recusa(r, std::string("printmanager: esperado ") + kCampos[i]);
  if (!documentos_.count(form[0].second) || form[1].second != "TvizNFCe" || form[2].second != "0")
    return Excecao("EvizManNFCeHandleNotFoundException", "Documento não encontrado: " + form[0].second);
  impressoesGerenciador_.push_back(form);
  return Texto(Linha({"OK", "Enviado ao gerenciador de impressão"}));
}

bool GestorEdocPeer::RegistrarContingencia(Documento& d) {
  // FS-DA: registered with 999; DPEC: received by the contingency system (124); offline NFC-e:
  // registered; none of them authorised yet (a later resolve in normal mode authorises them).
  if (modo_ == "FSDA") {
    d.situacao = "REGISTRADA";
    d.cstat = "999";
    d.motivo = "Registrada em contingência FS-DA";
  } else if (modo_ == "DPEC") {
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
  auto it = documentos_.find(form[0].second);
  if (it == documentos_.end()) return Excecao("EvizManNFCeHandleNotFoundException", "Documento não encontrado");
  Documento& d = it->second;
  if (!recusaStatus_.empty()) {
    const std::string resposta = std::string("0") + d_ + recusaStatus_ + d_ + recusaDescricao_;
    recusaStatus_.clear();
    return Texto(resposta);
  }
  if (d.situacao != "AUTORIZADA") return Texto(std::string("0") + d_ + "218" + d_ + "Rejeição: NFC-e já cancelada");
  Cancelar(form[0].second, d, "NFe", form[1].second);
  return Texto(d.nprotcanc + d_ + "135" + d_ + "Evento registrado e vinculado a NFC-e");
}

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
  const int seq = std::stoi(sequencia);
  for (const auto& e : eventos_)
    if (e.chave == chave && e.tipo == "ICO" && e.sequencia == seq)
      return Texto(Linha({"REJEITADA", "", "573", "Rejeição: Duplicidade de evento"}));
  Evento e = NovoEvento(chave, "ICO", form[1].second, seq, "Evento registrado e vinculado a MDF-e");
  e.correcao = form[5].second + ";" + form[6].second;
  std::string nome;
  for (char c : form[5].second) nome += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
  e.xml = "<evIncCondutorMDFe><descEvento>Inclusao Condutor</descEvento><condutor><xNome>" + nome + "</xNome><CPF>" +
          form[6].second + "</CPF></condutor></evIncCondutorMDFe>";
  eventos_.push_back(e);
  return Texto(Linha({"AUTORIZADA", e.protocolo, e.motivo, "135", e.dataHora}));
}

void GestorEdocPeer::Cancelar(const std::string& chave, Documento& d, const std::string& tipo,
                              const std::string& justificativa) {
  const bool cte = tipo == "CTe";
  d.situacao = "CANCELADA";
  if (cte) {
    d.cstat = "135";
    d.motivo = "Evento registrado e vinculado a CT-e";
  }
  d.nprotcanc = std::to_string(proximoProtocolo_++);
  d.dtCancelamento = Agora();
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
  return Texto("AMBIENTE=Homologação\r\nMODOATUAL=" + modo_ + "\r\n" +
               (statusSemScan_ ? std::string() : "SCAN=" + codigo + "Serviço em Operação\r\n") + "NORMAL=" + codigo +
               "Serviço em Operação\r\n[Estatística]\r\nLotes=" + std::to_string(lotes_.size()) + "\r\n");
}

}  // namespace peers

namespace peers {

namespace {

// The key a CT-e text names ("ID_3=CTe" and 44 digits); empty when it names none.
std::string ChaveCTe(const std::string& texto) {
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
  Autorizar(d);
  if (d.situacao != "AUTORIZADA") return;
  d.motivo = "Autorizado o uso do CT-e";
  if (emissorCTe_ && !d.cte.nfe.empty()) d.xml = emissorCTe_->Processo(d.cte, d.protocolo, 100, d.motivo);
}

PeerReply GestorEdocPeer::EnviaCTe(const RecordedRequest& r) {
  const auto form = Formulario(r.Body);
  if (form.size() != 1 || form[0].first != "arquivo") {
    std::lock_guard<std::mutex> l(m_);
    return Recusa(r, "envio de CT-e: esperado só o campo arquivo");
  }
  const std::string arquivo = form[0].second;
  const std::vector<std::string> linhas = Linhas(arquivo);
  std::lock_guard<std::mutex> l(m_);
  enviosCTe_.push_back(arquivo);
  // A batch has its four header lines; a single CT-e goes without them.
  std::string lote;
  size_t inicio = 1;
  if (!linhas.empty() && linhas[0] == "incluirenviCTe") {
    if (linhas.size() < 5 || linhas[1].rfind("idLote=", 0) != 0 || linhas[2].rfind("versao=", 0) != 0 ||
        linhas[3] != "salvarenviCTe" || linhas[4] != "Formato=tx2")
      return Excecao("EvizManCTeException", "Lote de CT-e com cabeçalho inválido");
    lote = linhas[1].substr(7);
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
    if (linha == "incluirCTe") docs.emplace_back("", "");
    if (docs.empty()) return Excecao("EvizManCTeException", "Conteúdo inválido antes do primeiro CT-e: " + linha);
    if (linha.rfind("emaildestinatario=", 0) == 0) docs.back().second = linha.substr(18);
    else docs.back().first += linha + "\n";
  }
  if (docs.empty()) return Excecao("EvizManCTeInvalidContentException", "Nenhum CT-e no arquivo");
  if (lote.empty() && docs.size() != 1) return Excecao("EvizManCTeException", "Envio unitário com mais de um CT-e");
  std::vector<NotaEmitidaGestor> emitidas;
  for (const auto& [texto, _] : docs) {
    NotaEmitidaGestor n;
    n.chave = ChaveCTe(texto);
    if (n.chave.empty()) return Excecao("EvizManCTeInvalidContentException", "CT-e sem chave de acesso (ID_3)");
    if (emissorCTe_ && texto.find("VERSAO_2=4.00") != std::string::npos) {
      try {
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
    if (existente != documentosCTe_.end() && existente->second.situacao == "AUTORIZADA") {
      // One authorisation per key.
      d = existente->second;
      d.situacao = "REJEITADA";
      d.cstat = "204";
      d.motivo = "Rejeição: Duplicidade de CT-e [nProt:" + existente->second.protocolo + "]";
      if (!lote.empty()) linhasLoteCTe_[lote].emplace_back(chave, d);
      continue;
    }
    d.cte = emitidas[i];
    d.nota.chave = chave;
    d.lote = lote;
    d.email = docs[i].second;
    d.numero = chave.substr(25, 9);
    d.serie = chave.substr(22, 3);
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
    for (const auto& [chave, d] : lote->second) corpo += LinhaNFe(chave, documentosCTe_.count(chave) && d.situacao != "REJEITADA" ? documentosCTe_.at(chave) : d, true) + "\r\n";
    return Texto(corpo);
  }
  const std::string chave = filtro.rfind("chave=", 0) == 0 ? filtro.substr(6) : "";
  if (Param(r, "limite") != "1" || chave.empty()) return Recusa(r, "consulta de CT-e inesperada: " + campos);
  auto it = documentosCTe_.find(chave);
  if (campos == kChave && visao.empty())
    return Texto(it == documentosCTe_.end() ? "Nenhum registro encontrado" : LinhaNFe(chave, it->second, false));
  if (campos == "xmlctecancelamento" && visao == "TvizCTe") {
    if (falhaXmlCancelamentoCTe_) return PeerReply{500, "Erro interno do servidor"};
    if (it == documentosCTe_.end() || it->second.xmlCancelamento.empty()) return Texto("Nenhum registro encontrado");
    return Texto("<![CDATA[" + it->second.xmlCancelamento + "]]>" + d_);
  }
  return Recusa(r, "campos ou filtro da consulta de CT-e inesperados: " + campos);
}

// ---- the NFS-e server

void GestorEdocPeer::CadastraCidadeNFSe(const std::string& cnpj, const std::string& cidade) {
  std::lock_guard<std::mutex> l(m_);
  cidadesNFSe_[cnpj] = cidade;
}

void GestorEdocPeer::SituacaoRps(const std::string& situacao, int n) {
  std::lock_guard<std::mutex> l(m_);
  situacaoRps_ = situacao;
  rpsNaSituacao_ = n;
}

std::vector<GestorEdocPeer::Rps> GestorEdocPeer::RpsRecebidos() const {
  std::lock_guard<std::mutex> l(m_);
  return rps_;
}

std::vector<bool> GestorEdocPeer::ImpressoesUnidadeTributada() const {
  std::lock_guard<std::mutex> l(m_);
  std::vector<bool> r;
  for (const std::string& v : unidadesTributadas_) r.push_back(v == "1");
  return r;
}

std::vector<std::pair<std::string, std::string>> GestorEdocPeer::ImpressoesNFSe() const {
  std::lock_guard<std::mutex> l(m_);
  return impressoesNFSe_;
}

std::vector<std::string> GestorEdocPeer::DescartesNFSe() const {
  std::lock_guard<std::mutex> l(m_);
  return descartesNFSe_;
}

std::map<std::string, int> GestorEdocPeer::NFSePorIntegracao() const {
  std::lock_guard<std::mutex> l(m_);
  return nfsePorIntegracao_;
}

GestorEdocPeer::Rps* GestorEdocPeer::RpsPorHandle(const std::string& handle) {
  for (Rps& x : rps_)
    if (x.handle == handle) return &x;
  return nullptr;
}

std::string GestorEdocPeer::LinhaRps(const Rps& x) const {
  const bool autorizada = x.situacao == "AUTORIZADA" || x.situacao == "CANCELADA";
  return Linha({autorizada ? x.nfse : "", x.idIntegracao, autorizada ? "100" : "", x.motivo, x.situacao, "0", "",
                x.dtCancelamento, x.dtAutorizacao, x.numero, x.serie, x.nprotcanc});
}

PeerReply GestorEdocPeer::AtendeNFSe(const RecordedRequest& r) {
  const std::string cnpj = LeCookie(r.Header("Cookie"))["cnpj"];
  std::string cidade;
  {
    std::lock_guard<std::mutex> l(m_);
    auto c = cidadesNFSe_.find(cnpj);
    if (c == cidadesNFSe_.end()) return Recusa(r, "empresa sem cidade de NFS-e");
    cidade = c->second;
  }
  if (r.Method == "POST" && r.Path == "/EdocAPIWeb/nfse/envia") return EnviaNFSe(r, cnpj);
  if (r.Method == "GET" && r.Path == "/EdocAPIWeb/nfse/consulta") return ConsultaNFSe(r, cnpj);
  if (r.Method == "GET" && r.Path == "/EdocAPIWeb/nfse/imprime") {
    // The PDF of an issued NFS-e by the company's city and the RPS's number and series ("url=1"),
    // or its print on the server's printer or the one named ("ModoImpressao=Impressora", "Url=0").
    const bool direta = Param(r, "ModoImpressao") == "Impressora";
    if (Param(r, "NomeCidade") != cidade || Param(r, "NumRPS").empty() ||
        (direta ? Param(r, "Url") != "0" || Param(r, "quantidade") != "1" : Param(r, "url") != "1"))
      return Recusa(r, "impressão de NFS-e: esperados NomeCidade da empresa, NumRPS, SerieRPS e url=1 "
                       "(ou ModoImpressao=Impressora, quantidade=1 e Url=0)");
    std::lock_guard<std::mutex> l(m_);
    for (const Rps& x : rps_)
      if (x.cnpj == cnpj && x.numero == Param(r, "NumRPS") && x.serie == Param(r, "SerieRPS") && !x.nfse.empty()) {
        if (!direta) return Texto(http_.Url("/EdocAPIWeb/pdf/nfse-" + x.handle + ".pdf"));
        impressoesNFSe_.push_back({x.handle, Param(r, "Impressora")});
        return Texto("Impressão enviada");
      }
    return Excecao("EvizManNFSeHandleNotFoundException", "RPS " + Param(r, "NumRPS") + " sem NFS-e");
  }
  if (r.Method != "POST") return PeerReply{404, "Not Found"};
  if (r.Path == "/EdocAPIWeb/nfse/email") {
    // One encoded field list per address: the addressee, the RPS's handle, the company and its city.
    const auto campos = ListaEmail(r.Body);
    static const char* kCampos[] = {"EmailTomador", "Handle", "CNPJ", "NomeCidade", "Assunto", "Texto"};
    if (campos.size() != 6) return Recusa(r, "e-mail de NFS-e: esperados os seis campos numa linha codificada");
    for (size_t i = 0; i < 6; ++i)
      if (campos[i].first != kCampos[i]) return Recusa(r, std::string("e-mail de NFS-e: esperado o campo ") + kCampos[i]);
    if (Valor(campos, "CNPJ") != cnpj || Valor(campos, "NomeCidade") != cidade ||
        Valor(campos, "EmailTomador").find('@') == std::string::npos)
      return Recusa(r, "e-mail de NFS-e: CNPJ, cidade ou endereço inesperados");
    std::lock_guard<std::mutex> l(m_);
    const Rps* x = RpsPorHandle(Valor(campos, "Handle"));
    if (!x || x->cnpj != cnpj)
      return Excecao("EvizManNFSeHandleNotFoundException", "Handle " + Valor(campos, "Handle") + " não encontrado");
    if (x->situacao != "AUTORIZADA" && x->situacao != "CANCELADA")
      return Excecao("EvizManException", "A NFS-e do RPS " + x->numero + " não foi emitida (" + x->situacao + ")");
    emails_.push_back({x->handle, Valor(campos, "EmailTomador"), Valor(campos, "Assunto"), Valor(campos, "Texto")});
    return Texto("E-mail enviado");
  }
  const auto form = Formulario(r.Body);
  std::lock_guard<std::mutex> l(m_);
  if (r.Path != "/EdocAPIWeb/nfse/exportaxml" && Valor(form, "NomeCidade") != cidade)
    return Recusa(r, "NomeCidade \"" + Valor(form, "NomeCidade") + "\" não é a cidade da empresa (" + cidade + ")");
  if (r.Path == "/EdocAPIWeb/nfse/resolve") {
    if (form.size() != 2 || form[1].first != "Handle") return Recusa(r, "esperado NomeCidade e Handle");
    Rps* x = RpsPorHandle(Valor(form, "Handle"));
    if (!x) return Excecao("EvizManNFSeHandleNotFoundException", "Handle " + Valor(form, "Handle") + " não encontrado");
    // A registered RPS becomes an NFS-e once the municipality is asked again.
    if (x->situacao == "REGISTRADA") {
      x->situacao = "AUTORIZADA";
      x->motivo = "NFS-e autorizada";
      x->nfse = std::to_string(proximoNFSe_++);
      x->dtAutorizacao = Agora();
      ++nfsePorIntegracao_[x->idIntegracao];
    }
    return Texto("OK");
  }
  if (r.Path == "/EdocAPIWeb/nfse/descarta") {
    if (form.size() != 2 || form[1].first != "handle") return Recusa(r, "esperado NomeCidade e handle");
    const std::string handle = Valor(form, "handle");
    auto it = std::find_if(rps_.begin(), rps_.end(), [&](const Rps& x) { return x.handle == handle; });
    if (it == rps_.end()) return Excecao("EvizManNFSeHandleNotFoundException", "Handle " + handle + " não encontrado");
    if (it->situacao == "AUTORIZADA") return Excecao("EvizManException", "Uma NFS-e autorizada não pode ser descartada");
    descartesNFSe_.push_back(handle);
    rps_.erase(it);
    return Texto("OK");
  }
  if (r.Path == "/EdocAPIWeb/nfse/exportaxml") {
    // The whole field text comes URL-encoded as one line.
    const auto campos = Formulario(form.size() == 1 ? form[0].first : std::string());
    static const char* kCampos[] = {"DtInicial", "DtFinal", "NInicial", "NFinal", "Tipo", "NomeCidade", "URL", "CNPJ"};
    if (campos.size() != 8) return Recusa(r, "esperados os oito campos da exportação numa linha codificada");
    for (size_t i = 0; i < 8; ++i)
      if (campos[i].first != kCampos[i]) return Recusa(r, std::string("esperado o campo ") + kCampos[i]);
    if (Valor(campos, "NomeCidade") != cidade || Valor(campos, "CNPJ") != cnpj || Valor(campos, "Tipo") != "EMISSAO" ||
        Valor(campos, "URL") != "1")
      return Recusa(r, "cidade, CNPJ, Tipo ou URL inesperados na exportação");
    for (const Rps& x : rps_)
      if (x.cnpj == cnpj && x.numero == Valor(campos, "NInicial") && x.numero == Valor(campos, "NFinal") &&
          !x.nfse.empty())
        return Texto(Host() + ":" + Porta() + "/EdocAPIWeb/arquivos/nfse-" + x.handle + ".xml");
    return Excecao("EvizManException", "Nenhuma NFS-e no intervalo informado");
  }
  if (r.Path == "/EdocAPIWeb/nfse/cancela") {
    static const char* kCampos[] = {"NomeCidade", "SerieRPS", "NumRPS", "IDIntegracao", "CNPJ", "Grupo"};
    if (form.size() != 6) return Recusa(r, "esperados os seis campos do cancelamento");
    for (size_t i = 0; i < 6; ++i)
      if (form[i].first != kCampos[i]) return Recusa(r, std::string("esperado o campo ") + kCampos[i]);
    if (Valor(form, "CNPJ") != cnpj || Valor(form, "Grupo") != empresas_[cnpj].grupo)
      return Recusa(r, "CNPJ ou Grupo diferentes da empresa do cookie");
    for (Rps& x : rps_) {
      if (x.idIntegracao != Valor(form, "IDIntegracao") || x.numero != Valor(form, "NumRPS") ||
          x.serie != Valor(form, "SerieRPS"))
        continue;
      if (x.situacao != "AUTORIZADA")
        return Excecao("EvizManException", "A NFS-e do RPS " + x.numero + " não está autorizada (" + x.situacao + ")");
      x.situacao = "CANCELADA";
      x.motivo = "NFS-e cancelada";
      x.nprotcanc = std::to_string(proximoProtocolo_++);
      x.dtCancelamento = Agora();
      cancelamentos_.emplace_back(x.idIntegracao, "nfse");
      return Texto(Linha({x.nprotcanc, "100", "Cancelamento de NFS-e homologado"}));
    }
    return Excecao("EvizManNFSeHandleNotFoundException", "RPS " + Valor(form, "NumRPS") + " não encontrado");
  }
  return PeerReply{404, "Not Found"};
}

PeerReply GestorEdocPeer::EnviaNFSe(const RecordedRequest& r, const std::string& cnpj) {
  const auto form = Formulario(r.Body);
  if (form.size() != 1 || form[0].first != "arquivo") return Recusa(r, "esperado o campo arquivo");
  const std::vector<std::string> l = Linhas(form[0].second);
  std::lock_guard<std::mutex> g(m_);
  const std::string cidade = cidadesNFSe_[cnpj];
  const bool propria = cidade == "TIFERNO";
  size_t i = 0;
  if (l.size() < 2 || l[i++] != "formato=tx2") return Recusa(r, "o lote não começa com formato=tx2");
  if (!propria && l[i++] != "padrao=VizNFSe") return Recusa(r, "falta padrao=VizNFSe");
  if (i >= l.size() || l[i++] != "nomecidade=" + cidade) return Recusa(r, "nomecidade não é a cidade da empresa");
  std::vector<Rps> lote;
  for (; i < l.size(); ++i) {
    const std::string& linha = l[i];
    if (linha == "INCLUIRRPS") {
      lote.push_back({});
      continue;
    }
    if (lote.empty()) {
      if (linha.empty()) continue;
      return Recusa(r, "linha fora de um RPS: " + linha);
    }
    Rps& x = lote.back();
    x.texto += linha + "\r\n";
    const auto eq = linha.find('=');
    if (eq == std::string::npos) continue;
    const std::string k = linha.substr(0, eq), v = linha.substr(eq + 1);
    if (k == (propria ? "NUMERORT" : "NUMERORPS")) x.numero = v;
    else if (k == (propria ? "CODIGOSERIERT" : "SERIERPS")) x.serie = v;
    else if (k == "IDINTEGRACAO") x.idIntegracao = v;
  }
  if (lote.empty()) return Recusa(r, "lote sem RPS");
  std::string corpo;
  for (Rps& x : lote) {
    if (x.numero.empty() || x.serie.empty() || !Digitos(x.idIntegracao))
      return Recusa(r, "RPS sem número, série ou idIntegracao");
    const bool existe = std::any_of(rps_.begin(), rps_.end(), [&](const Rps& y) {
      return y.cnpj == cnpj && y.numero == x.numero && y.serie == x.serie;
    });
    if (existe) {
      corpo += Excecao("EvizManNFSeJaExiste", "O RPS rps(" + x.numero + ") série(" + x.serie +
                                                  ") já existe no Gestor eDoc")
                   .Body +
               "\r\n";
      continue;
    }
    x.cnpj = cnpj;
    x.handle = std::to_string(proximoHandle_++);
    if (rpsNaSituacao_ > 0) {
      --rpsNaSituacao_;
      x.situacao = situacaoRps_;
      x.motivo = "RPS " + situacaoRps_ + " na prefeitura";
    } else {
      x.situacao = "AUTORIZADA";
      x.motivo = "NFS-e autorizada";
      x.nfse = std::to_string(proximoNFSe_++);
      x.dtAutorizacao = Agora();
      ++nfsePorIntegracao_[x.idIntegracao];
    }
    rps_.push_back(x);
    corpo += Linha({x.handle, x.idIntegracao, x.numero, x.serie, x.situacao, x.motivo}) + "\r\n";
  }
  return Texto(corpo);
}

PeerReply GestorEdocPeer::ConsultaNFSe(const RecordedRequest& r, const std::string& cnpj) {
  static const std::string kCampos =
      "nprotenvio,idintegracao,cstat,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,numero,serie,"
      "nprotcanc";
  const std::string campos = Param(r, "Campos"), filtro = Param(r, "Filtro");
  if (Param(r, "Visao") != "TvizNFSe" || Param(r, "limite") != "1" || (campos != kCampos && campos != "handle"))
    return Recusa(r, "campos ou visão da consulta de NFS-e inesperados: " + campos);
  std::lock_guard<std::mutex> l(m_);
  const Rps* achado = nullptr;
  const auto igual = [&](const char* prefixo, std::string& valor) {
    const std::string p = prefixo;
    if (filtro.rfind(p, 0) != 0) return false;
    valor = filtro.substr(p.size());
    return true;
  };
  std::string valor;
  if (igual("handle=", valor)) {
    achado = RpsPorHandle(valor);
  } else if (igual("idintegracao=", valor)) {
    for (const Rps& x : rps_)
      if (x.idIntegracao == valor) achado = &x;
  } else if (igual("cnpj=", valor)) {
    // "cnpj=C+and+nrps=N+and+serie=S" or "cnpj=C+and+idintegracao=I" (the "+" read as blanks).
    const auto partes = [&](const std::string& nome) {
      const std::string marca = " and " + nome + "=";
      const auto p = valor.find(marca);
      if (p == std::string::npos) return std::string("\x01");
      const auto fim = valor.find(" and ", p + marca.size());
      return valor.substr(p + marca.size(), fim == std::string::npos ? std::string::npos : fim - p - marca.size());
    };
    const std::string c = valor.substr(0, valor.find(' '));
    if (c != cnpj) return Recusa(r, "CNPJ do filtro diferente da empresa do cookie");
    const std::string nrps = partes("nrps"), serie = partes("serie"), id = partes("idintegracao");
    for (const Rps& x : rps_)
      if (x.cnpj == c && ((x.numero == nrps && x.serie == serie) || x.idIntegracao == id)) achado = &x;
  } else {
    return Recusa(r, "filtro da consulta de NFS-e inesperado: " + filtro);
  }
  if (!achado) return Texto("Nenhum registro encontrado");
  return Texto(campos == "handle" ? achado->handle : LinhaRps(*achado));
}

}  // namespace peers

// The NFS-e server of the document server: cities, RPS batches, their query, prints and discards.
#include <algorithm>

#include "peers/GestorEdocPeer.h"
#include "peers/GestorEdocTexto.h"

namespace peers {

using namespace gestor;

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
  // A request by handle (resolve, discard) reaches the RPS the handle names, in that RPS's city: its
  // NomeCidade is the server's own name of the operation's city, not the company's.
  const bool porHandle = r.Path == "/EdocAPIWeb/nfse/resolve" || r.Path == "/EdocAPIWeb/nfse/descarta";
  if (porHandle ? form.empty() || form[0].first != "NomeCidade" || form[0].second.empty()
                : r.Path != "/EdocAPIWeb/nfse/exportaxml" && Valor(form, "NomeCidade") != cidade)
    return Recusa(r, "NomeCidade \"" + Valor(form, "NomeCidade") + "\" não é a cidade da empresa (" + cidade + ")");
  if (r.Path == "/EdocAPIWeb/nfse/resolve") {
    if (form.size() != 2 || form[1].first != "Handle") return Recusa(r, "esperado NomeCidade e Handle");
    Rps* x = RpsPorHandle(Valor(form, "Handle"));
    if (!x || x->cnpj != cnpj)
      return Excecao("EvizManNFSeHandleNotFoundException", "Handle " + Valor(form, "Handle") + " não encontrado");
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
    auto it =
        std::find_if(rps_.begin(), rps_.end(), [&](const Rps& x) { return x.handle == handle && x.cnpj == cnpj; });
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
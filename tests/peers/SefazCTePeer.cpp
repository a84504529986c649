#include "tests/peers/SefazCTePeer.h"

#include "tests/peers/SefazComum.h"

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

// The content of the SOAP body's cteDadosMsg, any prefix.
std::string DadosMsg(const std::string& aCorpo) {
  const auto p = aCorpo.find("cteDadosMsg");
  if (p == std::string::npos) throw std::runtime_error("sem cteDadosMsg");
  const auto ini = aCorpo.find('>', p) + 1;
  const auto fim = aCorpo.find("cteDadosMsg>", ini);
  if (fim == std::string::npos) throw std::runtime_error("cteDadosMsg sem fim");
  std::string m = aCorpo.substr(ini, aCorpo.rfind('<', fim) - ini);
  // A send carries base64 text instead of markup.
  if (m.find('<') == std::string::npos) return m.substr(m.find_first_not_of(" \r\n\t") == std::string::npos ? 0 : m.find_first_not_of(" \r\n\t"));
  m = m.substr(m.find('<'));
  if (m.rfind("<?xml", 0) == 0) m = m.substr(m.find("?>") + 2);
  return m;
}

struct Servico {
  std::string Nome, EsquemaPedido, EsquemaResposta, Raiz, Resultado;
};

const std::map<std::string, Servico>& Servicos() {
  static const std::map<std::string, Servico> s = {
      {"/ws/CTeStatusServicoV4",
       {"CTeStatusServicoV4", "consStatServCTe_v4.00.xsd", "retConsStatServCTe_v4.00.xsd", "retConsStatServCTe",
        "cteStatusServicoCTResult"}},
      {"/ws/CTeConsultaV4",
       {"CTeConsultaV4", "consSitCTe_v4.00.xsd", "retConsSitCTe_v4.00.xsd", "retConsSitCTe", "cteConsultaCTResult"}},
      {"/ws/CTeRecepcaoSincV4",
       {"CTeRecepcaoSincV4", "cte_v4.00.xsd", "retCTe_v4.00.xsd", "retCTe", "cteRecepcaoResult"}},
      {"/ws/CTeRecepcaoSimpV4",
       {"CTeRecepcaoSimpV4", "cteSimp_v4.00.xsd", "retCTeSimp_v4.00.xsd", "retCTeSimp", "cteRecepcaoSimpResult"}},
  };
  return s;
}
}  // namespace

struct SefazCTePeer::Impl {
  SefazCTePeerOptions o;
  mutable std::mutex mu;
  std::map<std::string, std::string> autorizados;  // key -> protCTe
  long long seqProt = 0;
  std::deque<SefazFalhaPedido> fila;
  std::vector<SefazTroca> trocas;
  std::map<std::string, std::shared_ptr<xml::SchemaValidator>> validadores;

  std::shared_ptr<xml::SchemaValidator> Validador(const std::string& arquivo) {
    auto& v = validadores[arquivo];
    if (!v) {
      v = std::make_shared<xml::SchemaValidator>(o.SchemaDir);
      v->AddSchema(kNs, arquivo);
    }
    return v;
  }

  static std::string Resposta(const Servico& s, const std::string& tpAmb, const std::string& cUF, int cStat,
                              const std::string& xMotivo) {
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
    const std::string id = doc.Root().Find("infCte").Attribute("Id");
    const std::string chave = id.size() == 47 ? id.substr(3) : id;
    std::string prot;
    if (!crypto::VerifyXmlSignature(documento).valid) {
      prot = ProtCTe(tpAmb, chave, "", "", 297, "Rejeição: Assinatura difere do calculado");
    } else if (auto it = autorizados.find(chave); it != autorizados.end()) {
      const std::string nProt = it->second.substr(it->second.find("<nProt>") + 7, 15);
      prot = ProtCTe(tpAmb, chave, "", "", 204, "Rejeição: Duplicidade de CT-e [nProt:" + nProt + "]");
    } else {
      const std::string n = std::to_string(++seqProt);
      prot = ProtCTe(tpAmb, chave, "135" + std::string(12 - n.size(), '0') + n, doc.Root().Find("DigestValue").Text(),
                     100, "Autorizado o uso do CT-e");
      autorizados[chave] = prot;
    }
    const std::string r = Resposta(s, tpAmb, cUF, 104, "Arquivo processado");
    return r.substr(0, r.rfind("</")) + prot + r.substr(r.rfind("</"));
  }

  // The answer to a query by key: the protocol of an authorised key.
  std::string Situacao(const Servico& s, const std::string& tpAmb, const std::string& chave) {
    auto it = autorizados.find(chave);
    if (it == autorizados.end())
      return Resposta(s, tpAmb, chave.substr(0, 2), 217, "Rejeição: CT-e não consta na base de dados da SEFAZ");
    const std::string r = Resposta(s, tpAmb, chave.substr(0, 2), 100, "Autorizado o uso do CT-e");
    return r.substr(0, r.rfind("</")) + it->second + r.substr(r.rfind("</"));
  }

  PeerReply Atender(const std::string& path, const RecordedRequest& req) {
    const Servico& s = Servicos().at(path);
    std::lock_guard lock(mu);
    SefazFalhaPedido falha;
    if (!fila.empty()) {
      falha = fila.front();
      fila.pop_front();
    }
    SefazTroca troca{s.Nome, "", "", s.EsquemaPedido, s.EsquemaResposta};
    PeerReply reply;
    reply.ContentType = "application/soap+xml; charset=utf-8";
    if (FalhaSemTrabalho(falha.Tipo, reply)) {
      trocas.push_back(troca);
      return reply;
    }
    std::string resposta;
    try {
      xml::Document::Parse(req.Body);  // a well-formed envelope
      std::string mensagem = DadosMsg(req.Body);
      // The document of a send travels gzipped in base64.
      if (s.Raiz == "retCTe" || s.Raiz == "retCTeSimp") mensagem = vizGov::TvizGovUtils().DecompressBase64Gz(mensagem);
      troca.Pedido = mensagem;
      const xml::Document msg = xml::Document::Parse(mensagem);
      const xml::Node cuf = msg.Root().Find("cUF");
      const std::string uf = cuf ? cuf.Text() : "35";
      if (falha.Tipo == SefazFalha::CStat) {
        resposta = Resposta(s, "2", uf, falha.CStat, "Rejeição: serviço indisponível no momento");
      } else if (!Validador(s.EsquemaPedido)->ValidateText(mensagem).empty()) {
        resposta = Resposta(s, "2", uf, 215, "Rejeição: Falha no schema XML");
      } else if (s.Raiz == "retCTe" || s.Raiz == "retCTeSimp") {
        resposta = Recepcao(s, mensagem);
      } else if (s.Raiz == "retConsStatServCTe") {
        resposta = Resposta(s, msg.Root().Find("tpAmb").Text(), uf, 107, "Serviço em Operação");
      } else {
        resposta = Situacao(s, msg.Root().Find("tpAmb").Text(), msg.Root().Find("chCTe").Text());
      }
    } catch (const std::exception&) {
      resposta = Resposta(s, "2", "35", 215, "Rejeição: Falha no schema XML");
    }
    reply.Body = EnvelopeSefaz("<" + s.Resultado + " xmlns=\"" + kNs + "/wsdl/" + s.Nome + "\">" + resposta + "</" +
                               s.Resultado + ">");
    if (AplicarFalhaResposta(falha.Tipo, o.AtrasoMs, "<soap:Envelope><soap:Body><" + s.Resultado + ">", reply))
      troca.Resposta = resposta;
    trocas.push_back(troca);
    return reply;
  }
};

SefazCTePeer::SefazCTePeer(SefazCTePeerOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->o = std::move(options);
  std::vector<std::string> caminhos;
  for (const auto& [path, s] : Servicos()) caminhos.push_back(path);
  Impl* impl = impl_.get();
  http_ = IniciarPeerSefaz(impl->o.CertFile, impl->o.KeyFile, impl->o.ClientCAFile, impl->o.MaxLifetimeMs, caminhos,
                           [impl](const std::string& p, const RecordedRequest& r) { return impl->Atender(p, r); });
}

SefazCTePeer::~SefazCTePeer() { http_->Stop(); }

std::string SefazCTePeer::ListaServidores(bool aProducao) const {
  std::string t = "[GERAL]\r\nendereco=" +
                  std::string(aProducao ? "https://www.cte.fazenda.gov.br/portal/webServices.aspx"
                                        : "https://hom.cte.fazenda.gov.br/portal/webServices.aspx") +
                  "\r\n";
  for (const char* secao :
       {"AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG",    "PA",   "PB",
        "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO", "SVCRS", "SVCSP"}) {
    t += std::string("[") + secao + "]\r\n";
    t += "CteStatusServicoV4=" + Url("/ws/CTeStatusServicoV4") + "\r\n";
    t += "CTeConsultaProtocoloV4=" + Url("/ws/CTeConsultaV4") + "\r\n";
    t += "CTeRecepcaoSincV4=" + Url("/ws/CTeRecepcaoSincV4") + "\r\n";
    t += "CTeRecepcaoSimpV4=" + Url("/ws/CTeRecepcaoSimpV4") + "\r\n";
  }
  return t;
}

void SefazCTePeer::FalharProximos(std::vector<SefazFalhaPedido> aFalhas) {
  std::lock_guard lock(impl_->mu);
  for (auto& f : aFalhas) impl_->fila.push_back(f);
}

std::vector<SefazTroca> SefazCTePeer::Trocas() const {
  std::lock_guard lock(impl_->mu);
  return impl_->trocas;
}

}  // namespace peers

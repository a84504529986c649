#include "peers/IntegradorPeer.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "fiscalkit/foundation/vizGovUtils.h"
#include "fiscalkit/foundation/vizGovX.h"

namespace peers {

namespace fs = std::filesystem;

namespace {

std::string Ler(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The value of the parameter of that name ("" when missing), its type comment taken off.
std::string Parametro(const std::string& aXml, const std::string& aNome) {
  const std::string marca = "<Nome>" + aNome + "</Nome><Valor>";
  const auto p = aXml.find(marca);
  if (p == std::string::npos) return {};
  std::string v = aXml.substr(p + marca.size(), aXml.find("</Valor>", p) - p - marca.size());
  if (v.rfind("<!--string-->", 0) == 0) v = v.substr(13);
  return v;
}

std::string Entre(const std::string& aTexto, const std::string& aAbre, const std::string& aFecha) {
  const auto p = aTexto.find(aAbre);
  if (p == std::string::npos) return {};
  const auto q = aTexto.find(aFecha, p + aAbre.size());
  return q == std::string::npos ? std::string() : aTexto.substr(p + aAbre.size(), q - p - aAbre.size());
}

// The tax authority's service of an integrator method.
std::string Caminho(std::string aMetodo) {
  static const std::map<std::string, std::string> rotas = {
      {"NfeStatusServico2Soap12", "/ws/NFeStatusServico4"}, {"NfeAutorizacaoLote12", "/ws/NFeAutorizacao4"},
      {"NfeConsulta2Soap12", "/ws/NFeConsultaProtocolo4"},  {"RecepcaoEvento", "/ws/NFeRecepcaoEvento4"},
      {"NfeInutilizacao2Soap12", "/ws/NFeInutilizacao4"}};
  if (!rotas.count(aMetodo) && !aMetodo.empty() && aMetodo[0] == 'H') aMetodo = aMetodo.substr(1);
  const auto r = rotas.find(aMetodo);
  return r == rotas.end() ? std::string() : r->second;
}

std::string Resposta(const std::string& aSessao, const std::string& aRetorno) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Integrador><Identificador><Valor>" + aSessao +
         "</Valor></Identificador><IntegradorResposta><Codigo>AP</Codigo></IntegradorResposta><Resposta><retorno>" +
         aRetorno + "</retorno></Resposta></Integrador>";
}

}  // namespace

IntegradorPeer::IntegradorPeer(IntegradorPeerOptions aOpcoes) : o_(std::move(aOpcoes)) {
  thread_ = std::thread([this] { Laco(); });
}

IntegradorPeer::~IntegradorPeer() {
  parar_ = true;
  if (thread_.joinable()) thread_.join();
}

void IntegradorPeer::FalharProximos(std::vector<IntegradorFalha> aFalhas) {
  std::lock_guard lock(mu_);
  falhas_.insert(falhas_.end(), aFalhas.begin(), aFalhas.end());
}

std::vector<std::string> IntegradorPeer::Metodos() const {
  std::lock_guard lock(mu_);
  return metodos_;
}

void IntegradorPeer::Laco() {
  while (!parar_) {
    std::error_code ec;
    std::vector<fs::path> pedidos;
    for (const auto& e : fs::directory_iterator(o_.Entrada, ec))
      if (e.path().extension() == ".xml") pedidos.push_back(e.path());
    for (const auto& p : pedidos) {
      try {
        Atender(p.string());
      } catch (const std::exception&) {
        // A request it cannot read stays unanswered, as with the real program.
      }
      fs::remove(p, ec);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

void IntegradorPeer::Atender(const std::string& aArquivo) {
  const std::string pedido = Ler(aArquivo);
  const std::string sessao = Entre(Entre(pedido, "<Identificador>", "</Identificador>"), "<Valor>", "</Valor>");
  const std::string metodo = Entre(pedido, "<Metodo Nome=\"", "\"");
  IntegradorFalha falha = IntegradorFalha::Nenhuma;
  {
    std::lock_guard lock(mu_);
    metodos_.push_back(metodo);
    if (!falhas_.empty()) {
      falha = falhas_.front();
      falhas_.erase(falhas_.begin());
    }
  }
  if (falha == IntegradorFalha::SemResposta) return;
  vizGov::TvizGovUtils u;
  vizGov::TvizGovX g;
  for (vizGov::TvizCertificateSettings* c : {static_cast<vizGov::TvizCertificateSettings*>(&g.Signer),
                                             static_cast<vizGov::TvizCertificateSettings*>(&g.Http)}) {
    c->Kind = vizGov::TvizCertSource::File;
    c->CertificateFile = o_.CertPfx;
    c->CertificatePassword = o_.SenhaPfx;
  }
  g.Http.CAFile = o_.CAFile;
  g.Http.TimeOut = 10000;
  std::string campo;
  if (falha == IntegradorFalha::ErroServidor) {
    campo = "Internal Server Error";
  } else {
    // The 5.0b cancellation carries the event lot itself; the others a SOAP request in Base64.
    const std::string lote = Entre(Parametro(pedido, "xmlNfceCancelamento"), "<![CDATA[", "]]>");
    const std::string envelope =
        pedido.find("<Componente Nome=\"NFCE-NFE\">") != std::string::npos
            ? "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body><nfeDadosMsg "
              "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4\">" +
                  lote + "</nfeDadosMsg></soap12:Body></soap12:Envelope>"
            : u.DecodeBase64(Parametro(pedido, "dados"));
    campo = u.EncodeBase64(g.PostSOAP(o_.UrlSefaz + Caminho(metodo), envelope, ""));
  }
  const std::string retorno = "N-" + sessao + "|08000|Enviado com sucesso + Retorno SEFAZ-CE|0|0|0|" + campo + "|";
  const fs::path saida(o_.Saida);
  if (falha == IntegradorFalha::OutraSessao)
    std::ofstream(saida / "outra.xml", std::ios::binary) << Resposta("999999", "N-999999|08000|Outro|0|0|0||");
  // Without retorno: an error of the integrator itself, known by the session in Identificador/Valor.
  const std::string texto = falha == IntegradorFalha::SoValor
                                ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Integrador><Identificador><Valor>" +
                                      sessao + "</Valor></Identificador><Resposta><mensagem>Erro 1999: componente "
                                      "ocupado</mensagem></Resposta></Integrador>"
                                : Resposta(sessao, retorno);
  // Written under another name and renamed, so the component never reads half a file.
  const fs::path parcial = saida / ("resposta-" + sessao + ".tmp");
  std::ofstream(parcial, std::ios::binary) << texto;
  fs::rename(parcial, saida / ("resposta-" + sessao + ".xml"));
}

}  // namespace peers

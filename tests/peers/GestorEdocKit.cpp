#include "tests/peers/GestorEdocKit.h"

#include <stdexcept>

#include "fiscalkit/nfe/TvizNFe.h"
#include "tests/peers/SefazComum.h"

namespace peers {

namespace {

const char* const kNs = "http://www.portalfiscal.inf.br/nfe";

// The text of the first element of that name (no nesting of the same name).
std::string Conteudo(const std::string& xml, const std::string& tag) {
  const auto a = xml.find("<" + tag + ">");
  if (a == std::string::npos) return {};
  const auto b = xml.find("</" + tag + ">", a);
  return b == std::string::npos ? std::string() : xml.substr(a + tag.size() + 2, b - a - tag.size() - 2);
}

}  // namespace

EmissorKitFiscal::EmissorKitFiscal(const std::function<void(vizNFe::TvizNFe&)>& configurar)
    : nfe_(std::make_unique<vizNFe::TvizNFe>()) {
  configurar(*nfe_);
}

EmissorKitFiscal::~EmissorKitFiscal() = default;

NotaEmitidaGestor EmissorKitFiscal::Emitir(const std::string& tx2) {
  std::lock_guard<std::mutex> l(m_);
  const std::string assinado = nfe_->AssinarNota(
      nfe_->ConverterLoteParaXml(tx2, vizNFeModel::lkTXTDataSet, vizNFeUtils::pl_009o, false));
  const auto inicio = assinado.find("<NFe");
  const auto fim = assinado.find("</NFe>");
  if (inicio == std::string::npos || fim == std::string::npos) throw std::runtime_error("o TX2 não gerou uma NF-e");
  NotaEmitidaGestor n;
  n.nfe = assinado.substr(inicio, fim + 6 - inicio);
  const auto id = n.nfe.find("Id=\"NFe");
  if (id == std::string::npos) throw std::runtime_error("NF-e sem Id");
  n.chave = n.nfe.substr(id + 7, 44);
  n.digVal = Conteudo(n.nfe, "DigestValue");
  n.tpAmb = Conteudo(n.nfe, "tpAmb");
  n.numero = Conteudo(n.nfe, "nNF");
  n.serie = Conteudo(n.nfe, "serie");
  return n;
}

std::string EmissorKitFiscal::Processo(const NotaEmitidaGestor& nota, const std::string& nProt, int cStat,
                                       const std::string& xMotivo) {
  return std::string("<nfeProc xmlns=\"") + kNs + "\" versao=\"4.00\">" + nota.nfe +
         ProtocoloSefaz("protNFe", "ID", "GestorEdoc-1.0", nota.tpAmb, "chNFe", nota.chave, nProt, nota.digVal, cStat,
                        xMotivo) +
         "</nfeProc>";
}

}  // namespace peers

/*
 * Turns TX2 text into a signed NF-e or CT-e and wraps that document with an authorisation
 * protocol. Each emitter owns one fiscal component, configured once at construction and used under
 * the emitter's mutex. Emitir converts, signs and passes the result to Emitido, which cuts out the
 * document and reads its key, digest and numbering. Processo needs that same record back and
 * builds the envelope from it without the component or the lock.
 */
#include "peers/GestorEdocKit.h"

#include <stdexcept>

#include "fiscalkit/cte_mdfe/TvizCTe.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "peers/SefazComum.h"

namespace peers {

namespace {

const char* const kNs = "http://www.portalfiscal.inf.br/nfe";

// The text of the first element of that name (no nesting of the same name).
std::string Conteudo(const std::string& xml, const std::string& tag) {
  // Only a tag without attributes matches. For "serie" in <serie>1</serie>, a is 0 and b is 8, so
  // 8 - 0 - 5 - 2 leaves one character. A missing element gives an empty string, not an error.
  const auto a = xml.find("<" + tag + ">");
  if (a == std::string::npos) return {};
  const auto b = xml.find("</" + tag + ">", a);
  return b == std::string::npos ? std::string() : xml.substr(a + tag.size() + 2, b - a - tag.size() - 2);
}

// The signed document (root element `raiz`, "NFe" or "CTe") of a signed text with what its line and
// protocol need.
NotaEmitidaGestor Emitido(const std::string& assinado, const std::string& raiz, const char* tagNumero) {
  // The opening tag is searched without its closing bracket because the root carries attributes.
  // Whatever surrounds the root element, such as an XML declaration, is left out of the cut.
  const auto inicio = assinado.find("<" + raiz);
  const auto fim = assinado.find("</" + raiz + ">");
  if (inicio == std::string::npos || fim == std::string::npos) throw std::runtime_error("o TX2 não gerou " + raiz);
  NotaEmitidaGestor n;
  n.nfe = assinado.substr(inicio, fim + raiz.size() + 3 - inicio);
  const auto id = n.nfe.find("Id=\"" + raiz);
  // The attribute value is the root name followed by the key: for "NFe" the offset is 4 + 3, and
  // the 44 characters after it are the key.
  if (id == std::string::npos) throw std::runtime_error(raiz + " sem Id");
  n.chave = n.nfe.substr(id + 4 + raiz.size(), 44);
  n.digVal = Conteudo(n.nfe, "DigestValue");
  n.tpAmb = Conteudo(n.nfe, "tpAmb");
  n.numero = Conteudo(n.nfe, tagNumero);
  n.serie = Conteudo(n.nfe, "serie");
  return n;
}

}  // namespace

EmissorKitFiscal::EmissorKitFiscal(const std::function<void(vizNFe::TvizNFe&)>& configurar)
    : nfe_(std::make_unique<vizNFe::TvizNFe>()) {
  configurar(*nfe_);
}

// Defined here because the header only forward-declares the component, and unique_ptr needs the
// complete type to delete it.
EmissorKitFiscal::~EmissorKitFiscal() = default;

NotaEmitidaGestor EmissorKitFiscal::Emitir(const std::string& tx2) {
  // The lock covers conversion and signing together, since both go through the one shared
  // component.
  std::lock_guard<std::mutex> l(m_);
  return Emitido(nfe_->AssinarNota(nfe_->ConverterLoteParaXml(tx2, vizNFeModel::lkTXTDataSet, vizNFeUtils::pl_009o, false)),
                 "NFe", "nNF");
}

std::string EmissorKitFiscal::Processo(const NotaEmitidaGestor& nota, const std::string& nProt, int cStat,
                                       const std::string& xMotivo) {
  // The signed element goes in byte for byte, as any change to it could invalidate the signature.
  // The protocol repeats its key, digest and environment.
  return std::string("<nfeProc xmlns=\"") + kNs + "\" versao=\"4.00\">" + nota.nfe +
         ProtocoloSefaz("protNFe", "ID", "GestorEdoc-1.0", nota.tpAmb, "chNFe", nota.chave, nProt, nota.digVal, cStat,
                        xMotivo) +
         "</nfeProc>";
}

EmissorKitCTe::EmissorKitCTe(const std::function<void(vizCTe::TvizCTe&)>& configurar)
    : cte_(std::make_unique<vizCTe::TvizCTe>()) {
  configurar(*cte_);
}

EmissorKitCTe::~EmissorKitCTe() = default;

NotaEmitidaGestor EmissorKitCTe::Emitir(const std::string& tx2) {
  std::lock_guard<std::mutex> l(m_);
  std::string xml = cte_->GerarXMLporTX2(tx2);
  return Emitido(cte_->AssinarCT(xml), "CTe", "nCT");
}

std::string EmissorKitCTe::Processo(const NotaEmitidaGestor& nota, const std::string& nProt, int cStat,
                                    const std::string& xMotivo) {
  return "<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\">" + nota.nfe +
         ProtocoloSefaz("protCTe", "CTe", "GestorEdoc-1.0", nota.tpAmb, "chCTe", nota.chave, nProt, nota.digVal, cStat,
                        xMotivo) +
         "</cteProc>";
}

}  // namespace peers

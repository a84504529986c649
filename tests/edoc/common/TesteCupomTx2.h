#pragma once
// What the coupon text tests of both manager screens share: their reviewed texts, the line test
// and the conversion of a text by the fiscal kit as the document server receives it, signed and
// checked against the shipped schema of its layout.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "fiscalkit/nfe/TvizNFe.h"
#include "tests/fiscalkit/nfe/NFeAmbiente.h"
#include "peers/GestorEdocPeer.h"

namespace cupomtx2 {

inline const std::string kPastaGolden = std::string(KORDA_SOURCE_DIR) + "/tests/fixtures/cupom_tx2/";

inline std::string Ler(const std::string& arquivo) {
  std::ifstream f(arquivo, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// True when the text holds that whole line.
inline bool Tem(const std::string& texto, const std::string& linha) {
  return ("\r\n" + texto).find("\r\n" + linha + "\r\n") != std::string::npos;
}

// The kit with the templates of both layouts (4.00, and 3.10 from the same data sets).
struct Conversor {
  nfeteste::Ambiente amb;
  std::unique_ptr<vizNFe::TvizNFe> componente = amb.NovoComponente();
  Conversor() {
    std::filesystem::create_directories(amb.Pasta() + "Templates/vm50a/Conversor");
    std::filesystem::copy_file(amb.Pasta() + "Templates/vm60/Conversor/NFeDataSets.xml",
                               amb.Pasta() + "Templates/vm50a/Conversor/NFeDataSets.xml");
  }
  // The document of the text as converted (layout 3.10 when v310), and signed.
  std::string Convertido(const std::string& texto, bool v310) {
    componente->SetVersaoManual(v310 ? vizNFeUtils::vm50a : vizNFeUtils::vm60);
    return componente->ConverterLoteParaXml(peers::GestorEdocPeer::DocumentoTx2(texto), vizNFeModel::lkTXTDataSet,
                                            v310 ? vizNFeUtils::pl_008i2 : vizNFeUtils::pl_009o, false);
  }
  std::string Xml(const std::string& texto, bool v310) { return componente->AssinarNota(Convertido(texto, v310)); }
  // The schema's complaints about the document (empty when it is valid).
  std::string Validar(const std::string& xml, bool v310) {
    return nfeteste::ValidarComXmllint(xml, v310 ? "nfe_v3.10.xsd" : "nfe_v4.00.xsd", amb.Pasta());
  }
};

}  // namespace cupomtx2

// TX2 text into the XSD datasets of both families (a first byte "C" picks CT-e) and written
// back as XML: any input either gives a well-formed document or raises.
#include <fstream>
#include <memory>

#include "FuzzSupport.h"
#include "fiscalkit/foundation/Tx2ToXsd.h"

namespace {

// Writes the mapping file once per process, on the first call, and returns its path on later
// calls. PastaModelos() creates the folder, so the path must be built from it before the stream
// opens.
const std::string& Mapeamento() {
  static const std::string m = [] {
    const std::string p = (fuzz_fiscal::PastaModelos() / "Mapping.txt").string();
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // its path is returned.
    std::ofstream(p) << "[comandos]\nDoc.insert=INCLUIR\nDoc.post=SALVAR\nitem.insert=INCLUIRITEM\n"
                        "item.post=SALVARITEM\nlote.insert=INCLUIRLOTE\nlote.post=SALVARLOTE\n"
                        "Doc/infDoc/item/obs.insert=INCLUIROBS\nDoc/infDoc/item/obs.post=SALVAROBS\n"
                        "[Doc]\nversao=Doc/@versao\nId=Doc/infDoc/@Id\ncUF=Doc/infDoc/ide/cUF\n"
                        "nDoc=Doc/infDoc/ide/nDoc\nCNPJ=Doc/infDoc/CNPJ\nCPF=Doc/infDoc/CPF\n"
                        "nItem=Doc/infDoc/item/@nItem\nxProd=Doc/infDoc/item/xProd\nobs=Doc/infDoc/item/obs\n"
                        "nLote=Doc/infDoc/item/lote/nLote\nvTotal=Doc/infDoc/total/vTotal\n"
                        "qItens=Doc/infDoc/total/qItens\n";
    return p;
  }();
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte picks the family, so empty input has nothing to read, and size - 1 below would
  // wrap around.
  if (size == 0) return 0;
  // Any byte other than 'C' means MDFe: "Cabc" feeds "abc" to CTe, "xabc" feeds the same text to
  // MDFe.
  const auto familia = data[0] == 'C' ? vizXsd::TvizXsdFamily::CTe : vizXsd::TvizXsdFamily::MDFe;
  try {
    vizXsd::TvizCustomXsdDataset doc(familia);
    doc.SetXsdFile(std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/foundation/xsd/data/doc.xsd");
    doc.SetMappingFileName(Mapeamento());
    doc.CreateXsdDataSet("Doc");
    vizXsd::TVizConvertTx2ToDataSet r(&doc);
    r.SetFileContent(fuzz_fiscal::Texto(data + 1, size - 1));
    r.PopulaDataSet();
    const std::string xml = r.GeraXMLEnvio();
    if (!xml::Document::IsWellFormed(xml)) {
      std::fprintf(stderr, "XML mal formado:\n%s\n", xml.c_str());
      // abort() is not an exception, so the catch below cannot count broken XML as a refusal.
      std::abort();
    }
  } catch (const std::exception& e) {
    fuzz_fiscal::Recusada(e);
  }
  return 0;
}

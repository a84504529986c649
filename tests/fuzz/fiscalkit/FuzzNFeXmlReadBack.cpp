// An NF-e XML read back into the document model and written again: any input either reads into
// well-formed documents or raises.
#include "FuzzSupport.h"
#include "fiscalkit/nfe_model/TvizNFeConvXmlToDataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    vizGov::TvizGovUtils utils;
    vizNFeModel::TvizNFeConvXmlToDataset reader(utils);
    reader.XmlDicionario = fuzz_fiscal::Dicionario();
    reader.Xml = fuzz_fiscal::Texto(data, size);
    auto ds = reader.ConvertDataset();
    for (const auto& doc : ds->LoteNFe()) fuzz_fiscal::ExigirXmlBemFormado(doc);
  } catch (const std::exception& e) {
    fuzz_fiscal::Recusada(e);
  }
  return 0;
}

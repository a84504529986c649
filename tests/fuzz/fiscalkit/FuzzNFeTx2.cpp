// TX2 text into NF-e XML: any input either converts into well-formed documents or raises.
#include "FuzzSupport.h"
#include "fiscalkit/nfe_model/TvizNFeConvTXTDataSet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    vizNFeModel::TvizNFeConvTXTDataSet conv;
    conv.XMLDicionario = fuzz_fiscal::Dicionario();
    conv.SetTXT(fuzz_fiscal::Texto(data, size));
    fuzz_fiscal::ExigirXmlBemFormado(conv.Converter());
  } catch (const std::exception& e) {
    fuzz_fiscal::Recusada(e);
  }
  return 0;
}

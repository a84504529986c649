// Pipe records into NF-e XML: any input either converts into well-formed documents or raises.
#include "FuzzSupport.h"
#include "fiscalkit/nfe_model/TvizNFeRecToDs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    vizNFeModel::TvizNFeRecToDs conv;
    conv.XMLDicionario = fuzz_fiscal::Dicionario();
    conv.TXT = fuzz_fiscal::Texto(data, size);
    fuzz_fiscal::ExigirXmlBemFormado(conv.ConverterXML());
  } catch (const std::exception& e) {
    fuzz_fiscal::Recusada(e);
  }
  return 0;
}

// The converter facade with JSON steps: any input either converts into well-formed documents or
// raises.
#include "FuzzSupport.h"
#include "fiscalkit/nfe_model/TvizNFeConverter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    vizNFeModel::TvizNFeConverter conv;
    conv.SetDiretorioTemplates(fuzz_fiscal::PastaModelos().string());
    fuzz_fiscal::ExigirXmlBemFormado(
        conv.ConvertToXml(fuzz_fiscal::Texto(data, size), "4.00", vizNFeModel::lkTXTJson, vizNFeUtils::pl_009o));
  } catch (const std::exception& e) {
    fuzz_fiscal::Recusada(e);
  }
  return 0;
}

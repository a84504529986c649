// TX2 text into NFC-e XML: any input either converts into well-formed coupons or raises.
#include "fiscalkit/nfce/TvizNFCeConverter.h"
#include "tests/fuzz/fiscalkit/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    vizNFCeModel::TvizNFCeConvTXTDataSet conv;
    conv.XMLDicionario = std::string(KORDA_SOURCE_DIR) + "/fiscalkit/nfce/data/NFCeDataSets.xml";
    conv.SetTXT(fuzz_fiscal::Texto(data, size));
    fuzz_fiscal::ExigirXmlBemFormado(conv.Converter());
  } catch (const std::exception& e) {
    fuzz_fiscal::Recusada(e);
  }
  return 0;
}

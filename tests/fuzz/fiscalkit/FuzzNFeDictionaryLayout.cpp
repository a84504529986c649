// The dictionary layout with the shipped dictionary files: any input file converts into a
// well-formed document or raises.
#include <fstream>

#include "FuzzSupport.h"
#include "fiscalkit/nfe_model/TvizNFeConvDic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string arquivo = (fuzz_fiscal::PastaModelos() / "entrada.txt").string();
  std::ofstream(arquivo, std::ios::binary) << fuzz_fiscal::Texto(data, size);
  try {
    vizNFeModel::TvizNFeConvDic conv;
    conv.SetDiretorioTemplates(fuzz_fiscal::PastaModelos().string());
    conv.Arquivo = arquivo;
    fuzz_fiscal::ExigirXmlBemFormado(conv.Converter(false, "2.00"));
  } catch (const std::exception& e) {
    fuzz_fiscal::Recusada(e);
  }
  return 0;
}

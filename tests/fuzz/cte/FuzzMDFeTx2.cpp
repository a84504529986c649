// TX2 text through the MDF-e dataset control (the shipped MDF-e 3.00 mapping and schemas) into the
// manifest with its road mode: any input either gives a well-formed manifest or raises.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fiscalkit/cte_mdfe/TvizMDFeDatasetX.h"
#include "platform/xml/Document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vizMDFe::TvizMDFeDatasetX ds;
  static bool criado = false;
  try {
    if (!criado) {
      ds.MappingFileName = std::string(KORDA_SOURCE_DIR) + "/fiscalkit/schemas/mdfe/v3.00/Mapping.txt";
      ds.CreateDatasets();
      criado = true;
    }
    // Text only: a single line naming a file is never taken as a path here.
    const std::string xml = ds.LoadFromTx2(std::string(reinterpret_cast<const char*>(data), size) + "\n");
    if (!xml::Document::IsWellFormed(xml)) {
      std::fprintf(stderr, "XML mal formado:\n%s\n", xml.c_str());
      std::abort();
    }
  } catch (const std::exception&) {
    // Refused with a message: fine.
  }
  return 0;
}

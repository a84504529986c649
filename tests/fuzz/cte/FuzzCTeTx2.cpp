// TX2 text into the CT-e document model (the shipped CT-e 4.00 mapping and schemas) and written
// as the CT-e: any input either gives a well-formed document or raises.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "fiscalkit/cte_mdfe/TvizCTeDataSet.h"
#include "platform/xml/Document.h"

namespace {

namespace fs = std::filesystem;

// A schema folder of this process: the 4.00 package with the shipped mapping.
const std::string& Mapeamento() {
  static const std::string m = [] {
    const fs::path dir = fs::temp_directory_path() / ("korda-fuzz-cte-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(fs::path(KORDA_SOURCE_DIR) / "fiscalkit/schemas/cte/v4.00"))
      fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing);
    fs::copy(fs::path(KORDA_SOURCE_DIR) / "fiscalkit/cte_mdfe/data", dir,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return (dir / "MappingCTe.txt").string();
  }();
  return m;
}

std::unique_ptr<vizCTe::TvizCTeDataSet> Modelo() {
  auto ds = std::make_unique<vizCTe::TvizCTeDataSet>();
  ds->SetVersao("4.00");
  ds->SetMappingFileName(Mapeamento());
  ds->CreateDataSets();
  return ds;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The model is built once and emptied before each input (built again if emptying fails).
  static std::unique_ptr<vizCTe::TvizCTeDataSet> ds;
  try {
    if (!ds) ds = Modelo();
    try {
      ds->Limpar();
    } catch (const std::exception&) {
      ds = Modelo();
    }
    ds->LoadFromTX2Content(std::string(reinterpret_cast<const char*>(data), size));
    const std::string xml = ds->LoteCTe();
    if (!xml::Document::IsWellFormed(xml)) {
      std::fprintf(stderr, "XML mal formado:\n%s\n", xml.c_str());
      std::abort();
    }
  } catch (const std::exception&) {
    // Refused with a message: fine.
  }
  return 0;
}

// Any text given as the XML of a DACTE or a DAMDFE either fills the print datasets or is refused with
// an exception (the data step runs in full; the designer operation that follows is not available,
// so nothing is rendered).
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "fiscalkit/cte_mdfe/TvizCTeDacte.h"
#include "fiscalkit/cte_mdfe/TvizMDFeDamdfe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("korda-fuzz-dacte-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  static unsigned n = 0;
  if (++n % 1000 == 0) {
    std::error_code ignorado;
    fs::remove_all(dir, ignorado);
    fs::create_directories(dir, ignorado);
  }
  const std::string xml(reinterpret_cast<const char*>(data), size);
  const std::string esquemas = std::string(KORDA_SOURCE_DIR) + "/fiscalkit/schemas/";
  vizCTe::TvizCTeDacte dacte;
  dacte.DiretorioLogErro = dir.string() + "/";
  dacte.SetParams("VersaoManual=4.00\r\nLineDelimiter=|\r\nModeloRetrato=x.rtm\r\nMappingFileName=" + esquemas +
                  "cte/v4.00/MappingDacte.txt");
  dacte.SetXML(xml);
  try {
    dacte.Editar();
  } catch (const std::exception&) {
  }
  vizMDFe::TvizMDFeDamdfe damdfe;
  damdfe.SetParams("QtdeCopias=1\r\nVersaoManual=3.00a\r\nLineDelimiter=br\r\nModeloRetrato=x.rtm\r\nMappingFile=" +
                   esquemas + "mdfe/v3.00/Mapping.txt");
  damdfe.SetXML(xml);
  try {
    damdfe.Editar();
  } catch (const std::exception&) {
  }
  return 0;
}

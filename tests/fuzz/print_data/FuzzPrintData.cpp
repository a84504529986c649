// Any text given as the XML of a DANFE or a DANFCE either fills the print tables or is refused with
// an exception; the readers never read outside what they were given.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "fiscalkit/print_data/TvizNFCeDanfceDados.h"
#include "fiscalkit/print_data/TvizNFeDanfeDados.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  // Refusals are logged there; the folder is emptied now and then.
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("korda-fuzz-print-" + std::to_string(::getpid()));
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
  for (const bool validar : {true, false}) {
    vizPrintData::TvizNFeDanfeDados60 danfe;
    danfe.DiretorioLogErro = dir.string() + "/";
    danfe.ValidarRegrasNegocio = validar;
    danfe.Xml = xml;
    try {
      danfe.PopulaDataSet();
    } catch (const std::exception&) {
    }
    vizPrintData::TvizNFCeDanfceDados60 danfce;
    danfce.DiretorioLogErro = dir.string() + "/";
    danfce.ValidarRegrasNegocio = validar;
    danfce.Xml = xml;
    try {
      danfce.PopulaDataSet("ParamsAvancados=textoLivre=a|b;VALORTROCO=1.5");
    } catch (const std::exception&) {
    }
  }
  return 0;
}

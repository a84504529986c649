#pragma once
// What the fiscal-kit fuzz targets share: the input as text, a scratch folder of the process with
// the converter files, and the check that a document reported as converted is well-formed XML.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fiscalkit/nfe_model/NFeText.h"
#include "platform/xml/Document.h"

namespace fuzz_fiscal {

inline std::string Texto(const uint8_t* data, size_t size) {
  return size ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
}

inline const std::string& Dicionario() {
  static const std::string d = std::string(KORDA_SOURCE_DIR) + "/fiscalkit/nfe_model/data/NFeDataSets.xml";
  return d;
}

// A templates folder of this process holding "Conversor/" with the shipped converter files.
inline const std::filesystem::path& PastaModelos() {
  static const std::filesystem::path p = [] {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("korda-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::copy(fs::path(KORDA_SOURCE_DIR) / "fiscalkit/nfe_model/data/Conversor", dir / "Conversor",
             fs::copy_options::overwrite_existing | fs::copy_options::recursive);
    fs::copy_file(Dicionario(), dir / "Conversor" / "NFeDataSets.xml", fs::copy_options::overwrite_existing);
    return dir;
  }();
  return p;
}

// Every document of a converted batch must be well-formed: a reader that reports success must not
// hand out broken XML.
inline void ExigirXmlBemFormado(const std::string& aLote) {
  for (const auto& doc : vizNFeModel::SplitLines(aLote)) {
    if (!xml::Document::IsWellFormed("<NFe>" + doc + "</NFe>")) {
      std::fprintf(stderr, "documento convertido com XML mal formado:\n%s\n", doc.c_str());
      std::abort();
    }
  }
}

// A refused input is an expected outcome; with KORDA_FUZZ_VERBOSE set its reason is printed, to see
// what the seeds reach.
inline void Recusada(const std::exception& e) {
  static const bool verbose = std::getenv("KORDA_FUZZ_VERBOSE") != nullptr;
  if (verbose) std::fprintf(stderr, "recusada: %s\n", e.what());
}

}  // namespace fuzz_fiscal

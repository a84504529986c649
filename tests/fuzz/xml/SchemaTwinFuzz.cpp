// The fast first pass of text validation against the schema as it is: whatever bytes come in, a
// text the NF-e schemas' twins accept must have no error when the parsed document is validated
// against the schema itself (the twin may refuse more; then the caller validates as before).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "platform/xml/Document.h"
#include "platform/xml/SchemaTwin.h"
#include "platform/xml/SchemaValidator.h"
#include "platform/xml/XmlError.h"

namespace {

struct Pair {
  std::unique_ptr<xml::SchemaTwin> twin;
  xml::SchemaValidator original;
};

Pair Make(const std::string& file) {
  const std::string path = std::string(KORDA_SCHEMA_DIR) + "/nfe/PL_009_V4/" + file;
  Pair p{xml::SchemaTwin::Build(path), xml::SchemaValidator()};
  p.original.AddSchema("", path);
  if (!p.twin) std::abort();  // the NF-e schemas always have a twin
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Pair nfe = Make("nfe_v4.00.xsd");
  static Pair proc = Make("procNFe_v4.00.xsd");
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (Pair* p : {&nfe, &proc}) {
    if (!p->twin->Accepts(text)) continue;
    try {
      if (!p->original.Validate(xml::Document::Parse(text)).empty()) std::abort();
    } catch (const std::exception&) {
      std::abort();  // accepted by the twin, so it must parse
    }
  }
  return 0;
}

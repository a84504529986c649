// Any dictionary file either is refused with an NFC-e dataset error or builds groups whose records,
// filled with XML's special characters, write well-formed XML.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/nfce/TvizXMLDataSetNFCe.h"
#include "platform/xml/Document.h"

namespace {

bool NomeXml(const std::string& s) {
  if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("korda-fuzz-nfce-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  // Two files in turn, each rewritten with a counter: the compiled-dictionary cache (keyed by the
  // file's time and size) seldom answers with an older input, and the checks below hold either way.
  static unsigned n = 0;
  // Refusals are logged there; the log is dropped now and then so that long runs do not fill the disk.
  std::error_code ignorado;
  if (n % 1024 == 0) fs::remove(dir / "nfceDataSets_exception.log", ignorado);
  const std::string arquivo = (dir / ("dic" + std::to_string(++n % 2) + ".xml")).string();
  std::ofstream(arquivo, std::ios::binary | std::ios::trunc)
      << std::string(reinterpret_cast<const char*>(data), size) << "<!--" << n << "-->";
  try {
    vizNFCeModel::TvizXMLDataSetNFCe ds;
    ds.SetDiretorioLogErro(dir.string());
    ds.SetActiveMasterSource(true);
    ds.SetXMLDicionario(arquivo);
    for (const auto& g : ds.ListDataSets()) {
      ds.IncluirPart(g->Name());
      std::string atributos, elementos;
      bool nomes = true;
      for (const auto& f : g->Fields()) {
        if (!f->Visible || f->FieldName == "handle" || f->FieldName == g->XMLKeyField) continue;
        try {
          f->SetAsString(std::string("a&<>\"'b").substr(0, static_cast<std::size_t>(std::max(0, f->Size))));
        } catch (const vizFiscalException&) {
          continue;  // a value longer than the field is refused
        }
        nomes = nomes && NomeXml(f->Tag());
        ds.AppendFieldXml(f->IsElement ? elementos : atributos, f.get());
      }
      // Attribute names may repeat between fields, so the attributes are checked in an element each.
      bool bemFormado = xml::Document::IsWellFormed("<g>" + elementos + "</g>");
      for (const auto& f : g->Fields())
        if (!f->IsElement && !ds.FieldToXml(f.get()).empty())
          bemFormado = bemFormado && xml::Document::IsWellFormed("<g " + ds.FieldToXml(f.get()) + "/>");
      if (nomes && !bemFormado) {
        std::fprintf(stderr, "grupo %s com XML mal formado:\n%s\n", g->Name().c_str(), elementos.c_str());
        std::abort();
      }
      (void)ds.ExpandirModelo("@" + g->Name().substr(0, 1) + "(*)");
    }
    ds.LimparDataSets();
  } catch (const vizFiscalException&) {
    // refused: an NFC-e dataset error (or a value that does not fit its field)
  }
  return 0;
}

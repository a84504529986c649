#include "printing/ModeloRelatorio.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/SysUtils.h"

namespace ModeloRelatorio {

namespace {

void Confere(const std::string& nome, const std::vector<report::Band>& bandas, const std::vector<std::string>& pipelines) {
  auto conhecida = [&](const std::string& p) {
    if (p.empty()) return true;
    for (const auto& q : pipelines)
      if (rtl::SameText(p, q)) return true;
    return false;
  };
  for (const report::Band& b : bandas) {
    if (b.kind == report::BandKind::SubReport && !conhecida(b.pipeline))
      throw rtl::Exception("O modelo \"" + nome + "\" usa a fonte de dados \"" + b.pipeline +
                           "\", que esta impressão não oferece.");
    for (const report::Element& e : b.elements)
      if (!e.file.empty())
        throw rtl::Exception("O modelo \"" + nome + "\" lê a imagem \"" + e.name +
                             "\" de um arquivo; um modelo só pode usar imagens gravadas nele ou nos dados.");
    Confere(nome, b.bands, pipelines);
  }
}

}  // namespace

report::ReportDefinition Carrega(const std::string& nome, const std::string& modelo,
                                 const std::vector<std::string>& pipelines) {
  report::ReportDefinition d;
  try {
    d = report::ReportDefinition::Parse(modelo);
  } catch (const std::exception& e) {
    throw rtl::Exception("O modelo \"" + nome + "\" não é um modelo de relatório válido: " + e.what());
  }
  if (!d.pipeline.empty() && std::none_of(pipelines.begin(), pipelines.end(),
                                          [&](const std::string& p) { return rtl::SameText(p, d.pipeline); }))
    throw rtl::Exception("O modelo \"" + nome + "\" usa a fonte de dados \"" + d.pipeline +
                         "\", que esta impressão não oferece.");
  Confere(nome, d.bands, pipelines);
  return d;
}

std::string ModeloVazio(const std::string& nome) {
  nlohmann::json j = {{"name", nome},
                      {"title", nome},
                      {"page", {{"size", "A4"}}},
                      {"bands", {{{"kind", "detail"}, {"name", "Detalhe"}, {"height", 10}, {"elements", nlohmann::json::array()}}}}};
  return j.dump(2);
}

}  // namespace ModeloRelatorio

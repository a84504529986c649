// The XSD dataset engine on a 500-item document of the test schema: XML into the dataset tree,
// and the tree back to XML.
#include <benchmark/benchmark.h>

#include <string>

#include "fiscalkit/foundation/XmlToXsd.h"

namespace {

// The path starts at KORDA_SOURCE_DIR, a macro the build defines, so the schema is found whatever
// directory the benchmark runs from.
const std::string kSchema = std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/foundation/xsd/data/doc.xsd";

// The item number goes into nItem, the product name and the lot, and the count into qItens:
// Document(2) gives items 1 and 2 and qItens 2.
std::string Document(int items) {
  std::string xml =
      "<Doc xmlns=\"http://example.com/doc\" versao=\"1.00\"><infDoc Id=\"D1\"><ide><cUF>35</cUF><nDoc>1</nDoc></ide>"
      "<CNPJ>12345678000199</CNPJ>";
  for (int i = 1; i <= items; ++i)
    xml += "<item nItem=\"" + std::to_string(i) + "\"><xProd>Corte bovino " + std::to_string(i) +
           "</xProd><obs>resfriado</obs><lote><nLote>L" + std::to_string(i) + "</nLote></lote></item>";
  return xml + "<total><vTotal>1.00</vTotal><qItens>" + std::to_string(items) + "</qItens></total></infDoc></Doc>";
}

void BM_LoadAndWrite500Items(benchmark::State& state) {
  std::string xml = Document(500);
  for (auto _ : state) {
    // Declared inside the timed loop, so schema setup counts in each measurement and no iteration
    // adds to an earlier tree.
    vizXsd::TvizCustomXsdDataset doc(vizXsd::TvizXsdFamily::MDFe);
    doc.SetXsdFile(kSchema);
    doc.CreateXsdDataSet("Doc");
    vizXsd::TVizConvertXMLToDataSet reader(&doc);
    reader.SetFileContent(xml);
    reader.PopulaDataSet();
    benchmark::DoNotOptimize(reader.GeraXMLEnvio());
  }
}
BENCHMARK(BM_LoadAndWrite500Items)->Unit(benchmark::kMillisecond);

}  // namespace

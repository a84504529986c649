// DANFE speed: the sample NF-e from XML to a written PDF, one page per note (goal: 200 pages/s per core).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "fiscalkit/print_data/TvizNFeDanfe.h"

namespace {

std::string Amostra() {
  std::ifstream in(std::string(KORDA_SAMPLES_DIR) + "/nfe/nfe_layout4_com_prot.xml", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The XML of the notes exported to one PDF per iteration; the rate counts its pages.
void ExportarPdf(benchmark::State& state, const std::string& xml, int paginas) {
  const std::string pdf = "/tmp/bench-danfe-" + std::to_string(::getpid()) + ".pdf";
  vizPrintData::TvizNFeDanfe danfe;
  danfe.SetVersao(vizNFeUtils::vm40);
  danfe.SetParams("ModeloRetrato=" + std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/retrato.rtm\r\n" +
                  "SalvarComo=" + pdf + "\r\n");
  for (auto _ : state) {
    danfe.SetXML(xml);
    danfe.Exportar();
  }
  std::remove(pdf.c_str());
  state.counters["paginas/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * paginas), benchmark::Counter::kIsRate);
}

void DanfeXmlParaPdf(benchmark::State& state) { ExportarPdf(state, Amostra(), 1); }
BENCHMARK(DanfeXmlParaPdf)->Unit(benchmark::kMillisecond);

// A batch of ten notes printed into one PDF, a page each (the per-file work shared by the pages).
void DanfeLoteParaPdf(benchmark::State& state) {
  const std::string nota = Amostra();
  const std::string corpo = nota.substr(nota.find("?>") + 2);
  std::string lote;
  // Each note with its own number, which links its details.
  for (int i = 0; i < 10; ++i) {
    std::string n = corpo;
    n.replace(n.find("<nNF>26</nNF>"), 13, "<nNF>" + std::to_string(100 + i) + "</nNF>");
    lote += n;
  }
  ExportarPdf(state, lote, 10);
}
BENCHMARK(DanfeLoteParaPdf)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The reading alone: the note's XML into the report tables and their JSON.
void DanfeXmlParaDados(benchmark::State& state) {
  const std::string xml = Amostra();
  vizPrintData::TvizNFeDanfeDados40 dados;
  for (auto _ : state) {
    dados.Xml = xml;
    dados.PopulaDataSet();
    benchmark::DoNotOptimize(dados.DataSet("Dados")->RecordCount());
  }
}
BENCHMARK(DanfeXmlParaDados)->Unit(benchmark::kMillisecond);

}  // namespace

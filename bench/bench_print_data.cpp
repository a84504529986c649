// DANFE speed: the sample NF-e from XML to a written PDF (goal: 500 pages/s per core, portrait, 1 to 85 items).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include <unistd.h>

#include "fiscalkit/print_data/TvizNFeDanfe.h"
#include "platform/report/Report.h"
#include "platform/report/ReportData.h"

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

// The sample note with its item repeated to n items (numbered 1..n).
std::string NotaComItens(int itens) {
  std::string nota = Amostra();
  const std::string primeiro = "<det nItem=\"1\">";
  const std::size_t ini = nota.find(primeiro), fim = nota.find("</det>", ini) + 6;
  const std::string corpo = nota.substr(ini + primeiro.size(), fim - ini - primeiro.size());
  std::string dets;
  for (int i = 1; i <= itens; ++i) dets += "<det nItem=\"" + std::to_string(i) + "\">" + corpo;
  return nota.replace(ini, fim - ini, dets);
}

// A portrait DANFE of n items, one page or more; the rate counts the PDF's pages.
void DanfeItensParaPdf(benchmark::State& state) {
  const std::string nota = NotaComItens(static_cast<int>(state.range(0)));
  const std::string pdf = "/tmp/bench-danfe-itens-" + std::to_string(::getpid()) + ".pdf";
  vizPrintData::TvizNFeDanfe danfe;
  danfe.SetVersao(vizNFeUtils::vm40);
  danfe.SetParams("ModeloRetrato=" + std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/retrato.rtm\r\n" +
                  "SalvarComo=" + pdf + "\r\nValidarRegrasNegocio=0\r\n");
  int paginas = 0;
  for (auto _ : state) {
    danfe.SetXML(nota);
    danfe.Exportar();
    state.PauseTiming();
    std::ifstream in(pdf, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    int n = 0;
    for (std::size_t p = bytes.find("/Type /Page"); p != std::string::npos; p = bytes.find("/Type /Page", p + 1))
      n += bytes.compare(p, 12, "/Type /Pages") != 0;
    paginas += n;
    state.ResumeTiming();
  }
  std::remove(pdf.c_str());
  state.counters["paginas"] = static_cast<double>(paginas) / static_cast<double>(state.iterations());
  state.counters["paginas/s"] = benchmark::Counter(static_cast<double>(paginas), benchmark::Counter::kIsRate);
}
BENCHMARK(DanfeItensParaPdf)->Arg(1)->Arg(10)->Arg(40)->Arg(85)->Unit(benchmark::kMillisecond);

// The floor of the figures above: the same DANFE's report already laid out, written to PDF again
// (the report engine's painting and the PDF library's own work: what no change to the data, the
// layout or the files can go below).
void DanfeItensPdfDoLaidOut(benchmark::State& state) {
  const std::string nota = NotaComItens(static_cast<int>(state.range(0)));
  const std::string modelo = std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/retrato.rtm";
  const std::string pdf = "/tmp/bench-danfe-piso-" + std::to_string(::getpid()) + ".pdf";
  vizPrintData::TvizNFeDanfe danfe;
  danfe.SetVersao(vizNFeUtils::vm40);
  danfe.SetParams("ModeloRetrato=" + modelo + "\r\nSalvarComo=" + pdf + "\r\nValidarRegrasNegocio=0\r\n");
  danfe.SetXML(nota);
  danfe.Exportar();
  std::remove(pdf.c_str());
  report::Report rep(report::ReportDefinition::LoadFile(modelo));
  report::ReportData dados = report::ReportData::Parse(danfe.UltimosDados());
  auto pipeline = dados.Open(rep.Definition().pipeline);
  rep.SetPipeline(pipeline.get());
  benchmark::DoNotOptimize(rep.RenderPdfBytes());
  for (auto _ : state) benchmark::DoNotOptimize(rep.RenderPdfBytes());
  state.counters["paginas"] = rep.PageCount();
  state.counters["paginas/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * rep.PageCount(),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(DanfeItensPdfDoLaidOut)->Arg(1)->Arg(85)->Unit(benchmark::kMillisecond);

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

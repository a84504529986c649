// Typing and writing consumer invoices: batches of 1,000 NFC-e of 20 items each typed through the
// document set's verbs (package pl_009o) and written into LoteNFCe, as the TX2 converter does for a
// batch. The counter "docs_per_s" is documents per CPU second on this thread. Goal: >= 1,000.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "tests/fiscalkit/nfce/NFCeFixture.h"

namespace {

void BM_NFCeLote1000Docs20Itens(benchmark::State& state) {
  using namespace vizNFCeUtils;
  const nfce_fixture::Linhas cupom = nfce_fixture::Cupom(pl_009o, 20);
  const std::string dicionario =
      vizNFCeModel::ArquivoDicionarioNFCe(std::string(KORDA_SOURCE_DIR) + "/fiscalkit/nfce/data", pl_009o);
  const int docs = static_cast<int>(state.range(0));
  for (auto _ : state) {
    vizNFCeModel::TvizNFCeDataSets ds;
    ds.SetVersaoEsquema(pl_009o);
    ds.SetXMLDicionario(dicionario);
    for (int i = 0; i < docs; ++i) nfce_fixture::Tipar(ds, cupom);
    if (static_cast<int>(ds.LoteNFCe().size()) != docs) throw std::runtime_error("lote incompleto");
    benchmark::DoNotOptimize(ds.LoteNFCe().back().data());
  }
  state.counters["docs_per_s"] =
      benchmark::Counter(static_cast<double>(docs) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NFCeLote1000Docs20Itens)->Arg(1000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

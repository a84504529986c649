// Typing and writing consumer invoices: batches of 1,000 NFC-e of 20 items each typed through the
// document set's verbs (package pl_009o) and written into LoteNFCe, as the TX2 converter does for a
// batch; and the 161 rules of list 4 (manual 6.0) run on a saved NFC-e of 20 items, 1,000 times. The
// counter "docs_per_s" is documents per CPU second on this thread. Goal of both: >= 1,000.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "fiscalkit/nfce/NFCeRules.h"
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

void BM_NFCeRegrasLista4_1000Docs20Itens(benchmark::State& state) {
  using namespace vizNFCeUtils;
  vizNFCeModel::TvizNFCeDataSets ds;
  ds.SetVersaoEsquema(pl_009o);
  ds.SetXMLDicionario(
      vizNFCeModel::ArquivoDicionarioNFCe(std::string(KORDA_SOURCE_DIR) + "/fiscalkit/nfce/data", pl_009o));
  auto cupom = nfce_fixture::Cupom(pl_009o, 20);
  // The names the homologation environment asks for.
  cupom.insert(cupom.end() - 1, {"xNome_E04", "NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"});
  for (auto it = cupom.begin(); it != cupom.end(); ++it)
    if (it->first == "xProd_I04") {
      it->second = "NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL";
      break;
    }
  nfce_fixture::Tipar(ds, cupom);
  vizNFCeModel::DefinirRelogioRegrasNFCe([] { return std::int64_t{1797598860}; });  // a minute after issue
  vizNFCeModel::TvizControllerRulesNFCe regras;
  regras.NFCeDataSet = &ds.Ativo();
  regras.VersaoEsquema = pl_009o;
  const int docs = static_cast<int>(state.range(0));
  for (auto _ : state)
    for (int i = 0; i < docs; ++i) regras.AplicarRegras();
  vizNFCeModel::DefinirRelogioRegrasNFCe({});
  state.counters["docs_per_s"] =
      benchmark::Counter(static_cast<double>(docs) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_NFCeRegrasLista4_1000Docs20Itens)->Arg(1000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

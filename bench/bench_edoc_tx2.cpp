// The NF-e text of a 20-item invoice built from the database (demo invoice 4411): every header,
// item and payment query, the text and its store. Goal: at least 200 texts per second on one core.
// On a shared machine run it pinned to one core (taskset -c N) and read the instructions per text
// from callgrind (--toggle-collect='Edoc::TGeradorTx2NFe::gerarTx2NFe*', the first text apart: it
// translates and prepares every statement once).
#include <benchmark/benchmark.h>

#include "edoc/common/ConsultasEdoc.h"
#include "edoc/common/GeradorTx2NFe.h"
#include "edoc/common/ProgressoEdoc.h"
#include "erpdb/Fixture.h"
#include "erpdb/SeedNFeTx2.h"
#include "platform/ui/ComCtrls.h"

namespace {

struct ComCsrt : Edoc::IConfiguracaoTx2NFe {
  std::string CSRT() const override { return "CSRTBENCH0123456789012345678901234567890"; }
};

// The demo database, made once for every benchmark.
void Banco() {
  static erpdb::Fixture fx{"Data_Base", false};
  static const bool semeado = (erpdb::SeedNFeTx2(fx.Db()), true);
  (void)semeado;
}

// A builder on the demo database, homologation, with a CSRT.
struct Gerador {
  ui::TRichEdit rich{nullptr};
  Edoc::TLogProgresso log{rich};
  ComCsrt config;
  Edoc::TGeradorTx2NFe gerador{"Data_Base", config, log, {"H", "", false}};
  Gerador() { Banco(); }
};

void BM_Tx2NFe20Itens(benchmark::State& state) {
  Gerador g;
  std::size_t linhas = 0;
  for (auto _ : state) {
    Edoc::TNFe nfe;
    nfe.id_nota = 4411;
    g.gerador.gerarTx2NFe(nfe);
    linhas = nfe.NFe->Count();
    benchmark::DoNotOptimize(linhas);
  }
  state.counters["textos/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["linhas"] = static_cast<double>(linhas);
}
BENCHMARK(BM_Tx2NFe20Itens)->Unit(benchmark::kMillisecond);

// The item groups alone.
void BM_SoItens(benchmark::State& state) {
  Gerador g;
  for (auto _ : state) {
    rtl::TStringList l;
    g.gerador.escreverItensNFe(l, 4411);
  }
}
BENCHMARK(BM_SoItens)->Unit(benchmark::kMillisecond);

// One small look-up (an invoice's company) for scale: what every query of the text costs at least.
void BM_UmaConsultaPequena(benchmark::State& state) {
  Banco();
  for (auto _ : state) benchmark::DoNotOptimize(Edoc::empresaDaNota(4411));
}
BENCHMARK(BM_UmaConsultaPequena)->Unit(benchmark::kMicrosecond);
}  // namespace

// The coupon TX2 text built from the database: the three-item NFC-e 4.00 of the shop counter
// (coupon 4601: header, totals, items, a terminal card and a cash payment, printer and e-mail
// lines) and the coupon sent as NF-e (4602), by one builder kept across sends as the point of sale
// keeps it; 4601 once more as the document-server screen writes it (the layout's spelling of the keys). Goal: at least 500 texts per second on one core. On a shared machine run it pinned to
// one core (taskset -c N).
#include <benchmark/benchmark.h>

#include "edoc/common/GeradorTx2Cupom.h"
#include "edoc/common/ProgressoEdoc.h"
#include "erpdb/Fixture.h"
#include "erpdb/SeedCupomNFCe.h"
#include "erpdb/SeedNFeTx2.h"
#include "platform/ui/ComCtrls.h"

namespace {

// The demo database, made once for every benchmark.
void Banco() {
  static erpdb::Fixture fx{"Data_Base", false};
  static const bool semeado = (erpdb::SeedNFeTx2(fx.Db()), erpdb::SeedCupomNFCe(fx.Db()), true);
  (void)semeado;
}

void Cupom(benchmark::State& state, double id, Edoc::TTipoEnvioNFCe tipo, bool servidor = false) {
  Banco();
  ui::TRichEdit rich{nullptr};
  Edoc::TLogProgresso log{rich};
  Edoc::TGeradorTx2Cupom gerador{"Data_Base", &log};
  Edoc::TOpcoesTx2Cupom opcoes{"H", "4.00", "4.00", "E", "BALCAO1-TERMICA"};
  opcoes.grafiaLayout = servidor;
  opcoes.cnpjOperadoraAntesDaNota = opcoes.partesPagamentoCartao = !servidor;
  std::size_t linhas = 0;
  for (auto _ : state) {
    Edoc::TNFCe cupom;
    cupom.id_NFCe = id;
    cupom.TipoEnvio = tipo;
    gerador.gerarTx2Cupom(cupom, opcoes);
    linhas = cupom.NFCe->Count();
    benchmark::DoNotOptimize(linhas);
  }
  state.counters["textos/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["linhas"] = static_cast<double>(linhas);
}

void BM_Tx2NFCe(benchmark::State& state) { Cupom(state, 4601, Edoc::teNFCE); }
BENCHMARK(BM_Tx2NFCe)->Unit(benchmark::kMillisecond);

void BM_Tx2CupomNFe(benchmark::State& state) { Cupom(state, 4602, Edoc::TeNFE); }
BENCHMARK(BM_Tx2CupomNFe)->Unit(benchmark::kMillisecond);

void BM_Tx2NFCeServidor(benchmark::State& state) { Cupom(state, 4601, Edoc::teNFCE, true); }
BENCHMARK(BM_Tx2NFCeServidor)->Unit(benchmark::kMillisecond);

}  // namespace

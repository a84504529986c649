// The CT-e text of a 4.00 CT-e carrying ten NF-e built from the database (demo CT-e 4711): the main
// group's three version blocks, every group query, the text and its store. Goal: at least 200 texts
// per second on one core. Also the pre-send check and the MDF-e text of the demo manifest.
#include <benchmark/benchmark.h>

#include "edoc/common/GeradorTx2CTe.h"
#include "edoc/common/GeradorTx2MDFe.h"
#include "edoc/common/ProgressoEdoc.h"
#include "erpdb/Fixture.h"
#include "erpdb/SeedCTeMDFe.h"
#include "platform/ui/ComCtrls.h"

namespace {

struct ComCsrt : Edoc::IConfiguracaoResponsavelTecnico {
  std::string CSRT() const override { return "CSRTBENCH0123456789012345678901234567890"; }
};

// The demo database, made once for every benchmark.
void Banco() {
  static erpdb::Fixture fx{"Data_Base", false};
  static const bool semeado = (erpdb::SeedCTeMDFe(fx.Db()), true);
  (void)semeado;
}

struct Geradores {
  ui::TRichEdit rich{nullptr};
  Edoc::TLogProgresso log{rich};
  ComCsrt config;
  Edoc::TGeradorTx2CTe cte{"Data_Base", config, log};
  Edoc::TGeradorTx2MDFe mdfe{"Data_Base", config, log, {"H"}};
  Geradores() { Banco(); }
};

void BM_Tx2CTe10Documentos(benchmark::State& state) {
  Geradores g;
  std::size_t linhas = 0;
  for (auto _ : state) {
    Edoc::TCTe cte;
    cte.id_cte = 4711;
    g.cte.gerarTx2CTe(cte);
    linhas = cte.CTe->Count();
    benchmark::DoNotOptimize(linhas);
  }
  state.counters["textos/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["linhas"] = static_cast<double>(linhas);
}
BENCHMARK(BM_Tx2CTe10Documentos)->Unit(benchmark::kMillisecond);

// What a send runs per CT-e before the text: the check of its vehicles and ICMS.
void BM_ValidarCTe(benchmark::State& state) {
  Geradores g;
  for (auto _ : state) benchmark::DoNotOptimize(g.cte.validarCTe("4711", 4711));
}
BENCHMARK(BM_ValidarCTe)->Unit(benchmark::kMillisecond);

void BM_Tx2MDFe(benchmark::State& state) {
  Geradores g;
  for (auto _ : state) {
    Edoc::TMDFe mdfe;
    mdfe.id_mdfe = 4751;
    g.mdfe.gerarTx2MDFe(mdfe, "1");
    benchmark::DoNotOptimize(mdfe.MDFe->Count());
  }
  state.counters["textos/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Tx2MDFe)->Unit(benchmark::kMillisecond);

}  // namespace

// The native manager's NF-e send of 50-invoice batches against the tax authority's peer running in
// this process: each invoice's TX2 built from the database, the batch converted, signed, sent, its
// receipt queried (waits 0) and every answer applied to its invoice row (state, protocol, receipt,
// stored XML). The mail after authorisation (its DANFE and SMTP work) is left out; everything else
// the module does stays in (its files written and flushed, its database work, signing, TX2).
// Goal: at least 100 invoices per second on one core of the module.
//
// How it measures: run it pinned, `taskset -c N`. The module (this thread and any thread it starts)
// runs on the first core it was started on; the tax authority's peer is started on every other core
// of the machine (its server threads keep the affinity they were created with), since in production
// the tax authority is another machine. Each batch reports its real time, and the counters:
//   notas/s      invoices per second of real time;
//   notas/s_CPU  invoices per CPU-second of the module's threads (the process's CPU time less the
//                peer threads');
//   CPU_ms       the module's CPU time per batch;
//   CPU_ms_nota  the same per invoice (the figure of the goal: at most 1.5 ms);
//   piso_ms_nota the floor beside it, from the same batches: the CPU time per invoice of building the
//                NF-e XML from the batch's TX2 and signing it (the component's conversion and
//                signature calls of the send), which no send can do without;
//   espera_ms    real time less the module's CPU time and its fila_ms, per batch: the module off the
//                CPU waiting on the peer's answers (and on the flushes of its files and database);
//   fila_ms      time per batch the module was ready to run but its core ran another process (a busy
//                machine; near 0 on a quiet one);
//   par_CPU_ms   the peer's CPU time per batch (schema and signature checks, answers);
//   separados    1 when the peer had cores of its own, 0 when it had to share the module's core.
// KORDA_BENCH_HISTORICO=N puts N other invoices (items, duplicates, outgoing notes) in the database
// first: a send must cost the same whatever the plant's history holds.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sched.h>
#include <sys/sysinfo.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "edoc/control/ComponenteNFeNativo.h"
#include "edoc/native/U_eDoc_Nativo.h"
#include "erpdb/Fixture.h"
#include "erpdb/SeedEnvioNFe.h"
#include "erpdb/SeedNFeTx2.h"
#include "frame/U_KORDA.h"
#include "platform/db/Query.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUiDriver.h"
#include "tests/edoc/native/LotesNFe.h"
#include "tests/fiscalkit/nfe/NFeAmbiente.h"

namespace {

constexpr int kLote = 50;
constexpr int kPrimeira = 460001;

// What the scheduler counted for a thread of this process, in nanoseconds (0 once it has ended):
// its time on the CPU and its time ready to run but waiting for a busy core.
struct Agenda {
  double cpu = 0, fila = 0;
};
Agenda AgendaThread(int tid) {
  std::ifstream f("/proc/self/task/" + std::to_string(tid) + "/schedstat");
  Agenda a;
  f >> a.cpu >> a.fila;
  return f ? a : Agenda{};
}

double CpuProcessoNs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e9 + t.tv_nsec;
}

double CpuThreadNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e9 + t.tv_nsec;
}

// The screen's component, counting the CPU time of the calls that build and sign the batch's NF-e.
class NFeComPiso : public lotesnfe::NFeSemEmail {
 public:
  double* pisoNs = nullptr;
  std::string ConverterLoteParaXml(const std::string& aLoteTx2) override {
    const double t0 = CpuThreadNs();
    std::string xml = lotesnfe::NFeSemEmail::ConverterLoteParaXml(aLoteTx2);
    *pisoNs += CpuThreadNs() - t0;
    return xml;
  }
  std::string AssinarNota(const std::string& aXml) override {
    const double t0 = CpuThreadNs();
    std::string assinado = lotesnfe::NFeSemEmail::AssinarNota(aXml);
    *pisoNs += CpuThreadNs() - t0;
    return assinado;
  }
};

// The cores of the module and of the peer: the module keeps the first core it was started on, the
// peer gets every other core of the machine.
struct Nucleos {
  cpu_set_t modulo{}, par{};
  bool separados = false;  // the peer has cores of its own
  Nucleos() {
    cpu_set_t inicial;
    CPU_ZERO(&modulo);
    CPU_ZERO(&par);
    pthread_getaffinity_np(pthread_self(), sizeof inicial, &inicial);
    int nucleo = 0;
    while (nucleo < CPU_SETSIZE - 1 && !CPU_ISSET(nucleo, &inicial)) ++nucleo;
    CPU_SET(nucleo, &modulo);
    for (int c = 0; c < get_nprocs_conf() && c < CPU_SETSIZE; ++c)
      if (c != nucleo) CPU_SET(c, &par);
  }
  // Runs `iniciar` with the calling thread on the peer's cores, so the threads it starts keep them;
  // then pins the calling thread to the module's core.
  template <typename F>
  void IniciarPar(F iniciar) {
    separados = CPU_COUNT(&par) > 0 && pthread_setaffinity_np(pthread_self(), sizeof par, &par) == 0;
    // The cores the system actually gave (those of the machine the process may use).
    if (separados) pthread_getaffinity_np(pthread_self(), sizeof par, &par);
    iniciar();
    if (pthread_setaffinity_np(pthread_self(), sizeof modulo, &modulo) != 0)
      throw std::runtime_error("não foi possível fixar o módulo num núcleo");
  }
  // The scheduler's counts so far of the peer's threads (those on its cores) and of the others.
  void Contar(Agenda& doPar, Agenda& doModulo) const {
    doPar = doModulo = Agenda{};
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
      const int tid = std::stoi(e.path().filename());
      cpu_set_t c;
      const Agenda a = AgendaThread(tid);
      Agenda& de = separados && sched_getaffinity(tid, sizeof c, &c) == 0 && CPU_EQUAL(&c, &par) ? doPar : doModulo;
      de.cpu += a.cpu;
      de.fila += a.fila;
    }
  }
};

struct Mundo {
  erpdb::Fixture fx{"Data_Base"};
  nfeteste::Ambiente amb;
  int rodada = 0;
  Nucleos nucleos;
  Mundo() {
    erpdb::SeedNFeTx2(fx.Db());
    erpdb::SeedEnvioNFe(fx.Db());
    nucleos.IniciarPar([this] { amb.IniciarSefaz(); });
    lotesnfe::ClonarNotas(kPrimeira, kLote);
    // A plant's history: other invoices in the tables the send reads (none unless asked).
    if (const char* n = std::getenv("KORDA_BENCH_HISTORICO")) lotesnfe::ClonarNotas(900001, std::atoi(n));
  }
  // The batch back in typing under numbers no batch has used: the peer authorises each key once.
  void NovaRodada() {
    ++rodada;
    lotesnfe::EmDigitacao(kPrimeira, kLote, 100000 * rodada);
    lotesnfe::Selecionar(kPrimeira, kLote);
  }
};

void BM_EnvioLote50NFe(benchmark::State& state) {
  static Mundo m;
  auto usuario = std::make_shared<ui::ScriptedUiDriver>();
  ui::ScopedUiDriver scoped(usuario);
  auto* f = ui::Create<U_eDoc_Nativo::TF_eDoc_Nativo>(ui::Application());
  double pisoNs = 0;
  auto c = std::make_unique<NFeComPiso>();
  c->pisoNs = &pisoNs;
  m.amb.Configurar(c->Componente());
  c->Componente().SetUF("MS");
  f->DefinirComponentes(std::move(c), nullptr, nullptr);
  f->Dormir = [](int) {};
  f->FNumeroTentativas = 20;
  std::size_t autorizadas = 0;
  double realNs = 0, moduloNs = 0, parNs = 0, filaNs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    m.NovaRodada();
    f->Q_NFeSelecionada.Close();
    f->Q_NFeSelecionada.Open();
    state.ResumeTiming();
    Agenda par0, mod0, par1, mod1;
    const auto r0 = std::chrono::steady_clock::now();
    const double p0 = CpuProcessoNs();
    m.nucleos.Contar(par0, mod0);
    U_KORDA::TRetornoManager r;
    f->enviarLoteNFe(f->Q_NFeSelecionada, r);
    m.nucleos.Contar(par1, mod1);
    const double p1 = CpuProcessoNs();
    const auto r1 = std::chrono::steady_clock::now();
    state.PauseTiming();
    realNs += std::chrono::duration<double, std::nano>(r1 - r0).count();
    parNs += par1.cpu - par0.cpu;
    moduloNs += (p1 - p0) - (par1.cpu - par0.cpu);
    filaNs += mod1.fila - mod0.fila;
    autorizadas = static_cast<std::size_t>(
        m.fx.Scalar("SELECT COUNT(*) FROM KORDA_NFE.NOTA_FISCAL WHERE SITUACAO = 'A' AND ID_NOTA_FISCAL >= " +
                    std::to_string(kPrimeira))
            .AsInteger());
    if (autorizadas != kLote) {
      state.SkipWithError(("lote não autorizado por inteiro: " + std::to_string(autorizadas)).c_str());
      break;
    }
    state.ResumeTiming();
  }
  f->Free();
  ui::Application()->FreeReleased();
  state.counters["notas/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kLote, benchmark::Counter::kIsRate);
  const double lotes = std::max<double>(1, static_cast<double>(state.iterations()));
  state.counters["notas/s_CPU"] = moduloNs > 0 ? lotes * kLote / (moduloNs / 1e9) : 0;
  state.counters["CPU_ms"] = moduloNs / lotes / 1e6;
  state.counters["CPU_ms_nota"] = moduloNs / lotes / kLote / 1e6;
  state.counters["piso_ms_nota"] = pisoNs / lotes / kLote / 1e6;
  state.counters["espera_ms"] = (realNs - moduloNs - filaNs) / lotes / 1e6;
  state.counters["fila_ms"] = filaNs / lotes / 1e6;
  state.counters["par_CPU_ms"] = parNs / lotes / 1e6;
  state.counters["separados"] = m.nucleos.separados ? 1 : 0;
  state.counters["autorizadas"] = static_cast<double>(autorizadas);
}
BENCHMARK(BM_EnvioLote50NFe)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

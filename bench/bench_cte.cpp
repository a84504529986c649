// The CT-e component's road before the post on one core: five road CT-e, each from the TX2 of the
// CT-e builder to its XML (schema-driven document model) and then signed.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fiscalkit/cte_mdfe/TvizCTe.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace fs = std::filesystem;

namespace {

struct Ambiente {
  std::string pasta;
  crypto::TestCertificateSet certs = crypto::MakeTestCertificates("1234");
  std::vector<std::string> tx2;
  std::unique_ptr<vizCTe::TvizCTe> cte;

  Ambiente() {
    char modelo[] = "/tmp/bench-cte-XXXXXX";
    pasta = std::string(::mkdtemp(modelo)) + "/";
    vizPaths::SetHostDir(pasta);
    const auto arquivos = crypto::WriteTestCertificates(certs, pasta + "certs");
    fs::create_directories(pasta + "Esquemas/4.00");
    // The shipped schemas and mappings are linked, not copied: as an installation's, they were
    // written long before they are used (a file changed in the last moments is doubted, and read
    // again at each use, by the caches that keep what was made of it).
    for (const std::string origem :
         {std::string(KORDA_SCHEMA_DIR) + "/cte/v4.00", std::string(KORDA_SOURCE_DIR) + "/fiscalkit/cte_mdfe/data"})
      for (const auto& e : fs::directory_iterator(origem))
        fs::create_symlink(e.path(), pasta + "Esquemas/4.00/" + e.path().filename().string());
    for (const char* f : {"cteServidoresHom.ini", "cteServidoresProd.ini"}) std::ofstream(pasta + f) << "[SP]\n";
    std::ifstream f(std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/cte_mdfe/data/cte_rodo.tx2");
    std::stringstream s;
    s << f.rdbuf();
    // Five documents: numbers 1 to 5, their keys computed by the model.
    for (int n = 1; n <= 5; ++n) {
      std::string t = rtl::StringReplace(s.str(), "nCT_12=123", "nCT_12=" + std::to_string(n), rtl::rfNone);
      t = rtl::StringReplace(t, "id_3=CTe35261212345678000195570010000001231123456789\n", "", rtl::rfNone);
      tx2.push_back(rtl::StringReplace(t, "cDV_16=9\n", "", rtl::rfNone));
    }
    cte = std::make_unique<vizCTe::TvizCTe>();
    cte->SetVersaoManual(vizCTeUtils::vm400);
    cte->CNPJ = "12345678000195";
    cte->CaminhoCertificado = arquivos.companyPfx;
    cte->SenhaCertificado = "1234";
    cte->AtualizarArquivoServidores = false;
  }
  ~Ambiente() { fs::remove_all(pasta); }
};

Ambiente& Compartilhado() {
  static Ambiente a;
  return a;
}

// Documents per second: each iteration carries the five CT-e from TX2 to signed XML.
void BM_CTeTx2ParaAssinado(benchmark::State& state) {
  Ambiente& a = Compartilhado();
  for (auto _ : state) {
    for (const std::string& t : a.tx2) {
      std::string xml = a.cte->GerarXMLporTX2(t);
      benchmark::DoNotOptimize(a.cte->AssinarCT(xml));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(a.tx2.size()));
}
BENCHMARK(BM_CTeTx2ParaAssinado)->Unit(benchmark::kMillisecond);

// The signing alone: each iteration signs the five converted CT-e, each its own batch (a 4.00
// batch carries one CT-e), its certificate checked and then signing it.
void BM_CTeAssinarLote(benchmark::State& state) {
  Ambiente& a = Compartilhado();
  std::vector<std::string> xml;
  for (const std::string& t : a.tx2) xml.push_back(a.cte->GerarXMLporTX2(t));
  for (auto _ : state) {
    for (const std::string& x : xml) {
      std::string lote = x;
      benchmark::DoNotOptimize(a.cte->AssinarCT(lote));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(xml.size()));
}
BENCHMARK(BM_CTeAssinarLote)->Unit(benchmark::kMicrosecond);

// The conversion alone.
void BM_CTeTx2ParaXml(benchmark::State& state) {
  Ambiente& a = Compartilhado();
  for (auto _ : state)
    for (const std::string& t : a.tx2) benchmark::DoNotOptimize(a.cte->GerarXMLporTX2(t));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(a.tx2.size()));
}
BENCHMARK(BM_CTeTx2ParaXml)->Unit(benchmark::kMillisecond);

}  // namespace

#include "fiscalkit/cte_mdfe/TvizCTeDacte.h"

namespace {

// One DACTE from the CT-e's XML to its PDF (print datasets, modal datasets, report, file): the
// datasets' tree is repeated from the walk of the first print, which is not counted.
void BM_DacteParaPdf(benchmark::State& state) {
  std::ifstream in(std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/cte_mdfe/data/dacte/cte_v4.00_rodo_11docs.xml");
  std::stringstream xml;
  xml << in.rdbuf();
  char modelo[] = "/tmp/bench-dacte-XXXXXX";
  const std::string pasta = std::string(::mkdtemp(modelo)) + "/";
  const std::string dados = std::string(KORDA_SOURCE_DIR) + "/fiscalkit/print_data/data/";
  vizCTe::TvizCTeDacte dacte;
  dacte.SetParams("VersaoManual=4.00\r\nMappingFileName=" + std::string(KORDA_SCHEMA_DIR) +
                  "/cte/v4.00/MappingDacte.txt\r\nModeloRetrato=" + dados + "dacte_retrato.rtm\r\nModeloPaisagem=" +
                  dados + "dacte_paisagem.rtm\r\nSalvarComo=" + pasta + "dacte.pdf\r\n");
  dacte.SetXML(xml.str());
  dacte.Exportar();
  for (auto _ : state) {
    dacte.SetXML(xml.str());
    dacte.Exportar();
  }
  fs::remove_all(pasta);
  state.counters["documentos/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DacteParaPdf)->Unit(benchmark::kMillisecond);

}  // namespace

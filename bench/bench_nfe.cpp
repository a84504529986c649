// The NF-e component's road before the post, one document at a time on one core: TX2 -> XML
// conversion and signing, with and without the schema check of the batch, beside the floor that
// signing cannot beat (one RSA-2048 signature in this process, what "openssl speed rsa2048" measures).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <time.h>

#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfe/TvizNFe.h"
#include "fiscalkit/nfe/TvizNFeEventos.h"
#include "platform/crypto/Certificate.h"
#include "platform/crypto/TestCertificates.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "OpensslSpeed.h"

namespace fs = std::filesystem;

namespace {

struct Ambiente {
  std::string pasta;
  crypto::TestCertificateSet certs = crypto::MakeTestCertificates("1234");
  std::string tx2;
  std::unique_ptr<vizNFe::TvizNFe> nfe;

  Ambiente() {
    char modelo[] = "/tmp/bench-nfe-XXXXXX";
    pasta = std::string(::mkdtemp(modelo)) + "/";
    vizPaths::SetHostDir(pasta);
    const auto arquivos = crypto::WriteTestCertificates(certs, pasta + "certs");
    fs::create_directories(pasta + "Templates/vm60/Conversor");
    // The shipped schemas, mapping and dictionary are linked, not copied: as an installation's, they
    // were written long before they are used (a file changed in the last moments is doubted, and
    // read again at each use, by the caches that keep what was made of it).
    fs::create_symlink(std::string(KORDA_SOURCE_DIR) + "/fiscalkit/nfe_model/data/NFeDataSets.xml",
                       pasta + "Templates/vm60/Conversor/NFeDataSets.xml");
    fs::create_directories(pasta + "Esquemas/vm60");
    for (const auto& e : fs::directory_iterator(std::string(KORDA_SCHEMA_DIR) + "/nfe/PL_009_V4"))
      fs::create_symlink(e.path(), pasta + "Esquemas/vm60/" + e.path().filename().string());
    fs::create_symlink(std::string(KORDA_SOURCE_DIR) + "/fiscalkit/nfe/data/Mapping.txt",
                       pasta + "Esquemas/vm60/Mapping.txt");
    std::ifstream f(std::string(KORDA_SOURCE_DIR) + "/tests/fiscalkit/nfe_model/golden/batch.tx2");
    std::stringstream s;
    s << f.rdbuf();
    tx2 = s.str().substr(0, s.str().find("SALVAR\n", s.str().find("SALVARITEM")) + 7);
    nfe = std::make_unique<vizNFe::TvizNFe>();
    nfe->SetUF("SP");
    nfe->CNPJ = "12345678000195";
    nfe->CaminhoCertificado = arquivos.companyPfx;
    nfe->SenhaCertificado = "1234";
    nfe->SetDiretorioTemplates(pasta + "Templates/");
    nfe->SetDiretorioEsquemas(pasta + "Esquemas/");
    nfe->SetDiretorioLogErro(pasta + "LogErro/");
  }
  ~Ambiente() { fs::remove_all(pasta); }
};

Ambiente& Compartilhado() {
  static Ambiente a;
  return a;
}

void BM_RsaSign2048Floor(benchmark::State& state) {
  auto& a = Compartilhado();
  const auto cert = crypto::Certificate::FromPem(a.certs.company.certificatePem, a.certs.company.privateKeyPem);
  const std::string signedInfo(600, 'x');
  for (auto _ : state) benchmark::DoNotOptimize(cert.Sign(signedInfo, "SHA1"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RsaSign2048Floor)->Unit(benchmark::kMicrosecond);

// The same floor as the "openssl speed rsa2048" command measures it, in the same run.
void BM_OpensslSpeedRsa2048(benchmark::State& state) {
  double porSegundo = 0;
  for (auto _ : state) porSegundo = bench::OpensslSpeedRsa2048();
  if (porSegundo == 0) state.SkipWithError("openssl não executou");
  state.counters["sign_per_s"] = porSegundo;
}
BENCHMARK(BM_OpensslSpeedRsa2048)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Convert(benchmark::State& state) {
  auto& a = Compartilhado();
  for (auto _ : state)
    benchmark::DoNotOptimize(
        a.nfe->ConverterLoteParaXml(a.tx2, vizNFeModel::lkTXTDataSet, vizNFeUtils::pl_009o, false));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Convert)->Unit(benchmark::kMicrosecond);

void BM_Sign(benchmark::State& state) {
  auto& a = Compartilhado();
  const std::string xml = a.nfe->ConverterLoteParaXml(a.tx2, vizNFeModel::lkTXTDataSet, vizNFeUtils::pl_009o, false);
  for (auto _ : state) benchmark::DoNotOptimize(a.nfe->AssinarNota(xml));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Sign)->Unit(benchmark::kMicrosecond);

void BM_ConvertSign(benchmark::State& state) {
  auto& a = Compartilhado();
  for (auto _ : state) {
    const std::string xml = a.nfe->ConverterLoteParaXml(a.tx2, vizNFeModel::lkTXTDataSet, vizNFeUtils::pl_009o, false);
    benchmark::DoNotOptimize(a.nfe->AssinarNota(xml));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvertSign)->Unit(benchmark::kMicrosecond);

void BM_ConvertSignValidate(benchmark::State& state) {
  auto& a = Compartilhado();
  const std::string lote = a.nfe->LoadTemplate("pedido_enviarnota.xml");
  for (auto _ : state) {
    const std::string xml = a.nfe->ConverterLoteParaXml(a.tx2, vizNFeModel::lkTXTDataSet, vizNFeUtils::pl_009o, false);
    const std::string assinado = a.nfe->AssinarNota(xml);
    a.nfe->ValidarEsquemaXml(rtl::Format(lote, {std::string("1"), assinado, std::string()}), "ENVIO");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvertSignValidate)->Unit(benchmark::kMicrosecond);

// The model invoice with ten items: its second item (fuel, ICMS retained before) repeated as items
// 3 to 10, the products' total, the invoice's and the payment grown by them.
std::string DezItens(std::string t) {
  const std::string inicio = "INCLUIRITEM\nnItem_H02=2\n";
  const auto de = t.find(inicio);
  const auto ate = t.find("SALVARITEM\n", de) + 11;
  const std::string item = t.substr(de, ate - de);
  std::string mais;
  for (int n = 3; n <= 10; ++n)
    mais += rtl::StringReplace(item, "nItem_H02=2\n", "nItem_H02=" + std::to_string(n) + "\n", rtl::rfReplaceAll);
  t.insert(ate, mais);
  for (const char* campo : {"vProd_W07=", "vNF_W16=", "vPag_YA03="})
    t = rtl::StringReplace(t, std::string(campo) + "2850.00\n", std::string(campo) + "5250.00\n", {});
  return t;
}

double CpuThreadNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e9 + t.tv_nsec;
}

// One 10-item document converted and signed (with `validar`, its batch checked against the schema
// too) beside one RSA-2048 signature by the same key, in turn, each iteration: the pair shares
// whatever the machine does meanwhile. pct_piso is the floor's CPU time over the document's (100:
// the document costs one signature); doc_us and piso_us their CPU microseconds, conv_us and
// assin_us the document's conversion and signing.
void DocumentoAoLadoDoPiso(benchmark::State& state, bool validar) {
  auto& a = Compartilhado();
  const auto cert = crypto::Certificate::FromPem(a.certs.company.certificatePem, a.certs.company.privateKeyPem);
  const std::string signedInfo(600, 'x');
  const std::string tx2 = DezItens(a.tx2);
  const std::string lote = a.nfe->LoadTemplate("pedido_enviarnota.xml");
  double pisoNs = 0, docNs = 0, conversaoNs = 0, assinaturaNs = 0;
  for (auto _ : state) {
    const double t0 = CpuThreadNs();
    benchmark::DoNotOptimize(cert.Sign(signedInfo, "SHA1"));
    const double t1 = CpuThreadNs();
    const std::string xml = a.nfe->ConverterLoteParaXml(tx2, vizNFeModel::lkTXTDataSet, vizNFeUtils::pl_009o, false);
    const double tc = CpuThreadNs();
    const std::string assinado = a.nfe->AssinarNota(xml);
    const double ta = CpuThreadNs();
    if (validar) a.nfe->ValidarEsquemaXml(rtl::Format(lote, {std::string("1"), assinado, std::string()}), "ENVIO");
    benchmark::DoNotOptimize(assinado);
    const double t2 = CpuThreadNs();
    pisoNs += t1 - t0;
    docNs += t2 - t1;
    conversaoNs += tc - t1;
    assinaturaNs += ta - tc;
  }
  const double n = std::max<double>(1, static_cast<double>(state.iterations()));
  state.counters["pct_piso"] = docNs > 0 ? 100 * pisoNs / docNs : 0;
  state.counters["doc_us"] = docNs / n / 1e3;
  state.counters["piso_us"] = pisoNs / n / 1e3;
  // Where the document's time goes: the conversion, the signing (its own RSA signature included).
  state.counters["conv_us"] = conversaoNs / n / 1e3;
  state.counters["assin_us"] = assinaturaNs / n / 1e3;
}
void BM_Dez_ConvertSign_VsFloor(benchmark::State& state) { DocumentoAoLadoDoPiso(state, false); }
BENCHMARK(BM_Dez_ConvertSign_VsFloor)->Unit(benchmark::kMicrosecond);
void BM_Dez_ConvertSignValidate_VsFloor(benchmark::State& state) { DocumentoAoLadoDoPiso(state, true); }
BENCHMARK(BM_Dez_ConvertSignValidate_VsFloor)->Unit(benchmark::kMicrosecond);

// A correction letter built, signed and its batch checked against the schema: the work of one
// letter before the post (goal: 1,000 a second on one core).
void BM_CCeBuildSignValidate(benchmark::State& state) {
  auto& a = Compartilhado();
  // The event component needs a server list, though nothing is posted here.
  fs::copy_file(std::string(KORDA_SOURCE_DIR) + "/fiscalkit/nfe/data/nfeServidoresHom.ini",
                a.pasta + "nfeServidoresHom.ini", fs::copy_options::overwrite_existing);
  a.nfe->SetArquivoServidoresHom(a.pasta + "nfeServidoresHom.ini");
  auto& eventos = a.nfe->ObterEventos();
  const std::string lote = eventos.LoadTemplate("envioCCe.xml");
  const std::string chave = "35240512345678000195550010000000011123456780";
  for (auto _ : state) {
    const std::string assinado = eventos.AssinarCCe(
        eventos.MontarXmlCCe(chave, "Peso liquido correto: 1.700 kg", "2024-05-10T10:00:00", "35", 1, ""));
    eventos.ValidarEsquema(rtl::Format(lote, {std::string("1"), assinado}), "ENVIOCCE");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CCeBuildSignValidate)->Unit(benchmark::kMicrosecond);

}  // namespace

// The NFC-e component's road before the post, one ten-item coupon at a time on one core: TX2 -> XML
// conversion, then signing with the QR code and key-query address (goal: 1,000 a second), beside
// the floor that signing cannot beat: one in-process RSA-2048 signature with the coupon's key
// (BM_RsaSign2048Floor) and what "openssl speed rsa2048" gives on the same core
// (BM_OpensslSpeedRsa2048). Each benchmark reports openssl's figure (openssl_sign_per_s), its
// CPU time as a multiple of the floor's in the same run (x_floor) and the rate that means when the
// floor runs at openssl's speed (per_s_at_openssl).
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <time.h>

#include <filesystem>

#include "OpensslSpeed.h"
#include "fiscalkit/foundation/vizPaths.h"
#include "fiscalkit/nfce/TvizNFCe.h"
#include "platform/crypto/Certificate.h"
#include "platform/crypto/TestCertificates.h"
#include "tests/fiscalkit/nfce/NFCeFixture.h"

namespace fs = std::filesystem;

namespace {

struct Ambiente {
  std::string pasta;
  crypto::TestCertificateSet certs = crypto::MakeTestCertificates("1234");
  std::string tx2;
  vizNFCe::TvizNFCe c;

  Ambiente() {
    char modelo[] = "/tmp/bench-nfce-XXXXXX";
    pasta = std::string(::mkdtemp(modelo)) + "/";
    vizPaths::SetHostDir(pasta);
    const auto arquivos = crypto::WriteTestCertificates(certs, pasta + "certs");
    fs::create_directories(pasta + "Templates/vm60/Conversor");
    fs::copy_file(std::string(KORDA_SOURCE_DIR) + "/fiscalkit/nfce/data/NFCeDataSets.xml",
                  pasta + "Templates/vm60/Conversor/NFCeDataSets.xml");
    const std::string lista =
        "[URLQRCODE]\nSP_6.0=https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode\n"
        "[URLCONSULTACHAVE]\nSP=https://www.homologacao.nfce.fazenda.sp.gov.br/consulta\n";
    for (const char* nome : {"nfceServidoresHom.ini", "nfceServidoresProd.ini"})
      vizPaths::SaveToFile(lista, pasta + nome);
    // The coupon's lines as TX2 (a verb alone on its line); the component fills the supplement.
    for (const auto& [k, v] : nfce_fixture::Cupom(vizNFCeUtils::pl_009o, 10, "1001", ""))
      if (k != "qrCode_ZX02" && k != "urlChave_ZX03") tx2 += (v.empty() ? k : k + "=" + v) + "\n";
    c.SetUF("SP");
    c.CNPJ = "11222333000181";
    c.CaminhoCertificado = arquivos.companyPfx;
    c.SenhaCertificado = "1234";
    c.SetArquivoServidoresHom("nfceServidoresHom.ini");
    c.SetArquivoServidoresProd("nfceServidoresProd.ini");
    c.SetDiretorioTemplates(pasta + "Templates/");
    c.SetDiretorioLogErro(pasta + "LogErro/");
    c.SetVersaoManual(vizNFCeUtils::vm60);
    c.DanfceSettings().TokenNFCe = "CSC0123456789ABCDEF";
    c.DanfceSettings().IdTokenNFCe = "000001";
  }
  ~Ambiente() { fs::remove_all(pasta); }
  std::string Converter() { return c.ConverterLoteParaXml(tx2, vizNFeModel::lkTXTDataSet, vizNFCeUtils::pl_009o); }
};

Ambiente& Compartilhado() {
  static Ambiente a;
  return a;
}

double SegundosCpu() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The floor's CPU seconds per signature: as its benchmark measured it, or measured here when that
// benchmark was left out of the run.
double gPisoPorAssinatura = 0;
double PisoPorAssinatura() {
  if (gPisoPorAssinatura == 0) {
    auto& a = Compartilhado();
    const auto cert = crypto::Certificate::FromPem(a.certs.company.certificatePem, a.certs.company.privateKeyPem);
    constexpr int kAssinaturas = 300;
    const double ini = SegundosCpu();
    for (int i = 0; i < kAssinaturas; ++i) benchmark::DoNotOptimize(cert.Sign(std::string(600, 'x'), "SHA1"));
    gPisoPorAssinatura = (SegundosCpu() - ini) / kAssinaturas;
  }
  return gPisoPorAssinatura;
}

// "openssl speed rsa2048" on this core, read once per run.
double OpensslPorSegundo() {
  static const double v = bench::OpensslSpeedRsa2048();
  return v;
}

// Every benchmark reports the same counters (the CSV output needs them in each row): openssl's
// signatures per second, the work's CPU time as a multiple of the floor, and the rate that means
// when the floor runs at openssl's speed.
// (openssl's own signature runs at its speed by definition).
void Relatar(benchmark::State& state, double aPorIteracao, bool aOpenssl = false) {
  const double xPiso = aPorIteracao / PisoPorAssinatura();
  state.counters["openssl_sign_per_s"] = OpensslPorSegundo();
  state.counters["x_floor"] = xPiso;
  state.counters["per_s_at_openssl"] = aOpenssl ? OpensslPorSegundo() : OpensslPorSegundo() / xPiso;
}

template <class F>
void MedirContraOPiso(benchmark::State& state, F&& aCorpo) {
  const double ini = SegundosCpu();
  for (auto _ : state) aCorpo();
  const double porIteracao = (SegundosCpu() - ini) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
  Relatar(state, porIteracao);
}

void BM_RsaSign2048Floor(benchmark::State& state) {
  auto& a = Compartilhado();
  const auto cert = crypto::Certificate::FromPem(a.certs.company.certificatePem, a.certs.company.privateKeyPem);
  const std::string signedInfo(600, 'x');  // about the size of a coupon's canonical SignedInfo
  const double ini = SegundosCpu();
  for (auto _ : state) benchmark::DoNotOptimize(cert.Sign(signedInfo, "SHA1"));
  gPisoPorAssinatura = (SegundosCpu() - ini) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
  Relatar(state, gPisoPorAssinatura);
}
BENCHMARK(BM_RsaSign2048Floor)->Unit(benchmark::kMicrosecond);

void BM_OpensslSpeedRsa2048(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(OpensslPorSegundo());
  if (OpensslPorSegundo() == 0) {
    state.SkipWithError("openssl não executou");
    return;
  }
  Relatar(state, 1 / OpensslPorSegundo(), /*aOpenssl=*/true);
}
BENCHMARK(BM_OpensslSpeedRsa2048)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_NFCeConvert(benchmark::State& state) {
  auto& a = Compartilhado();
  MedirContraOPiso(state, [&] { benchmark::DoNotOptimize(a.Converter()); });
}
BENCHMARK(BM_NFCeConvert)->Unit(benchmark::kMicrosecond);

void BM_NFCeSignQr(benchmark::State& state) {
  auto& a = Compartilhado();
  const std::string xml = a.Converter();
  MedirContraOPiso(state, [&] { benchmark::DoNotOptimize(a.c.AssinarNota(xml)); });
}
BENCHMARK(BM_NFCeSignQr)->Unit(benchmark::kMicrosecond);

void BM_NFCeConvertSignQr(benchmark::State& state) {
  auto& a = Compartilhado();
  MedirContraOPiso(state, [&] { benchmark::DoNotOptimize(a.c.AssinarNota(a.Converter())); });
}
BENCHMARK(BM_NFCeConvertSignQr)->Unit(benchmark::kMicrosecond);

}  // namespace

// Bar code + digitable line per slip, and reading a large CNAB 400 return file.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/report/Report.h"
#include "platform/rtl/DateUtils.h"
#include "slips/bkArquivoCobranca.h"
#include "slips/bkBoleto.h"
#include "slips/bkCobranca.h"
#include "slips/bkRetorno400.h"

using namespace bkCobranca;

static void BM_CodigoBarraELinhaDigitavel(benchmark::State& state) {
  TbkTitulo t;
  t.Cedente.ContaBancaria.Banco.SetCodigo("341");
  t.Cedente.ContaBancaria.CodigoAgencia = "0057";
  t.Cedente.ContaBancaria.NumeroConta = "12345";
  t.Carteira = "109";
  t.DataVencimento = rtl::EncodeDate(2025, 3, 12);
  t.ValorDocumento = rtl::Currency::FromDouble(1234.56);
  long n = 0;
  for (auto _ : state) {
    t.NossoNumero = std::to_string(10000000 + (n++ % 9000000));
    TbkCobCodBar cb = t.CodigoBarra();
    std::string linha = cb.LinhaDigitavel();
    benchmark::DoNotOptimize(linha);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CodigoBarraELinhaDigitavel)->Iterations(1000000)->Unit(benchmark::kMillisecond);

// The title of the slip benchmarks.
static void TituloDoBoleto(TbkTitulo& t) {
  t.Cedente.ContaBancaria.Banco.SetCodigo("341");
  t.Cedente.ContaBancaria.CodigoAgencia = "0057";
  t.Cedente.ContaBancaria.NumeroConta = "12345";
  t.Cedente.Nome = "Frigorifico Exemplo Ltda";
  t.Sacado.Nome = "Acougue Sao Joao";
  t.Carteira = "109";
  t.NumeroDocumento = "4711";
  t.DataVencimento = rtl::EncodeDate(2025, 3, 12);
  t.ValorDocumento = rtl::Currency::FromDouble(1234.56);
  t.Instrucoes = {"Nao receber apos 30 dias do vencimento"};
  t.NossoNumero = "10000000";
}

// One slip from the filled title to its PDF file (form, fill, layout, bars, PDF, save), on one core.
static void BM_BoletoPdfPorSegundo(benchmark::State& state) {
  TbkTitulo t;
  TituloDoBoleto(t);
  const std::string pasta = (std::filesystem::temp_directory_path() / "bench-boletos-XXXXXX").string();
  std::vector<char> modelo(pasta.begin(), pasta.end());
  modelo.push_back('\0');
  const std::string dir = std::string(mkdtemp(modelo.data())) + "/";
  std::vector<std::string> msgs;
  long n = 0;
  for (auto _ : state) {
    t.NossoNumero = std::to_string(10000000 + n++);
    std::string pdf = GerarPDF(t, "X", "A", msgs, dir);
    benchmark::DoNotOptimize(pdf);
  }
  std::filesystem::remove_all(dir);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BoletoPdfPorSegundo)->MinTime(3)->Unit(benchmark::kMillisecond);

// The floor of the figure above: the same slip's form filled and laid out once, written to PDF
// again (the report engine's painting and the PDF library's work, no file).
static void BM_BoletoPdfDoFormPronto(benchmark::State& state) {
  TbkTitulo t;
  TituloDoBoleto(t);
  const TbkFormaBoleto forma = FormaDoTitulo(t);
  report::Report form(DefinicaoBoleto(forma));
  PreencherBoleto(t, forma, form);
  benchmark::DoNotOptimize(form.RenderPdfBytes());
  for (auto _ : state) benchmark::DoNotOptimize(form.RenderPdfBytes());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BoletoPdfDoFormPronto)->MinTime(3)->Unit(benchmark::kMillisecond);

// A CNAB 400 return of bank 341 with realistic detail records: several payers, varied amounts,
// occurrences (confirmed, paid, written off), dates and fees. Written once per size.
static std::string ArquivoRetorno341(int registros) {
  const std::string caminho = (std::filesystem::temp_directory_path() /
                               ("korda-bench-" + std::to_string(::getpid()) + "-" + std::to_string(registros) + ".ret"))
                                  .string();
  if (std::filesystem::exists(caminho)) return caminho;
  static const char* const kSacados[] = {
      "CASA DE CARNES BOA VISTA", "SUPERMERCADO SAO JOAO LTDA", "ACOUGUE DO ZE",     "RESTAURANTE SABOR GAUCHO",
      "MERCADINHO FAMILIA ME",    "DISTRIBUIDORA NORTE SUL SA", "CHURRASCARIA PAMPA"};
  static const char* const kOcorrencias[] = {"06", "06", "06", "02", "09", "06", "08", "14"};
  std::ofstream f(caminho, std::ios::binary);
  std::string h = "02RETORNO01COBRANCA" + std::string(7, ' ') + "005712345 " + std::string(10, ' ') +
                  "FRIGORIFICO KORDA LTDA        341BANCO ITAU S.A." + "200513" + std::string(8, ' ') + "00025";
  h.resize(394, ' ');
  f << h << "000001\r\n";
  char buf[64];
  for (int i = 0; i < registros; ++i) {
    std::string d(400, ' ');
    auto put = [&](std::size_t pos, const std::string& v) { d.replace(pos - 1, v.size(), v); };
    auto num = [&](std::size_t pos, int width, long long v) {
      std::snprintf(buf, sizeof buf, "%0*lld", width, v);
      put(pos, buf);
    };
    put(1, "102");
    put(4, "12345678000195");
    put(18, "00570012345");
    put(38, "PED" + std::to_string(400000 + i));
    num(63, 8, 10000000 + i);
    put(83, "109");
    num(86, 8, 10000000 + i);
    put(108, "I");
    put(109, kOcorrencias[i % 8]);
    num(111, 6, 10000 + (i % 28) * 100 + 5);
    put(117, "NF" + std::to_string(i % 99999));
    num(127, 8, 10000000 + i);
    num(147, 6, 150525 + (i % 10) * 10000);
    const long long centavos = 15000 + (i * 7919LL) % 9000000;
    num(153, 13, centavos);
    put(166, "341");
    num(169, 5, 57);
    put(174, "01");
    num(176, 13, 250);
    num(189, 26, 0);
    num(215, 13, 0);
    num(228, 13, i % 13 == 0 ? 1000 : 0);
    num(241, 13, i % 17 == 0 ? 500 : 0);
    num(254, 13, centavos - (i % 13 == 0 ? 1000 : 0));
    num(267, 13, i % 11 == 0 ? 123 : 0);
    num(280, 13, 0);
    put(293, " ");
    num(296, 6, 210525 + (i % 5) * 10000);
    std::string sacado = kSacados[i % 7];
    sacado.resize(30, ' ');
    put(325, sacado);
    num(395, 6, (i + 2) % 1000000);  // six digits: a million-record file wraps its sequence
    f << d << "\r\n";
  }
  f << "9201341" << std::string(387, ' ');
  std::snprintf(buf, sizeof buf, "%06d", (registros + 2) % 1000000);
  f << buf << "\r\n";
  // A full disk cuts the file short without a word: the reads would then measure fewer records.
  f.close();
  if (!f) throw std::runtime_error("falha ao gravar " + caminho);
  return caminho;
}

// Resident memory of the process in bytes: the current size, or the peak since ResetPeak().
static long long MemoriaKb(const char* campo) {
  std::ifstream f("/proc/self/status");
  std::string linha;
  while (std::getline(f, linha))
    if (linha.rfind(campo, 0) == 0) return std::atoll(linha.c_str() + std::strlen(campo));
  return 0;
}
// Freed heap goes back to the system first, so the peak counts what the measured code holds.
static void ResetPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

// The file read as a stream, as a reconciliation does: every record's our-number, amount, occurrence
// and credit date are read; only the titles that need attention (written off with a rebate) are kept.
// Goal: at least 1 M records/s on the 1 M-record file, peak memory growth under 3 times its size.
static void BM_LerRetorno341EmFluxo(benchmark::State& state) {
  const int registros = static_cast<int>(state.range(0));
  const std::string arquivo = ArquivoRetorno341(registros);
  const double tamanho = static_cast<double>(std::filesystem::file_size(arquivo));
  ResetPeak();
  const long long antes = MemoriaKb("VmRSS:");
  std::size_t mantidos = 0;
  for (auto _ : state) {
    TbkLeitorRetorno400 leitor(arquivo);
    std::vector<std::unique_ptr<TbkTitulo>> atencao;
    long long n = 0, centavos = 0, liquidados = 0, nossos = 0;
    while (leitor.Proximo()) {
      const TbkRegistroRetorno400& r = leitor.Registro();
      ++n;
      centavos += r.ValorDocumento().scaled / 100;
      nossos += r.NossoNumero().back() - '0';
      const TTipoOcorrencia oc = r.TipoOcorrencia();
      if (oc == toRetornoLiquidado && r.DataCredito() != 0) ++liquidados;
      if (oc == toRetornoBaixado && r.ValorAbatimento().scaled != 0) atencao.push_back(r.Titulo());
    }
    if (n != registros) throw std::runtime_error("registros perdidos");
    benchmark::DoNotOptimize(centavos + liquidados + nossos);
    mantidos = atencao.size();
  }
  const long long pico = MemoriaKb("VmHWM:");
  state.SetItemsProcessed(state.iterations() * registros);
  state.counters["titulos_mantidos"] = static_cast<double>(mantidos);
  state.counters["pico_sobre_arquivo"] = static_cast<double>(pico - antes) * 1024.0 / tamanho;
  std::filesystem::remove(arquivo);
}
BENCHMARK(BM_LerRetorno341EmFluxo)->Arg(1000)->Arg(100000)->Arg(1000000)->MinTime(2)->Unit(benchmark::kMillisecond);

// A plain reader of the same fields, the reference LerRetorno is measured beside: the file read whole,
// its detail records cut into a flat record of strings, amounts and dates, every record kept.
namespace {
struct RegistroPlano {
  std::string inscricao, cpfCgc, agencia, conta, digito, seuNumero, nossoNumero, carteira, ocorrencia, especie,
      sacado;
  long long valores[7];
  int credito;
};
std::string_view Fatia(std::string_view l, std::size_t p, std::size_t n) { return l.substr(p - 1, n); }
long long Numero(std::string_view v) {
  long long r = 0;
  for (char c : v) r = r * 10 + (c - '0');
  return r;
}
std::string Aparado(std::string_view v) {
  const std::size_t i = v.find_first_not_of(' ');
  if (i == std::string_view::npos) return {};
  return std::string(v.substr(i, v.find_last_not_of(' ') - i + 1));
}
std::vector<RegistroPlano> LeituraPlana(const std::string& arquivo) {
  std::ifstream f(arquivo, std::ios::binary | std::ios::ate);
  std::string c(static_cast<std::size_t>(f.tellg()), '\0');
  f.seekg(0);
  f.read(c.data(), static_cast<std::streamsize>(c.size()));
  std::vector<RegistroPlano> r;
  r.reserve(c.size() / 402);
  for (std::size_t i = 0; i < c.size();) {
    std::size_t fim = c.find('\n', i);
    if (fim == std::string::npos) fim = c.size();
    const std::string_view l(c.data() + i, fim - i);
    i = fim + 1;
    if (l.size() < 400 || l[0] != '1') continue;
    RegistroPlano p;
    p.inscricao = Fatia(l, 2, 2);
    p.cpfCgc = Fatia(l, 4, 14);
    p.agencia = Fatia(l, 18, 4);
    p.conta = Fatia(l, 24, 5);
    p.digito = Fatia(l, 29, 1);
    p.seuNumero = Aparado(Fatia(l, 38, 25));
    p.nossoNumero = Fatia(l, 63, 8);
    p.carteira = Fatia(l, 83, 3);
    p.ocorrencia = Fatia(l, 109, 2);
    p.especie = Fatia(l, 174, 2);
    p.sacado = Aparado(Fatia(l, 325, 30));
    static const std::size_t kValores[] = {153, 176, 215, 228, 241, 267, 280};
    for (int k = 0; k < 7; ++k) p.valores[k] = Numero(Fatia(l, kValores[k], 13));
    p.credito = static_cast<int>(Numero(Fatia(l, 296, 6)));
    r.push_back(std::move(p));
  }
  return r;
}

// Minor page faults of the process so far: each is a fresh page the kernel zeroes and maps.
long FaltasDePagina() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

// The fresh-memory part of the floor: as many blocks of a title's size as there are records taken
// from the allocator and written once (what the first touch of the titles' memory costs), then freed.
double MemoriaNova(int registros) {
  const auto t0 = std::chrono::steady_clock::now();
  std::vector<std::unique_ptr<bkCobranca::TbkTitulo>> v;
  v.reserve(static_cast<std::size_t>(registros));
  for (int i = 0; i < registros; ++i) v.push_back(std::make_unique<bkCobranca::TbkTitulo>());
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  benchmark::DoNotOptimize(v.data());
  return s;
}

double Segundos(std::chrono::steady_clock::time_point desde) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - desde).count();
}
}  // namespace

// The whole file into the titles list through LerRetorno (every record kept as a title, as every
// caller gets them), each iteration paired with the plain reader of the same fields, so the two
// figures come from the same moment of a loaded machine. The reported time is LerRetorno's alone.
// Goal: at least 1 M records/s on the 1 M-record file, peak memory under 3 times the file.
static void BM_LerRetorno341(benchmark::State& state) {
  const int registros = static_cast<int>(state.range(0));
  TbkCobranca cob;
  cob.NomeArquivo = ArquivoRetorno341(registros);
  const double tamanho = static_cast<double>(std::filesystem::file_size(cob.NomeArquivo));
  std::vector<double> tempos, referencias, picos, faltas, titulosVazios;
  for (auto _ : state) {
    cob.Titulos.Clear();
    ResetPeak();
    const long long antes = MemoriaKb("VmRSS:");
    const long faltasAntes = FaltasDePagina();
    auto t0 = std::chrono::steady_clock::now();
    cob.LerRetorno();
    const double s = Segundos(t0);
    faltas.push_back(static_cast<double>(FaltasDePagina() - faltasAntes) / registros);
    picos.push_back(static_cast<double>(MemoriaKb("VmHWM:") - antes) * 1024.0 / tamanho);
    if (cob.Titulos.Count() != registros) throw std::runtime_error("títulos perdidos " + std::to_string(cob.Titulos.Count()));
    state.SetIterationTime(s);
    tempos.push_back(s);
    cob.Titulos.Clear();
    malloc_trim(0);
    t0 = std::chrono::steady_clock::now();
    {
      std::vector<RegistroPlano> plano = LeituraPlana(cob.NomeArquivo);
      if (plano.size() != static_cast<std::size_t>(registros)) throw std::runtime_error("registros perdidos");
      benchmark::DoNotOptimize(plano.data());
    }
    referencias.push_back(Segundos(t0));
    malloc_trim(0);
    titulosVazios.push_back(MemoriaNova(registros));
    malloc_trim(0);
  }
  auto mediana = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  state.SetItemsProcessed(state.iterations() * registros);
  state.counters["mediana_registros_s"] = registros / mediana(tempos);
  state.counters["referencia_registros_s"] = registros / mediana(referencias);
  state.counters["sobre_referencia"] = mediana(referencias) / mediana(tempos);
  state.counters["pico_sobre_arquivo"] = mediana(picos);
  // Of each record's time, what only making its empty title in fresh memory takes, and the pages
  // the kernel handed the reading per record.
  state.counters["titulo_vazio_us"] = 1e6 * mediana(titulosVazios) / registros;
  state.counters["registro_us"] = 1e6 * mediana(tempos) / registros;
  state.counters["faltas_pagina_registro"] = mediana(faltas);
  std::filesystem::remove(cob.NomeArquivo);
}
BENCHMARK(BM_LerRetorno341)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->MinTime(2)
    ->Unit(benchmark::kMillisecond);

// Bar code + digitable line per slip, and reading a large CNAB 400 return file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/rtl/DateUtils.h"
#include "slips/bkArquivoCobranca.h"
#include "slips/bkCobranca.h"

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

static void BM_LerRetorno341(benchmark::State& state) {
  const int registros = 100000;
  const std::string caminho =
      (std::filesystem::temp_directory_path() / ("korda-bench-" + std::to_string(::getpid()) + ".ret")).string();
  {
    std::ofstream f(caminho, std::ios::binary);
    std::string h = "02RETORNO01COBRANCA" + std::string(27, ' ') + "FRIGORIFICO KORDA LTDA        341BANCO ITAU S.A." +
                    "200513" + std::string(8, ' ') + "00025";
    h.resize(400, ' ');
    f << h << "\r\n";
    for (int i = 0; i < registros; ++i) {
      std::string d(400, '0');
      char nn[16];
      std::snprintf(nn, sizeof nn, "%08d", i);
      d.replace(0, 1, "1");
      d.replace(37, 25, std::string(25, ' '));
      d.replace(62, 8, nn);
      d.replace(108, 2, "06");
      d.replace(173, 2, "  ");
      d.replace(295, 6, "210513");
      d.replace(324, 30, "CASA DE CARNES BOA VISTA      ");
      f << d << "\r\n";
    }
    f << "9" << std::string(393, ' ') << "000000\r\n";
  }
  TbkCobranca cob;
  cob.NomeArquivo = caminho;
  for (auto _ : state) {
    cob.LerRetorno();
    benchmark::DoNotOptimize(cob.Titulos.Count());
  }
  state.SetItemsProcessed(state.iterations() * registros);
  std::filesystem::remove(caminho);
}
BENCHMARK(BM_LerRetorno341)->MinTime(3)->Unit(benchmark::kMillisecond);

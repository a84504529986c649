// Number and date formatting sit in every print and XML loop: one call per field per item.
#include <benchmark/benchmark.h>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"

// The value grows by a cent per iteration, so the calls don't keep formatting one constant.
static void BM_FormatFloatMoney(benchmark::State& state) {
  double v = 1234567.891;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rtl::FormatFloat("#,##0.00", v));
    v += 0.01;
  }
}
BENCHMARK(BM_FormatFloatMoney);

static void BM_FormatMixed(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(rtl::Format("%s: %d itens, total %.2f", {"Nota 123", 42, 9876.543}));
}
BENCHMARK(BM_FormatMixed);

// The date is encoded once before the loop, which leaves only the formatting in the measured time.
static void BM_FormatDateTimeIso(benchmark::State& state) {
  rtl::TDateTime dt = rtl::EncodeDateTime(2026, 12, 17, 15, 4, 5, 6);
  for (auto _ : state) benchmark::DoNotOptimize(rtl::FormatISO8601(dt, -180));
}
BENCHMARK(BM_FormatDateTimeIso);

static void BM_StrToFloat(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(rtl::StrToFloat("1234567,89"));
}
BENCHMARK(BM_StrToFloat);

// Each item is quoted and followed by a semicolon, the last one included. The text is built once,
// while filling and freeing a new list is part of every iteration.
static void BM_DelimitedText1000(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "\"item " + std::to_string(i) + "\";";
  for (auto _ : state) {
    rtl::TStringList l;
    // The delimiter settings come before SetDelimitedText because they govern how it splits the
    // text.
    l.Delimiter = ';';
    l.StrictDelimiter = true;
    l.SetDelimitedText(text);
    benchmark::DoNotOptimize(l.Count());
  }
}
BENCHMARK(BM_DelimitedText1000);

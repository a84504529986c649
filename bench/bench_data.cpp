// Dataset speed against a plain std::vector of structs holding the same rows: one million
// appends, a full scan summing a column, and a Locate of the last key (goal: within 3x).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/ClientDataSet.h"
#include "platform/data/Fields.h"

namespace {

// Fills a vector and a client dataset with the same generated rows and times the same three jobs
// on each. The append benchmarks build their container inside the timed loop; the scan and locate
// ones each keep a static container of their own, built before timing starts. Both builders must
// go on producing identical rows, or the ratios mean nothing.
constexpr int kRows = 1'000'000;

struct Row {
  int id;
  std::string nome;
  double valor;
};

std::string Name(int i) { return "Cliente " + std::to_string(i); }

// Grows without a reserve, so the vector's reallocations are part of the append time.
std::vector<Row> MakeVector() {
  std::vector<Row> v;
  for (int i = 0; i < kRows; ++i) v.push_back(Row{i, Name(i), i * 0.5});
  return v;
}

std::unique_ptr<data::TClientDataSet> MakeDataSet() {
  auto ds = std::make_unique<data::TClientDataSet>("Q_Bench");
  ds->FieldDefs().Add("ID", data::ftInteger);
  ds->FieldDefs().Add("NOME", data::ftString, 40);
  ds->FieldDefs().Add("VALOR", data::ftFloat);
  ds->CreateDataSet();
  // The fields are looked up by name once, after CreateDataSet, which keeps that search out of the
  // million-row loop.
  data::TField* id = ds->FieldByName("ID");
  data::TField* nome = ds->FieldByName("NOME");
  data::TField* valor = ds->FieldByName("VALOR");
  for (int i = 0; i < kRows; ++i) {
    ds->Append();
    id->SetAsInteger(i);
    nome->SetAsString(Name(i));
    valor->SetAsFloat(i * 0.5);
    ds->Post();
  }
  return ds;
}

void BM_VectorAppend(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(MakeVector());
}

void BM_DataSetAppend(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(MakeDataSet());
}

void BM_VectorScan(benchmark::State& state) {
  static const auto v = MakeVector();
  for (auto _ : state) {
    double sum = 0;
    for (const Row& r : v) sum += r.valor;
    benchmark::DoNotOptimize(sum);
  }
}

void BM_DataSetScan(benchmark::State& state) {
  static const auto ds = MakeDataSet();
  data::TField* valor = ds->FieldByName("VALOR");
  for (auto _ : state) {
    double sum = 0;
    // The scan moves the dataset's own cursor, and valor reads whichever row it stands on; First()
    // rewinds it for each iteration.
    for (ds->First(); !ds->Eof(); ds->Next()) sum += valor->AsFloat();
    benchmark::DoNotOptimize(sum);
  }
}

void BM_VectorLocate(benchmark::State& state) {
  static const auto v = MakeVector();
  // The names are unique, so "Cliente 999999" matches only the last row and find_if has to compare
  // all of them.
  const std::string key = Name(kRows - 1);
  for (auto _ : state) {
    auto it = std::find_if(v.begin(), v.end(), [&](const Row& r) { return r.nome == key; });
    benchmark::DoNotOptimize(it);
  }
}

void BM_DataSetLocate(benchmark::State& state) {
  static const auto ds = MakeDataSet();
  const rtl::Variant key(Name(kRows - 1));
  for (auto _ : state) benchmark::DoNotOptimize(ds->Locate("NOME", key));
}

}  // namespace

BENCHMARK(BM_VectorAppend)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DataSetAppend)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VectorScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorLocate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetLocate)->Unit(benchmark::kMillisecond);

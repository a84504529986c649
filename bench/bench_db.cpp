// The database layer against raw SQLite on the same data: a parameterised single-row query and a
// 100k-row scan. Goal: the layer within 1.3x of raw (the translation of a repeated text is cached).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

#include "erpdb/Fixture.h"
#include "platform/db/Query.h"

namespace {

// Loads the same 100000 generated rows through the query layer and into a separate raw SQLite
// connection, then times a look-up by key and a full read on each. Both databases live in one
// static object that D() builds on first use, so every benchmark calls D() before its timed loop.
// A change to the rows or the selected columns has to be made on both sides.
constexpr int kRows = 100000;

struct Data {
  erpdb::Fixture fx{"BENCH_DB", true};
  sqlite3* raw = nullptr;
  std::string path;
  Data() {
    db::TQuery q("BENCH_DB");
    q.SQL.Add("INSERT INTO KORDA.CLAUSULA_IN (CHAVE, NUMERO, CARACTER) VALUES (:C, :N, :T)");
    // One transaction holds all the inserts, as BEGIN and COMMIT do on the raw side, instead of a
    // commit per row.
    fx.Db().StartTransaction();
    for (int i = 0; i < kRows; ++i) {
      q.ParamByName("C").SetAsInteger(i);
      q.ParamByName("N").SetAsFloat(i * 1.5);
      q.ParamByName("T").SetAsString("linha " + std::to_string(i));
      q.ExecSQL();
    }
    fx.Db().Commit();
    // The raw side: the same rows in a plain in-memory table.
    sqlite3_open(":memory:", &raw);
    sqlite3_exec(raw,
                 "CREATE TABLE c(CHAVE NUMBER(10), NUMERO NUMBER, DATA DATE, CARACTER VARCHAR2(4000));"
                 "CREATE INDEX ic ON c(CHAVE); BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st;
    sqlite3_prepare_v2(raw, "INSERT INTO c VALUES (?1, ?2, NULL, ?3)", -1, &st, nullptr);
    for (int i = 0; i < kRows; ++i) {
      std::string t = "linha " + std::to_string(i);
      sqlite3_bind_int(st, 1, i);
      sqlite3_bind_double(st, 2, i * 1.5);
      // SQLITE_TRANSIENT makes SQLite copy the text, since t is destroyed at the end of each pass.
      sqlite3_bind_text(st, 3, t.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(st);
      // A stepped statement must be reset before it can be bound again; the next pass then
      // overwrites all three parameters.
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
  }
  ~Data() { sqlite3_close(raw); }
};

Data& D() {
  static Data d;
  return d;
}

void BM_RawSingleRow(benchmark::State& s) {
  sqlite3* raw = D().raw;
  int k = 0;
  for (auto _ : s) {
    // Prepared and finalized on every pass, to match the layer's new query per look-up.
    sqlite3_stmt* st;
    sqlite3_prepare_v2(raw, "SELECT CHAVE, NUMERO, CARACTER FROM c WHERE CHAVE = ?1", -1, &st, nullptr);
    // The stride spreads the look-ups over the table: keys 0, 7919, 15838, and at k = 13, 102947 %
    // 100000 = 2947.
    sqlite3_bind_int(st, 1, (k++ * 7919) % kRows);
    while (sqlite3_step(st) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(st, 2));
    sqlite3_finalize(st);
  }
}
BENCHMARK(BM_RawSingleRow);

void BM_LayerSingleRow(benchmark::State& s) {
  // Called only for its effect: the database must exist and be filled before the first TQuery,
  // outside the timing.
  D();
  int k = 0;
  for (auto _ : s) {
    // The module's shape: a new query per look-up, SQL added line by line, opened and freed.
    db::TQuery q("BENCH_DB");
    q.SQL.Add("SELECT CHAVE, NUMERO, CARACTER FROM KORDA.CLAUSULA_IN WHERE CHAVE = :CHAVE");
    q.ParamByName("CHAVE").SetAsInteger((k++ * 7919) % kRows);
    q.Open();
    benchmark::DoNotOptimize(q.FieldByName("CARACTER")->AsString());
  }
}
BENCHMARK(BM_LayerSingleRow);

void BM_RawScan(benchmark::State& s) {
  sqlite3* raw = D().raw;
  for (auto _ : s) {
    sqlite3_stmt* st;
    sqlite3_prepare_v2(raw, "SELECT CHAVE, NUMERO, CARACTER FROM c", -1, &st, nullptr);
    // The rows are copied out because SQLite's text pointer lasts only until the next step.
    std::vector<std::tuple<long long, double, std::string>> rows;
    while (sqlite3_step(st) == SQLITE_ROW)
      rows.emplace_back(sqlite3_column_int64(st, 0), sqlite3_column_double(st, 1),
                        reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(rows.size());
  }
}
BENCHMARK(BM_RawScan)->Unit(benchmark::kMillisecond);

void BM_LayerScan(benchmark::State& s) {
  D();
  for (auto _ : s) {
    db::TQuery q("BENCH_DB");
    q.SQL.Add("SELECT CHAVE, NUMERO, CARACTER FROM KORDA.CLAUSULA_IN");
    q.Open();
    benchmark::DoNotOptimize(q.RecordCount());
  }
}
BENCHMARK(BM_LayerScan)->Unit(benchmark::kMillisecond);

}  // namespace

// Prepared statements kept by each connection: a text run again takes its idle statement, reset and
// unbound; a statement in use is never handed out twice; a schema change, even by another session,
// reaches the next run; a failed run leaves nothing behind for the next; the idle ones are bounded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/SqliteEngine.h"

namespace {

// One engine connection on a private database of its own.
class StatementCache : public ::testing::Test {
 protected:
  void SetUp() override {
    e_ = db::SqliteEngine::Open(":memory:STMT_CACHE_ENGINE", 1000, s_);
    e_->ExecNative("CREATE TABLE T(A INTEGER)");
    e_->ExecNative("INSERT INTO T VALUES (1), (2), (3)");
  }
  // The first column of every row left in the statement, as text ("NULL" for null).
  std::vector<std::string> Rows(sqlite3_stmt* st) {
    std::vector<std::string> out;
    while (e_->Step(st) == SQLITE_ROW) {
      const unsigned char* v = sqlite3_column_text(st, 0);
      out.push_back(v ? reinterpret_cast<const char*>(v) : "NULL");
    }
    return out;
  }
  db::SessionContext s_;
  std::shared_ptr<db::SqliteEngine> e_;
};

TEST_F(StatementCache, TheSameTextTakesItsIdleStatementResetAndUnbound) {
  const std::string sql = "SELECT ?1 UNION ALL SELECT A FROM T";
  sqlite3_stmt* st = e_->Acquire(sql);
  sqlite3_bind_int(st, 1, 7);
  ASSERT_EQ(e_->Step(st), SQLITE_ROW);  // left in the middle of its rows
  e_->Release(sql, st);
  EXPECT_EQ(e_->CachedStatements(), 1u);
  sqlite3_stmt* again = e_->Acquire(sql);
  EXPECT_EQ(again, st);
  EXPECT_EQ(e_->CachedStatements(), 0u);
  // From its first row, with the value of the run before gone.
  EXPECT_EQ(Rows(again), (std::vector<std::string>{"NULL", "1", "2", "3"}));
  e_->Release(sql, again);
}

TEST_F(StatementCache, AStatementInUseIsNeverHandedOutTwice) {
  const std::string sql = "SELECT A FROM T ORDER BY A";
  sqlite3_stmt* a = e_->Acquire(sql);
  ASSERT_EQ(e_->Step(a), SQLITE_ROW);
  sqlite3_stmt* b = e_->Acquire(sql);
  EXPECT_NE(a, b);
  // Each reads its own rows, interleaved.
  EXPECT_EQ(Rows(b), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(Rows(a), (std::vector<std::string>{"2", "3"}));
  e_->Release(sql, a);
  e_->Release(sql, b);
  EXPECT_EQ(e_->CachedStatements(), 2u);
  sqlite3_stmt* c = e_->Acquire(sql);
  sqlite3_stmt* d = e_->Acquire(sql);
  EXPECT_NE(c, d);
  EXPECT_TRUE((c == a && d == b) || (c == b && d == a));
  e_->Release(sql, c);
  e_->Release(sql, d);
}

TEST_F(StatementCache, TheIdleStatementsAreBoundedAndTheOnesUsedLastStay) {
  const std::string kept = "SELECT A FROM T WHERE A = 1";
  e_->Release(kept, e_->Acquire(kept));
  for (int i = 0; i < 2000; ++i) {
    const std::string once = "SELECT A FROM T WHERE A = " + std::to_string(i + 10);
    e_->Release(once, e_->Acquire(once));
    // The statement run over and over is used again between the one-off ones.
    if (i % 100 == 0) e_->Release(kept, e_->Acquire(kept));
  }
  EXPECT_LE(e_->CachedStatements(), 500u);
  EXPECT_GE(e_->CachedStatements(), 100u);
  const std::size_t antes = e_->CachedStatements();
  sqlite3_stmt* st = e_->Acquire(kept);
  EXPECT_EQ(e_->CachedStatements(), antes - 1);  // taken from the idle ones, not prepared anew
  e_->Release(kept, st);
}

// Queries through the alias, as the module runs them, on two sessions of one database.
class StatementCacheSessions : public ::testing::Test {
 protected:
  void SetUp() override {
    a_ = Open("STMT_CACHE_A");
    b_ = Open("STMT_CACHE_B");
    a_->Execute("CREATE TABLE ITEM (N NUMBER(9) PRIMARY KEY, T VARCHAR2(20))");
    for (int n = 1; n <= 4; ++n)
      a_->Execute("INSERT INTO ITEM VALUES (" + std::to_string(n) + ", '" + (n == 3 ? "x" : std::to_string(n * 10)) +
                  "')");
  }
  void TearDown() override {
    a_->Execute("DROP TABLE ITEM");
    b_.reset();
    a_.reset();
  }
  // A session of its own on the test database.
  static std::unique_ptr<db::TDatabase> Open(const char* alias) {
    auto d = std::make_unique<db::TDatabase>(alias);
    d->Params.Add("SERVER NAME=:memory:STMT_CACHE");
    d->Open();
    return d;
  }
  // The values of a field down the rows of an open query, as text.
  static std::vector<std::string> Column(db::TQuery& q, const std::string& field) {
    std::vector<std::string> out;
    for (q.First(); !q.Eof(); q.Next()) out.push_back(q.FieldByName(field)->AsString());
    return out;
  }
  std::unique_ptr<db::TDatabase> a_, b_;
};

TEST_F(StatementCacheSessions, TwoQueriesOfOneTextOpenAtOnceKeepTheirOwnRows) {
  const char* sql = "SELECT N FROM ITEM WHERE N >= :de ORDER BY N";
  db::TQuery q1("STMT_CACHE_A"), q2("STMT_CACHE_A");
  q1.SQL.Add(sql);
  q2.SQL.Add(sql);
  q1.ParamByName("de").SetAsInteger(1);
  q2.ParamByName("de").SetAsInteger(3);
  q1.Open();
  q2.Open();
  EXPECT_EQ(Column(q1, "N"), (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_EQ(Column(q2, "N"), (std::vector<std::string>{"3", "4"}));
  // Run again with the other's value: nothing of the run before is left bound.
  q1.Close();
  q1.ParamByName("de").SetAsInteger(4);
  q1.Open();
  EXPECT_EQ(Column(q1, "N"), (std::vector<std::string>{"4"}));
  EXPECT_EQ(Column(q2, "N"), (std::vector<std::string>{"3", "4"}));
}

TEST_F(StatementCacheSessions, ASchemaChangeByAnotherSessionReachesTheNextRun) {
  db::TQuery q("STMT_CACHE_A");
  q.SQL.Add("SELECT * FROM ITEM WHERE N = 1");
  q.Open();
  EXPECT_EQ(q.FieldCount(), 2);
  q.Close();
  b_->Execute("ALTER TABLE ITEM ADD OBS VARCHAR2(10)");
  b_->Execute("UPDATE ITEM SET OBS = 'nova' WHERE N = 1");
  q.Open();
  ASSERT_EQ(q.FieldCount(), 3);
  EXPECT_EQ(q.FieldByName("OBS")->AsString(), "nova");
  q.Close();
  // A table dropped and made again with other columns under the same name.
  b_->Execute("DROP TABLE ITEM");
  b_->Execute("CREATE TABLE ITEM (N NUMBER(9), DESCRICAO VARCHAR2(20))");
  b_->Execute("INSERT INTO ITEM VALUES (1, 'outra')");
  q.Open();
  ASSERT_EQ(q.FieldCount(), 2);
  EXPECT_EQ(q.FieldByName("DESCRICAO")->AsString(), "outra");
}

TEST_F(StatementCacheSessions, AFailedRunDoesNotPoisonTheNext) {
  // A write refused by the key, then the same text with a value it accepts.
  db::TQuery ins("STMT_CACHE_A");
  ins.SQL.Add("INSERT INTO ITEM (N, T) VALUES (:n, :t)");
  ins.ParamByName("n").SetAsInteger(2);
  ins.ParamByName("t").SetAsString("repetida");
  EXPECT_THROW(ins.ExecSQL(), db::EDBEngineError);
  ins.ParamByName("n").SetAsInteger(5);
  ins.ParamByName("t").SetAsString("50");
  ins.ExecSQL();
  EXPECT_EQ(ins.RowsAffected(), 1);
  // A query that fails on its third row, then the same text on rows it reads.
  const char* sql = "SELECT N, TO_NUMBER(T) V FROM ITEM WHERE N >= :de ORDER BY N";
  db::TQuery q("STMT_CACHE_A");
  q.SQL.Add(sql);
  q.ParamByName("de").SetAsInteger(1);
  EXPECT_THROW(q.Open(), db::EDBEngineError);
  EXPECT_FALSE(q.Active());
  q.ParamByName("de").SetAsInteger(4);
  q.Open();
  EXPECT_EQ(Column(q, "V"), (std::vector<std::string>{"40", "50"}));
  // Another query of that text, on its own statement, after the failure.
  db::TQuery outra("STMT_CACHE_A");
  outra.SQL.Add(sql);
  outra.ParamByName("de").SetAsInteger(5);
  outra.Open();
  EXPECT_EQ(Column(outra, "N"), (std::vector<std::string>{"5"}));
  // The session's work goes on: a transaction starts and commits.
  a_->StartTransaction();
  a_->Execute("DELETE FROM ITEM WHERE N = 5");
  a_->Commit();
  EXPECT_FALSE(a_->InTransaction());
}

}  // namespace

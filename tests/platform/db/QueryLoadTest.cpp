// Loading a result into a query's records: field kinds from declared types and from the values,
// values converted to their field's kind, columns mapped by name.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "platform/data/Fields.h"
#include "platform/rtl/Format.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"

namespace {

class QueryLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = std::make_unique<db::TDatabase>("QUERY_LOAD");
    db_->Params.Add("SERVER NAME=:memory:QUERY_LOAD");
    db_->Open();
    db_->Execute("CREATE TABLE ITEM (N NUMBER(9), V NUMBER, D DATE, T VARCHAR2(20))");
    // N = 1..6; V is whole on even rows (SQLite then stores an integer); D only on row 2; T null on row 5.
    for (int n = 1; n <= 6; ++n) {
      db_->Execute("INSERT INTO ITEM VALUES (" + std::to_string(n) + ", " + std::to_string(n) + (n % 2 ? ".5" : "") +
                   ", " + (n == 2 ? "45000.25" : "NULL") + ", " + (n == 5 ? "NULL" : "'t" + std::to_string(n) + "'") +
                   ")");
    }
  }
  void TearDown() override {
    db_->Execute("DROP TABLE ITEM");
    db_.reset();
  }
  // An open query on the test database.
  std::unique_ptr<db::TQuery> Open(const std::string& sql) {
    auto q = std::make_unique<db::TQuery>("QUERY_LOAD");
    q->SQL.Add(sql);
    q->Open();
    return q;
  }
  // The values of a field down the rows, as text with their variant kind ("Null" for null).
  static std::vector<std::string> Column(db::TQuery& q, const std::string& field) {
    std::vector<std::string> out;
    for (q.First(); !q.Eof(); q.Next()) {
      rtl::Variant v = q.FieldByName(field)->Value();
      if (v.IsNull()) out.push_back("Null");
      else if (v.Type() == rtl::VarType::Double) out.push_back("D:" + v.AsString());
      else if (v.Type() == rtl::VarType::Date) out.push_back("T:" + rtl::FloatToText(v.AsFloat()));
      else if (v.IsString()) out.push_back("S:" + v.AsString());
      else if (v.IsOrdinal()) out.push_back("I:" + v.AsString());
      else out.push_back("?");
    }
    return out;
  }
  std::unique_ptr<db::TDatabase> db_;
};

TEST_F(QueryLoad, DeclaredColumnsLoadAsTheirFieldKinds) {
  auto q = Open("SELECT N, V, D, T FROM ITEM ORDER BY N");
  EXPECT_EQ(q->RecordCount(), 6);
  EXPECT_EQ(q->FieldByName("N")->DataType(), data::ftInteger);
  EXPECT_EQ(q->FieldByName("V")->DataType(), data::ftFloat);
  EXPECT_EQ(q->FieldByName("D")->DataType(), data::ftDateTime);
  EXPECT_EQ(q->FieldByName("T")->DataType(), data::ftString);
  EXPECT_EQ(Column(*q, "N"), (std::vector<std::string>{"I:1", "I:2", "I:3", "I:4", "I:5", "I:6"}));
  // Whole numbers of a float column still arrive as floats.
  EXPECT_EQ(Column(*q, "V"), (std::vector<std::string>{"D:1,5", "D:2", "D:3,5", "D:4", "D:5,5", "D:6"}));
  EXPECT_EQ(Column(*q, "D"), (std::vector<std::string>{"Null", "T:45000.25", "Null", "Null", "Null", "Null"}));
  EXPECT_EQ(Column(*q, "T"), (std::vector<std::string>{"S:t1", "S:t2", "S:t3", "S:t4", "Null", "S:t6"}));
}

TEST_F(QueryLoad, UndeclaredColumnsTakeTheKindOfTheirFirstValue) {
  // Each expression is null on the first rows, so its kind is only known some rows down; the rows
  // read before then must load like the others, in order and converted.
  const struct {
    const char* expr;
    data::TFieldType type;
    std::vector<std::string> values;
  } cases[] = {
      {"CASE WHEN N > 2 THEN N END", data::ftFloat, {"Null", "Null", "D:3", "D:4", "D:5", "D:6"}},
      {"CASE WHEN N = 3 THEN 'a' WHEN N > 3 THEN N END", data::ftString, {"Null", "Null", "S:a", "S:4", "S:5", "S:6"}},
      {"CASE WHEN N = 4 THEN 'x' END", data::ftString, {"Null", "Null", "Null", "S:x", "Null", "Null"}},
      {"CASE WHEN N = 7 THEN 1 END", data::ftString, {"Null", "Null", "Null", "Null", "Null", "Null"}},
      {"N * 2", data::ftFloat, {"D:2", "D:4", "D:6", "D:8", "D:10", "D:12"}},
  };
  for (auto& c : cases) {
    auto q = Open(std::string("SELECT N, ") + c.expr + " X FROM ITEM ORDER BY N");
    EXPECT_EQ(q->FieldByName("X")->DataType(), c.type) << c.expr;
    EXPECT_EQ(Column(*q, "X"), c.values) << c.expr;
    EXPECT_EQ(Column(*q, "N"), (std::vector<std::string>{"I:1", "I:2", "I:3", "I:4", "I:5", "I:6"})) << c.expr;
  }
}

TEST_F(QueryLoad, RepeatedNamesAndEmptyResults) {
  // A repeated column name keeps its first occurrence; the others still line up.
  auto q = Open("SELECT N, T, N * 10 N, V FROM ITEM WHERE N <= 2 ORDER BY N");
  EXPECT_EQ(q->GetFieldNames(), (std::vector<std::string>{"N", "T", "V"}));
  EXPECT_EQ(Column(*q, "N"), (std::vector<std::string>{"I:1", "I:2"}));
  EXPECT_EQ(Column(*q, "T"), (std::vector<std::string>{"S:t1", "S:t2"}));
  EXPECT_EQ(Column(*q, "V"), (std::vector<std::string>{"D:1,5", "D:2"}));
  for (const char* sql : {"SELECT N, V, T FROM ITEM WHERE N > 100", "SELECT N, NULL X FROM ITEM WHERE N > 100"}) {
    auto e = Open(sql);
    EXPECT_TRUE(e->IsEmpty()) << sql;
    EXPECT_TRUE(e->Eof()) << sql;
  }
}

TEST_F(QueryLoad, FieldsMadeBeforeOpenSetTheKind) {
  // A float field over an integer column reads floats; a text field over a number reads its text.
  db::TQuery q("QUERY_LOAD");
  q.CreateField<data::TFloatField>("N");
  q.CreateField<data::TStringField>("V");
  q.SQL.Add("SELECT V, N FROM ITEM WHERE N IN (2, 3) ORDER BY N");
  q.Open();
  EXPECT_EQ(Column(q, "N"), (std::vector<std::string>{"D:2", "D:3"}));
  EXPECT_EQ(Column(q, "V"), (std::vector<std::string>{"S:2", "S:3,5"}));
}

TEST_F(QueryLoad, ARowFailingHalfWayFailsTheOpenAndLeavesNothing) {
  db::TQuery q("QUERY_LOAD");
  // Rows come in insertion order; the fourth one cannot be converted.
  q.SQL.Add("SELECT N, TO_NUMBER(CASE WHEN N = 4 THEN 'x' ELSE '1' END) X FROM ITEM");
  EXPECT_THROW(q.Open(), db::EDBEngineError);
  EXPECT_FALSE(q.Active());
  EXPECT_EQ(q.FieldCount(), 0);
  q.SQL.Clear();
  q.SQL.Add("SELECT N FROM ITEM");
  q.Open();
  EXPECT_EQ(q.RecordCount(), 6);
  EXPECT_EQ(q.GetFieldNames(), (std::vector<std::string>{"N"}));
}

}  // namespace

namespace {

// Oracle numbers the rows (ROWNUM) as it reads them, before ORDER BY sorts them; window aggregates
// (SUM() OVER ()) see every row of the result.
TEST_F(QueryLoad, RownumBeforeOrderByAndWindowAggregates) {
  const struct {
    const char* sql;
    const char* coluna;
    std::vector<std::string> valores;
  } casos[] = {
      // Read in insertion order, numbered so, then sorted.
      {"SELECT ROWNUM R, N FROM ITEM ORDER BY N DESC", "R", {"D:6", "D:5", "D:4", "D:3", "D:2", "D:1"}},
      // Numbered after the sub-select has sorted: the common Oracle idiom.
      {"SELECT TO_CHAR(ROWNUM, 'FM000') R FROM (SELECT N FROM ITEM ORDER BY N DESC)", "R",
       {"S:001", "S:002", "S:003", "S:004", "S:005", "S:006"}},
      {"SELECT N, SUM(V) OVER () TOTAL FROM ITEM WHERE N IN (2, 4) ORDER BY N", "TOTAL", {"D:6", "D:6"}},
      // The first row takes the difference between a total and the sum of the rows.
      {"SELECT TO_CHAR(V + DECODE(ROWNUM, 1, 10 - SUM(V) OVER (), 0), 'FM990.0') Q FROM ITEM WHERE N IN (1, 3) "
       "ORDER BY N",
       "Q",
       {"S:6.5", "S:3.5"}},
  };
  for (const auto& c : casos) {
    auto q = Open(c.sql);
    EXPECT_EQ(Column(*q, c.coluna), c.valores) << c.sql;
  }
}

}  // namespace

namespace {

// A query without a statement (never set, blanks only, or a comment) cannot open nor run: a clear
// error, and the query stays closed and usable.
TEST_F(QueryLoad, AnEmptyStatementIsAClearError) {
  for (const char* sql : {"", "   ", "\r\n", "-- nada", "/* só um comentário */ \n", "-- a\n/* b */\t-- c", "/* sem fim"}) {
    db::TQuery q("QUERY_LOAD");
    q.SQL.SetText(sql);
    try {
      q.Open();
      ADD_FAILURE() << "abriu: \"" << sql << "\"";
    } catch (const data::EDatabaseError& e) {
      EXPECT_STREQ(e.what(), "O comando SQL da consulta está vazio.") << sql;
    }
    EXPECT_FALSE(q.Active());
    EXPECT_THROW(q.ExecSQL(), data::EDatabaseError) << sql;
    q.SQL.SetText("SELECT COUNT(*) N FROM ITEM");
    q.Open();
    EXPECT_EQ(q.FieldByName("N")->AsInteger(), 6);
  }
  // A statement after comments, or with a comment sign inside a text, is a statement.
  for (const char* sql : {"-- itens\n/* todos */ SELECT COUNT(*) N FROM ITEM", "SELECT COUNT(*) N FROM ITEM -- x",
                          "/**/SELECT COUNT(*) N FROM ITEM WHERE '--' = '--'"}) {
    db::TQuery q("QUERY_LOAD");
    q.SQL.SetText(sql);
    q.Open();
    EXPECT_EQ(q.FieldByName("N")->AsInteger(), 6) << sql;
  }
}

// Through a real session: the engine's own statements leave no file behind and change nothing.
TEST_F(QueryLoad, EngineStatementsReachNoFile) {
  const std::string copy = ::testing::TempDir() + "korda-vacuum-copia.db";
  std::remove(copy.c_str());
  for (const std::string& sql : {"VACUUM INTO '" + copy + "'", "ATTACH DATABASE '" + copy + "' AS x",
                                std::string("PRAGMA writable_schema=1")}) {
    try {
      db_->Execute(sql);
      ADD_FAILURE() << sql << " ran";
    } catch (const db::EDBEngineError& e) {
      EXPECT_EQ(e.ErrorCode(), 900) << sql;
      EXPECT_EQ(e.Message(), "ORA-00900: invalid SQL statement");
    }
  }
  EXPECT_FALSE(std::ifstream(copy).good()) << "no copy of the database was written";
  auto q = Open("SELECT COUNT(*) N FROM ITEM");
  EXPECT_EQ(q->FieldByName("N")->AsInteger(), 6);
}

}  // namespace

namespace {

// Parameter names are found whatever the case of their ASCII letters, and only so: the same
// letters in another case are the same name, anything else (another length, another letter, a
// byte outside ASCII in another case) is another name.
TEST(NomesDeParametros, TheSameNameWhateverTheCaseOfItsAsciiLetters) {
  struct Caso {
    const char *a, *b;
    bool igual;
  } casos[] = {
      {"id_lote_0", "ID_LOTE_0", true}, {"Arquivo_NFe_12", "arquivo_nfe_12", true}, {"", "", true},
      {"id_lote_1", "id_lote_10", false}, {"id_lote_1", "id_lote_2", false},     {"a@", "A`", false},
      {"posi\xc3\xa7\xc3\xa3o", "POSI\xc3\x87\xc3\x83O", false},
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(db::SameName(c.a, c.b), c.igual) << c.a << " / " << c.b;
    EXPECT_EQ(db::SameName(c.a, c.b), db::UpperName(c.a) == db::UpperName(c.b)) << c.a << " / " << c.b;
  }
  db::TParams params;
  params.CreateParam("Id_Nota_Fiscal_7", db::ParamDir::In);
  params.CreateParam("id_nota_fiscal_17", db::ParamDir::In);
  EXPECT_EQ(&params.ParamByName("ID_NOTA_FISCAL_7"), &params.CreateParam("id_nota_fiscal_7", db::ParamDir::In));
  EXPECT_EQ(params.ParamByName("ID_NOTA_FISCAL_17").Name(), "id_nota_fiscal_17");
  EXPECT_EQ(params.FindParam("id_nota_fiscal_1"), nullptr);
}

}  // namespace

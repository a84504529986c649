// The bridge answers the Oracle dialect only: the embedded engine's own functions, tables, virtual
// tables, pragmas and trigger syntax get the error Oracle gives, and nothing of them is kept, while
// Oracle's own statements (row triggers among them) run as before.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/SqlTokenizer.h"
#include "platform/db/SqliteEngine.h"
#include "tests/platform/rtl/TempDir.h"

namespace {

class OracleOnly : public ::testing::Test {
 protected:
  void SetUp() override {
    db::CatalogFor(arquivo_)->AddSchema("LOJA");
    db_ = std::make_unique<db::TDatabase>("ORACLE_ONLY");
    db_->Params.Add("SERVER NAME=" + arquivo_);
    db_->Params.Add("USER NAME=demo");
    db_->Open();
    // As the ERP's scripts run: the engine adds its conversions of text into DATE and NUMBER.
    db_->Connection().ExecuteScript(
        "CREATE TABLE LOJA.ITEM (A NUMBER(9), D DATE, S VARCHAR2(20));\n"
        "CREATE TABLE LOJA.HIST (A NUMBER(9), QUEM VARCHAR2(40));\n"
        "CREATE SEQUENCE LOJA.SQ_ITEM START WITH 7;\n");
    Roda("INSERT INTO LOJA.ITEM (A, S) VALUES (1, 'um')");
  }
  // Runs a statement as a screen does; "" when it ran, else the error's message.
  std::string Roda(const std::string& sql) {
    db::TQuery q("ORACLE_ONLY");
    q.SQL.Add(sql);
    try {
      if (db::FirstWord(sql) == "SELECT") q.Open();
      else q.ExecSQL();
    } catch (const db::EDBEngineError& e) {
      return e.what();
    }
    return "";
  }
  // The first column of a query's rows, as text, joined by '|'.
  std::string Valores(const std::string& sql) {
    db::TQuery q("ORACLE_ONLY");
    q.SQL.Add(sql);
    q.Open();
    std::string r;
    for (q.First(); !q.Eof(); q.Next()) r += (r.empty() ? "" : "|") + q.Fields(0)->AsString();
    return r;
  }
  // The objects the engine keeps, read from its schema table by a connection of its own.
  std::vector<std::string> Objetos() {
    sqlite3* outra = nullptr;
    std::vector<std::string> r;
    if (sqlite3_open_v2(arquivo_.c_str(), &outra, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(outra, "SELECT type || ' ' || name FROM sqlite_master ORDER BY 1", -1, &st, nullptr);
      while (sqlite3_step(st) == SQLITE_ROW) r.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
      sqlite3_finalize(st);
    }
    sqlite3_close(outra);
    return r;
  }

  TempDir pasta_;
  std::string arquivo_ = pasta_.File("oracle.db");
  std::unique_ptr<db::TDatabase> db_;
};

// Fault mended: the engine's own functions and tables answered a caller's SQL (sqlite_version(),
// sqlite_master, fts3_tokenizer giving a process address, randomblob, pragma_table_info, ...).
TEST_F(OracleOnly, TheEnginesOwnFunctionsAndTablesGetOraclesError) {
  const auto antes = Objetos();
  const struct {
    const char* sql;
    const char* erro;
  } casos[] = {
      {"SELECT sqlite_version() FROM DUAL", "ORA-00904: \"SQLITE_VERSION\": invalid identifier"},
      {"SELECT fts3_tokenizer('simple') FROM DUAL", "ORA-00904: \"FTS3_TOKENIZER\": invalid identifier"},
      {"SELECT load_extension('/tmp/x.so') FROM DUAL", "ORA-00904: \"LOAD_EXTENSION\": invalid identifier"},
      {"SELECT randomblob(8) FROM DUAL", "ORA-00904: \"RANDOMBLOB\": invalid identifier"},
      {"SELECT ifnull(A, 0) FROM LOJA.ITEM", "ORA-00904: \"IFNULL\": invalid identifier"},
      {"SELECT typeof(A) FROM LOJA.ITEM", "ORA-00904: \"TYPEOF\": invalid identifier"},
      {"SELECT strftime('%Y', 'now') FROM DUAL", "ORA-00904: \"STRFTIME\": invalid identifier"},
      {"SELECT A FROM LOJA.ITEM WHERE S GLOB 'u*'", "ORA-00904: \"GLOB\": invalid identifier"},
      // The helpers the translation writes are its own, not a caller's.
      {"SELECT korda_sysdate() FROM DUAL", "ORA-00904: \"KORDA_SYSDATE\": invalid identifier"},
      {"SELECT \"korda_concat\"('a', 'b') FROM DUAL", "ORA-00904: \"KORDA_CONCAT\": invalid identifier"},
      {"SELECT * FROM sqlite_master", "ORA-00942: table or view does not exist"},
      {"SELECT name FROM sqlite_schema", "ORA-00942: table or view does not exist"},
      {"SELECT * FROM sqlite_temp_master", "ORA-00942: table or view does not exist"},
      {"SELECT A FROM LOJA.ITEM WHERE EXISTS (SELECT 1 FROM sqlite_master)", "ORA-00942: table or view does not exist"},
      {"SELECT * FROM \"KORDA$SEQUENCES\"", "ORA-00942: table or view does not exist"},
      {"UPDATE \"KORDA$SEQUENCES\" SET LAST_VALUE = 0", "ORA-00942: table or view does not exist"},
      {"SELECT * FROM pragma_table_info('LOJA.ITEM')", "ORA-00942: table or view does not exist"},
      {"SELECT * FROM json_each('[1]')", "ORA-00942: table or view does not exist"},
      {"SELECT * FROM dbstat", "ORA-00942: table or view does not exist"},
      {"DELETE FROM DUAL", "ORA-01031: insufficient privileges"},
      {"CREATE TABLE LOJA.COPIA AS SELECT sql FROM sqlite_master", "ORA-00942: table or view does not exist"},
      {"CREATE VIEW LOJA.V AS SELECT sqlite_version() V FROM DUAL", ""},  // kept; refused when read
      {"SELECT V FROM LOJA.V", "ORA-00904: \"SQLITE_VERSION\": invalid identifier"},
      {"CREATE TABLE LOJA.X (A NUMBER DEFAULT (randomblob(4)))", "ORA-00904: \"RANDOMBLOB\": invalid identifier"},
      {"ALTER TABLE LOJA.ITEM ADD COLUMN C NUMBER CHECK (hex(C) <> '')", "ORA-00904: \"HEX\": invalid identifier"},
      {"CREATE TEMP TABLE X (A NUMBER)", "ORA-00901: invalid CREATE command"},
      {"ANALYZE", "ORA-01490: invalid ANALYZE command"},
      {"DROP TRIGGER \"conv$LOJA.ITEM$D$i\"", "ORA-04080: trigger 'CONV$LOJA.ITEM$D$I' does not exist"},
  };
  for (const auto& c : casos) EXPECT_EQ(Roda(c.sql), c.erro) << c.sql;
  Roda("DROP VIEW LOJA.V");
  EXPECT_EQ(Objetos(), antes);
  EXPECT_EQ(Valores("SELECT S FROM LOJA.ITEM"), "um");
  // A caller's text equal to one of the bridge's own statements (the one a DROP SEQUENCE runs)
  // is a caller's statement still.
  EXPECT_EQ(Roda("CREATE SEQUENCE LOJA.SQ_FIM"), "");
  EXPECT_EQ(Roda("DROP SEQUENCE LOJA.SQ_FIM"), "");
  db::ExecParams p{{"N", db::BindValue{rtl::Variant(std::string("LOJA.SQ_ITEM")), data::ftString}, db::ParamDir::In}};
  try {
    db_->Execute("DELETE FROM \"KORDA$SEQUENCES\" WHERE NAME = :N", p);
    ADD_FAILURE() << "ran";
  } catch (const db::EDBEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), 942) << e.what();
  }
  EXPECT_EQ(Valores("SELECT LOJA.SQ_ITEM.NEXTVAL FROM DUAL"), "7");
}

// Fault mended: fts3_tokenizer('name', address) registered a tokenizer at any address given.
TEST(OracleOnlyEngine, NoTokenizerIsRegisteredThroughACallersStatement) {
  db::SessionContext s;
  TempDir pasta;
  auto e = db::SqliteEngine::Open(pasta.File("fts.db"), 1000, s);
  auto t = e->Translate("SELECT fts3_tokenizer('korda', fts3_tokenizer('simple')) FROM DUAL");
  try {
    sqlite3_stmt* st = e->Acquire(t->sql, t->sqlHash);
    e->Step(st);
    e->Release(t->sql, t->sqlHash, st);
    ADD_FAILURE() << "ran";
  } catch (const db::EDBEngineError& x) {
    EXPECT_EQ(x.ErrorCode(), 904) << x.what();
  }
  // The engine itself knows no tokenizer of that name.
  EXPECT_THROW(e->ExecNative("SELECT fts3_tokenizer('korda')"), db::EDBEngineError);
}

// Fault mended: a trigger in the engine's own syntax (no FOR EACH ROW, NEW.x in its body, SELECT
// RAISE(...), IF NOT EXISTS, TEMP) was stored as it came. Each now gets Oracle's answer, and none
// is kept.
TEST_F(OracleOnly, TriggersInTheEnginesSyntaxAreRefusedAndNotKept) {
  const auto antes = Objetos();
  const struct {
    const char* sql;
    int codigo;
  } casos[] = {
      {"CREATE TRIGGER LOJA.TG1 AFTER INSERT ON LOJA.ITEM BEGIN INSERT INTO LOJA.HIST (A) VALUES (NEW.A); END", 904},
      {"CREATE TRIGGER LOJA.TG2 AFTER INSERT ON LOJA.ITEM FOR EACH ROW BEGIN INSERT INTO LOJA.HIST (A) "
       "VALUES (NEW.A); END;",
       904},
      {"CREATE TRIGGER LOJA.TG3 BEFORE INSERT ON LOJA.ITEM FOR EACH ROW BEGIN SELECT RAISE(ABORT, 'x'); END", 6550},
      {"CREATE TRIGGER IF NOT EXISTS LOJA.TG4 AFTER INSERT ON LOJA.ITEM FOR EACH ROW BEGIN NULL; END;", 4071},
      {"CREATE TEMP TRIGGER TG5 AFTER INSERT ON \"LOJA.ITEM\" BEGIN SELECT 1; END", 901},
      {"CREATE TRIGGER LOJA.TG6 AFTER INSERT ON LOJA.ITEM BEGIN INSERT INTO LOJA.HIST (A) VALUES (1); END;", 6550},
      {"CREATE TRIGGER LOJA.TG7 AFTER INSERT ON LOJA.ITEM BEGIN INSERT INTO LOJA.HIST (A) VALUES (:NEW.A); END;", 4082},
      {"CREATE TRIGGER LOJA.TG8 AFTER INSERT ON LOJA.ITEM FOR EACH ROW WHEN NEW.A = 1 BEGIN NULL; END;", 906},
      {"CREATE TRIGGER LOJA.TG9 AFTER INSERT ON LOJA.ITEM FOR EACH ROW WHEN (:NEW.A = 1) BEGIN NULL; END;", 25000},
      {"CREATE TRIGGER LOJA.TG10 AFTER INSERT ON LOJA.ITEM FOR EACH ROW BEGIN INSERT INTO LOJA.HIST (A) "
       "VALUES (:X); END;",
       6550},
      {"CREATE TRIGGER LOJA.TG11 AFTER DELETE ON LOJA.ITEM FOR EACH ROW BEGIN RAISE_APPLICATION_ERROR(-1, 'x'); END;",
       21000},
      {"CREATE TRIGGER LOJA.TG12 AFTER INSERT ON \"KORDA$SEQUENCES\" FOR EACH ROW BEGIN NULL; END;", 942},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.sql);
    const std::string erro = Roda(c.sql);
    int codigo = 0;
    std::string texto;
    ASSERT_TRUE(db::ParseOraMessage(erro, codigo, texto)) << erro;
    EXPECT_EQ(codigo, c.codigo) << erro;
  }
  EXPECT_EQ(Objetos(), antes);
  EXPECT_EQ(Roda("INSERT INTO LOJA.ITEM (A) VALUES (2)"), "");
  EXPECT_EQ(Valores("SELECT COUNT(*) FROM LOJA.HIST"), "0");
}

// What the Oracle dialect says keeps running: its functions, sequences, ROWNUM, SYSDATE, a row
// trigger in Oracle's form, the DDL the ERP's scripts run, the conversions the engine adds and a
// table behind a database link.
// ALTER TABLE ... MODIFY, which the engine lacks: a column gets its new type (the width every
// query reads), never below a value it holds; what Oracle refuses is refused with its error.
TEST_F(OracleOnly, ModifyGivesColumnsTheirNewTypeAsOracleDoes) {
  auto largura = [&](const char* coluna) {
    db::TQuery q("ORACLE_ONLY");
    q.SQL.Add(std::string("SELECT ") + coluna + " FROM LOJA.ITEM WHERE 1 = 0");
    q.Open();
    return q.Fields(0)->Size();
  };
  const struct {
    const char* sql;
    const char* erro;
  } casos[] = {
      {"ALTER TABLE LOJA.ITEM MODIFY (S VARCHAR2(200))", ""},
      {"alter table loja.item modify s varchar2(150)", ""},
      {"ALTER TABLE LOJA.ITEM MODIFY (S VARCHAR2(1))",
       "ORA-01441: cannot decrease column length because some "
       "value is too big"},
      {"ALTER TABLE LOJA.ITEM MODIFY (X VARCHAR2(10))", "ORA-00904: \"X\": invalid identifier"},
      {"ALTER TABLE LOJA.ITEM MODIFY (S VARCHAR2(10) NOT NULL)", "ORA-00922: missing or invalid option \"NOT\""},
      {"ALTER TABLE LOJA.ITEM MODIFY (S VARCHAR2(10)", "ORA-00907: missing right parenthesis"},
      {"ALTER TABLE LOJA.ITEM MODIFY S VARCHAR2(10) DEFAULT 'x'", "ORA-00922: missing or invalid option \"DEFAULT\""},
      {"ALTER TABLE DUAL MODIFY (DUMMY VARCHAR2(10))", "ORA-01031: insufficient privileges"},
      {"ALTER TABLE sqlite_master MODIFY (sql VARCHAR2(10))", "ORA-00942: table or view does not exist"},
      {"ALTER TABLE \"KORDA$SEQUENCES\" MODIFY (NAME VARCHAR2(10))", "ORA-00942: table or view does not exist"},
  };
  for (const auto& c : casos) EXPECT_EQ(Roda(c.sql), c.erro) << c.sql;
  EXPECT_EQ(largura("S"), 150);
  EXPECT_EQ(Valores("SELECT S FROM LOJA.ITEM"), "um");
}

TEST_F(OracleOnly, OracleStatementsKeepRunning) {
  const struct {
    const char* sql;
    const char* valores;
  } consultas[] = {
      {"SELECT TO_CHAR(NVL(D, TO_DATE('01/02/2024', 'DD/MM/YYYY')), 'DD/MM/YYYY') FROM LOJA.ITEM", "01/02/2024"},
      {"SELECT DECODE(A, 1, 'um', 'outro') || '-' || TO_CHAR(A, 'FM000') FROM LOJA.ITEM", "um-001"},
      {"SELECT LOJA.SQ_ITEM.NEXTVAL FROM DUAL", "7"},
      {"SELECT COUNT(*) FROM DUAL WHERE TRUNC(SYSDATE) <= SYSDATE", "1"},
      {"SELECT COALESCE(NULLIF(A, 1), SUM(A) OVER (), 0) FROM LOJA.ITEM WHERE ROWNUM = 1", "1"},
      {"SELECT ROW_NUMBER() OVER (ORDER BY A) FROM LOJA.ITEM WHERE UPPER(S) LIKE 'U%'", "1"},
      {"SELECT LPAD(ROUND(SQRT(16) + ABS(-0.5), 1) * 10, 3, '0') || INSTR('abc', 'c') FROM DUAL", "0453"},
  };
  for (const auto& c : consultas) EXPECT_EQ(Valores(c.sql), c.valores) << c.sql;
  // A row trigger in Oracle's form: the row as :NEW and :OLD, WHEN on NEW and OLD, an error of
  // the application that stops the statement, DML on tables of a schema, END with its name.
  const char* ddl[] = {
      "CREATE TRIGGER LOJA.TG_REGISTRA AFTER INSERT ON LOJA.ITEM FOR EACH ROW WHEN (NEW.A > 0) BEGIN "
      "INSERT INTO LOJA.HIST (A, QUEM) VALUES (:NEW.A, USER || ':' || NVL(:NEW.S, '-')); END TG_REGISTRA;",
      "CREATE TRIGGER LOJA.TG_ANOTA AFTER UPDATE OF S ON LOJA.ITEM FOR EACH ROW BEGIN "
      "UPDATE LOJA.HIST SET QUEM = :OLD.S || '>' || :NEW.S WHERE A = :OLD.A; DELETE LOJA.HIST WHERE A = -:NEW.A; "
      "NULL; END;",
      "CREATE TRIGGER LOJA.TG_RECUSA BEFORE DELETE ON LOJA.ITEM FOR EACH ROW WHEN (OLD.A = 1) BEGIN "
      "RAISE_APPLICATION_ERROR(-20042, 'Item 1 não se apaga'); END;",
      "CREATE INDEX LOJA.IX_ITEM_S ON LOJA.ITEM (S, A)",
      "CREATE VIEW LOJA.V_ITEM AS SELECT A, NVL(S, '?') S FROM LOJA.ITEM",
  };
  for (const char* sql : ddl) EXPECT_EQ(Roda(sql), "") << sql;
  db_->Execute("ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/YYYY'");
  EXPECT_EQ(Roda("INSERT INTO LOJA.ITEM (A, D, S) VALUES (5, '15/03/2024', 'cinco')"), "");
  EXPECT_EQ(Roda("INSERT INTO LOJA.ITEM (A) VALUES (-5)"), "");
  EXPECT_EQ(Roda("UPDATE LOJA.ITEM SET S = 'CINCO' WHERE A = 5"), "");
  EXPECT_EQ(Valores("SELECT A || '=' || QUEM FROM LOJA.HIST ORDER BY A"), "5=cinco>CINCO");
  EXPECT_EQ(Valores("SELECT TO_CHAR(D, 'DD/MM/YYYY') FROM LOJA.ITEM WHERE A = 5"), "15/03/2024");
  EXPECT_EQ(Roda("DELETE LOJA.ITEM WHERE A = 1"), "ORA-20042: Item 1 não se apaga");
  EXPECT_EQ(Valores("SELECT COUNT(*) FROM LOJA.V_ITEM WHERE A = 1"), "1");
  for (const char* sql : {"DROP VIEW LOJA.V_ITEM", "DROP INDEX LOJA.IX_ITEM_S", "DROP TRIGGER LOJA.TG_RECUSA"})
    EXPECT_EQ(Roda(sql), "") << sql;
  EXPECT_EQ(Roda("DELETE LOJA.ITEM WHERE A = 1"), "");
  // A table of another database, through its link.
  const std::string outra = pasta_.File("remoto.db");
  {
    db::CatalogFor(outra)->AddSchema("LOJA");
    db::TDatabase remoto("ORACLE_ONLY_REMOTO");
    remoto.Params.Add("SERVER NAME=" + outra);
    remoto.Execute("CREATE TABLE LOJA.ITEM (A NUMBER(9))");
    remoto.Execute("INSERT INTO LOJA.ITEM (A) VALUES (40)");
  }
  db_->Connection().AttachLink("REMOTO", outra);
  EXPECT_EQ(Valores("SELECT A + 2 FROM LOJA.ITEM@REMOTO"), "42");
  EXPECT_EQ(Roda("SELECT * FROM sqlite_master@REMOTO"), "ORA-00942: table or view does not exist");
}

}  // namespace

// The tokenizer, the Oracle-to-SQLite rewrites and Oracle's conversions, without the ERP schema.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/db/DbError.h"
#include "platform/db/OracleFormat.h"
#include "platform/db/OracleToSqlite.h"
#include "platform/db/SqlTokenizer.h"

namespace {

// Colons inside the literal, the quoted name and the comment make no parameter, and neither do
// '::' and ':=', so P1 is the only name found.
TEST(Tokenizer, LiteralsCommentsAndParamsStayWhole) {
  auto t =
      db::Tokenize("SELECT ':x', \"a:b\" /* Clausula WHERE */ -- :c\n FROM t WHERE a = :P1 AND b = ::lit AND c := 1");
  EXPECT_EQ(db::ParamNames(t), (std::vector<std::string>{"P1"}));
  // Joining the tokens gives the text back character for character, spacing and comments included,
  // except that the doubled colon comes out single: '::lit' becomes ':lit'.
  EXPECT_EQ(db::Join(t),
            "SELECT ':x', \"a:b\" /* Clausula WHERE */ -- :c\n FROM t WHERE a = :P1 AND b = :lit AND c := 1");
}

TEST(Tokenizer, FirstWordIsTheFirstSignificantTokenWhenAWord) {
  // What a statement is (a query or DML, else a block or command) is read from its first word.
  for (const char* sql : {"SELECT 1 FROM DUAL", "  -- comentário: UPDATE\n\t/* DELETE */ insert INTO t VALUES (1)",
                          "with x AS (SELECT 1 FROM DUAL) SELECT * FROM x", "BEGIN NULL; END;", "Merge_x := 1",
                          "\"SELECT\" FROM t", "'SELECT'", "(SELECT 1 FROM DUAL)", ":p", "1 SELECT", "   ",
                          "-- só comentário", "/* sem fim", "", "DELETE", "select#1$x,2"}) {
    // Stays empty when no token is significant, as with blanks or a lone comment. The expectation
    // is built from Tokenize, so the loop proves that FirstWord agrees with it, not what either
    // returns.
    std::string expected;
    for (const auto& t : db::Tokenize(sql))
      if (t.Significant()) {
        expected = t.kind == db::TokKind::Ident ? t.upper : "";
        // Only the first significant token counts. Without the break, '1 SELECT' would expect
        // SELECT instead of an empty word.
        break;
      }
    EXPECT_EQ(db::FirstWord(sql), expected) << sql;
  }
  // A fixed answer, since the loop above would still pass if FirstWord and Tokenize changed
  // together.
  EXPECT_EQ(db::FirstWord("\n  with x"), "WITH");
}

TEST(Bridge, Rewrites) {
  db::Catalog cat;
  for (const char* s : {"KORDA", "KORDA_FIS"}) cat.AddSchema(s);
  // Registered under its full upper-case name. The first case writes it in mixed case and without
  // parentheses, as Oracle allows, and expects a call with '()'.
  cat.Register(db::Routine{"KORDA.PKG_KORDA.GET_EMPRESA", {}, true, false, nullptr});
  // Several rewrites make up for differing semantics. Oracle counts ROWNUM before it sorts, so the
  // LIMIT goes inside the materialized subquery and the ORDER BY outside it. Oracle sorts nulls as
  // the largest values and SQLite as the smallest, hence the added NULLS LAST or NULLS FIRST,
  // while an explicit one is kept. The '* 1.0' stops SQLite from dividing integers as integers,
  // and '' becomes NULL because Oracle treats the two as one.
  const struct {
    const char* oracle;
    // Compared in full, so spacing and quoting count. Parameters are numbered by name whatever
    // their case: ':a' and ':A' share ?1. Result columns get upper-case aliases, the names Oracle
    // would report.
    const char* sqlite;
  } cases[] = {
      {"select KORDA.PKG_KORDA.Get_Empresa EMPRESA from dual",
       "select \"KORDA.PKG_KORDA.GET_EMPRESA\"() \"EMPRESA\" from dual"},
      {"DELETE KORDA.CLAUSULA_IN WHERE CHAVE = :Chave",
       "DELETE FROM \"KORDA.CLAUSULA_IN\" AS CLAUSULA_IN WHERE CHAVE = ?1"},
      {"select x from korda_fis.empresa e, korda_fis.empresa where e.a = :a and empresa.b = :A for update nowait",
       "select x AS \"X\" from \"KORDA_FIS.EMPRESA\" e, \"KORDA_FIS.EMPRESA\" AS EMPRESA where e.a = ?1 and empresa.b "
       "= ?1"},
      {"select a from t where rownum <= 10 order by t.a",
       "SELECT * FROM (WITH korda_rownum AS MATERIALIZED (select a AS \"A\" from t LIMIT 10) SELECT * FROM "
       "korda_rownum) "
       "order by a NULLS LAST"},
      {"select a from t order by a desc, b, c nulls first",
       "select a AS \"A\" from t order by a desc NULLS FIRST, b NULLS LAST, c nulls first"},
      {"select a / b from t", "select a * 1.0 / b AS \"A/B\" from t"},
      {"select a from t where b = 1 and rownum < 3", "select a AS \"A\" from t where b = 1 LIMIT 2"},
      {"select korda.sq_x.nextval, sq_y.currval from dual",
       "select korda_nextval('KORDA.SQ_X') AS \"NEXTVAL\", korda_currval('SQ_Y') AS \"CURRVAL\" from dual"},
      {"select '' from t@link minus select '/* x */' from korda.t@link",
       "select NULL AS \"''\" from link.t EXCEPT select '/* x */' AS \"'/* x */'\" from link.\"KORDA.T\" AS T"},
      {"CREATE TRIGGER korda.tg AFTER DELETE ON korda.t FOR EACH ROW WHEN (OLD.a > 0) BEGIN "
       "DELETE korda.h WHERE a = :OLD.a; RAISE_APPLICATION_ERROR(-20001, 'n''o'); END tg;",
       "CREATE TRIGGER \"KORDA.TG\" AFTER DELETE ON \"KORDA.T\" FOR EACH ROW WHEN (OLD.a > 0) BEGIN DELETE FROM "
       "\"KORDA.H\" WHERE a = OLD.a; SELECT RAISE(ABORT, 'ORA-20001: n''o'); END;"},
  };
  for (auto& c : cases) EXPECT_EQ(db::TranslateOracle(c.oracle, cat).sql, c.sqlite) << c.oracle;
}

// A statement the bridge refuses, with the Oracle error it answers.
struct OracleError {
  const char* sql;
  // The number without the ORA- prefix or its zeros: 907 stands for ORA-00907.
  int code;
};

// Each statement is refused with its own Oracle error, never translated.
template <size_t N>
void ExpectOracleErrors(const db::Catalog& cat, const OracleError (&cases)[N]) {
  for (const auto& c : cases) {
    try {
      db::TranslateOracle(c.sql, cat);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << c.sql << " was translated";
    } catch (const db::EDBEngineError& e) {
      EXPECT_EQ(e.ErrorCode(), c.code) << c.sql;
    }
  }
}

// Statements with unbalanced parentheses are refused with Oracle's error, never read past their end.
TEST(Bridge, UnbalancedParenthesesAreOracleErrors) {
  db::Catalog cat;
  // An opening parenthesis left unclosed gives 907 and a closing one with no partner gives 933.
  // ')(' has both faults and answers 933, for the one met first.
  const OracleError cases[] = {{"a||(", 907},
               {"select (1 from dual", 907},
               {"select nvl(a, (b || c from t", 907},
               {"select 1) from dual", 933},
               {"select a from t where rownum <= (", 907},
               {")(", 933}};
  ExpectOracleErrors(cat, cases);
}

// The embedded engine's own statements once ran as they were: VACUUM INTO copied the whole
// database to any path, ATTACH created a file anywhere, PRAGMA writable_schema was accepted. The
// bridge takes what Oracle takes and answers the rest with Oracle's error.
TEST(Bridge, StatementsOracleDoesNotKnowAreRefused) {
  db::Catalog cat;
  // A command Oracle lacks gets 900. A statement that begins like one of Oracle's gets the error
  // for the place where it departs: INSERT OR gives 925, CREATE VIRTUAL 901, and a second
  // statement after the ';' 911.
  const OracleError cases[] = {
      {"VACUUM INTO '/tmp/copia.db'", 900},
      {"vacuum", 900},
      {"ATTACH DATABASE '/tmp/novo.db' AS x", 900},
      {"DETACH DATABASE x", 900},
      {"PRAGMA writable_schema=1", 900},
      {"REINDEX", 900},
      {"REPLACE INTO t VALUES (1)", 900},
      {"BEGIN IMMEDIATE", 900},
      {"RELEASE x", 900},
      {"INSERT OR REPLACE INTO t VALUES (1)", 925},
      {"CREATE VIRTUAL TABLE v USING fts5(a)", 901},
      {"CREATE TEMP TABLE t (a NUMBER)", 901},
      {"CREATE TEMPORARY TABLE t (a NUMBER)", 14459},
      {"ANALYZE", 1490},
      {"select korda_sysdate() from dual", 904},
      // A statement trigger: the engine fires its triggers for each row only.
      {"CREATE TRIGGER t_h AFTER UPDATE ON t BEGIN INSERT INTO h VALUES (1); END;", 6550},
      {"CREATE TRIGGER t_h AFTER UPDATE ON t FOR EACH ROW BEGIN INSERT INTO h VALUES (NEW.a); END;", 904},
      {"SELECT 1 FROM dual; VACUUM INTO '/tmp/copia.db'", 911},
      {"DELETE t WHERE a = 1; ATTACH DATABASE '/tmp/n.db' AS n", 911}};
  ExpectOracleErrors(cat, cases);
  // Oracle's own statements still pass, a closing ';' included.
  for (const char* ok : {"SELECT 1 FROM dual;", "(SELECT 1 FROM dual)", "INSERT INTO t VALUES (1)",
                         "CREATE TABLE t (a NUMBER)", "ALTER TABLE t ADD (b NUMBER)", "DROP TABLE t",
                         "COMMENT ON TABLE t IS 'x'", "LOCK TABLE t IN EXCLUSIVE MODE", "TRUNCATE TABLE t",
                         "CREATE TRIGGER t_h AFTER UPDATE ON t FOR EACH ROW BEGIN INSERT INTO h VALUES (:NEW.a); END;"})
    EXPECT_NO_THROW(db::TranslateOracle(ok, cat)) << ok;
}

// A ROWNUM bound of any size or sign limits the rows as Oracle counts them.
TEST(Bridge, RownumBoundsOfAnySize) {
  db::Catalog cat;
  // '< n' keeps the whole numbers strictly below n, so '< 2.5' and '<= 2.5' both allow 2 rows. '<
  // 0' must give LIMIT 0, because SQLite reads a negative LIMIT as no limit at all. A bound too
  // large for a 64-bit integer is capped at 10^18.
  const struct {
    const char* bound;
    const char* limit;
  } cases[] = {{"< 99999999999999999999999", "LIMIT 1000000000000000000"},
               {"<= 0.5", "LIMIT 0"},
               {"< 2.5", "LIMIT 2"},
               {"<= 2.5", "LIMIT 2"},
               {"< 0", "LIMIT 0"}};
  for (auto& c : cases) {
    const std::string sql = db::TranslateOracle(std::string("select a from t where rownum ") + c.bound, cat).sql;
    EXPECT_NE(sql.find(c.limit), std::string::npos) << c.bound << ": " << sql;
  }
}

// Dates outside Oracle's span (4712 BC to 9999) raise ORA-01841 wherever they are read or made.
TEST(OracleFormat, DatesOutsideOraclesSpan) {
  db::NlsSettings br = db::NlsSettings::Brazilian();
  auto date = [&](const char* text) { return db::OraCharToDate(text, "DD/MM/YYYY", br); };
  auto text = [&](double d) { return db::OraDateToChar(d, "DD/MM/YYYY", br); };
  // Negative month counts go back across years, from a month's end to the target month's end.
  EXPECT_EQ(text(db::OraAddMonths(date("15/03/2024"), -30)), "15/09/2021");
  EXPECT_EQ(text(db::OraAddMonths(date("31/01/2024"), -11)), "28/02/2023");
  // 2024 years back from 2024 is 1 BC, not AD 1, and YYYY prints the year without its era.
  EXPECT_EQ(text(db::OraAddMonths(date("31/12/2024"), -12 * 2024)), "31/12/0001");
  // Takes a callable so that the whole expression, its date arguments included, is evaluated
  // inside the try.
  auto ora1841 = [](auto f, const char* what) {
    try {
      f();
      ADD_FAILURE() << what << " did not raise";
    } catch (const db::EDBEngineError& e) {
      EXPECT_EQ(e.ErrorCode(), 1841) << what;
    }
  };
  ora1841([&] { db::OraAddMonths(date("01/12/9999"), 1); }, "add_months past 9999");
  // 4713 years before AD 1 is 4713 BC, one year beyond the earliest allowed.
  ora1841([&] { db::OraAddMonths(date("01/01/0001"), -12 * 4713); }, "add_months before 4712 BC");
  // Adding a day is plain arithmetic on a double, so the error can only come when the result is
  // formatted.
  ora1841([&] { text(date("31/12/9999") + 1); }, "9999-12-31 + 1");
  ora1841([&] { text(1e300); }, "huge day number");
  // NaN compares false with both ends of the span, so a plain test for too small or too large
  // would let it through.
  ora1841([&] { text(std::nan("")); }, "NaN");
  ora1841([&] { date("01/01/0000"); }, "year 0");
}

TEST(OracleFormat, NumbersAndDates) {
  db::NlsSettings br = db::NlsSettings::Brazilian(), us;
  // The leading blank holds the place of the sign, and FM removes it. FM also drops trailing zeros
  // but keeps the decimal mark, so 1 gives '1,'. A number too wide for its mask becomes '#' over
  // the full width, sign place included: 123 in '99' gives three.
  const struct {
    double v;
    const char* mask;
    const char* br;
  } nums[] = {{1, "09", " 01"},      {-1, "09", "-01"},        {1234.567, "9G999D99", " 1.234,57"},
              {1, "FM990D99", "1,"}, {1.5, "FM990D99", "1,5"}, {0.5, "", ",5"},
              {123, "99", "###"},    {5, "S99", " +5"},        {-5, "99S", " 5-"}};
  // An empty mask stands for conversion without a format, which is a different function.
  for (auto& n : nums)
    EXPECT_EQ(*n.mask ? db::OraNumberToChar(n.v, n.mask, br) : db::OraNumberToText(n.v, br), n.br) << n.mask;
  EXPECT_EQ(db::OraNumberToText(0.25, us), ".25");
  double d = db::OraCharToDate("29/02/2024 23:59:59", "DD/MM/YYYY HH24:MI:SS", br);
  // With an empty mask the settings' own date format applies, and here it leaves the time out.
  EXPECT_EQ(db::OraDateToChar(d, "", br), "29/02/2024");
  EXPECT_EQ(db::OraDateToChar(d, "", us), "29-FEB-24");
  EXPECT_EQ(db::OraDateToChar(d, "fmDay, DD \"de\" Month", br), "Quinta-feira, 29 de Fevereiro");
  // 2025 has no 29 February, so the day falls back to the 28th while the time of day is kept.
  EXPECT_EQ(db::OraDateToChar(db::OraAddMonths(d, 12), "DD/MM/YYYY HH24:MI", br), "28/02/2025 23:59");
  EXPECT_DOUBLE_EQ(db::OraCharToNumber("1.234,5", "9G999D9", br), 1234.5);
  // A day the month lacks, a month 13, and text left over after the settings' date format is used
  // up.
  const char* bad[] = {"30/02/2024", "01/13/2024", "01/01/2024 10:00"};
  for (auto* b : bad) EXPECT_THROW(db::OraCharToDate(b, "", br), db::EDBEngineError) << b;
  // The decimal mark is a comma under these settings, so '1.5' is refused rather than read as 1.5
  // or 15.
  EXPECT_THROW(db::OraCharToNumber("1.5", "", br), db::EDBEngineError);
}

}  // namespace

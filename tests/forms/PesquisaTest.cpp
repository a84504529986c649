// The look-up dialogs: the search with its bound text, the single-row pick and cancelling.
#include <gtest/gtest.h>

#include "BaseForms.h"
#include "forms/C_PesquisaGlobal.h"
#include "forms/C_PesquisaGlobal2.h"
#include "forms/C_PesquisaGlobal5.h"

namespace {

// The aliases name the columns NOME, CODIGO and ROWID. The 2 passed to Open picks the second as
// the result, which is why the tests compare r with a company code and not a name.
const char* kSql = "select nome_empresa nome, codigo_empresa codigo, rowid from korda_fis.empresa";

TEST(TF_PesquisaGlobal5, SearchWithAQuoteFindsOneRowAndPicksIt) {
  BaseTelas b;
  b.Db().Exec({"INSERT INTO KORDA_FIS.EMPRESA (CODIGO_EMPRESA, NOME_EMPRESA) VALUES (3, 'Frigo O''Brien')"});
  auto* f = ui::Create<C_PesquisaGlobal5::TF_PesquisaGlobal5>(ui::Application());
  // The list shows all 3 companies before the search. The script ends at B_Localiza without an OK:
  // a search that leaves one row picks it and closes the dialog by itself.
  b.Usuario("expect-form TF_PesquisaGlobal5\nexpect-rows DBGrid1 3\ntype Word_Search \"o'brien\"\nclick B_Localiza\n");
  rtl::Variant r = f->Open(kSql, 2, 1, 3, C_PesquisaGlobal5::pgWordSearch, "");
  ASSERT_FALSE(r.IsNullOrEmpty());
  EXPECT_EQ(r.AsInteger(), 3);
  EXPECT_EQ(f->ComboBox1->Items.IndexOf("ROWID"), -1);
  EXPECT_EQ(f->ComboBox2->Text(), "Contendo");
  bool achou = false;
  // The typed text travels as the value of :PESQUISA, so the quote in o'brien never becomes part
  // of the statement. The condition stands on a line of its own, hence the comparison with whole
  // lines.
  for (const auto& l : f->Query.SQL.Lines()) achou |= l == "WHERE Upper(\"NOME\") LIKE :PESQUISA ";
  EXPECT_TRUE(achou);
  f->Free();
}

// Two companies match frigo, so the dialog stays open and the user's choice counts: row 2 and OK
// return code 2. Cancelling after a search that found rows, Esc, and a script with no actions give
// null.
TEST(TF_PesquisaGlobal5, SeveralRowsWaitForOkAndCancelGivesNull) {
  struct Caso {
    std::string script;
    bool nulo;
    int codigo;
  } casos[] = {
      {"type Word_Search frigo\nclick B_Localiza\nexpect-rows DBGrid1 2\nrow DBGrid1 2\nclick B_OK\n", false, 2},
      {"type Word_Search frigo\nclick B_Localiza\nclick B_Cancela\n", true, 0},
      {"key Esc\n", true, 0},
      {"", true, 0},
  };
  for (const Caso& c : casos) {
    BaseTelas b;
    auto* f = ui::Create<C_PesquisaGlobal5::TF_PesquisaGlobal5>(ui::Application());
    b.Usuario(c.script);
    rtl::Variant r = f->Open(kSql, 2, 1, 3, C_PesquisaGlobal5::pgWordSearch, "CODIGO");
    EXPECT_EQ(r.IsNullOrEmpty(), c.nulo) << c.script;
    if (!c.nulo) {
      EXPECT_EQ(r.AsInteger(), c.codigo);
    }
    EXPECT_FALSE(f->Query.Active());
    f->Free();
  }
}

// A statement's own parameters are bound to the caller's values and stay bound through the search;
// a value for a name the statement does not use, or for the dialog's own search parameter, is
// refused before the dialog shows.
TEST(TF_PesquisaGlobal5, OwnParametersAreBoundAndUnknownNamesRefused) {
  // This statement already has a WHERE, so the search has to join its condition to uf = :uf
  // instead of replacing it.
  const char* sql = "select nome_empresa nome, codigo_empresa codigo from korda_fis.empresa where uf = :uf";
  struct Caso {
    std::string script;
    C_PesquisaGlobal5::TF_PesquisaGlobal5::TValores valores;
    int codigo;  // 0: refused
  } casos[] = {
      {"expect-rows DBGrid1 1\nclick B_OK\n", {{"uf", rtl::Variant("MT")}}, 2},
      // The search adds its own bound condition; the state stays bound ("Frigo" matches both).
      {"type Word_Search frigo\nclick B_Localiza\n", {{"UF", rtl::Variant("MS")}}, 1},
      {"", {{"uf", rtl::Variant("MS")}, {"codigo", rtl::Variant(1)}}, 0},
      {"", {{"PESQUISA", rtl::Variant("x")}}, 0},
  };
  BaseTelas b;
  // Names match without regard to case: both uf and UF reach :uf. A single row found at opening
  // still waits for OK, as the first case shows, while one left by a search is picked at once. In
  // the third case codigo is a column alias and not a parameter, so its value is refused.
  for (const Caso& c : casos) {
    auto* f = ui::Create<C_PesquisaGlobal5::TF_PesquisaGlobal5>(ui::Application());
    b.Usuario(c.script);
    if (c.codigo == 0) {
      EXPECT_THROW(f->Open(sql, 2, 1, 3, C_PesquisaGlobal5::pgWordSearch, "", c.valores), rtl::Exception);
    } else {
      rtl::Variant r = f->Open(sql, 2, 1, 3, C_PesquisaGlobal5::pgWordSearch, "", c.valores);
      EXPECT_EQ(r.AsInteger(), c.codigo) << c.script;
    }
    EXPECT_TRUE(b.Driver().Finished()) << c.script;
    f->Free();
  }
}

// Here a search that leaves one row does not close the dialog, so the script needs its own OK to
// get code 1.
TEST(TF_PesquisaGlobal2, OffersRowidAndDoesNotPickASingleRow) {
  BaseTelas b;
  auto* f = ui::Create<C_PesquisaGlobal2::TF_PesquisaGlobal2>(ui::Application());
  b.Usuario("type Word_Search demo\nclick B_Pesquisa\nexpect-rows DBGrid1 1\nclick B_OK\n");
  rtl::Variant r = f->Open(kSql, 2, 1, 1, C_PesquisaGlobal5::pgWordSearch);
  EXPECT_EQ(r.AsInteger(), 1);
  EXPECT_NE(f->ComboBox1->Items.IndexOf("ROWID"), -1);
  f->Free();
}

// The caller writes the whole statement, with :WordSearch in it, and the dialog supplies the
// value. The SQL upper-cases just the name column, so the typed text must be upper-cased before it
// is bound, or frigo would find nothing.
TEST(TF_PesquisaGlobal, SearchSetsTheParameterAndKeepsTheChosenRow) {
  struct Caso {
    const char* modo;
    const char* texto;
    int linhas;
  } casos[] = {{"RadioButton1", "LIAL", 1},
               {"RadioButton2", "frigo", 3},
               {"RadioButton3", "o'brien", 1},
               {"RadioButton2", "nada", 0}};
  for (const Caso& c : casos) {
    BaseTelas b;
    b.Db().Exec({"INSERT INTO KORDA_FIS.EMPRESA (CODIGO_EMPRESA, NOME_EMPRESA) VALUES (3, 'Frigo O''Brien')"});
    auto* f = ui::Create<C_PesquisaGlobal::TF_PesquisaGlobal>(ui::Application());
    f->Query.SQL.Add("select codigo_empresa codigo, nome_empresa nome from korda_fis.empresa");
    f->Query.SQL.Add(" where upper(nome_empresa) like :WordSearch order by 1");
    // Fields count from 1: 2 is nome, so r holds the company's name and GetResults(1) its code.
    f->ResultField = 2;
    f->WordSearch = true;
    b.Usuario(std::string("click ") + c.modo + "\ntype Word_Search \"" + c.texto +
              "\"\nclick B_Pesquisa\nexpect-rows DBGrid1 " + std::to_string(c.linhas) + "\nclick B_OK\n");
    rtl::Variant r = f->Open();
    EXPECT_TRUE(b.Driver().Finished()) << c.texto;
    EXPECT_EQ(r.IsNullOrEmpty(), c.linhas == 0) << c.texto;
    if (c.linhas) {
      // The chosen row's values can still be read although the query is closed by now, so they are
      // kept apart from the data set.
      EXPECT_EQ(rtl::VarToStr(f->GetResults(2)), rtl::VarToStr(r));
      EXPECT_FALSE(f->GetResults(1).IsNullOrEmpty());
    }
    EXPECT_FALSE(f->Query.Active());
    f->Free();
  }
}

// The comment after the clause tells the next call the current direction: ASC turns into DESC. The
// same column ordered without that comment loses its order by, and another column's clause is
// replaced. Line breaks become blanks; the final one serves as the blank before the added order
// by, so none is doubled.
TEST(OrdenaGridPesquisa, FindsTheStatementsOwnWhereAndOrderBy) {
  struct Caso {
    std::string sql, campo, esperado;
  } casos[] = {
      {"select * from t where a = 1 order by b", "NOME",
       "select * from t where a = 1 order by \"NOME\" ASC /* ORDER ASC */"},
      {"select * from t where a = 1 order by \"NOME\" ASC /* ORDER ASC */", "NOME",
       "select * from t where a = 1 order by \"NOME\" DESC /* ORDER DESC */"},
      {"select * from t order by \"NOME\"", "NOME", "select * from t"},
      // Words inside literals, quoted names and sub-queries are not the statement's clauses.
      {"select 'where x order by y' \"order by\" from t\nwhere (select 1 from u where u.a = t.a order by 1) = 1\n", "C",
       "select 'where x order by y' \"order by\" from t where (select 1 from u where u.a = t.a order by 1) = 1 "
       "order by \"C\" ASC /* ORDER ASC */"},
      {"select * from t", "C", "select * from t order by \"C\" ASC /* ORDER ASC */"},
  };
  for (const Caso& c : casos) EXPECT_EQ(C_PesquisaGlobal::SqlOrdenado(c.sql, c.campo), c.esperado) << c.sql;
}

TEST(OrdenaGridPesquisa, AlternatesAndRestoresTheStatementTheDatabaseRefuses) {
  BaseTelas b;
  b.Db().Exec({"INSERT INTO KORDA_FIS.EMPRESA (CODIGO_EMPRESA, NOME_EMPRESA) VALUES (3, 'Abatedouro')"});
  auto* f = ui::Create<C_PesquisaGlobal::TF_PesquisaGlobal>(ui::Application());
  // A compound statement: the database refuses an order by a name that is not one of its columns.
  f->Query.SQL.Add(
      "select codigo_empresa codigo, nome_empresa nome from korda_fis.empresa where codigo_empresa >= :minimo");
  f->Query.SQL.Add("union all select 0, 'Zzz' from dual");
  // Three companies have a code of 1 or more, and with the constant row that makes 4. Were :minimo
  // lost in the rewrite, the comparison with null would leave just Zzz.
  f->Query.ParamByName("minimo").SetAsInteger(1);
  f->Query.Open();
  auto primeiro = [&] { return f->Query.FieldByName("NOME")->AsString(); };
  // The grid's columns are made again at every opening: look the column up each time.
  auto nome = [&]() -> ui::TDBGridColumn& {
    for (int i = 0; i < f->DBGrid1->ColumnCount(); ++i)
      if (f->DBGrid1->Columns(i)->FieldName == "NOME") return *f->DBGrid1->Columns(i);
    throw rtl::Exception("sem coluna NOME");
  };
  C_PesquisaGlobal::OrdenaGridPesquisa(*f->DBGrid1, nome());
  EXPECT_EQ(primeiro(), "Abatedouro");
  EXPECT_EQ(f->Query.RecordCount(), 4);  // the parameter survived the rewrite
  C_PesquisaGlobal::OrdenaGridPesquisa(*f->DBGrid1, nome());
  EXPECT_EQ(primeiro(), "Zzz");
  // Taken after the second sort, so the text to be restored is the DESC one and not the statement
  // as first written.
  std::string antes = f->Query.SQL.Text();
  b.Usuario("expect-message \"Erro no filtro!\"\nanswer OK\n");
  ui::TDBGridColumn& errada = nome();
  // Renaming the live column makes the database refuse the new order by. The routine must then
  // show the message, put the old text back and open the query again.
  errada.FieldName = "NAO_EXISTE";
  C_PesquisaGlobal::OrdenaGridPesquisa(*f->DBGrid1, errada);
  EXPECT_TRUE(b.Driver().Finished());
  EXPECT_EQ(f->Query.SQL.Text(), antes);
  EXPECT_TRUE(f->Query.Active());
  f->Free();
}

}  // namespace

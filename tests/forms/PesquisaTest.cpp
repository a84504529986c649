// The look-up dialogs: the search with its bound text, the single-row pick and cancelling.
#include <gtest/gtest.h>

#include "BaseForms.h"
#include "forms/C_PesquisaGlobal2.h"
#include "forms/C_PesquisaGlobal5.h"

namespace {

const char* kSql = "select nome_empresa nome, codigo_empresa codigo, rowid from korda_fis.empresa";

TEST(TF_PesquisaGlobal5, SearchWithAQuoteFindsOneRowAndPicksIt) {
  BaseTelas b;
  b.Db().Exec({"INSERT INTO KORDA_FIS.EMPRESA (CODIGO_EMPRESA, NOME_EMPRESA) VALUES (3, 'Frigo O''Brien')"});
  auto* f = ui::Create<C_PesquisaGlobal5::TF_PesquisaGlobal5>(ui::Application());
  b.Usuario("expect-form TF_PesquisaGlobal5\nexpect-rows DBGrid1 3\ntype Word_Search \"o'brien\"\nclick B_Localiza\n");
  rtl::Variant r = f->Open(kSql, 2, 1, 3, C_PesquisaGlobal5::pgWordSearch, "");
  ASSERT_FALSE(r.IsNullOrEmpty());
  EXPECT_EQ(r.AsInteger(), 3);
  EXPECT_EQ(f->ComboBox1->Items.IndexOf("ROWID"), -1);
  EXPECT_EQ(f->ComboBox2->Text(), "Contendo");
  bool achou = false;
  for (const auto& l : f->Query.SQL.Lines()) achou |= l == "WHERE Upper(\"NOME\") LIKE :PESQUISA ";
  EXPECT_TRUE(achou);
  f->Free();
}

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
    if (!c.nulo) EXPECT_EQ(r.AsInteger(), c.codigo);
    EXPECT_FALSE(f->Query.Active());
    f->Free();
  }
}

TEST(TF_PesquisaGlobal2, OffersRowidAndDoesNotPickASingleRow) {
  BaseTelas b;
  auto* f = ui::Create<C_PesquisaGlobal2::TF_PesquisaGlobal2>(ui::Application());
  b.Usuario("type Word_Search demo\nclick B_Pesquisa\nexpect-rows DBGrid1 1\nclick B_OK\n");
  rtl::Variant r = f->Open(kSql, 2, 1, 1, C_PesquisaGlobal5::pgWordSearch);
  EXPECT_EQ(r.AsInteger(), 1);
  EXPECT_NE(f->ComboBox1->Items.IndexOf("ROWID"), -1);
  f->Free();
}

}  // namespace

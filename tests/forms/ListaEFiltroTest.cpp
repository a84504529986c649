// The list form base: button states by rights and rows, the criteria filter and the listing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "BaseForms.h"
#include "forms/C_EntryGrid5.h"
#include "forms/C_FiltroGlobal2.h"
#include "forms/U_Listagem5.h"
#include "frame/U_KORDA.h"
#include "tests/support/Command.h"

namespace {

// Builds the list form with its statement in separate lines, so a condition can be placed between
// the select and the ordering. The caller shows the form and has to free it.
C_EntryGrid5::TF_EntryGrid5* ListaEmpresas(const std::string& where = "") {
  auto* f = ui::Create<C_EntryGrid5::TF_EntryGrid5>(ui::Application());
  f->SetName("TESTE");  // the screen whose rights the fixture sets
  f->Caption = "Empresas";
  f->MainTable.SQL.Add("select codigo_empresa, nome_empresa, uf from korda_fis.empresa");
  // The condition goes in before the ordering lines; added after them it would make the statement
  // invalid.
  if (!where.empty()) f->MainTable.SQL.Add(where);
  f->MainTable.SQL.Add("/* Clausula ORDER BY */");
  f->MainTable.SQL.Add("ORDER BY \"CODIGO_EMPRESA\"");
  return f;
}

// Walks the whole query from the first row and leaves it at the end. The codes come in the query's
// own order, so the expected lists are compared in order too.
std::vector<int> Codigos(db::TQuery& q) {
  std::vector<int> r;
  for (q.First(); !q.Eof(); q.Next()) r.push_back(q.FieldByName("CODIGO_EMPRESA")->AsInteger());
  return r;
}

TEST(TF_EntryGrid5, ButtonStatesFollowRightsAndRows) {
  // A 1 in noInsert or noDelete denies that right. New depends on the insert right alone, change
  // and print on there being rows, and delete on both rows and its right: {0, 1, true} disables
  // only delete, while {0, 0, false} leaves only new enabled.
  struct Caso {
    int noInsert, noDelete;
    bool linhas;
    bool novo, altera, exclui, imprime;
  } casos[] = {
      {0, 0, true, true, true, true, true},      {0, 1, true, true, true, false, true},
      {1, 1, true, false, true, false, true},    {0, 0, false, true, false, false, false},
      {1, 0, false, false, false, false, false},
  };
  for (const Caso& c : casos) {
    BaseTelas b;
    b.Nega(c.noInsert == 1, false, c.noDelete == 1);
    // A global flag, cleared here so that the true checked below can only come from creating the
    // form.
    U_KORDA::LogAuditoriaLiberado = false;
    auto* f = ListaEmpresas(c.linhas ? "" : "where 1 = 0");
    EXPECT_TRUE(U_KORDA::LogAuditoriaLiberado);
    f->Show();
    SCOPED_TRACE(std::to_string(c.noInsert) + std::to_string(c.noDelete) + std::to_string(c.linhas));
    EXPECT_EQ(f->B_Novo->Enabled, c.novo);
    EXPECT_EQ(f->Novo1->Enabled, c.novo);
    EXPECT_EQ(f->B_Altera->Enabled, c.altera);
    EXPECT_EQ(f->Altera1->Enabled, c.altera);
    EXPECT_EQ(f->B_Exclui->Enabled, c.exclui);
    EXPECT_EQ(f->Exclui1->Enabled, c.exclui);
    EXPECT_EQ(f->B_Print->Enabled, c.imprime);
    EXPECT_EQ(f->Imprime1->Enabled, c.imprime);
    f->Free();
  }
}

// One row of the filter dialog, in the field order AppendRecord uses below. Values are text as
// typed, even for numbers, and stay empty when the operator needs none.
struct Criterio {
  std::string conector, campo, operador, valor1, valor2;
};

TEST(TF_FiltroGlobal2, CriteriaTurnIntoRows) {
  struct Caso {
    std::vector<Criterio> criterios;
    std::vector<int> codigos;
  } casos[] = {
      {{{"E", "NOME_EMPRESA", "CONTENDO", "Filial", ""}}, {2}},
      {{{"E", "CODIGO_EMPRESA", "MAIOR", "1", ""}}, {2, 3}},
      {{{"OU", "UF", "IGUAL", "MT", ""}, {"OU", "CODIGO_EMPRESA", "IGUAL", "1", ""}}, {1, 2}},
      {{{"E", "NOME_EMPRESA", "IGUAL", "Frigo O'Brien", ""}}, {3}},
      {{{"E", "NOME_EMPRESA", "INICIADO", "x' OR '1'='1", ""}}, {}},
      {{{"E", "CODIGO_EMPRESA", "ENTRE", "2", "3"}}, {2, 3}},
      {{{"E", "CODIGO_EMPRESA", "DENTRO", "1, '3'", ""}}, {1, 3}},
      {{{"E", "UF", "NULO", "", ""}}, {3}},
      {{}, {1, 2, 3}},
  };
  for (const Caso& c : casos) {
    BaseTelas b;
    // The third company has an apostrophe in its name and no UF, so it is the row NULO finds.
    // Values must be treated as data: "x' OR '1'='1" matches no row, whereas pasted into the
    // statement it could match them all.
    b.Db().Exec({"INSERT INTO KORDA_FIS.EMPRESA (CODIGO_EMPRESA, NOME_EMPRESA) VALUES (3, 'Frigo O''Brien')"});
    auto* f = ListaEmpresas();
    f->Show();
    for (const Criterio& k : c.criterios)
      f->Q_Criterio_Filtro2->AppendRecord({rtl::Variant(k.conector), rtl::Variant(k.campo), rtl::Variant(k.operador),
                                           rtl::Variant(k.valor1), rtl::Variant(k.valor2)});
    // The dialog runs inside the click below, so its script is set first.
    b.Usuario("expect-form TF_FiltroGlobal2\nclick B_OK\n");
    f->B_Filtro->Click();
    // With OU the criteria add up: UF equal to MT gives company 2, code equal to 1 gives company
    // 1, and the list shows {1, 2}.
    EXPECT_EQ(Codigos(f->MainTable), c.codigos) << (c.criterios.empty() ? "" : c.criterios[0].valor1);
    // The order lines survive every filter.
    EXPECT_EQ(f->MainTable.SQL[f->MainTable.SQL.Count() - 1], "ORDER BY \"CODIGO_EMPRESA\"");
    // An accepted filter keeps its criteria in the list form, ready for the next time the dialog
    // opens.
    EXPECT_EQ(f->Q_Criterio_Filtro2->RecordCount(), static_cast<int>(c.criterios.size()));
    f->Free();
  }
}

TEST(TF_FiltroGlobal2, BadValueKeepsTheStatementAndCancelChangesNothing) {
  BaseTelas b;
  auto* f = ListaEmpresas();
  f->Show();
  std::string antes = f->MainTable.SQL.Text();
  // The field is numeric, so "abc" cannot be compared with it and the criterion is refused.
  f->Q_Criterio_Filtro2->AppendRecord({rtl::Variant("E"), rtl::Variant("CODIGO_EMPRESA"), rtl::Variant("MAIOR"),
                                       rtl::Variant("abc"), rtl::Variant("")});
  b.Usuario("click B_OK\nexpect-message \"Erro no Critério de Seleção!\"\nanswer OK\n");
  f->B_Filtro->Click();
  EXPECT_EQ(f->MainTable.SQL.Text(), antes);
  EXPECT_TRUE(f->MainTable.Active());
  EXPECT_EQ(f->MainTable.RecordCount(), 2);
  // The refused criteria are not kept; a field the query does not have is refused the same way.
  EXPECT_EQ(f->Q_Criterio_Filtro2->RecordCount(), 1);
  f->Q_Criterio_Filtro2->Edit();
  f->Q_Criterio_Filtro2->FieldByName("CAMPO")->SetValue(rtl::Variant("\"X\" FROM DUAL --"));
  // The value is made valid, so this second refusal can only come from the field name.
  f->Q_Criterio_Filtro2->FieldByName("VALOR1")->SetValue(rtl::Variant("1"));
  f->Q_Criterio_Filtro2->Post();
  b.Usuario("click B_OK\nexpect-message \"Erro no Critério de Seleção!\"\nanswer OK\n");
  f->B_Filtro->Click();
  EXPECT_EQ(f->MainTable.SQL.Text(), antes);
  // The bad criterion is still in place here, yet cancelling must neither report it nor touch the
  // statement.
  b.Usuario("click B_Cancela\n");
  f->B_Filtro->Click();
  EXPECT_EQ(f->MainTable.SQL.Text(), antes);
  f->Free();
}

TEST(TF_FiltroGlobal2, DateBetweenIsTwoToDateCallsAndABadDateAbandons) {
  BaseTelas b;
  // One row in January and one in February, so a range covering January must leave exactly the
  // first.
  b.Db().Exec(
      {"INSERT INTO KORDA_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, DATA, CHAVE) VALUES (1, "
       "TO_DATE('15/01/2024', 'DD/MM/YYYY'), 'A')",
       "INSERT INTO KORDA_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, DATA, CHAVE) VALUES (1, "
       "TO_DATE('15/02/2024', 'DD/MM/YYYY'), 'B')"});
  db::TQuery q("Data_Base");
  q.SQL.Add("select chave, data from korda_fis.inconsistencia_contabilizacao");
  q.Open();
  auto* f = ui::Create<C_FiltroGlobal2::TF_FiltroGlobal2>(ui::Application());
  f->Q_Criterio->AppendRecord({rtl::Variant("E"), rtl::Variant("DATA"), rtl::Variant("ENTRE"),
                               rtl::Variant("01/01/2024"), rtl::Variant("31/01/2024")});
  b.Usuario("click B_OK\n");
  f->Filtro(q);
  EXPECT_TRUE(f->OK);
  // The dates travel as parameters and only their names enter the statement. This query has no
  // ordering lines, so the condition is its last line.
  EXPECT_EQ(q.SQL[q.SQL.Count() - 1],
            "  \"DATA\" BETWEEN TO_DATE(:FILTRO_1, 'DD-MM-YYYY') AND TO_DATE(:FILTRO_2, 'DD-MM-YYYY')");
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("CHAVE")->AsString(), "A");
  // Taken with the valid filter already applied: the refusal below has to keep that earlier
  // filter, not go back to the unfiltered query.
  std::string antes = q.SQL.Text();
  f->Q_Criterio->Edit();
  // January has no day 32, so the text has the right shape but is no date. OK was true from the
  // first run and must turn false.
  f->Q_Criterio->FieldByName("VALOR1")->SetValue(rtl::Variant("32/01/2024"));
  f->Q_Criterio->Post();
  b.Usuario("click B_OK\nexpect-contains \"Formato válido : DD/MM/AAAA\"\nanswer OK\n");
  f->Filtro(q);
  EXPECT_FALSE(f->OK);
  EXPECT_EQ(q.SQL.Text(), antes);
  f->Free();
}

// Returns the text of the PDF and reports through paisagem whether its page is A4 on its side,
// with the width of about 842 points given first. Error output is discarded, so a failed command
// leaves an empty text and the searches in the test fail.
std::string PdfTexto(const std::string& pdf, bool& paisagem) {
  std::string out = test_support::RunCommand("pdftotext -layout '" + pdf + "' - 2>/dev/null").out;
  std::string info = test_support::RunCommand("pdfinfo '" + pdf + "' 2>/dev/null").out;
  paisagem = info.find("841.89 x 595.276") != std::string::npos || info.find("842 x 595") != std::string::npos;
  return out;
}

TEST(TF_Listagem5, ListingHoldsTheGridRowsAndTurnsLandscapeWhenColumnsNeedIt) {
  // The column widths add up to 60 plus twice largura: 360 fits upright, 860 needs landscape, and
  // 1260 is too wide even for that, so the last column is left out.
  struct Caso {
    int largura;
    bool paisagem;
    bool ultimaColuna;
  } casos[] = {{150, false, true}, {400, true, true}, {600, true, false}};
  auto dir = std::filesystem::temp_directory_path() / ("forms_listagem_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  for (const Caso& c : casos) {
    BaseTelas b;
    auto* f = ListaEmpresas();
    f->Show();
    auto* grid = Componentes::Novo<ui::TDBGrid>(f, "cxGrid", f);
    grid->SetDataSource(&f->DS_MainTable);
    grid->AddColumn("CODIGO_EMPRESA", "Código")->Width = 60;
    grid->AddColumn("NOME_EMPRESA", "Nome")->Width = c.largura;
    grid->AddColumn("UF", "UF")->Width = c.largura;
    auto* rel = ui::Create<U_Listagem5::TF_Listagem5>(ui::Application());
    // The report is built from the grid's columns, so they have to be added and given their widths
    // beforehand.
    rel->CriaRelatorio(*grid);
    rel->Controle("QRLabel1")->Caption = f->TextoListagem() + f->Caption;
    std::string pdf = (dir / ("l" + std::to_string(c.largura) + ".pdf")).string();
    rel->RenderPdf(pdf);
    bool paisagem = false;
    std::string texto = PdfTexto(pdf, paisagem);
    SCOPED_TRACE(c.largura);
    EXPECT_EQ(paisagem, c.paisagem);
    EXPECT_NE(texto.find("Listagem Empresas"), std::string::npos) << texto;
    EXPECT_NE(texto.find("Frigo Demo"), std::string::npos) << texto;
    EXPECT_NE(texto.find("Frigo Filial"), std::string::npos);
    // The state code appears only under UF, the last column, so its presence tells whether that
    // column was printed.
    EXPECT_EQ(texto.find("MS") != std::string::npos, c.ultimaColuna) << texto;
    // The report goes before the form that owns the grid it was built from.
    rel->Free();
    f->Free();
  }
  std::filesystem::remove_all(dir);
}

}  // namespace

// The record editor base: saving in a transaction, the save question (also on the first record of
// an empty list) and read-only mode.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "BaseForms.h"
#include "forms/C_DetailGrid5.h"
#include "forms/C_Form.h"
#include "forms/C_Form5.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DBCtrls.h"

namespace {

// A record editor over a query with cached updates: edits stay in memory until a save runs the
// statements in upd, so a test can provoke a refusal by changing those statements. Declare it
// after BaseTelas, because the constructor already opens the query on the fixture's database;
// destruction in reverse order then frees the form while that database still exists.
struct Editor {
  db::TQuery q{"Data_Base"};
  db::TUpdateSQL upd;
  C_DetailGrid5::TF_DetailGrid5* f;
  explicit Editor(const std::string& onde = "") {
    // The text is appended as it stands, so a condition must bring its own leading space, as in "
    // where codigo_empresa > 100".
    q.SQL.Add("select codigo_empresa, nome_empresa from korda_fis.empresa" + onde);
    q.CachedUpdates = true;
    q.UpdateObject = &upd;
    upd.InsertSQL.Add(
        "insert into korda_fis.empresa (codigo_empresa, nome_empresa) values (:codigo_empresa, :nome_empresa)");
    // The old_ parameter carries the key as it was read, so the row is found even when the key
    // itself was edited.
    upd.ModifySQL.Add(
        "update korda_fis.empresa set nome_empresa = :nome_empresa where codigo_empresa = :old_codigo_empresa");
    q.Open();
    f = ui::Create<C_DetailGrid5::TF_DetailGrid5>(ui::Application());
    f->SetName("TESTE");  // the screen whose rights the fixture sets
  }
  // This body runs before the members are destroyed, so the form goes while the query it works on
  // is still alive.
  ~Editor() { f->Free(); }
};

TEST(TF_DetailGrid5, RefusedSaveRollsBackAndStaysInEditWithTheTypedValues) {
  BaseTelas b;
  Editor e;
  e.f->MainTable = &e.q;
  e.q.Insert();
  e.q.FieldByName("CODIGO_EMPRESA")->SetValue(rtl::Variant(1));  // already there: the database refuses it
  e.q.FieldByName("NOME_EMPRESA")->SetValue(rtl::Variant("Duplicada"));
  // Grava is called directly, without a script, so the refusal comes out as an exception the test
  // can catch.
  EXPECT_ANY_THROW(e.f->Grava());
  EXPECT_TRUE(e.q.State() == data::dsEdit || e.q.State() == data::dsInsert);
  EXPECT_EQ(e.q.FieldByName("NOME_EMPRESA")->AsString(), "Duplicada");
  EXPECT_FALSE(e.q.Database().InTransaction());
  EXPECT_EQ(b.Db().Scalar("select count(*) from korda_fis.empresa where nome_empresa = 'Duplicada'").AsInteger(), 0);
  // Fixed, the same record saves.
  e.q.FieldByName("CODIGO_EMPRESA")->SetValue(rtl::Variant(7));
  // Only the code changed, from 1 to 7; the name is still the one typed before the refusal, which
  // shows that nothing had to be entered again.
  e.f->Grava();
  EXPECT_EQ(e.q.State(), data::dsBrowse);
  EXPECT_FALSE(e.q.UpdatesPending());
  EXPECT_EQ(b.Db().Scalar("select nome_empresa from korda_fis.empresa where codigo_empresa = 7").AsString(),
            "Duplicada");
}

TEST(TF_DetailGrid5, ScriptedSaveRefusedKeepsTheFormOpen) {
  BaseTelas b;
  Editor e;
  auto* nome = Componentes::Novo<ui::TDBEdit>(e.f, "E_Nome", e.f);
  data::TDataSource ds(&e.q);
  nome->SetDataSource(&ds);
  nome->SetDataField("NOME_EMPRESA");
  e.q.Locate("CODIGO_EMPRESA", rtl::Variant(1));
  // The replacement statement sets the key to null, so the database refuses the save whatever name
  // the user typed.
  e.upd.ModifySQL.Clear();
  e.upd.ModifySQL.Add("update korda_fis.empresa set codigo_empresa = null where codigo_empresa = :old_codigo_empresa");
  // Save refused: the error shows, the form stays; then the user leaves and answers No to the question.
  b.Usuario(
      "type E_Nome \"Outro nome\"\nclick B_Grava\nexpect-contains \"cannot insert NULL\"\nanswer OK\n"
      "expect-value E_Nome \"Outro nome\"\nkey Esc\nexpect-message \"Dados alterados. Deseja gravar o registro?\"\n"
      "answer Não\n");
  // The form opens, plays the script and closes inside this call, so the script has to be in place
  // before it.
  e.f->AlteraRegistro(e.q);
  EXPECT_TRUE(b.Driver().Finished());
  // The edit belongs to the form, which outlives the local ds; it is detached here so that it does
  // not keep a pointer to a destroyed data source.
  nome->SetDataSource(nullptr);
  EXPECT_EQ(b.Db().Scalar("select nome_empresa from korda_fis.empresa where codigo_empresa = 1").AsString(),
            "Frigo Demo");
}

// The first record typed into a list without rows and left with "&Sair" is asked about as any
// other: "Sim" stores it, "Não" drops it (it was dropped without a question).
TEST(TF_DetailGrid5, FirstRecordOfAnEmptyListIsAskedAboutOnLeaving) {
  struct Caso {
    const char* resposta;
    int gravados;
  } casos[] = {{"Sim", 1}, {"Não", 0}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.resposta);
    BaseTelas b;
    // No company has a code above 100, so the list opens empty, while the 101 typed below would
    // satisfy the condition.
    Editor e(" where codigo_empresa > 100");
    ASSERT_TRUE(e.q.IsEmpty());
    data::TDataSource ds(&e.q);
    std::vector<ui::TDBEdit*> edits;
    for (auto [nome, campo] : {std::pair{"E_Codigo", "CODIGO_EMPRESA"}, std::pair{"E_Nome", "NOME_EMPRESA"}}) {
      auto* edit = Componentes::Novo<ui::TDBEdit>(e.f, nome, e.f);
      edit->SetDataSource(&ds);
      edit->SetDataField(campo);
      edits.push_back(edit);
    }
    // Both cases play the same steps and differ only in the last answer, so the stored row count
    // depends on that answer alone.
    b.Usuario(std::string("type E_Codigo 101\ntype E_Nome \"Nova empresa\"\nclick B_Sair\n"
                          "expect-message \"Dados alterados. Deseja gravar o registro?\"\nanswer ") +
              c.resposta + "\n");
    e.f->NovoRegistro(e.q);
    EXPECT_TRUE(b.Driver().Finished());
    for (ui::TDBEdit* edit : edits) edit->SetDataSource(nullptr);
    EXPECT_EQ(b.Db().Scalar("select count(*) from korda_fis.empresa where codigo_empresa = 101").AsInteger(),
              c.gravados);
    // Stored or dropped, the record must not leave the query in insert state.
    EXPECT_EQ(e.q.State(), data::dsBrowse);
  }
}

TEST(TF_DetailGrid5, DeleteAsksUnlessToldAndNoDoesNothing) {
  // With pergunta false no question appears and retorno stands in for the answer: 6 deletes,
  // leaving 1 of the 2 companies, and 0 leaves both. With pergunta true the script's answer
  // decides, although retorno is 0 in both cases.
  struct Caso {
    bool pergunta;
    int retorno;
    std::string script;
    int restantes;
  } casos[] = {{true, 0, "answer Não\n", 2}, {true, 0, "answer Sim\n", 1}, {false, 6, "", 1}, {false, 0, "", 2}};
  for (const Caso& c : casos) {
    BaseTelas b;
    Editor e;
    // The shared editor has no delete statement, so this test supplies one before anything can be
    // deleted.
    e.upd.DeleteSQL.Add("delete from korda_fis.empresa where codigo_empresa = :old_codigo_empresa");
    e.q.Locate("CODIGO_EMPRESA", rtl::Variant(2));
    b.Usuario(c.script);
    e.f->ExcluiRegistro(e.q, c.pergunta, c.retorno);
    EXPECT_EQ(b.Db().Scalar("select count(*) from korda_fis.empresa").AsInteger(), c.restantes);
  }
}

TEST(TF_DetailGrid5, ReadOnlyModeRoundTripAlsoAfterTwoEntries) {
  BaseTelas b;
  Editor e;
  auto* grade = Componentes::Novo<ui::TDBGrid>(e.f, "Grade", e.f);
  e.f->Grava1->Enabled = false;  // a state of the descendant's own, to be given back as it was
  // Only update is denied. B_Novo must still be disabled below, so read-only mode closes the whole
  // editor and not just the denied action.
  b.Nega(false, true, false);
  e.f->AlteraRegistro(e.q);
  // The second entry finds the controls already disabled. If it saved those states over the first
  // ones, the way back would leave B_Novo and B_Grava disabled.
  e.f->AlteraRegistro(e.q);
  EXPECT_FALSE(e.f->B_Novo->Enabled);
  EXPECT_FALSE(e.f->B_Grava->Enabled);
  EXPECT_TRUE(e.f->B_Sair->Enabled);
  EXPECT_FALSE(e.f->Novo1->Enabled);
  EXPECT_TRUE(e.f->Sair1->Enabled);
  EXPECT_TRUE(grade->ReadOnly);
  EXPECT_NE(e.q.State(), data::dsEdit);
  b.Nega(false, false, false);
  b.Usuario("");
  // With the rights given back, this entry leaves read-only mode and restores the saved states;
  // the empty script has no steps to play.
  e.f->NovoRegistro(e.q);
  EXPECT_TRUE(e.f->B_Novo->Enabled);
  EXPECT_TRUE(e.f->B_Grava->Enabled);
  EXPECT_TRUE(e.f->Novo1->Enabled);
  EXPECT_FALSE(e.f->Grava1->Enabled);
  EXPECT_FALSE(grade->ReadOnly);
  // Restoring uses up the saved states; leftovers would be applied again on a later round trip.
  EXPECT_EQ(e.f->SavedObjectsCount(), 0);
  EXPECT_TRUE(static_cast<bool>(e.f->OnShow));
}

TEST(BaseForms, EnterKeyRule) {
  BaseTelas b;
  auto* f5 = ui::Create<C_Form5::TF_Single_Form5>(ui::Application());
  auto* f = ui::Create<C_Form::TF_Single_Form>(ui::Application());
  for (ui::TForm* form : std::vector<ui::TForm*>{f5, f}) {
    auto* e1 = Componentes::Novo<ui::TEdit>(form, "E1", form);
    auto* m = Componentes::Novo<ui::TMemo>(form, "M1", form);
    auto* g = Componentes::Novo<ui::TDBGrid>(form, "G1", form);
    auto* e2 = Componentes::Novo<ui::TEdit>(form, "E2", form);
    // Enter follows the tab order, so it is set explicitly: from E1 the next control is the memo.
    e1->TabOrder = 1, m->TabOrder = 2, g->TabOrder = 3, e2->TabOrder = 4;
    g->AddColumn("A");
    g->AddColumn("B");
    form->Show();
    form->ActiveControl = e1;
    // KeyPress takes the key by reference; a 0 afterwards means the form consumed it.
    char k = 13;
    form->KeyPress(k);
    EXPECT_EQ(k, 0);
    EXPECT_EQ(form->ActiveControl, m);
    // The previous call zeroed k, so it is set again before each press.
    k = 13;
    form->KeyPress(k);
    // Memos keep Enter on the newer forms only.
    EXPECT_EQ(form->ActiveControl == m, form == f5);
    form->ActiveControl = g;
    // The grid has two columns, so index 1 is the last: Enter wraps to 0, focus stays in the grid
    // and the key is passed on as 13.
    g->SelectedIndex = 1;
    k = 13;
    form->KeyPress(k);
    EXPECT_EQ(k, 13);
    EXPECT_EQ(g->SelectedIndex, 0);
    EXPECT_EQ(form->ActiveControl, g);
  }
  b.Usuario("key Esc\n");
  // The loop left f5 visible, so it is hidden before being shown modally; Esc then has to close
  // it.
  f5->Hide();
  f5->ShowModal();
  EXPECT_FALSE(f5->Visible);
  f5->Free();
  f->Free();
}

}  // namespace

/*
 * Runs a modal editor over a query that belongs to the caller. The protocol calls point MainTable
 * at that query, set its state and show the form; the button and close handlers then work on it
 * through ExecutaOnExit, Grava and Cancela. Read-only mode spans several calls: AlteraRegistro
 * only requests it, the form's activation records and switches off the controls, and the next
 * NovoRegistro gives the recorded states back.
 */
#include "forms/C_DetailGrid5.h"

#include "forms/Direitos.h"
#include "forms/OrdenaTitulo.h"
#include "forms/RegraEnter.h"
#include "frame/DataModule_Library.h"
#include "frame/U_KORDA.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Dialogs.h"

namespace C_DetailGrid5 {

namespace {

bool EmEdicao(const db::TQuery* q) { return q && (q->State() == data::dsEdit || q->State() == data::dsInsert); }

}  // namespace

TF_DetailGrid5::TF_DetailGrid5(ui::TComponent* AOwner) : ui::TForm(AOwner) {
  Caption = "F_DetailGrid5";
  BorderStyle = ui::TFormBorderStyle::bsSingle;
  Position = ui::TPosition::poScreenCenter;
  KeyPreview = true;
  Monta(this, this);
  B_Novo = Componentes::Botao(this, "B_Novo", "&Novo", "Gravar e inserir um registro", ToolBar1);
  B_Grava = Componentes::Botao(this, "B_Grava", "&Grava", "Gravar e fechar a tela", ToolBar1);
  B_Sair = Componentes::Botao(this, "B_Sair", "&Sair", "Fechar a janela", ToolBar1);
  PopupMenu1 = Componentes::Novo<ui::TPopupMenu>(this, "PopupMenu1");
  Novo1 = Componentes::Item(this, PopupMenu1, "Novo1", "&Novo", "Ins");
  Grava1 = Componentes::Item(this, PopupMenu1, "Grava1", "&Grava", "Ctrl+S");
  N1 = Componentes::Item(this, PopupMenu1, "N1", "-");
  Sair1 = Componentes::Item(this, PopupMenu1, "Sair1", "&Sair", "Esc");
  PopupMenu = PopupMenu1;
  PopupMenu2 = Componentes::Novo<ui::TPopupMenu>(this, "PopupMenu2");
  Adiciona1 = Componentes::Item(this, PopupMenu2, "Adiciona1", "&Adiciona", "Ins");
  Modifica1 = Componentes::Item(this, PopupMenu2, "Modifica1", "&Modifica", "Enter");
  Exclui1 = Componentes::Item(this, PopupMenu2, "Exclui1", "&Exclui", "Ctrl+Del");

  B_Novo->OnClick = [this](ui::TComponent* s) { B_NovoClick(s); };
  B_Grava->OnClick = [this](ui::TComponent* s) { B_GravaClick(s); };
  B_Sair->OnClick = [this](ui::TComponent* s) { B_SairClick(s); };
  // The menu items click the buttons instead of calling the handlers, so a new OnClick on a button
  // also changes its menu item.
  Novo1->OnClick = [this](ui::TComponent*) { B_Novo->Click(); };
  Grava1->OnClick = [this](ui::TComponent*) { B_Grava->Click(); };
  Sair1->OnClick = [this](ui::TComponent*) { B_Sair->Click(); };
  OnCreate = [this](ui::TComponent* s) { FormCreate(s); };
  OnShow = [this](ui::TComponent* s) { FormShow(s); };
  OnActivate = [this](ui::TComponent* s) { FormActivate(s); };
  OnClose = [this](ui::TComponent* s, ui::TCloseAction& a) { FormClose(s, a); };
  OnKeyPress = [this](ui::TComponent* s, char& k) { FormKeyPress(s, k); };
}

std::string TF_DetailGrid5::Texto(const std::string& id) const {
  static const char* const ids0[] = {"Deseja excluir registro?", "Desea borrar el registro?", "Do you delete record?"};
  static const char* const ids1[] = {"Dados alterados. Deseja gravar o registro?", "Desea gravar el registro?",
                                     "Do you save record?"};
  // Languages count from 1 and the arrays from 0: language 3 reads index 2, while 0, 4 or a
  // missing data module fall back to index 0. An id other than "IDS_0" gives the save question.
  int lang = DataModule_Library ? DataModule_Library->siLangDispatcher_Main.ActiveLanguage : 1;
  if (lang < 1 || lang > 3) lang = 1;
  return id == "IDS_0" ? ids0[lang - 1] : ids1[lang - 1];
}

void TF_DetailGrid5::LeDireitos() {
  // The rights are looked up by the form's component name, so renaming a form changes which rights
  // it reads.
  Direitos::TDireitos d = Direitos::Le(Name());
  NO_Insert = d.NO_Insert;
  NO_Update = d.NO_Update;
  NO_Delete = d.NO_Delete;
}

void TF_DetailGrid5::NovoRegistro(db::TQuery& MTable) {
  LeDireitos();
  // An earlier AlteraRegistro may have left the controls switched off; a new record needs them
  // back.
  DesfazSomenteLeitura();
  MainTable = &MTable;
  MTable.Insert();
  ShowModal();
  // A record still in edit or insert state after the modal loop was not saved, so it is dropped.
  // After a successful Grava the state is neither, and nothing is cancelled.
  if (EmEdicao(&MTable)) MTable.Cancel();
}

void TF_DetailGrid5::AlteraRegistro(db::TQuery& MTable) {
  LeDireitos();
  // Read-only mode keeps the OnShow handler in entry 0 and empties the property; this showing
  // needs it again.
  if (!OnShow && !SavedObjects.empty()) OnShow = SavedObjects[0].OnShow;
  // This is only a request: FormActivate carries it out once the form is up.
  SaveObjectsNow = NO_Update;
  MainTable = &MTable;
  MTable.Edit();
  ShowModal();
  if (EmEdicao(&MTable)) MTable.Cancel();
}

void TF_DetailGrid5::ExcluiRegistro(db::TQuery& MTable, bool Pergunta, int Retorno) {
  // The answer replaces the caller's Retorno. Without the question Retorno decides alone: 6
  // deletes at once, another value returns before MainTable is touched.
  if (Pergunta) Retorno = ui::MessageDlg(Texto("IDS_0"), ui::TMsgDlgType::mtConfirmation, ui::mbYesNo);
  if (Retorno != ui::mrYes) return;
  MainTable = &MTable;
  db::TDatabase& base = MainTable->Database();
  // A transaction that is already open is joined, but the commit or rollback below ends it,
  // whoever started it.
  if (!base.InTransaction()) base.StartTransaction();
  try {
    MainTable->Delete();
    MainTable->ApplyUpdates();
    // Runs inside the try, so an exception from the handler undoes the delete as well.
    if (OnCommit) OnCommit(1);
    if (base.InTransaction()) base.Commit();
  } catch (...) {
    if (base.InTransaction()) base.Rollback();
    // The rollback restores only the database; this brings the deleted record back into the
    // query's cache.
    Cancela();
    throw;
  }
  // The cached updates are cleared only after the commit, because a failure before it still needs
  // them for Cancela.
  MainTable->CommitUpdates();
}

void TF_DetailGrid5::ConsultaRegistro(db::TQuery& MTable) {
  MainTable = &MTable;
  // The states are kept in locals, apart from SavedObjects, and put back on both exits. Buttons
  // that read-only mode had already switched off therefore stay off.
  bool grava = B_Grava->Enabled, novo = B_Novo->Enabled, grava1 = Grava1->Enabled, novo1 = Novo1->Enabled;
  B_Grava->Enabled = B_Novo->Enabled = Grava1->Enabled = Novo1->Enabled = false;
  try {
    ShowModal();
  } catch (...) {
    B_Grava->Enabled = grava, B_Novo->Enabled = novo, Grava1->Enabled = grava1, Novo1->Enabled = novo1;
    throw;
  }
  B_Grava->Enabled = grava, B_Novo->Enabled = novo, Grava1->Enabled = grava1, Novo1->Enabled = novo1;
}

void TF_DetailGrid5::Novo() { MainTable->Insert(); }

void TF_DetailGrid5::Altera() { MainTable->Edit(); }

void TF_DetailGrid5::Grava() {
  db::TDatabase& base = MainTable->Database();
  if (!base.InTransaction()) base.StartTransaction();
  try {
    // The record may already be posted with its update still cached; then only the apply is
    // needed.
    if (EmEdicao(MainTable)) MainTable->Post();
    MainTable->ApplyUpdates();
    if (OnCommit) OnCommit(0);
    if (base.InTransaction()) base.Commit();
  } catch (...) {
    if (base.InTransaction()) base.Rollback();
    // Unlike a failed delete, a failed save keeps the cached updates, so the user can correct the
    // values and save again.
    MainTable->Edit();
    throw;
  }
  MainTable->CommitUpdates();
  // The caller's list shows the record as the database holds it now (with what other sessions
  // saved in the columns this user left alone), so that opening it again shows what was saved and
  // a next change of any column is measured against it. The record is saved either way: a refresh
  // that fails leaves it as it was posted.
  try {
    MainTable->RefreshRecord();
  } catch (const std::exception&) {
  }
}

void TF_DetailGrid5::Cancela() { MainTable->CancelUpdates(); }

// The exit handler is detached, the focus is given up so the text reaches the field, and then the
// handler is called by hand. Its exception thus reaches the caller and stops a save that would
// follow. Controls other than TDBEdit keep their handler attached, and saida stays empty for them.
void TF_DetailGrid5::ExecutaOnExit() {
  ui::TControl* ativo = ActiveControl;
  ui::TNotifyEvent saida;
  auto* edit = dynamic_cast<ui::TDBEdit*>(ativo);
  if (edit) {
    saida = edit->OnExit;
    edit->OnExit = nullptr;
  }
  // Used on both paths, so a raising handler is still reattached. CanFocus is asked because the
  // exit logic may have disabled the control.
  auto devolve = [&] {
    if (edit) edit->OnExit = saida;
    if (ativo && ativo->CanFocus()) ActiveControl = ativo;
  };
  try {
    // The edit gives up the focus: its text reaches the field, without its exit handler.
    if (ativo) FocusControl(nullptr);
    ActiveControl = nullptr;
    if (saida) saida(ativo);
  } catch (...) {
    devolve();
    throw;
  }
  devolve();
}

void TF_DetailGrid5::CliqueTitulo(ui::TDBGridColumn* Column, ui::TDBGrid& grid) {
  auto* q = dynamic_cast<db::TQuery*>(grid.DataSet());
  if (!q || !Column) return;
  OrdenaTitulo::Ordena(*q, Column->FieldName, OrdenaTitulo::TesteWhere::MarcadorOrderBy);
}

void TF_DetailGrid5::B_NovoClick(ui::TComponent* Sender) {
  // The order matters: an exception from the exit logic prevents the save, and one from the save
  // prevents the insert, so the current record stays on screen.
  ExecutaOnExit();
  Grava();
  Novo();
  // Repeats the show logic for the new record; with the default handler the focus returns to the
  // first field.
  if (OnShow) OnShow(Sender);
}

void TF_DetailGrid5::B_GravaClick(ui::TComponent*) {
  ExecutaOnExit();
  Grava();
  // Reached only when the save did not raise; otherwise the form stays open on the record.
  Close();
}

void TF_DetailGrid5::B_SairClick(ui::TComponent*) { Close(); }

void TF_DetailGrid5::FormCreate(ui::TComponent*) {
  // Replaces an OnCommit assigned before this handler runs; assign it afterwards.
  OnCommit = [](int) {};
  FirstTabField = ActiveControl;
}

void TF_DetailGrid5::FormShow(ui::TComponent*) {
  if (FirstTabField && FirstTabField->CanFocus()) FirstTabField->SetFocus();
}

void TF_DetailGrid5::FormActivate(ui::TComponent*) {
  // EntraSomenteLeitura clears the flag, so later activations in the same showing do nothing.
  if (SaveObjectsNow) EntraSomenteLeitura();
}

void TF_DetailGrid5::EntraSomenteLeitura() {
  // A second entry before NovoRegistro keeps the states recorded at the first one: those are the
  // states to give back, the current ones are already switched off.
  bool jaGravado = !SavedObjects.empty();
  if (!jaGravado) {
    // Entry 0 has no component, only the handler; the restoring loop relies on this position.
    SavedObjects.push_back(TSavedObject{nullptr, "", false, false, OnShow});
  } else if (OnShow) {
    // A handler handed back or newly assigned since the first entry becomes the one to restore.
    SavedObjects[0].OnShow = OnShow;
  }
  OnShow = nullptr;
  // Checked for each control, so one created after the first entry is still recorded, while known
  // ones keep their first state.
  auto gravado = [&](ui::TComponent* c) {
    for (const TSavedObject& s : SavedObjects)
      if (s.SavedObject == c) return true;
    return false;
  };
  for (int i = 0; i < ComponentCount(); ++i) {
    ui::TComponent* c = Components(i);
    std::string classe = c->ClassName();
    // The exact class name selects the control and justifies the static cast; a subclass reporting
    // another name is left alone. B_Sair and Sair1 stay enabled so the user can leave.
    if (classe == "TSpeedButton" && c != B_Sair) {
      auto* b = static_cast<ui::TSpeedButton*>(c);
      if (!gravado(c)) SavedObjects.push_back(TSavedObject{c, classe, b->Enabled, false, {}});
      b->Enabled = false;
    } else if (classe == "TMenuItem" && c != Sair1) {
      auto* m = static_cast<ui::TMenuItem*>(c);
      if (!gravado(c)) SavedObjects.push_back(TSavedObject{c, classe, m->Enabled, false, {}});
      m->Enabled = false;
    } else if (classe == "TDBGrid") {
      auto* g = static_cast<ui::TDBGrid*>(c);
      // A grid is made read-only and not disabled, so its rows can still be browsed; its Enabled
      // field here is unused.
      if (!gravado(c)) SavedObjects.push_back(TSavedObject{c, classe, false, g->ReadOnly, {}});
      g->ReadOnly = true;
    }
  }
  SaveObjectsNow = false;
}

void TF_DetailGrid5::DesfazSomenteLeitura() {
  if (SavedObjects.empty()) return;
  OnShow = SavedObjects[0].OnShow;
  // Starts at 1 to skip the handler entry. The recorded controls must still exist at this point.
  for (std::size_t i = 1; i < SavedObjects.size(); ++i) {
    const TSavedObject& s = SavedObjects[i];
    if (s.SavedClass == "TSpeedButton") static_cast<ui::TSpeedButton*>(s.SavedObject)->Enabled = s.Enabled;
    else if (s.SavedClass == "TMenuItem") static_cast<ui::TMenuItem*>(s.SavedObject)->Enabled = s.Enabled;
    else if (s.SavedClass == "TDBGrid") static_cast<ui::TDBGrid*>(s.SavedObject)->ReadOnly = s.ReadOnly;
  }
  // An empty list marks the mode as off, so the next entry records fresh states.
  SavedObjects.clear();
  SaveObjectsNow = false;
}

void TF_DetailGrid5::FormClose(ui::TComponent*, ui::TCloseAction& Action) {
  // Without the update right no question is asked; a record left in edit state is cancelled by the
  // protocol call after ShowModal.
  if (!MainTable || NO_Update) return;
  // Text still being typed must reach the field first, or the change test below would miss it.
  if (EmEdicao(MainTable)) ExecutaOnExit();
  if (MainTable->CachedUpdates && (MainTable->UpdatesPending() || U_KORDA::DataSetModificado(MainTable))) {
    int r = ui::MessageDlg(Texto("IDS_1"), ui::TMsgDlgType::mtConfirmation, ui::mbYesNoCancel);
    if (r == ui::mrYes) {
      // A refused save keeps the form open; the failure still reaches the error window.
      try {
        Grava();
      } catch (const ui::EUiScriptError&) {
        throw;
      } catch (const std::exception& e) {
        Action = ui::TCloseAction::caNone;
        ui::Application()->HandleException(this, e);
      }
    } else if (r == ui::mrNo) {
      Cancela();
    } else {
      // Cancelling the question keeps the form open with the changes untouched.
      Action = ui::TCloseAction::caNone;
    }
  }
}

void TF_DetailGrid5::FormKeyPress(ui::TComponent*, char& Key) { RegraEnter::Aplica(*this, Key, {true, false}); }

}  // namespace C_DetailGrid5

/*
 * Runs a list screen around MainTable: the constructor builds the bar and menu and binds the
 * handlers, showing the form reads the user's rights and opens the query, and each open, post or
 * delete recomputes which commands are enabled. The NO_ flags and the row state of MainTable drive
 * that one recomputation, so the rights must be loaded before the query opens. Filtering lends the
 * kept criteria to a dialog that rewrites MainTable, and printing hands Grid to a report form.
 * Closing the form drops the criteria, while MainTable stays open until the form is destroyed.
 */
#include "forms/C_EntryGrid5.h"

#include "forms/C_FiltroGlobal2.h"
#include "forms/Criterios.h"
#include "forms/Direitos.h"
#include "forms/OrdenaTitulo.h"
#include "forms/RegraEnter.h"
#include "forms/U_Listagem5.h"
#include "frame/DataModule_Library.h"
#include "frame/U_KORDA.h"

namespace C_EntryGrid5 {

TF_EntryGrid5::TF_EntryGrid5(ui::TComponent* AOwner) : ui::TForm(AOwner) {
  // Lets the form see keys before the focused control does; without it FormKeyPress would miss
  // what is typed inside the controls.
  KeyPreview = true;
  Position = ui::TPosition::poScreenCenter;
  Template_Panel1 = Componentes::Novo<ui::TPanel>(this, "Template_Panel1", this);
  Template_Panel1->Align = ui::TAlign::alTop;
  Template_Panel1->Height = 41;
  Monta(this, Template_Panel1);
  using Componentes::Botao;
  B_Novo = Botao(this, "B_Novo", "&Novo", "Cria um novo registro", ToolBar1);
  B_Altera = Botao(this, "B_Altera", "&Altera", "Altera o registro corrente", ToolBar1);
  B_Exclui = Botao(this, "B_Exclui", "&Exclui", "Exclui o registro corrente", ToolBar1);
  B_Localiza = Botao(this, "B_Localiza", "&Localiza", "Localiza um registro", ToolBar1);
  B_Pesquisa_Principal = Botao(this, "B_Pesquisa_Principal", "&Pesquisa", "Localiza um registro", ToolBar1);
  B_Pesquisa_Principal->Visible = false;
  B_Filtro = Botao(this, "B_Filtro", "&Filtro", "Filtra os dados", ToolBar1);
  B_Print = Botao(this, "B_Print", "&Imprime", "Imprime relatório de conferência", ToolBar1);
  B_Sair = Botao(this, "B_Sair", "&Sair", "Fechar a janela", ToolBar1);
  PopupMenu1 = Componentes::Novo<ui::TPopupMenu>(this, "PopupMenu1");
  using Componentes::Item;
  Novo1 = Item(this, PopupMenu1, "Novo1", "&Novo", "Ins");
  Altera1 = Item(this, PopupMenu1, "Altera1", "&Altera", "Alt+Enter");
  Exclui1 = Item(this, PopupMenu1, "Exclui1", "&Exclui", "Ctrl+Del");
  Item(this, PopupMenu1, "N1", "-");
  Filtro1 = Item(this, PopupMenu1, "Filtro1", "&Filtro", "Ctrl+F");
  Imprime1 = Item(this, PopupMenu1, "Imprime1", "&Imprime", "Ctrl+P");
  Item(this, PopupMenu1, "N2", "-");
  Sair1 = Item(this, PopupMenu1, "Sair1", "&Sair", "Alt+F4");
  PopupMenu = PopupMenu1;

  // Posted edits wait in the cache until updates are applied, and UPD_MainTable's statements are
  // what then write them.
  MainTable.CachedUpdates = true;
  MainTable.UpdateObject = &UPD_MainTable;
  DS_MainTable.SetDataSet(&MainTable);
  // All three events can change whether the list has rows: deleting the last one, for example,
  // must turn the row commands off.
  MainTable.AfterOpen = [this](data::TDataSet&) { Ativa_Desativa_Botoes(); };
  MainTable.AfterPost = [this](data::TDataSet&) { Ativa_Desativa_Botoes(); };
  MainTable.AfterDelete = [this](data::TDataSet&) { Ativa_Desativa_Botoes(); };
  Q_Criterio_Filtro2 = Criterios::Cria("Q_Criterio_Filtro2");
  Q_Criterio_Filtro2->Close();

  B_Altera->OnClick = [this](ui::TComponent* s) { B_AlteraClick(s); };
  B_Exclui->OnClick = [this](ui::TComponent* s) { B_ExcluiClick(s); };
  B_Localiza->OnClick = [this](ui::TComponent* s) { B_LocalizaClick(s); };
  B_Filtro->OnClick = [this](ui::TComponent* s) { B_FiltroClick(s); };
  B_Print->OnClick = [this](ui::TComponent* s) { B_PrintClick(s); };
  B_Sair->OnClick = [this](ui::TComponent* s) { B_SairClick(s); };
  // Menu items click the button instead of calling a handler, so a descendant that rebinds a
  // button's OnClick changes its menu item too.
  Novo1->OnClick = [this](ui::TComponent*) { B_Novo->Click(); };
  Altera1->OnClick = [this](ui::TComponent*) { B_Altera->Click(); };
  Exclui1->OnClick = [this](ui::TComponent*) { B_Exclui->Click(); };
  Filtro1->OnClick = [this](ui::TComponent*) { B_Filtro->Click(); };
  Imprime1->OnClick = [this](ui::TComponent*) { B_Print->Click(); };
  Sair1->OnClick = [this](ui::TComponent*) { B_Sair->Click(); };
  OnCreate = [this](ui::TComponent* s) { FormCreate(s); };
  OnShow = [this](ui::TComponent* s) { FormShow(s); };
  OnClose = [this](ui::TComponent* s, ui::TCloseAction& a) { FormClose(s, a); };
  OnDestroy = [this](ui::TComponent* s) { FormDestroy(s); };
  OnKeyPress = [this](ui::TComponent* s, char& k) { FormKeyPress(s, k); };
}

// MainTable is destroyed after this body, so its events are cut first and cannot call back into a
// form already being torn down.
TF_EntryGrid5::~TF_EntryGrid5() {
  MainTable.AfterOpen = nullptr;
  MainTable.AfterPost = nullptr;
  MainTable.AfterDelete = nullptr;
}

void TF_EntryGrid5::FormCreate(ui::TComponent*) { U_KORDA::LogAuditoriaLiberado = true; }

void TF_EntryGrid5::FormShow(ui::TComponent*) {
  Q_Criterio_Filtro2->Open();
  ui::Application()->ProcessMessages();
  // Rights are looked up by the form's name, so renaming a form changes which rights it gets. They
  // are read before MainTable.Open because AfterOpen already uses the flags.
  Direitos::TDireitos d = Direitos::Le(Name());
  NO_Insert = d.NO_Insert;
  NO_Update = d.NO_Update;
  NO_Delete = d.NO_Delete;
  MainTable.Open();
  Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::FormClose(ui::TComponent*, ui::TCloseAction&) { Q_Criterio_Filtro2->Close(); }

void TF_EntryGrid5::FormDestroy(ui::TComponent*) { MainTable.Close(); }

void TF_EntryGrid5::FormKeyPress(ui::TComponent*, char& Key) { RegraEnter::Aplica(*this, Key, {}); }

void TF_EntryGrid5::Ativa_Desativa_Botoes() {
  B_Novo->Enabled = !NO_Insert;
  // False for a closed query as well as an empty one, so the row commands stay off until there is
  // a row to act on.
  bool linhas = MainTable.Active() && !MainTable.IsEmpty();
  // A hidden button keeps the Enabled value it had, and its menu item copies that value below.
  if (B_Altera->Visible) B_Altera->Enabled = linhas;
  if (B_Print->Visible) B_Print->Enabled = linhas;
  if (B_Exclui->Visible) B_Exclui->Enabled = linhas && !NO_Delete;
  // Copied after the buttons are settled; moving these lines up would give the menu the previous
  // state.
  Novo1->Enabled = B_Novo->Enabled;
  Altera1->Enabled = B_Altera->Enabled;
  Exclui1->Enabled = B_Exclui->Enabled;
  Imprime1->Enabled = B_Print->Enabled;
}

void TF_EntryGrid5::CliqueTitulo(ui::TDBGridColumn* Column, ui::TDBGrid& grid) {
  auto* q = dynamic_cast<db::TQuery*>(grid.DataSet());
  // Leaves without sorting when the grid shows something other than a TQuery, or when there is no
  // column.
  if (!q || !Column) return;
  OrdenaTitulo::Ordena(*q, Column->FieldName, OrdenaTitulo::TesteWhere::TextoWhere);
}

std::string TF_EntryGrid5::TextoListagem() const {
  // Without the data module the language falls back to 1, which, like any value but 2 and 3, gives
  // the Portuguese title.
  int lang = DataModule_Library ? DataModule_Library->siLangDispatcher_Main.ActiveLanguage : 1;
  return lang == 2 ? "Listado" : lang == 3 ? "Report" : "Listagem ";
}

void TF_EntryGrid5::B_LocalizaClick(ui::TComponent*) { FocusControl(nullptr); }

void TF_EntryGrid5::B_FiltroClick(ui::TComponent*) {
  F_FiltroGlobal2 = ui::Create<C_FiltroGlobal2::TF_FiltroGlobal2>(this);
  // Used on both the normal and the failing path, so the pointer does not outlive the dialog.
  auto libera = [this] {
    F_FiltroGlobal2->Free();
    F_FiltroGlobal2 = nullptr;
  };
  try {
    if (!Q_Criterio_Filtro2->Active()) Q_Criterio_Filtro2->Open();
    // The dialog edits its own copy. The copy comes back only when the filter was applied, so a
    // cancelled or rejected filter leaves the kept criteria as they were.
    Criterios::Copia(*Q_Criterio_Filtro2, *F_FiltroGlobal2->Q_Criterio);
    F_FiltroGlobal2->Filtro(MainTable);
    if (F_FiltroGlobal2->OK) Criterios::Copia(*F_FiltroGlobal2->Q_Criterio, *Q_Criterio_Filtro2);
  } catch (...) {
    libera();
    throw;
  }
  libera();
}

void TF_EntryGrid5::B_PrintClick(ui::TComponent*) {
  if (!Grid) return;
  // The owner is the application and not this form, so the report has to be freed here on both
  // paths.
  auto* rel = ui::Create<U_Listagem5::TF_Listagem5>(ui::Application());
  try {
    rel->CriaRelatorio(*Grid);
    rel->Controle("QRLabel1")->Caption = TextoListagem() + Caption;
    rel->Preview();
  } catch (...) {
    rel->Free();
    throw;
  }
  rel->Free();
}

void TF_EntryGrid5::B_SairClick(ui::TComponent*) { Close(); }

}  // namespace C_EntryGrid5

#pragma once
// TF_EntryGrid5: the base of the list screens: a tool bar (new, change, delete, locate, filter,
// print, exit) over the main query, buttons kept in step with the user's rights and the rows, the
// kept filter criteria, title sorting and the listing of the grid's columns.
#include <memory>

#include "forms/Componentes.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"

namespace C_FiltroGlobal2 {
class TF_FiltroGlobal2;
}

namespace C_EntryGrid5 {

class TF_EntryGrid5 : public ui::TForm, public Componentes::BarraFerramentas {
 public:
  // The list form with its tool bar, menu, MainTable (cached updates on "Data_Base") and handlers.
  explicit TF_EntryGrid5(ui::TComponent* AOwner);
  ~TF_EntryGrid5() override;
  std::string ClassName() const override { return "TF_EntryGrid5"; }

  ui::TPanel* Template_Panel1 = nullptr;
  ui::TSpeedButton *B_Novo = nullptr, *B_Altera = nullptr, *B_Exclui = nullptr, *B_Localiza = nullptr,
                   *B_Pesquisa_Principal = nullptr, *B_Filtro = nullptr, *B_Print = nullptr, *B_Sair = nullptr;
  ui::TPopupMenu* PopupMenu1 = nullptr;
  ui::TMenuItem *Novo1 = nullptr, *Altera1 = nullptr, *Exclui1 = nullptr, *Filtro1 = nullptr, *Imprime1 = nullptr,
                *Sair1 = nullptr;

  // The list's query; the descendant supplies its statement and UPD_MainTable's statements.
  db::TQuery MainTable{"Data_Base"};
  db::TUpdateSQL UPD_MainTable;
  data::TDataSource DS_MainTable;
  // The criteria kept between two uses of the filter dialog (lost when the form closes).
  std::unique_ptr<data::TClientDataSet> Q_Criterio_Filtro2;
  // The view the listing prints (none: the print button does nothing).
  ui::TDBGrid* Grid = nullptr;

  // Rights as read on show; true = denied.
  bool NO_Insert = false, NO_Update = false, NO_Delete = false;

  // Enables the buttons and menu items by the rights and whether the list has rows.
  void Ativa_Desativa_Botoes();
  // Sorts a DB grid's query by a clicked column (ascending).
  static void CliqueTitulo(ui::TDBGridColumn* Column, ui::TDBGrid& grid);
  // The list's title ("Listagem " in Portuguese) for the listing.
  std::string TextoListagem() const;

  // Handlers bound by the form.
  void FormCreate(ui::TComponent* Sender);
  void FormShow(ui::TComponent* Sender);
  void FormClose(ui::TComponent* Sender, ui::TCloseAction& Action);
  void FormDestroy(ui::TComponent* Sender);
  void FormKeyPress(ui::TComponent* Sender, char& Key);
  void B_AlteraClick(ui::TComponent* Sender) {}
  void B_ExcluiClick(ui::TComponent* Sender) {}
  void B_LocalizaClick(ui::TComponent* Sender);
  void B_FiltroClick(ui::TComponent* Sender);
  void B_PrintClick(ui::TComponent* Sender);
  void B_SairClick(ui::TComponent* Sender);

  // The filter dialog while it is open.
  C_FiltroGlobal2::TF_FiltroGlobal2* F_FiltroGlobal2 = nullptr;
};

}  // namespace C_EntryGrid5

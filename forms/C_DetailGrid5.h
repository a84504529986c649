#pragma once
// TF_DetailGrid5: the base of every record editor. It edits the caller's query (cached updates),
// saves by posting and applying the updates in a transaction, and turns read-only for a user
// without the update right.
#include <functional>
#include <string>
#include <vector>

#include "forms/Componentes.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"

namespace C_DetailGrid5 {

// A control that read-only mode switched off, with the state to give back.
struct TSavedObject {
  ui::TComponent* SavedObject = nullptr;
  std::string SavedClass;
  bool Enabled = false;
  bool ReadOnly = false;
  ui::TNotifyEvent OnShow;
};

class TF_DetailGrid5 : public ui::TForm, public Componentes::BarraFerramentas {
 public:
  // The editor with its tool bar (B_Novo, B_Grava, B_Sair), menus and handlers bound.
  explicit TF_DetailGrid5(ui::TComponent* AOwner);
  std::string ClassName() const override { return "TF_DetailGrid5"; }

  ui::TSpeedButton* B_Novo = nullptr;
  ui::TSpeedButton* B_Grava = nullptr;
  ui::TSpeedButton* B_Sair = nullptr;
  ui::TPopupMenu* PopupMenu1 = nullptr;
  ui::TMenuItem *Novo1 = nullptr, *Grava1 = nullptr, *N1 = nullptr, *Sair1 = nullptr;
  ui::TPopupMenu* PopupMenu2 = nullptr;
  ui::TMenuItem *Adiciona1 = nullptr, *Modifica1 = nullptr, *Exclui1 = nullptr;

  // The caller's query being edited (set by each protocol call).
  db::TQuery* MainTable = nullptr;
  // The control focused when the form is shown.
  ui::TControl* FirstTabField = nullptr;
  // Called inside the save (0) and delete (1) transactions after the updates were applied.
  std::function<void(int)> OnCommit;
  // The rights as last read; true = denied.
  bool NO_Insert = false, NO_Update = false, NO_Delete = false;

  // The texts of the form in the active language ("IDS_0" delete question, "IDS_1" save question).
  std::string Texto(const std::string& id) const;

  // Detail-form protocol: new record, change, delete (Retorno 6 = yes), view only.
  void NovoRegistro(db::TQuery& MTable);
  void AlteraRegistro(db::TQuery& MTable);
  void ExcluiRegistro(db::TQuery& MTable, bool Pergunta, int Retorno);
  void ConsultaRegistro(db::TQuery& MTable);

  // Inserts a record in MainTable.
  void Novo();
  // Puts MainTable in edit state.
  void Altera();
  // Posts and applies MainTable's updates in a transaction, then reads the saved record again
  // from the database; on failure rolls back, goes back to edit state and raises.
  void Grava();
  // Cancels MainTable's cached updates.
  void Cancela();
  // Makes the field being typed give up the focus so its value and its exit logic run once.
  void ExecutaOnExit();
  // Sorts the column's grid query by the column (ascending).
  static void CliqueTitulo(ui::TDBGridColumn* Column, ui::TDBGrid& grid);

  // Handlers bound by the form.
  void B_NovoClick(ui::TComponent* Sender);
  void B_GravaClick(ui::TComponent* Sender);
  void B_SairClick(ui::TComponent* Sender);
  void FormCreate(ui::TComponent* Sender);
  void FormShow(ui::TComponent* Sender);
  void FormActivate(ui::TComponent* Sender);
  void FormClose(ui::TComponent* Sender, ui::TCloseAction& Action);
  void FormKeyPress(ui::TComponent* Sender, char& Key);

  // Read-only mode as currently recorded (entry 0 included; 0 when nothing is recorded).
  int SavedObjectsCount() const { return static_cast<int>(SavedObjects.size()); }

 private:
  void LeDireitos();
  void EntraSomenteLeitura();
  void DesfazSomenteLeitura();
  // Entry 0 keeps the form's OnShow; then the switched-off controls in order. Grows as needed.
  std::vector<TSavedObject> SavedObjects;
  bool SaveObjectsNow = false;
};

}  // namespace C_DetailGrid5

#pragma once
// TF_PesquisaGlobal5: the shared look-up dialog. A caller hands it a SELECT, the user searches and
// picks a row, and the dialog answers one column of it (Null when cancelled).
#include <string>
#include <utility>
#include <vector>

#include "forms/Componentes.h"
#include "platform/data/DataSource.h"
#include "platform/db/Query.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"

namespace C_PesquisaGlobal5 {

// Style of an opening: a plain list, or a list with the search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

class TF_PesquisaGlobal5 : public ui::TForm, public Componentes::BarraFerramentas {
 public:
  // The dialog ("Pesquisa ") with its tool bar, search panel, grid and menus.
  explicit TF_PesquisaGlobal5(ui::TComponent* AOwner);
  ~TF_PesquisaGlobal5() override;
  std::string ClassName() const override { return "TF_PesquisaGlobal5"; }

  ui::TSpeedButton *B_OK = nullptr, *B_Cancela = nullptr, *B_Localiza = nullptr, *B_Tabela = nullptr;
  ui::TPanel* Panel1 = nullptr;
  ui::TEdit* Word_Search = nullptr;
  ui::TComboBox *ComboBox1 = nullptr, *ComboBox2 = nullptr;
  ui::TRadioButton *RadioMaiuscula = nullptr, *RadioMinuscula = nullptr, *RadioIdentico = nullptr;
  ui::TDBGrid* DBGrid1 = nullptr;
  ui::TPopupMenu *PopupMenu1 = nullptr, *PopupMenu2 = nullptr;
  ui::TMenuItem *Pesquisar1 = nullptr, *OK1 = nullptr, *Cancela1 = nullptr, *Localizar1 = nullptr;
  db::TQuery Query{"Data_Base"};
  data::TDataSource DataSource1;

  // Shows the statement's rows; answers column ResultField (1-based) of the row chosen with OK,
  // Null when cancelled. DefaultField/DefaultOperator (1-based) preselect the search.
  rtl::Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                    const std::string& OrderField);
  // The same for a statement with parameters of its own (":name"): each is bound to its value and
  // stays bound through searches and sorting. A name the statement does not use, or the dialog's
  // own search parameter, is refused before anything opens.
  using TValores = std::vector<std::pair<std::string, rtl::Variant>>;
  rtl::Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                    const std::string& OrderField, const TValores& Valores);

  // The search: replaces the condition by the chosen field, operator and typed text (bound).
  void B_LocalizaClick(ui::TComponent* Sender);
  // Sorts by a clicked title; the search condition stays.
  void DBGrid1TitleClick(ui::TDBGridColumn* Column);
  void FormShow(ui::TComponent* Sender);
  // Hides ROWID columns whenever the query opens.
  void QueryAfterOpen();

 protected:
  // The family's differences: operator items, whether one found row is picked at once, ROWID handling.
  virtual std::vector<std::string> ItensOperador() const;
  virtual bool SelecionaUnico() const { return true; }
  virtual bool EscondeRowid() const { return true; }
  // Reopens the grid's data after a change of the statement.
  virtual void Reabre();
};

// The condition text of a search operator with the value as the bound parameter ":PESQUISA";
// returns the value to bind (with its "%" signs). Unknown operators compare with "=".
std::string Predicado(const std::string& operador, const std::string& valor, std::string& valorLigado);

}  // namespace C_PesquisaGlobal5

#pragma once
// TF_PesquisaGlobal: the oldest look-up dialog. The caller writes the statement itself, with the
// parameter :WordSearch that the search fills; the dialog answers a column of the chosen row and
// keeps the whole row for GetResults.
#include <string>
#include <vector>

#include "forms/Componentes.h"
#include "platform/data/DataSource.h"
#include "platform/db/Query.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace C_PesquisaGlobal {

class TF_PesquisaGlobal : public ui::TForm, public Componentes::BarraFerramentas {
 public:
  // The dialog ("Pesquisa ") with its tool bar, search panel, grid and menus.
  explicit TF_PesquisaGlobal(ui::TComponent* AOwner);
  ~TF_PesquisaGlobal() override;
  std::string ClassName() const override { return "TF_PesquisaGlobal"; }

  ui::TSpeedButton *B_OK = nullptr, *B_Cancela = nullptr, *B_Pesquisa = nullptr;
  ui::TPanel* Panel1 = nullptr;
  ui::TLabel* Label1 = nullptr;
  ui::TEdit* Word_Search = nullptr;
  ui::TRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr, *RadioButton3 = nullptr;
  ui::TDBGrid* DBGrid1 = nullptr;
  ui::TPopupMenu *PopupMenu1 = nullptr, *PopupMenu2 = nullptr;
  ui::TMenuItem *Pesquisar1 = nullptr, *OK1 = nullptr, *Cancela1 = nullptr, *Pesquisar2 = nullptr;
  // The caller fills its SQL before Open.
  db::TQuery Query{"Data_Base"};
  data::TDataSource DataSource1;
  // Column (1-based) that Open answers.
  int ResultField = 1;
  // Show the search panel; the statement then holds the parameter :WordSearch.
  bool WordSearch = false;

  // Shows the caller's statement; answers column ResultField of the row chosen with OK (the whole
  // row is kept for GetResults), Null when cancelled. The query is closed afterwards.
  rtl::Variant Open();
  // Column `index` (1-based) of the last chosen row; Null when there is none.
  rtl::Variant GetResults(int index) const;
  // Sets :WordSearch from the typed text and the search mode, and reopens the query.
  void B_PesquisaClick(ui::TComponent* Sender);
  void FormShow(ui::TComponent* Sender);
  // The value bound to :WordSearch: the trimmed, upper-cased text with the mode's "%" signs.
  std::string ValorPesquisa() const;

 private:
  std::vector<rtl::Variant> resultados_;
  void LigaParametro();
};

// Sorts a grid's query by a clicked column: the statement's top-level "where" and "order by" are
// found by token (words inside literals, quoted names and sub-queries do not count); clicking the
// same column again turns ascending into descending. A statement the database refuses shows
// "Erro no filtro!" and the previous one is opened again.
void OrdenaGridPesquisa(ui::TDBGrid& grid, ui::TDBGridColumn& column);

// The statement that OrdenaGridPesquisa opens for a sort by `campo` (exposed for tests).
std::string SqlOrdenado(const std::string& sql, const std::string& campo);

}  // namespace C_PesquisaGlobal

#pragma once
// TF_HistoricoAlteracaoNFSaida: the recorded changes of one outgoing invoice (who changed which
// column of which table, when, from which value to which), as the database wrote them.
#include <string>

#include "forms/C_Form5.h"
#include "platform/data/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrids.h"

namespace U_HistoricoAlteracaoNFSaida {

class TF_HistoricoAlteracaoNFSaida : public C_Form5::TF_Single_Form5 {
 public:
  // The history screen; the caller writes FSequencialNota before showing it.
  explicit TF_HistoricoAlteracaoNFSaida(ui::TComponent* AOwner);
  ~TF_HistoricoAlteracaoNFSaida() override;
  std::string ClassName() const override { return "TF_HistoricoAlteracaoNFSaida"; }
  // The invoice whose history is shown.
  double FSequencialNota = 0;
  db::TQuery Q_Historico{"Data_Base"};
  data::TDataSource dsHistorico;
  ui::TDBGrid* DBGrid1 = nullptr;
  void FormShowHistorico();
  // Orders the rows by the clicked column.
  void DBGrid1TitleClick(ui::TDBGridColumn* Column);
};

}  // namespace U_HistoricoAlteracaoNFSaida

#pragma once
// U_Inutilizacao_CTe: voids one range of CT-e numbers of one series for one issuing carrier of a
// chosen company, at the document server, and keeps the voided ranges per issuer.
#include <functional>
#include <string>

#include "forms/C_DetailGrid5.h"
#include "forms/NumEdit.h"
#include "platform/data/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/net/IdHTTP.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

namespace U_Inutilizacao_CTe {

// What the opener may hang on the dialog; the dialog itself never calls it.
using TEventoInutilizacao = std::function<void()>;

class TF_Inutilizacao_CTe : public C_DetailGrid5::TF_DetailGrid5 {
 public:
  explicit TF_Inutilizacao_CTe(ui::TComponent* AOwner);
  ~TF_Inutilizacao_CTe() override;
  std::string ClassName() const override { return "TF_Inutilizacao_CTe"; }

  db::TQuery Q_Empresa, Q_Inutilizacoes, Q_inutilizacaoCTe, Q_BuscaEntidade;
  db::TUpdateSQL upd_inutilizacaoCTe;
  data::TDataSource DS_Empresa, DS_Inutilizacoes, DS_inutilizacaoCTe;
  ui::TDBLookupComboBox* DBLookupComboBox1 = nullptr;
  NumEdit::TNumEdit* edtEmitente = nullptr;
  ui::TSpeedButton* sbEmitente = nullptr;
  ui::TLabel* lblEmitente = nullptr;
  ui::TDBEdit *DBEdit1 = nullptr, *DBEdit2 = nullptr, *DBEdit3 = nullptr, *DBEdit4 = nullptr;
  ui::TDBGrid* cxGrid1 = nullptr;
  net::TIdHTTP IdHTTP1;
  std::string ServerURL;
  TEventoInutilizacao vInutilizarCTe;

  // A preset issuer (entity code) for the next showing; 0 for none.
  void fncSetEmitente(double pEmitente) { vEmitente = pEmitente; }

  void FormShow(ui::TComponent* Sender);
  void DBLookupComboBox1CloseUp();
  void sbEmitenteClick();
  void edtEmitenteExit();
  // Confirms, then checks and voids the typed range.
  void B_GravaClick(ui::TComponent* Sender);
  void inutiliza();
  void atualizaGrid();

 private:
  void setarEmitenteDefault();
  void inutilizarFaixa(const std::string& inicial, const std::string& final_, int empresa, const std::string& serie,
                       const std::string& motivo);
  int EmpresaEscolhida() const;
  double vEmitente = 0;
  // The chosen company's own issuing carrier (0 when it has none).
  double emitenteDefault_ = 0;
};

}  // namespace U_Inutilizacao_CTe

#pragma once
// U_Inutilizacao_CTe: voids one range of CT-e numbers of one series for one issuing carrier of a
// chosen company, at the document server, and keeps the voided ranges per issuer.
#include <functional>
#include <string>

#include "edoc/events/U_InutilizacaoFaixa.h"
#include "forms/NumEdit.h"
#include "platform/data/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace U_Inutilizacao_CTe {

// What the opener may hang on the dialog; the dialog itself never calls it.
using TEventoInutilizacao = std::function<void()>;

class TF_Inutilizacao_CTe : public U_InutilizacaoFaixa::TF_InutilizacaoFaixa {
 public:
  explicit TF_Inutilizacao_CTe(ui::TComponent* AOwner);
  ~TF_Inutilizacao_CTe() override;
  std::string ClassName() const override { return "TF_Inutilizacao_CTe"; }

  db::TQuery Q_Empresa, Q_inutilizacaoCTe, Q_BuscaEntidade;
  db::TUpdateSQL upd_inutilizacaoCTe;
  data::TDataSource DS_Empresa, DS_inutilizacaoCTe;
  ui::TDBLookupComboBox* DBLookupComboBox1 = nullptr;
  NumEdit::TNumEdit* edtEmitente = nullptr;
  ui::TSpeedButton* sbEmitente = nullptr;
  ui::TLabel* lblEmitente = nullptr;
  std::string ServerURL;
  TEventoInutilizacao vInutilizarCTe;

  // A preset issuer (entity code) for the next showing; 0 for none.
  void fncSetEmitente(double pEmitente) { vEmitente = pEmitente; }

  void FormShow(ui::TComponent* Sender) override;
  void DBLookupComboBox1CloseUp();
  void sbEmitenteClick();
  void edtEmitenteExit();
  void atualizaGrid();

 protected:
  db::TQuery& Faixa() override { return Q_inutilizacaoCTe; }
  // The company chosen in the dialog.
  int Empresa() const override;
  void ConfereProprio() override;
  void inutilizarFaixa(const std::string& inicial, const std::string& final_, int empresa, const std::string& serie,
                       const std::string& motivo) override;

 private:
  void setarEmitenteDefault();
  double vEmitente = 0;
  // The chosen company's own issuing carrier (0 when it has none).
  double emitenteDefault_ = 0;
};

}  // namespace U_Inutilizacao_CTe

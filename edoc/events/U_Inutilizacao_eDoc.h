#pragma once
// U_Inutilizacao_eDoc: voids one range of NF-e or NFS-e numbers of one series for the current
// company, at the document server (NFS-e always; NF-e when the company's messenger mode is "M") or
// through the native manager's NF-e component, and keeps the voided ranges.
#include <functional>
#include <memory>
#include <string>

#include "edoc/events/U_InutilizacaoFaixa.h"
#include "frame/U_KORDA.h"
#include "platform/data/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/ui/StdCtrls.h"

namespace U_Inutilizacao_eDoc {

// The native manager's voiding (year, issuer CNPJ, model, series, first and last number,
// justification), as the manager that opens the dialog offers it.
using TInutilizarNFe = std::function<U_KORDA::TRetornoManager(
    const std::string& aAno, const std::string& aCNPJCPF, const std::string& aModelo, const std::string& aSerie,
    const std::string& aNFIni, const std::string& aNFFin, const std::string& aJustificativa)>;

// 1 for NFS-e, 0 for NF-e: set by the managers before each showing.
void setarTipoInutilizacao(double pnota_servico_eletronica);

class TF_Inutilizacao_eDoc : public U_InutilizacaoFaixa::TF_InutilizacaoFaixa {
 public:
  explicit TF_Inutilizacao_eDoc(ui::TComponent* AOwner);
  ~TF_Inutilizacao_eDoc() override;
  std::string ClassName() const override { return "TF_Inutilizacao_eDoc"; }

  db::TQuery Q_inutilizacaoEdoc;
  db::TUpdateSQL upd_inutilizacaoEdoc;
  data::TDataSource DS_inutilizacaoEdoc;
  ui::TLabel* lblOperacao = nullptr;
  ui::TComboBox* cmbOperacao = nullptr;
  // The opening manager's voiding, for the native way.
  TInutilizarNFe InutilizarNFe;

  void FormShow(ui::TComponent* Sender) override;

 protected:
  db::TQuery& Faixa() override { return Q_inutilizacaoEdoc; }
  int Empresa() const override;
  void AposIncluir(data::TDataSet& ds) override;
  void inutilizarFaixa(const std::string& inicial, const std::string& final_, int empresa, const std::string& serie,
                       const std::string& motivo) override;

 private:
  void gravarXmlInutilizacao(double id, const std::string& xml);
  void Registra(const std::string& protocolo);
  void Reabre();
};

}  // namespace U_Inutilizacao_eDoc

#pragma once
// TF_ProcessarContabilizacaoInconsistencia: the list of accounting inconsistencies that the error
// window opens for an on-line accounting failure, with its printed report.
#include "forms/C_Form5.h"
#include "platform/data/DataSource.h"
#include "platform/db/Query.h"
#include "platform/report/ReportDefinition.h"
#include "platform/ui/DBGrids.h"

namespace U_ProcessarContabilizacaoInconsistencia {

class TF_ProcessarContabilizacaoInconsistencia : public C_Form5::TF_Single_Form5 {
 public:
  // The list ("Inconsistências Contábeis") over Q_Inconsistencia (opened at creation).
  explicit TF_ProcessarContabilizacaoInconsistencia(ui::TComponent* AOwner);
  ~TF_ProcessarContabilizacaoInconsistencia() override;
  std::string ClassName() const override { return "TF_ProcessarContabilizacaoInconsistencia"; }

  ui::TSpeedButton* B_Imprime = nullptr;
  db::TQuery Q_Inconsistencia{"Data_Base"};
  data::TDataSource DS_Inconsistencia;
  ui::TDBGrid* cxGrid1 = nullptr;
  // Company name and period printed on the report.
  std::string sEmpresaContabil, sPeriodoContabil;

  // Base creation, then the company's name and the server's date twice as the period.
  void FormCreate(ui::TComponent* Sender);
  // Prints the report on the printer, without preview.
  void B_ImprimeClick(ui::TComponent* Sender);
  // The report's layout with the company and period captions filled in.
  report::ReportDefinition Relatorio() const;
};

// Registers the list with the error window's accounting road.
void RegistraNaJanelaDeErro();

}  // namespace U_ProcessarContabilizacaoInconsistencia

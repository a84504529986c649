#pragma once
// TF_RelatorioExportar: asks for the target file and the format ("Excel" or "PDF") and exports
// a query to a spreadsheet or a report to PDF.
#include "forms/C_Consult_Form5.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/StdCtrls.h"

namespace C_Print_Form5 {
class TF_Print_Form5;
}

namespace U_RelatorioExportar {

class TF_RelatorioExportar : public C_Consult_Form5::TF_Consult_Form5 {
 public:
  // The dialog ("Exportar") with the path, the file button and the format list.
  explicit TF_RelatorioExportar(ui::TComponent* AOwner);
  ~TF_RelatorioExportar() override;
  std::string ClassName() const override { return "TF_RelatorioExportar"; }
  ui::TLabel *Label1 = nullptr, *Label2 = nullptr;
  ui::TEdit* caminho = nullptr;
  ui::TSpeedButton* b_arquivo = nullptr;
  ui::TComboBox* cxComboFormaExportar = nullptr;
  ui::TSaveDialog* SaveDialog1 = nullptr;
  // What is exported (not owned).
  db::TQuery* Q_Registro = nullptr;
  report::Report* ppRelatorio = nullptr;
  int NumeroTotalColunas = 0;

  // Selects "Excel".
  void FormShow(ui::TComponent* Sender);
  // Puts the file chosen in the save dialog into the path.
  void b_arquivoClick(ui::TComponent* Sender);
  // The save: PDF of the report or spreadsheet of the query at the typed path.
  void B_LocalizaClick(ui::TComponent* Sender);

 private:
  C_Print_Form5::TF_Print_Form5* exporta_ = nullptr;
};

// The PDF file for a typed path: ".pdf" is added unless the path already ends with it.
std::string ArquivoPdf(const std::string& caminho);

}  // namespace U_RelatorioExportar

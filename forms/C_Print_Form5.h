#pragma once
// TF_Print_Form5: the newer base of the print dialogs: guarded "&Visualiza" and "&Imprime", the
// preview of a report, and the exports of a query to a spreadsheet and of a report to PDF.
#include <functional>
#include <string>

#include "forms/Componentes.h"
#include "forms/ProtecaoClique.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"

namespace C_Print_Form5 {

class TF_Print_Form5 : public ui::TForm, public Componentes::BarraFerramentas {
 public:
  // The dialog ("Relatorio") with its tool bar and print dialog.
  explicit TF_Print_Form5(ui::TComponent* AOwner);
  std::string ClassName() const override { return "TF_Print_Form5"; }
  ui::TSpeedButton *B_Visualiza = nullptr, *B_Imprime = nullptr, *B_Exportar = nullptr, *B_Envia = nullptr,
                   *B_Sair = nullptr;
  ui::TPrintDialog* PrintDialog1 = nullptr;
  // The descendant's query and report (not owned), for the exports.
  db::TQuery* MainTable = nullptr;
  report::Report* ppRelatorio = nullptr;
  int QuantidadeColunas = 0;
  int forma_exportar = 0;
  std::string caminho;

  // Lets pending messages run, then puts the guard around the buttons' handlers.
  void FormCreate(ui::TComponent* Sender);
  // The Enter-key rule with DB grids and memos exempt.
  void FormKeyPress(ui::TComponent* Sender, char& Key);
  // Closes the form.
  void B_SairClick(ui::TComponent* Sender);
  // Opens the print dialog (for descendants with a set-up button).
  void B_ConfiguraClick(ui::TComponent* Sender);
  // Shows a report in the module's preview window.
  void Preview(ui::TComponent* Sender, report::Report& Report);

  // Asks for the target file and format (TF_RelatorioExportar) and exports.
  void exportar_relatorio(db::TQuery& Q_Registro, report::Report* Relatorio, int NumeroTotalColunas);
  // Writes the query's rows to an XLSX file: a header of display names, numbers as numbers, dates
  // as dates, everything else as text; then offers to open it.
  void exportar_excel2(db::TQuery& Q_Registro, const std::string& caminho);
  // Writes the query's first NumeroTotalColunas columns (0: all) to an XLSX file, a text that reads
  // as a number or date written as one; asks before overwriting.
  void exportar_excel(db::TQuery& Q_Registro, const std::string& caminho, int NumeroTotalColunas);
  // Prints the report to a PDF file; asks before overwriting.
  void exportar_pdf(report::Report& Relatorio, const std::string& caminho);
  // Opens a spreadsheet in the user's spreadsheet program; a warning when none starts.
  void AbrePlanilha(const std::string& arquivo);

 private:
  ProtecaoClique::TProtecaoClique protecao_;
};

// Opens a file in a spreadsheet program; false when it could not. The host registers its own.
using AbridorPlanilha = std::function<bool(const std::string& arquivo)>;
void RegistraAbridorPlanilha(AbridorPlanilha abridor);

}  // namespace C_Print_Form5

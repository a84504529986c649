#pragma once
// The invoice print layouts: the list "Layout Nota Fiscal" and its record "Detalhes Layout Nota
// Fiscal" (a description in upper case and the layout's report-engine template, imported from and
// exported to a template file in place of the visual designer), the custom paper forms the
// managers print by layout on, and the number confirmation before a print on pre-numbered paper.
#include <string>

#include "forms/C_DetailGrid5.h"
#include "forms/C_EntryGrid5.h"
#include "forms/C_Filter5.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"

namespace U_LayoutNotaFiscal {

class TF_LayoutNotaFiscalDetalhe;

class TF_LayoutNotaFiscal : public C_EntryGrid5::TF_EntryGrid5 {
 public:
  explicit TF_LayoutNotaFiscal(ui::TComponent* AOwner);
  std::string ClassName() const override { return "TF_LayoutNotaFiscal"; }
  ui::TDBGrid* cxGrid = nullptr;
  TF_LayoutNotaFiscalDetalhe* F_LayoutNotaFiscalDetalhe = nullptr;

  // Defines the paper form FormName of ax by ay centimetres on the application's printer (an
  // existing form of that name is replaced) and selects it.
  void SetCustomForm(const std::string& FormName, int ax, int ay);
  // Makes FormName the printer's default form; a form the printer does not have is refused.
  void SetFormToPrinter(const std::string& FormName);

  void FormCreate(ui::TComponent* Sender);
  void FormShow(ui::TComponent* Sender);
  void FormDestroy(ui::TComponent* Sender);
  void B_NovoClick(ui::TComponent* Sender);
  void B_AlteraClick(ui::TComponent* Sender);
  void B_ExcluiClick(ui::TComponent* Sender);
  void MainTableAfterInsert(data::TDataSet& DataSet);
};

class TF_LayoutNotaFiscalDetalhe : public C_DetailGrid5::TF_DetailGrid5 {
 public:
  explicit TF_LayoutNotaFiscalDetalhe(ui::TComponent* AOwner);
  std::string ClassName() const override { return "TF_LayoutNotaFiscalDetalhe"; }
  data::TDataSource DS_MainTable;
  ui::TDBEdit *DBEdit_Codigo = nullptr, *DBEdit_Descricao = nullptr;
  ui::TGroupBox* GB_Layout = nullptr;
  ui::TButton *B_ImportarModelo = nullptr, *B_ExportarModelo = nullptr;
  ui::TOpenDialog* OpenDialog1 = nullptr;
  ui::TSaveDialog* SaveDialog1 = nullptr;

  // Stores the record first when it is new or changed, refuses an empty description, then reads
  // the chosen template file, checks it and keeps it as the layout of the row of that description.
  void B_ImportarModeloClick(ui::TComponent* Sender);
  // Writes the layout's template (an empty one named after the description when it has none) to
  // the chosen file.
  void B_ExportarModeloClick(ui::TComponent* Sender);

 private:
  // The record saved and its description, or empty after the message when there is none.
  std::string Prepara();
};

// "Formulário de Confirmação": the user types the number of the paper form in the printer.
class TF_eDocValidaNumeroNota : public C_Filter5::TFilter5 {
 public:
  explicit TF_eDocValidaNumeroNota(ui::TComponent* AOwner);
  std::string ClassName() const override { return "TF_eDocValidaNumeroNota"; }
  ui::TGroupBox* GroupBox1 = nullptr;
  ui::TLabel* Label1 = nullptr;
  ui::TEdit* Edit1 = nullptr;
  // The number the first invoice of the print has.
  double v_numero_nota = 0;
  // Empty: error and focus back; another number: the mismatch error naming both; equal: OK.
  void SpeedButton2Click(ui::TComponent* Sender);
};

}  // namespace U_LayoutNotaFiscal

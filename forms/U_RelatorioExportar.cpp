/*
 * Asks for a path and a format and exports a query as a spreadsheet or a report as PDF. The caller
 * sets Q_Registro or ppRelatorio before the save; the dialog uses them without owning them. The
 * inherited search button serves as the save button, and the writing itself is left to a helper
 * form.
 */
#include "forms/U_RelatorioExportar.h"

#include "forms/C_Print_Form5.h"
#include "platform/rtl/StrUtils.h"

namespace U_RelatorioExportar {

std::string ArquivoPdf(const std::string& caminho) {
  // EndsText ignores case, so "lista.PDF" stays as it is and "lista" becomes "lista.pdf". The
  // ending is added, not exchanged for another one.
  return rtl::EndsText(".pdf", caminho) ? caminho : caminho + ".pdf";
}

TF_RelatorioExportar::TF_RelatorioExportar(ui::TComponent* AOwner) : C_Consult_Form5::TF_Consult_Form5(AOwner) {
  SetName("F_RelatorioExportar");
  Caption = "Exportar";
  using Componentes::Novo;
  B_Localiza->Caption = "&Salvar";
  B_Localiza->Hint = "Salvar";
  b_detalhe->Visible = false;
  b_imprime->Visible = false;
  Label1 = Novo<ui::TLabel>(this, "Label1", this);
  Label1->Caption = "Caminho";
  caminho = Novo<ui::TEdit>(this, "caminho", this);
  b_arquivo = Componentes::Botao(this, "b_arquivo", "...", "", this);
  Label2 = Novo<ui::TLabel>(this, "Label2", this);
  Label2->Caption = "Formato";
  cxComboFormaExportar = Novo<ui::TComboBox>(this, "cxComboFormaExportar", this);
  cxComboFormaExportar->Style = ui::TComboBoxStyle::csDropDownList;
  cxComboFormaExportar->Items.Add("Excel");
  cxComboFormaExportar->Items.Add("PDF");
  SaveDialog1 = Novo<ui::TSaveDialog>(this, "SaveDialog1");
  SaveDialog1->DefaultExt = "xlsx";
  // The helper gets this form as its owner, so the destructor has nothing to delete.
  exporta_ = ui::Create<C_Print_Form5::TF_Print_Form5>(this);
  b_arquivo->OnClick = [this](ui::TComponent* s) { b_arquivoClick(s); };
  B_Localiza->OnClick = [this](ui::TComponent* s) { B_LocalizaClick(s); };
  // Chained rather than assigned, so a show handler that the base form has set keeps running.
  ui::Chain(OnShow, [this](ui::TComponent* s) { FormShow(s); });
}

TF_RelatorioExportar::~TF_RelatorioExportar() = default;

void TF_RelatorioExportar::FormShow(ui::TComponent*) { cxComboFormaExportar->SetItemIndex(0); }

void TF_RelatorioExportar::b_arquivoClick(ui::TComponent*) {
  // Cancelling the dialog leaves the typed path unchanged.
  if (SaveDialog1->Execute()) caminho->SetText(SaveDialog1->FileName);
}

void TF_RelatorioExportar::B_LocalizaClick(ui::TComponent* Sender) {
  TF_Consult_Form5::B_LocalizaClick(Sender);
  std::string destino = caminho->Text();
  if (destino.empty()) {
    ui::MessageDlg("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!",
                   ui::TMsgDlgType::mtInformation, ui::mbOK);
    FocusControl(caminho);
    return;
  }
  // The text must match the list entry added in the constructor. A format whose source pointer is
  // null writes no file, and the spreadsheet path is passed on exactly as typed.
  if (cxComboFormaExportar->Text() == "PDF") {
    if (ppRelatorio) exporta_->exportar_pdf(*ppRelatorio, ArquivoPdf(destino));
  } else if (Q_Registro) {
    exporta_->exportar_excel2(*Q_Registro, destino);
  }
}

}  // namespace U_RelatorioExportar

/*
 * Shows a report in a modal window with paging, zoom, keyboard scrolling and printing. Execute
 * binds the report to the viewer state, and FormShow marks it as not yet rendered. Rendering waits
 * until the page field gets the focus or a page is asked for; Renderiza then prepares the report
 * and counts its pages. Page changes go through VaiParaPagina, which keeps the page number, the
 * page field and the status line in step. Scroll positions are plain numbers held within the
 * ranges that the zoom gives.
 */
#include "forms/U_Preview.h"

#include <algorithm>
#include <cmath>

#include "platform/report/OutputDevice.h"
#include "platform/report/PrintJobs.h"

namespace U_Preview {

TF_Preview::TF_Preview(ui::TComponent* AOwner) : ui::TForm(AOwner) {
  SetName("F_Preview");
  Caption = "Visualização";
  Position = ui::TPosition::poScreenCenter;
  Monta(this, this);
  using Componentes::Botao;
  using Componentes::Novo;
  B_Sair = Botao(this, "B_Sair", "&Sair", "Fechar a janela", ToolBar1);
  B_Imprime = Botao(this, "B_Imprime", "&Imprime", "Imprimir o relatório", ToolBar1);
  SpeedButton3 = Botao(this, "SpeedButton3", "", "Primeira página", ToolBar1);
  SpeedButton4 = Botao(this, "SpeedButton4", "", "Página anterior", ToolBar1);
  SpeedButton5 = Botao(this, "SpeedButton5", "", "Próxima página", ToolBar1);
  SpeedButton6 = Botao(this, "SpeedButton6", "", "Última página", ToolBar1);
  Label1 = Novo<ui::TLabel>(this, "Label1", ToolBar1);
  Label1->Caption = "Paginação";
  NumEdit1 = Novo<NumEdit::TNumEdit>(this, "NumEdit1", ToolBar1);
  NumEdit1->Alignment = NumEdit::TAlignment::taCenter;
  NumEdit1->SetDecimals(0);
  NumEdit1->ShowSeparator = true;
  NumEdit1->SetValue(1);
  NumEdit1->Hint = "Ir para a página ...";
  Label2 = Novo<ui::TLabel>(this, "Label2", ToolBar1);
  Label2->Caption = "Zoom";
  AdrockComboBox1 = Novo<ui::TComboBox>(this, "AdrockComboBox1", ToolBar1);
  AdrockComboBox1->Style = ui::TComboBoxStyle::csDropDownList;
  // The order and the texts matter: FormShow selects entry 0 as the page-width zoom, and
  // AdrockComboBox1Change compares the two page entries by text and reads the number out of the
  // percentages.
  for (const char* z :
       {"Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%", "50%", "75%", "100%", "150%"})
    AdrockComboBox1->Items.Add(z);
  L_Status = Novo<ui::TLabel>(this, "L_Status", this);
  L_Status->Align = ui::TAlign::alBottom;
  PopupMenu1 = Novo<ui::TPopupMenu>(this, "PopupMenu1");
  Imprime1 = Componentes::Item(this, PopupMenu1, "Imprime1", "Imprime", "Ctrl+P");
  Irparapgina1 = Componentes::Item(this, PopupMenu1, "Irparapgina1", "Ir para página ...", "Ctrl+G");
  Zoom1 = Componentes::Item(this, PopupMenu1, "Zoom1", "Zoom", "Ctrl+Z");
  Sair1 = Componentes::Item(this, PopupMenu1, "Sair1", "Sair", "Esc");
  PopupMenu = PopupMenu1;

  B_Sair->OnClick = [this](ui::TComponent*) { Close(); };
  Sair1->OnClick = [this](ui::TComponent*) { Close(); };
  PrintDialog1 = Componentes::Novo<ui::TPrintDialog>(this, "PrintDialog1");
  B_Imprime->OnClick = [this](ui::TComponent* s) { B_ImprimeClick(s); };
  Imprime1->OnClick = [this](ui::TComponent* s) { B_ImprimeClick(s); };
  Irparapgina1->OnClick = [this](ui::TComponent*) { FocusControl(NumEdit1); };
  Zoom1->OnClick = [this](ui::TComponent*) { FocusControl(AdrockComboBox1); };
  SpeedButton3->OnClick = [this](ui::TComponent*) { VaiParaPagina(1); };
  // No bounds check is needed at either end of the report, because VaiParaPagina clamps the
  // number: page 0 becomes 1.
  SpeedButton4->OnClick = [this](ui::TComponent*) { VaiParaPagina(ppViewer1.AbsolutePageNo - 1); };
  SpeedButton5->OnClick = [this](ui::TComponent*) { VaiParaPagina(ppViewer1.AbsolutePageNo + 1); };
  SpeedButton6->OnClick = [this](ui::TComponent*) { VaiParaPagina(ppViewer1.PageCount); };
  // The field's own DoEnter runs before the report is rendered, as rendering writes a new value
  // into the field.
  NumEdit1->OnEnter = [this](ui::TComponent* s) {
    NumEdit1->DoEnter();
    NumEdit1Enter(s);
  };
  NumEdit1->OnExit = [this](ui::TComponent* s) { NumEdit1Exit(s); };
  NumEdit1->OnKeyDown = [this](ui::TComponent* s, std::uint16_t& k, ui::TShiftState sh) { NumEdit1KeyDown(s, k, sh); };
  AdrockComboBox1->OnChange = [this](ui::TComponent* s) { AdrockComboBox1Change(s); };
  OnShow = [this](ui::TComponent* s) { FormShow(s); };
}

int TViewer::VertRange() const {
  if (ZoomSetting == "Página Inteira") return 0;
  // At page width an A4 page is about 1.4 windows tall: 40 increments below the first window.
  int zoom = ZoomSetting == "Largura da Página" ? 100 : ZoomPercentage;
  // Integer arithmetic: 75% gives 30 increments, 100% gives 40 and 150% gives 60.
  return zoom <= 50 ? 0 : 40 * zoom / 100;
}

int TViewer::HorzRange() const {
  // Both named zooms fit the page's width into the window, so sideways scrolling exists just for
  // percentages above 100: 150% gives 10 increments.
  if (!ZoomSetting.empty()) return 0;
  return ZoomPercentage <= 100 ? 0 : 20 * (ZoomPercentage - 100) / 100;
}

void TF_Preview::Execute(report::Report& Report) {
  // The fresh viewer drops the page, zoom and scroll position of the previous showing. It has to
  // come before the report is bound, or the pointer would be lost. The viewer doesn't own the
  // report, so the caller keeps it alive while the window uses it.
  ppViewer1 = TViewer{};
  ppViewer1.Report = &Report;
  ShowModal();
}

void TF_Preview::Renderiza() {
  if (!ppViewer1.Report) return;
  ppViewer1.Report->Prepare();
  ppViewer1.PageCount = ppViewer1.Report->PageCount();
  // Must be set before the call below: VaiParaPagina calls Renderiza while the flag is false, and
  // the two would call each other without end.
  executed_ = true;
  VaiParaPagina(1);
}

void TF_Preview::VaiParaPagina(int pagina) {
  // A first call renders the report, which lands on page 1, and then goes on to the page asked
  // for. Without a bound report PageCount stays 0 and the next line returns, which also keeps
  // std::clamp from getting an upper bound below 1.
  if (!executed_) Renderiza();
  if (ppViewer1.PageCount <= 0) return;
  ppViewer1.AbsolutePageNo = std::clamp(pagina, 1, ppViewer1.PageCount);
  // The page field shows the viewer's page, as its page-change event does.
  NumEdit1->SetValue(ppViewer1.AbsolutePageNo);
  ppViewer1.Status =
      "Página " + std::to_string(ppViewer1.AbsolutePageNo) + " de " + std::to_string(ppViewer1.PageCount);
  L_Status->Caption = ppViewer1.Status;
}

void TF_Preview::FormShow(ui::TComponent*) {
  // Makes the next page request render again, so a reused window doesn't rely on the pages of an
  // earlier showing.
  executed_ = false;
  AdrockComboBox1->SetItemIndex(0);
  ppViewer1.ZoomSetting = "Largura da Página";
}

void TF_Preview::NumEdit1Enter(ui::TComponent*) {
  if (!executed_) Renderiza();
}

void TF_Preview::NumEdit1Exit(ui::TComponent*) {
  // A refusal from the field's own exit check leaves the current page as it is. Return in the page
  // field takes this road too.
  if (!NumEdit1->DoExit()) return;
  VaiParaPagina(static_cast<int>(std::llround(NumEdit1->Value())));
}

void TF_Preview::NumEdit1KeyDown(ui::TComponent* s, std::uint16_t& Key, ui::TShiftState Shift) {
  TViewer& v = ppViewer1;
  // Holds a scroll position between 0 and the range of the current zoom; with a range of 0 it
  // stays at the top.
  auto vertical = [&v](int pos) { v.VertPosition = std::clamp(pos, 0, v.VertRange()); };
  switch (Key) {
    case ui::VK_RETURN: NumEdit1Exit(s); break;
    case ui::VK_PRIOR:
      // Scrolled down: up by ten increments; at the top: the previous page, shown from its bottom.
      if (v.VertPosition > 0) {
        vertical(v.VertPosition - 10);
      } else if (v.AbsolutePageNo > 1) {
        VaiParaPagina(v.AbsolutePageNo - 1);
        vertical(v.VertRange());
      }
      break;
    case ui::VK_NEXT:
      // Where the whole page fits, the range is 0 and the key turns the page at once. At page
      // width the positions run 0, 10, 20, 30, 40, and the next press opens the following page.
      // VaiParaPagina leaves the scroll position alone, so it is set here after the turn.
      if (v.VertPosition < v.VertRange()) {
        vertical(v.VertPosition + 10);
      } else if (v.AbsolutePageNo < v.PageCount) {
        VaiParaPagina(v.AbsolutePageNo + 1);
        vertical(0);
      }
      break;
    case ui::VK_END:
      // With Ctrl the key changes the page and keeps the scroll position; without it, it scrolls
      // within the page.
      if (Shift.Ctrl) VaiParaPagina(v.PageCount);
      else vertical(v.VertRange());
      break;
    case ui::VK_HOME:
      if (Shift.Ctrl) VaiParaPagina(1);
      else vertical(0);
      break;
    case ui::VK_UP: vertical(v.VertPosition - 1); break;
    case ui::VK_DOWN: vertical(v.VertPosition + 1); break;
    case ui::VK_LEFT: v.HorzPosition = std::clamp(v.HorzPosition - 1, 0, v.HorzRange()); break;
    case ui::VK_RIGHT: v.HorzPosition = std::clamp(v.HorzPosition + 1, 0, v.HorzRange()); break;
    default: break;
  }
}

void TF_Preview::AdrockComboBox1Change(ui::TComponent*) {
  std::string z = AdrockComboBox1->Text();
  if (z == "Largura da Página" || z == "Página Inteira") {
    ppViewer1.ZoomSetting = z;
  } else {
    // The empty setting makes the range functions use the percentage. std::atoi stops at the
    // percent sign, so "75%" gives 75.
    ppViewer1.ZoomSetting.clear();
    ppViewer1.ZoomPercentage = z == "Tamanho Normal" ? 100 : std::atoi(z.c_str());
  }
  // The ranges already follow the new zoom here, so a position of 60 at 150% drops to 30 at 75%.
  ppViewer1.VertPosition = std::min(ppViewer1.VertPosition, ppViewer1.VertRange());
  ppViewer1.HorzPosition = std::min(ppViewer1.HorzPosition, ppViewer1.HorzRange());
  // The scroll keys are handled by the page field, so it gets the focus back after a choice in the
  // list.
  FocusControl(NumEdit1);
}

void TF_Preview::B_ImprimeClick(ui::TComponent*) {
  if (!ppViewer1.Report) return;
  // The viewer's own print dialog: nothing is printed when the user cancels it.
  if (!PrintDialog1->Execute()) return;
  report::ReportJob job(*ppViewer1.Report);
  report::PrintSettings s;
  s.device = "Printer";
  s.printerName = PrintDialog1->PrinterName;
  // A copy count of zero or less from the dialog still prints one copy.
  s.copies = std::max(1, PrintDialog1->Copies);
  report::Print(job, s);
}

}  // namespace U_Preview

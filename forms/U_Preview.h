#pragma once
// TF_Preview: the module's preview window: the report's pages in a viewer with page buttons, a
// page-number field, a zoom list and printing.
#include <string>

#include "forms/Componentes.h"
#include "forms/NumEdit.h"
#include "platform/report/Report.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdCtrls.h"

namespace U_Preview {

// The viewer of a rendered report: current page, zoom and status line.
struct TViewer {
  report::Report* Report = nullptr;
  int AbsolutePageNo = 1;
  int PageCount = 0;
  // "Largura da Página", "Página Inteira" or "" for a percentage.
  std::string ZoomSetting = "Largura da Página";
  int ZoomPercentage = 100;
  std::string Status;
  // The scroll bars' positions in increments, 0 at the top (left); the page scrolls as far as the
  // zoom makes it taller (wider) than the window: nothing at whole page or at 50% and below.
  int VertPosition = 0, HorzPosition = 0;
  int VertRange() const;
  int HorzRange() const;
};

class TF_Preview : public ui::TForm, public Componentes::BarraFerramentas {
 public:
  // The window ("Visualização") with its tool bar, page field, zoom list and pop-up menu.
  explicit TF_Preview(ui::TComponent* AOwner);
  std::string ClassName() const override { return "TF_Preview"; }
  TViewer ppViewer1;
  // The viewer's print dialog: the report goes to the printer chosen there.
  ui::TPrintDialog* PrintDialog1 = nullptr;
  ui::TLabel *L_Status = nullptr, *Label1 = nullptr, *Label2 = nullptr;
  ui::TSpeedButton *B_Sair = nullptr, *B_Imprime = nullptr, *SpeedButton3 = nullptr, *SpeedButton4 = nullptr,
                   *SpeedButton5 = nullptr, *SpeedButton6 = nullptr;
  NumEdit::TNumEdit* NumEdit1 = nullptr;
  ui::TComboBox* AdrockComboBox1 = nullptr;
  ui::TPopupMenu* PopupMenu1 = nullptr;
  ui::TMenuItem *Imprime1 = nullptr, *Irparapgina1 = nullptr, *Zoom1 = nullptr, *Sair1 = nullptr;

  // Binds the report to the viewer and shows the preview modally.
  void Execute(report::Report& Report);
  // The report was rendered into the viewer during this showing.
  bool Executed() const { return executed_; }
  // Goes to a page (kept within the report's pages); the page field follows.
  void VaiParaPagina(int pagina);

  void FormShow(ui::TComponent* Sender);
  void NumEdit1Enter(ui::TComponent* Sender);
  void NumEdit1Exit(ui::TComponent* Sender);
  void NumEdit1KeyDown(ui::TComponent* Sender, std::uint16_t& Key, ui::TShiftState Shift);
  void AdrockComboBox1Change(ui::TComponent* Sender);
  void B_ImprimeClick(ui::TComponent* Sender);

 private:
  bool executed_ = false;
  void Renderiza();
};

}  // namespace U_Preview

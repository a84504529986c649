#pragma once
// TF_Erro: the module's error window. Every exception that escapes a screen's handler ends here:
// the database translates the message, the window shows it and keeps the raw text as technical
// information to copy. Messages naming on-line accounting ("CTB_ONLINE") list the recorded
// accounting inconsistencies instead.
#include <functional>
#include <string>

#include "platform/ui/Buttons.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"

namespace U_Erro {

class TF_Erro : public ui::TForm {
 public:
  // The borderless white window ("Mensagem") with the memo, its pop-up menu and the OK button.
  explicit TF_Erro(ui::TComponent* AOwner);
  std::string ClassName() const override { return "TF_Erro"; }

  ui::TImage *Image1 = nullptr, *Image2 = nullptr;
  ui::TMemo* Memo1 = nullptr;
  ui::TPopupMenu* PopupMenu1 = nullptr;
  ui::TMenuItem *Copiarinformaestcnicas1 = nullptr, *Fechar1 = nullptr;
  ui::TSpeedButton* SpeedButton1 = nullptr;
  // The raw message of the last exception shown.
  std::string sMensagemTecnica;

  // The application's exception handler: the accounting road for "CTB_ONLINE", else the
  // translated message in the window.
  void Translate(ui::TComponent* Sender, const std::exception& E);
  // Closes the window with OK.
  void SpeedButton1Click(ui::TComponent* Sender);
  // Puts the shown and the technical message on the clipboard.
  void Copiarinformaestcnicas1Click(ui::TComponent* Sender);
  // The clipboard text of the two messages, as "Copiar informações técnicas" writes it.
  std::string InformacoesTecnicas() const;

 private:
  void EstradaContabil();
};

// Shows the accounting-inconsistency list of the rows this run recorded (create, open, show when
// it has rows, release); the screens' layer registers it. Without one nothing is shown.
using ListaInconsistencias = std::function<void()>;
void RegistraListaInconsistencias(ListaInconsistencias lista);

// The clipboard of the platform: text put and read by the screens.
void CopiaParaAreaTransferencia(const std::string& texto);
std::string TextoAreaTransferencia();
// Hands clipboard writes to the host instead of keeping them here.
void RegistraAreaTransferencia(std::function<void(const std::string&)> escreve);

// Creates the shared error window (for the start-up registration).
ui::TComponent* CriaF_Erro(ui::TComponent* owner);
// The Translate of a shared error window (for the start-up registration).
void TraduzF_Erro(ui::TComponent& erro, ui::TComponent* Sender, const std::exception& E);

}  // namespace U_Erro

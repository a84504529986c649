#pragma once
// The click guard of the print dialogs: a print or preview still running ignores a second click,
// and the field being edited gives up the focus (posting its value) before the work starts.
#include "platform/ui/Buttons.h"
#include "platform/ui/Forms.h"

namespace ProtecaoClique {

// The guard's state on a print dialog: the descendant's handlers and the click in progress.
struct TProtecaoClique {
  // A print action is running.
  bool BotaoClicado = false;
  // The handlers the descendant bound to B_Visualiza and B_Imprime.
  ui::TNotifyEvent EventoVisualizaFilho, EventoImprimeFilho;
  // Takes the buttons' current handlers and binds the buttons to the guard instead.
  void Instala(ui::TForm& form, ui::TSpeedButton& visualiza, ui::TSpeedButton& imprime);
  // Runs one saved handler under the guard (nothing when another click is still running).
  void Executa(ui::TForm& form, const ui::TNotifyEvent& evento, ui::TComponent* Sender);
};

}  // namespace ProtecaoClique

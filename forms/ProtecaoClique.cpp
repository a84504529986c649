/*
 * Puts a shared reentrancy flag around two buttons' handlers, so a running preview also blocks
 * printing.
 */
#include "forms/ProtecaoClique.h"

namespace ProtecaoClique {

void TProtecaoClique::Instala(ui::TForm& form, ui::TSpeedButton& visualiza, ui::TSpeedButton& imprime) {
  // Install once: a second call would save the guard as its own handler, and the real one would
  // never run.
  EventoVisualizaFilho = visualiza.OnClick;
  EventoImprimeFilho = imprime.OnClick;
  visualiza.OnClick = [this, &form](ui::TComponent* s) { Executa(form, EventoVisualizaFilho, s); };
  imprime.OnClick = [this, &form](ui::TComponent* s) { Executa(form, EventoImprimeFilho, s); };
  BotaoClicado = false;
}

void TProtecaoClique::Executa(ui::TForm& form, const ui::TNotifyEvent& evento, ui::TComponent* Sender) {
  form.FocusControl(nullptr);
  if (BotaoClicado) return;
  BotaoClicado = true;
  try {
    if (evento) evento(Sender);
  } catch (...) {
    // Without this reset, one failed print would leave both buttons dead.
    BotaoClicado = false;
    throw;
  }
  BotaoClicado = false;
}

}  // namespace ProtecaoClique

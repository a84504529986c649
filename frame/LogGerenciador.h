#pragma once
// The e-document manager screen that takes the progress lines of the forms it opens (the trip
// form): while a manager registers itself here, those forms write their lines into its log instead
// of their own. Kept in the frame, below both the managers and the integrations that use it.
#include <functional>
#include <string>

#include "platform/ui/Graphics.h"

namespace LogGerenciador {

// Takes a line (answers true when it did, so the form shows it nowhere else).
using Destino = std::function<bool(const std::string& texto, ui::TColor cor)>;

// Registers the manager's log (an empty function removes it).
void Registra(Destino destino);
// Hands a line to the registered log; false when none takes it.
bool Envia(const std::string& texto, ui::TColor cor);

}  // namespace LogGerenciador

#pragma once
// The NF-e TX2 builder as the native manager reaches it: the installation binds the builder that
// reads the invoice from the database; the manager only hands it the invoice record.
#include <functional>

#include "edoc/common/EdocTypes.h"

namespace U_eDoc_Nativo {

// Fills the record's TX2 text (NFe) and access key for the invoice id_nota; raises on any failure.
using TGeradorTx2NFe = std::function<void(Edoc::TNFe& nfe)>;

// Binds the builder (an empty function unbinds it).
void RegistrarGeradorTx2NFe(TGeradorTx2NFe aGerador);
// True when a builder is bound.
bool GeradorTx2NFeRegistrado();
// Builds the invoice's TX2 through the bound builder; without one raises rtl::Exception saying so.
// A builder that returns no text is a failure too: nothing is reported as built that was not.
void gerarTx2NFe(Edoc::TNFe& nfe);

}  // namespace U_eDoc_Nativo

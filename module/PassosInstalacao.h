#pragma once
// The native manager's steps around billing as this installation binds them: the card checkout
// client, the trip services and form, the traceability library, the webhook API, the slip
// registration service and the slip screen, the cargo insurer; the printing units (the documents
// dialog, the freight letter, the invoice layout print, the text shipping writer, the document
// models, the certificate dialog).
#include "edoc/native/PassosPosFaturamento.h"

namespace instalacao {

// The services of the module's own units (what TServicosPosFaturamento names that the module has).
U_eDoc_Nativo::TServicosPosFaturamento ServicosPosFaturamento();
// Binds the steps with those services (RegistrarPassosEdocNativo).
void RegistrarPassosPosFaturamento();

}  // namespace instalacao

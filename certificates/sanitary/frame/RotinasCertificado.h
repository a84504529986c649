#pragma once
// Registers the sanitary-certificate routines built here (and the transit guides) under their
// routine names, for the print exports.
namespace certificados {
void RegistraRotinasImpressao();
}

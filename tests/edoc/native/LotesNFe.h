#pragma once
// Invoices by the hundred for the native manager's send road: copies of the demo invoice 4401 (one
// item, its duplicate, its outgoing note) under new ids, put in typing under fresh numbers and keys
// and selected for the screen.
#include <string>

#include "edoc/control/ComponenteNFeNativo.h"

namespace lotesnfe {

// The screen's NF-e component with the mail after authorisation (its DANFE and SMTP work) left out.
class NFeSemEmail : public U_ControleEdoc::TComponenteNFeNativo {
 public:
  void ExportarDanfe(const std::string&, const std::string&, bool, const std::string&, int,
                     const std::string&) override {}
  void EnviarNotaDestinatarioAnexos(const std::string&, const std::string&, const std::string&) override {}
};

// Copies invoice 4401 under the ids aPrimeira .. aPrimeira + aQuantidade - 1 (after SeedNFeTx2 and
// SeedEnvioNFe), each with its own access-key code (ids below 10,000,000).
void ClonarNotas(int aPrimeira, int aQuantidade);
// The key of invoice number aNumero of the demo series (form 1) with its code.
std::string Chave(int aNumero, int aCodigo);
// The copies back in typing, normal emission, without protocol, receipt or XML, under the numbers
// aNumero .. aNumero + aQuantidade - 1 and their keys.
void EmDigitacao(int aPrimeira, int aQuantidade, int aNumero);
// The screen's selection (the invoices' IN clause) made of those ids.
void Selecionar(int aPrimeira, int aQuantidade);

}  // namespace lotesnfe

#pragma once
// What the DACTE, DAMDFE and CC-e print components share: the parameters of the print read from the
// server's print settings, the export target and format, and the clean-up after a failure. Each
// kind gives its own failures: the exception of a missing export file and the exception a failure is
// raised again as.
#include <exception>
#include <string>

#include "fiscalkit/print_data/TvizComponenteImpressao.h"

namespace vizCTe {

class TvizImpressaoCTeMDFe : public vizPrintData::TvizComponenteImpressao {
 protected:
  // The print parameter of the name (empty when absent).
  std::string Param(const char* aNome);
  // The export target ("SalvarComo": kept from an earlier operation when aSoInformado and the
  // parameter is empty) and format ("FormatoExportacao" 2 is HTML, chosen by every operation).
  void LerDestino(bool aSoInformado);
  int FormatoDaExportacao() const override { return FFormatoHtml ? 2 : 1; }
  // The export target; raised through FalhaSemArquivo when none was given.
  std::string ArquivoExportacao() override;
  // The datasets go also after a failure, which is raised again as RelancarComo says, else as it
  // was raised.
  [[noreturn]] void Relancar(const std::exception& e) override;

  // Raises the kind's exception for a missing export target with the message.
  [[noreturn]] virtual void FalhaSemArquivo(const std::string& aMensagem) = 0;
  // Raises the failure again as the kind's exception (it passes as raised when this returns).
  virtual void RelancarComo(const std::exception&) {}

  std::string FSalvarComo;
  bool FFormatoHtml = false;
};

}  // namespace vizCTe

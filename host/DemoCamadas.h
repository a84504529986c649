#pragma once
// The host's tour of the layers below the module: an in-memory dataset, an NF-e built from a TX2
// batch, signed and checked, two bank slips with a remittance file, and a report and a text-printer
// page, each written into the output folder.
#include <ostream>
#include <string>

#include "platform/data/ClientDataSet.h"

namespace host {

class DemoCamadas {
 public:
  // Writes into outFolder; projectRoot is where the NF-e dictionary and the shipped schemas (fiscalkit/schemas) are found.
  DemoCamadas(std::string outFolder, std::string projectRoot, std::ostream& out);
  // Runs every step in order; a failed step is reported and the next one still runs.
  // Answers how many steps failed.
  int Run();

  // The NF-e written by the last run ("" when that step failed).
  const std::string& ArquivoNFe() const { return arquivoNFe_; }

 private:
  void Produtos();
  void NFe();
  void Boletos();
  void Relatorios();
  void Linha(const std::string& texto);

  std::string out_;
  std::string raiz_;
  std::ostream& saida_;
  data::TClientDataSet produtos_{"Produtos"};
  std::string arquivoNFe_;
};

}  // namespace host

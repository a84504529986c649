#pragma once
// The print of a CT-e correction letter (CC-e). The processed event is read into the report data
// through the letter's mapping file (section "DACTE"); its evCCeCTe group is read into a second,
// event dataset (section "CCe") whose first table follows the event's row by "HANDLE_<table>".
// Both are handed to the fiscal kit's server as report data for one report operation.
//
//   vizCTe::TvizCTeCCeImpressao cce;
//   cce.SetParams("MappingFileNameCCe=.../MappingCCeCTe.txt\r\nModeloRTMCCe=.../modeloCCe.rtm\r\n"
//                 "SalvarComo=/tmp/cce.pdf");
//   cce.SetXML(procEventoCTe);
//   cce.Exportar();
#include <memory>
#include <string>

#include "fiscalkit/cte_mdfe/TvizCTeDacte.h"

namespace vizCTe {

class TvizCTeCCeImpressao : public TvizImpressaoCTeMDFe {
 public:
  TvizCTeCCeImpressao();
  ~TvizCTeCCeImpressao() override;

  TvizXsdCTeDados* Dados() const { return FDados.get(); }

 protected:
  void PrepararParametros() override;
  void CarregarDados() override;
  void LimparDataSets() override;
  [[noreturn]] void FalhaSemArquivo(const std::string& aMensagem) override;
  [[noreturn]] void RelancarComo(const std::exception& e) override;

  // Raises EvizCTeCCeException with every missing setting, one a line.
  virtual void ChecarConfigCCe();
  // The event dataset of the letter, linked to the current row of the report data.
  virtual void CriarDatasetEvento();

 private:
  std::unique_ptr<TvizXsdCTeDados> FDados;
  std::unique_ptr<TvizXSDDatasetCTe> FEvento;
  std::string FModeloRTMCCe;
};

}  // namespace vizCTe

#include "fiscalkit/cte_mdfe/TvizImpressaoCTeMDFe.h"

namespace vizCTe {

std::string TvizImpressaoCTeMDFe::Param(const char* aNome) { return GovX().GetValueParam(GovX().Print.Params, aNome); }

void TvizImpressaoCTeMDFe::LerDestino(bool aSoInformado) {
  if (const std::string v = Param("SalvarComo"); !aSoInformado || !v.empty()) FSalvarComo = v;
  // The format is chosen by every operation: an export after an HTML one is a PDF again.
  FFormatoHtml = Param("FormatoExportacao") == "2";
}

std::string TvizImpressaoCTeMDFe::ArquivoExportacao() {
  if (FSalvarComo.empty()) FalhaSemArquivo("Arquivo de exportação não informado.");
  return FSalvarComo;
}

void TvizImpressaoCTeMDFe::Relancar(const std::exception& e) {
  LimparDataSets();
  RelancarComo(e);
  throw;
}

}  // namespace vizCTe

/*
 * Creates the print server on first use and runs each report operation through one sequence of
 * steps supplied by the derived class.
 */
#include "fiscalkit/print_data/TvizComponenteImpressao.h"

namespace vizPrintData {

vizGov::TvizGovX& TvizComponenteImpressao::GovX() {
  if (!FGovX) {
    FGovX = std::make_unique<vizGov::TvizGovX>();
    // Set only when the server is created, so a copy count given later is kept.
    FGovX->Print.Copies = 1;
  }
  return *FGovX;
}

void TvizComponenteImpressao::Executar(Operacao aOperacao) {
  try {
    PrepararParametros();
    CarregarDados();
    auto& g = GovX();
    switch (aOperacao) {
      case Operacao::Imprimir: g.PrintReport(); break;
      case Operacao::Visualizar: g.PreviewReport(); break;
      case Operacao::Editar: g.EditReport(); break;
      case Operacao::Exportar: g.ExportReport(ArquivoExportacao(), FormatoDaExportacao()); break;
    }
    LimparDataSets();
  } catch (const std::exception& e) {
    Relancar(e);
  }
}

}  // namespace vizPrintData

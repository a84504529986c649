#pragma once
// The DAMDFE print component: loads each MDF-e of the print XML into the MDF-e's XSD datasets (read
// through the DAMDFE mapping file), adds the print texts and the transport-modal datasets, hands
// them to the fiscal kit's server as report data and runs one report operation. Its failures reach
// the caller as raised.
//
//   vizMDFe::TvizMDFeDamdfe damdfe;
//   damdfe.SetParams("QtdeCopias=1\r\nVersaoManual=3.00a\r\nMappingFile=.../Mapping.txt\r\n"
//                    "ModeloRetrato=.../damdfe.rtm\r\nSalvarComo=/tmp/damdfe.pdf");
//   damdfe.SetXML(mdfeProc);   // a bare MDFe is printed as if enclosed in mdfeProc
//   damdfe.Exportar();
#include <memory>
#include <string>
#include <vector>

#include "fiscalkit/cte_mdfe/TvizImpressaoCTeMDFe.h"
#include "fiscalkit/cte_mdfe/TvizXSDMDFeDataset.h"
#include "fiscalkit/foundation/VersionTexts.h"

namespace vizMDFe {

using vizMDFeUtils::TVersaoManualMDFe;

// The DAMDFE data object: the MDF-e's XSD datasets with the print texts.
class TvizXsdMDFeDados : public TvizXSDMDFeDataset {
 public:
  std::string FraseHomologacao;
  std::string FraseContingencia;
  // QR-code text of the document being loaded.
  std::string QrCodMDFe;
  std::string ImprimirComposicaoCarga;
  std::string ImprimirUFsPercurso;
  // Print the stripe of a cancelled or closed manifest, with this text.
  bool ImprimirTarjaCanceladaEncerrada = false;
  std::string FraseCanceladaEncerrada;
};

class TvizMDFeDamdfe : public vizCTe::TvizImpressaoCTeMDFe {
 public:
  TvizMDFeDamdfe() = default;
  ~TvizMDFeDamdfe() override;

  virtual TVersaoManualMDFe GetVersaoManual() const { return FVersaoManual; }
  // Replaces the data object by a new one.
  virtual void SetVersaoManual(TVersaoManualMDFe aValue);
  // The data object (none before the first version is set).
  TvizXsdMDFeDados* Dados() const { return FDados.get(); }

 protected:
  void PrepararParametros() override;
  void CarregarDados() override;
  void LimparDataSets() override;
  [[noreturn]] void FalhaSemArquivo(const std::string& aMensagem) override;

  virtual std::string EscolherModelo();
  virtual void AntesCriarDataSet(vizXsd::TvizXsdClientDataSet& aDataSet);
  virtual void AntesGravarDados(data::TDataSet& aDataSet);
  virtual void ValidarParametros();
  virtual void CarregarModais();

 private:
  void AjustarXml();

  TVersaoManualMDFe FVersaoManual = vizMDFeUtils::vm30;
  std::unique_ptr<TvizXsdMDFeDados> FDados;
  std::vector<std::unique_ptr<vizXsd::TvizXsdFileDataSet>> FModais;
  std::string fModeloRetrato, fModeloPaisagem, fModeloImpressao, fLineDelimiter;
  // QR code of each document of the print, in order.
  std::vector<std::string> FQrCodes;
};

}  // namespace vizMDFe

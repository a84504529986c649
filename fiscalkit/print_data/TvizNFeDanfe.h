#pragma once
// The DANFE print component: applies the name=value print parameters to the DANFE data and to the
// print settings of the fiscal kit's server, fills the data from the NF-e XML, hands the report
// data to the server and runs one report operation (print, preview, designer, export).
#include <memory>
#include <string>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizGovX.h"
#include "fiscalkit/print_data/TvizNFeDanfeDados.h"

namespace vizPrintData {

VIZ_FOLDER_EXCEPTION(EvizNFeReportException, vizNFe::EvizNFeException, vizNFe::EvizNFeException::kLogName);

class TvizNFeDanfe {
 public:
  TvizNFeDanfe() = default;
  TvizNFeDanfe(const TvizNFeDanfe&) = delete;
  TvizNFeDanfe& operator=(const TvizNFeDanfe&) = delete;

  // Sets the layout version and builds its DANFE data with the default phrases.
  void SetVersao(TVersaoManual aVersao);
  TVersaoManual GetVersao() const { return FVersao; }
  // The DANFE data (nullptr before a version is set).
  TvizNFeDanfeDados* Dados() const { return FDados.get(); }

  // The document XML and the print parameters, kept in the server's print settings.
  void SetXML(const std::string& aXml) { GovX().Print.Xml = aXml; }
  std::string GetXML() { return GovX().Print.Xml; }
  void SetParams(const std::string& aParams) { GovX().Print.Params = aParams; }
  std::string GetParams() { return GovX().Print.Params; }
  std::string DiretorioLogErro;

  void Imprimir();
  void Visualizar();
  void Editar();
  // Writes the file named by the parameter "SalvarComo" (PDF).
  void Exportar();

  // The report data JSON of the last operation.
  std::string UltimosDados() { return GovX().Print.ReportData; }
  vizGov::TvizGovX& GovX();

 private:
  enum class Operacao { Imprimir, Visualizar, Editar, Exportar };
  void Executar(Operacao aOperacao);
  void PrepararParametros();
  void CarregarDados();
  std::string ObterArquivoRtm();
  void LimparDataSets();

  TVersaoManual FVersao = vizNFeUtils::vm40;
  std::unique_ptr<TvizNFeDanfeDados> FDados;
  std::unique_ptr<vizGov::TvizGovX> FGovX;
  std::string FModeloRetrato, FModeloPaisagem, FSalvarComo;
  bool FFormatoHtml = false;
};

}  // namespace vizPrintData

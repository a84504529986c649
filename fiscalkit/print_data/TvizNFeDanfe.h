#pragma once
// The DANFE print component: applies the name=value print parameters to the DANFE data and to the
// print settings of the fiscal kit's server, fills the data from the NF-e XML, hands the report
// data to the server and runs one report operation (print, preview, designer, export).
#include <memory>
#include <string>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/foundation/vizGovX.h"
#include "fiscalkit/print_data/TvizDadosImpressaoEventos.h"
#include "fiscalkit/print_data/TvizNFeDanfeDados.h"

namespace vizPrintData {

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

  // The print data of a correction letter, a cancellation event and a list of summaries.
  TvizCCeDadosImpressao& DadosCCe() { return FCCe; }
  TvizCancDadosImpressao& DadosCanc() { return FCanc; }
  TvizResumoDadosImpressao& DadosResumo() { return FResumo; }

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
  // The XML to test: the content of the file it names, else the text itself.
  std::string XmlDetectado();
  // The tpEvento of the first evento element (empty for an NF-e).
  std::string TipoEvento();
  bool IsCCe();
  bool IsCancelamento();
  bool IsResumo();
  void CarregarDadosEvento(TvizDadosImpressaoEvento& aDados);

  TVersaoManual FVersao = vizNFeUtils::vm40;
  std::unique_ptr<TvizNFeDanfeDados> FDados;
  std::unique_ptr<vizGov::TvizGovX> FGovX;
  TvizCCeDadosImpressao FCCe;
  TvizCancDadosImpressao FCanc;
  TvizResumoDadosImpressao FResumo;
  std::string FModeloRetrato, FModeloPaisagem, FSalvarComo;
  bool FFormatoHtml = false;
};

}  // namespace vizPrintData

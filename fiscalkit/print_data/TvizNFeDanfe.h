#pragma once
// The DANFE print component: applies the name=value print parameters to the DANFE data and to the
// print settings of the fiscal kit's server, fills the data from the NF-e XML, hands the report
// data to the server and runs one report operation (print, preview, designer, export).
#include <memory>
#include <string>

#include "fiscalkit/foundation/vizExceptions.h"
#include "fiscalkit/print_data/TvizComponenteImpressao.h"
#include "fiscalkit/print_data/TvizDadosImpressaoEventos.h"
#include "fiscalkit/print_data/TvizNFeDanfeDados.h"

namespace vizPrintData {

class TvizNFeDanfe : public TvizComponenteImpressao {
 public:
  // Sets the layout version and builds its DANFE data with the default phrases.
  void SetVersao(TVersaoManual aVersao);
  TVersaoManual GetVersao() const { return FVersao; }
  // The DANFE data (nullptr before a version is set).
  TvizNFeDanfeDados* Dados() const { return FDados.get(); }

  // The print data of a correction letter, a cancellation event and a list of summaries.
  TvizCCeDadosImpressao& DadosCCe() { return FCCe; }
  TvizCancDadosImpressao& DadosCanc() { return FCanc; }
  TvizResumoDadosImpressao& DadosResumo() { return FResumo; }

 protected:
  void PrepararParametros() override;
  void CarregarDados() override;
  void LimparDataSets() override;
  int FormatoDaExportacao() const override { return FFormatoHtml ? 2 : 1; }
  std::string ArquivoExportacao() override;
  [[noreturn]] void Relancar(const std::exception& e) override;

 private:
  std::string ObterArquivoRtm();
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
  TvizCCeDadosImpressao FCCe;
  TvizCancDadosImpressao FCanc;
  TvizResumoDadosImpressao FResumo;
  std::string FModeloRetrato, FModeloPaisagem, FSalvarComo;
  bool FFormatoHtml = false;
};

}  // namespace vizPrintData

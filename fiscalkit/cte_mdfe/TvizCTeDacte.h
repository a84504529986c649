#pragma once
// The DACTE print component: loads each CT-e of the print XML into the CT-e's XSD datasets (read
// through the DACTE mapping file), adds the print texts and the derived datasets (transport
// modal, documentos originários with their continuation, quantity totals, number of value
// components, the additional bar code of FS-DA documents), hands them to the fiscal kit's server
// as report data and runs one report operation (print, preview, designer, export to PDF). A
// simplified CT-e (cteSimpProc) is read through its own mapping file and printed with the
// ModeloRetratoSimplificado / ModeloPaisagemSimplificado templates.
//
//   vizCTe::TvizCTeDacte dacte;
//   dacte.SetParams("VersaoManual=4.00\r\nMappingFileName=.../MappingDacte.txt\r\n"
//                   "ModeloRetrato=.../dacte_retrato.rtm\r\nSalvarComo=/tmp/dacte.pdf");
//   dacte.SetXML(cteProc);
//   dacte.Exportar();
#include <memory>
#include <string>
#include <vector>

#include "fiscalkit/cte_mdfe/TvizImpressaoCTeMDFe.h"
#include "fiscalkit/cte_mdfe/TvizXSDDatasetCTe.h"
#include "fiscalkit/foundation/VersionTexts.h"
#include "fiscalkit/foundation/vizExceptions.h"

namespace vizCTe {

using vizCTeUtils::TVersaoManualCTe;

// Errors in the print XML or its content.
VIZ_FOLDER_EXCEPTION(EvizCTeReportException, EvizCTeException, EvizCTeException::kLogName);
// A failure of the line-break step.
VIZ_FOLDER_EXCEPTION(EvizCTeQuebraDeLinhaException, EvizCTeException, EvizCTeException::kLogName);

// The DACTE data object: the CT-e's XSD datasets with the print texts of the current document.
class TvizXsdCTeDados : public TvizXSDDatasetCTe {
 public:
  std::string FraseHomologacao;
  std::string FraseContingencia;
  // QR-code text of the document being loaded.
  std::string QrCodCTe;
  // The document being loaded is cancelled: print the "cancelled" stripe.
  bool ImprimirTarjaCancelada = false;
};

class TvizCTeDacte : public TvizImpressaoCTeMDFe {
 public:
  TvizCTeDacte();
  ~TvizCTeDacte() override;

  virtual TVersaoManualCTe GetVersaoManual() const { return FVersaoManual; }
  // Replaces the data object by a new one with the default phrases (none for vm100).
  virtual void SetVersaoManual(TVersaoManualCTe aValue);
  TvizXsdCTeDados* Dados() const { return FDados.get(); }

 protected:
  void PrepararParametros() override;
  void CarregarDados() override;
  void LimparDataSets() override;
  [[noreturn]] void FalhaSemArquivo(const std::string& aMensagem) override;
  [[noreturn]] void RelancarComo(const std::exception& e) override;

  // The template for the XML's tpImp: landscape for "2", portrait otherwise.
  virtual std::string EscolherModelo();
  // Adds the print fields to the main dataset and unlinks the container datasets.
  virtual void AntesCriarDataSet(vizXsd::TvizXsdClientDataSet& aDataSet);
  // Fills the print fields of a new main row.
  virtual void AntesGravarDados(data::TDataSet& aDataSet);
  // Raises EvizCTeCheckParams with every missing setting, one a line.
  virtual void ValidarParametros();
  // Moves the rows of each CT-e beyond aLimite into the dataset's continuation.
  virtual void CriarContinuacao(vizXsd::TvizXsdClientDataSet* aDataSet, int aLimite);
  // "DocumentosOriginarios": the documents the transport covers, flat.
  virtual void CriarDocumentosOriginarios(int aLimite);
  // The same for the simplified CT-e: its NF-e keys and the key of the CT-e it replaces.
  virtual void CriarDocumentosOriginariosSimp(int aLimite);
  // The datasets of the transport modal of each CT-e.
  virtual void CarregarModais();
  // The same for the simplified CT-e (road, air and water only).
  virtual void CarregarModaisSimp();
  // The additional bar code of an FS-DA document (the CT-e just loaded).
  virtual void GerarCodBarAdicional();
  // "InfQCalc": the quantity totals per kind of measure.
  virtual void CalcularInfQ();
  // "DataSetCount": the number of value components.
  virtual void ContarComponentes();

 private:
  vizXsd::TvizXsdClientDataSet& Main() const;
  vizXsd::TvizXsdClientDataSet& DataSet(const std::string& aNome) const;
  vizXsd::TvizXsdClientDataSet* NovoDataSet(const std::string& aNome, const std::string& aCampoLink,
                                            const std::vector<std::string>& aCampos);
  void CarregarModais(std::vector<std::string> aNomes, const std::string& aMsgNaoSuportado);
  void IncluirDocOriginario(const std::string& aTipo, const std::string& aCNPJ, const std::string& aCPF,
                            const std::string& aChave, const std::string& aSerie, const std::string& aNDoc,
                            const std::string& aDescOutros);
  void PrepararDados();
  void AjustarFrases();
  // The taker of the service (the party toma names, or its own group) and the ICMS of the
  // document (base, rate, value, reduction and tax situation of whichever ICMS group it carries),
  // in the main row's own fields for the DACTE's fiscal block.
  void PreencherTomadorEIcms();
  void TratarQuebrasDeLinha();

  TVersaoManualCTe FVersaoManual = vizCTeUtils::vm300;
  std::unique_ptr<TvizXsdCTeDados> FDados;
  std::vector<std::unique_ptr<vizXsd::TvizXsdFileDataSet>> FModais;
  std::string fModeloRetrato, fModeloPaisagem, FArquivoRtm;
  std::string FModeloRetratoSimplificado, FModeloPaisagemSimplificado;
  // The print XML is a simplified CT-e (set by each operation from the XML).
  bool FCteSimplificado = false;
  vizXsd::TvizXsdClientDataSet* FDocOrig = nullptr;
};

}  // namespace vizCTe

#pragma once
// What the print components of the auxiliary documents share: the fiscal kit's server and its print
// settings (document XML, parameters, report data), and the four report operations, each of which
// applies the parameters, fills the data, runs the server's operation and empties the data.
#include <memory>
#include <string>

#include "fiscalkit/foundation/vizGovX.h"

namespace vizPrintData {

class TvizComponenteImpressao {
 public:
  TvizComponenteImpressao() = default;
  virtual ~TvizComponenteImpressao() = default;
  TvizComponenteImpressao(const TvizComponenteImpressao&) = delete;
  TvizComponenteImpressao& operator=(const TvizComponenteImpressao&) = delete;

  // The document XML and the print parameters, kept in the server's print settings.
  void SetXML(const std::string& aXml) { GovX().Print.Xml = aXml; }
  std::string GetXML() { return GovX().Print.Xml; }
  void SetParams(const std::string& aParams) { GovX().Print.Params = aParams; }
  std::string GetParams() { return GovX().Print.Params; }
  std::string DiretorioLogErro;

  void Imprimir() { Executar(Operacao::Imprimir); }
  void Visualizar() { Executar(Operacao::Visualizar); }
  void Editar() { Executar(Operacao::Editar); }
  // Writes the file named by the parameter "SalvarComo" (PDF).
  void Exportar() { Executar(Operacao::Exportar); }

  // The report data JSON of the last operation.
  std::string UltimosDados() { return GovX().Print.ReportData.Json(); }
  vizGov::TvizGovX& GovX();

 protected:
  virtual void PrepararParametros() = 0;
  virtual void CarregarDados() = 0;
  virtual void LimparDataSets() = 0;
  // The file an export writes; raises when the target cannot be written.
  virtual std::string ArquivoExportacao() = 0;
  // The export format of the operation: 1 PDF, 2 HTML, 3 plain text.
  virtual int FormatoDaExportacao() const { return 1; }
  // Raises the failure again as the family's base exception, with the same message.
  [[noreturn]] virtual void Relancar(const std::exception& e) = 0;

 private:
  enum class Operacao { Imprimir, Visualizar, Editar, Exportar };
  void Executar(Operacao aOperacao);
  std::unique_ptr<vizGov::TvizGovX> FGovX;
};

}  // namespace vizPrintData

#pragma once
// User-defined document models (KORDA.MODELO_DOCUMENTO) with their queries
// (KORDA.MODELO_DOCUMENTO_QUERY): a report-engine template (TIPO "R") printed over the pipelines
// "RBpp_<query>", or a word-processor file (ODT or DOCX) merged with the "<<FIELD>>" markers of
// each row of its queries and rendered to PDF by the office suite (LibreOffice, run headless).
// Each query is a data set "RBviz_<query>" with its source "RBds_<query>"; a detail query takes its
// parameters from its master's source. Models are data: a query must be one SELECT with bound
// parameters (anything else is refused), a template may not read files, and a model's file name
// becomes a plain name in a private folder of the run.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/DataSource.h"
#include "platform/db/Query.h"
#include "platform/rtl/Variant.h"

namespace U_ImprimeDocumento {

// The word processor found on this machine: "OPENOFFICE" (LibreOffice: the setting
// KORDA_SOFFICE, else "soffice" or "libreoffice" on the PATH) or "NENHUM". "WORD" is never found.
std::string detectarSoftware();

// True when the statement is a single SELECT (or WITH ... SELECT) that changes nothing: no second
// statement, no row locks, no data or schema changes; texts and comments are not looked into.
bool ConsultaSomenteLeitura(const std::string& sql);

// Renders documents to PDF with the office suite, all in one run; answers the PDFs' bytes in the
// same order. Raises with the suite's failure.
std::vector<std::string> ConvertePdf(const std::vector<std::string>& arquivos);

// A plain file name for the model's name from the database: its last path element, never empty,
// "." or ".."; the suffix goes before the extension ("contrato.odt", "-17" -> "contrato-17.odt").
std::string NomeArquivoModelo(const std::string& nome, const std::string& sufixo);

// Waits while the spooler's queue holds jobs of this run (those not in `antes`), polling every
// `passoMs`, at most `limiteMs`; answers the jobs still queued at the end.
int AguardaFila(const std::function<std::vector<std::string>()>& fila, const std::vector<std::string>& antes,
                int limiteMs, int passoMs, const std::function<void(int)>& dorme);
// The jobs of the application printer's queue (the spooler's listing); none when it cannot be read.
std::vector<std::string> TrabalhosImpressao();
// The bound of the queue wait in milliseconds: the setting KORDA_ESPERA_IMPRESSAO (seconds), else 30 s.
int LimiteEsperaFila();

// One model with its data sets, opened for printing.
class TModeloDocumento {
 public:
  struct TFonte {
    std::string nome;
    std::unique_ptr<db::TQuery> dados;            // RBviz_<nome>
    std::unique_ptr<data::TDataSource> origem;    // RBds_<nome>
    std::string mestre;                           // the master query's name, empty for a top-level one
  };
  // Reads the model's row and its queries (search queries left out), checking each statement.
  explicit TModeloDocumento(double idModelo);
  ~TModeloDocumento() { destruirFontesModelo(); }
  double Id() const { return id_; }
  const std::string& Descricao() const { return descricao_; }
  const std::string& NomeArquivo() const { return nomeArquivo_; }
  const std::string& Tipo() const { return tipo_; }
  const std::string& Modelo() const { return modelo_; }
  // Opens the data sets with the parameters (by name); details follow their masters.
  void criarFontesModelo(const std::map<std::string, rtl::Variant>& parametros = {});
  // Details go before their masters.
  void destruirFontesModelo() {
    while (!fontes_.empty()) fontes_.pop_back();
  }
  std::vector<TFonte>& Fontes() { return fontes_; }
  // Report models: prints (or previews) the template over the pipelines; answers the file the
  // printer wrote, when it wrote one.
  std::string imprimirModeloRelatorio(bool visualizar);
  // Word-processor models: the merged documents, one per row of each top-level query, written into
  // the folder under the model's file name with `sufixo`.
  std::vector<std::string> mesclarCampos(const std::string& pasta, const std::string& sufixo);

 private:
  double id_ = 0;
  std::string descricao_, nomeArquivo_, tipo_, modelo_;
  struct TConsulta {
    double id = 0, master = 0;
    std::string nome, sql;
  };
  std::vector<TConsulta> consultas_;
  std::vector<TFonte> fontes_;
};

// TF_ImprimeDocumento: prints a model without its dialog.
class TF_ImprimeDocumento {
 public:
  // Prints (or, with visualizar, previews) the model with the named parameters. A word-processor
  // model without a word processor shows the message about the missing software. Answers the
  // files the printer wrote.
  static std::vector<std::string> ImprimeDocumentoSemTela(const std::map<std::string, rtl::Variant>& parametros,
                                                          bool visualizar, double idModelo);
  // Prints or previews merged documents: rendered to PDF, each printed through the application's
  // printer with a bounded wait for this run's jobs to leave the queue.
  static std::vector<std::string> ImprimeDocumentos(const std::vector<std::string>& arquivos, bool visualizar);
};

// The message of a word-processor model with no word processor.
void AvisoSemSoftware();

}  // namespace U_ImprimeDocumento

#pragma once
// The application's printer as the print screens use it: the device the reports go to (the user's
// printer, or the system's default), the paper forms defined on it, the one selected, and where a
// print goes when the system has no spooler. Reports and PDF files print through the report
// layer's devices with these settings.
#include <string>
#include <vector>

#include "platform/report/PrintJob.h"
#include "platform/report/Report.h"

namespace ImpressoraAplicacao {

// A paper form of a printer: its name, size in thousandths of a millimetre (as the spooler keeps
// forms) and the paper-size number it is selected by.
struct TFormularioPapel {
  std::string nome;
  int largura = 0, altura = 0;
  int numero = 0;
};

class TImpressora {
 public:
  // The device name; empty for the system's default printer.
  std::string Nome;
  // Where a print becomes a PDF file when there is no spooler, and where previews nobody takes go.
  std::string PastaSaida = ".";
  // The spooler program ("lp"); empty means none (every print becomes a file of PastaSaida).
  std::string Spooler = "lp";

  // The forms of the current printer, in the order they were added (the built-in sizes first).
  const std::vector<TFormularioPapel>& Formularios() const;
  // Deletes the form of that name when there is one; true when it existed.
  bool RemoveFormulario(const std::string& nome);
  // Adds a form with the next paper-size number (the count of forms plus one); answers it.
  const TFormularioPapel& AdicionaFormulario(const std::string& nome, int largura, int altura);
  // Selects a form (by name) in the printer's settings; "" selects none (the report's own paper).
  void SelecionaFormulario(const std::string& nome);
  // The selected form, or null.
  const TFormularioPapel* FormularioSelecionado() const;

  // The settings of a print on this printer: without dialog unless asked, the number of copies.
  report::PrintSettings Configuracao(bool dialogo = false, int copias = 1) const;
  // Prints the report (its page set to the selected form, when one is selected) on this printer.
  // Answers the file written when the print became a file.
  std::string ImprimeRelatorio(report::Report& relatorio, bool dialogo = false);
  // Prints a job (a PDF document, a text-printer page) on this printer.
  std::string Imprime(report::PrintJob& job, bool dialogo = false, int copias = 1);

 private:
  struct Formularios_ {
    std::string impressora;
    std::vector<TFormularioPapel> lista;
    std::string selecionado;
  };
  Formularios_& Atual() const;
  mutable std::vector<Formularios_> porImpressora_;
};

// The application's printer object.
TImpressora& Printer();

// A PDF document as a print job: its bytes for the printer, its pages as PNG for the preview
// (rendered by the system's PDF rasteriser, pdftoppm).
class TPdfJob : public report::PrintJob {
 public:
  TPdfJob(std::string titulo, std::string pdf) : titulo_(std::move(titulo)), pdf_(std::move(pdf)) {}
  std::string Title() const override { return titulo_; }
  std::string PdfBytes() override { return pdf_; }
  std::vector<std::string> PngPages(double dpi) override;

 private:
  std::string titulo_, pdf_;
};

}  // namespace ImpressoraAplicacao

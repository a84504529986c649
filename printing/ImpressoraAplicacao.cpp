/*
 * Keeps a list of paper forms and a selection for each device name, and turns them into the
 * settings and page size of a print. The form operations go through Atual, which works on the
 * entry for the current Nome, so changing Nome switches to another printer's forms.
 * ImprimeRelatorio applies the selected form to the report and passes a job to Imprime, which adds
 * Configuracao and hands both to report::Print. PDF pages are rendered by an external program in a
 * temporary folder.
 */
#include "printing/ImpressoraAplicacao.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/report/OutputDevice.h"
#include "platform/report/PrintJobs.h"
#include "platform/rtl/SysUtils.h"
#include "printing/ProgramaExterno.h"

namespace ImpressoraAplicacao {

namespace {

// The sizes every printer offers before any form is added (thousandths of a millimetre).
std::vector<TFormularioPapel> Padroes() {
  return {{"Letter", 215900, 279400, 1}, {"Legal", 215900, 355600, 2}, {"A4", 210000, 297000, 3}};
}

}  // namespace

// Creates the entry on first use, even from const methods, hence the mutable vector. A new entry
// may move the others, so references handed out earlier must not be kept across a change of Nome.
TImpressora::Formularios_& TImpressora::Atual() const {
  for (auto& f : porImpressora_)
    if (f.impressora == Nome) return f;
  porImpressora_.push_back({Nome, Padroes(), ""});
  return porImpressora_.back();
}

const std::vector<TFormularioPapel>& TImpressora::Formularios() const { return Atual().lista; }

bool TImpressora::RemoveFormulario(const std::string& nome) {
  auto& l = Atual().lista;
  auto it = std::find_if(l.begin(), l.end(), [&](const TFormularioPapel& f) { return f.nome == nome; });
  if (it == l.end()) return false;
  l.erase(it);
  return true;
}

const TFormularioPapel& TImpressora::AdicionaFormulario(const std::string& nome, int largura, int altura) {
  if (nome.empty() || largura <= 0 || altura <= 0)
    throw rtl::Exception("Formulário de papel inválido: \"" + nome + "\".");
  auto& l = Atual().lista;
  if (std::any_of(l.begin(), l.end(), [&](const TFormularioPapel& f) { return f.nome == nome; }))
    throw rtl::Exception("O formulário \"" + nome + "\" já existe na impressora.");
  // With just the three built-in sizes in the list, the new form gets number 4.
  l.push_back({nome, largura, altura, static_cast<int>(l.size()) + 1});
  return l.back();
}

void TImpressora::SelecionaFormulario(const std::string& nome) { Atual().selecionado = nome; }

// The selection is only a name, so one whose form was never added or was removed gives null. ""
// matches none because AdicionaFormulario refuses empty names.
const TFormularioPapel* TImpressora::FormularioSelecionado() const {
  const auto& a = Atual();
  for (const auto& f : a.lista)
    if (f.nome == a.selecionado) return &f;
  return nullptr;
}

report::PrintSettings TImpressora::Configuracao(bool dialogo, int copias) const {
  report::PrintSettings s;
  s.device = "Printer";
  s.printerName = Nome;
  s.outputFolder = PastaSaida;
  s.spooler = Spooler;
  s.showPrintDialog = dialogo;
  s.copies = copias;
  return s;
}

std::string TImpressora::ImprimeRelatorio(report::Report& relatorio, bool dialogo) {
  if (const TFormularioPapel* f = FormularioSelecionado()) {
    auto& p = relatorio.Definition().page;
    // Thousandths of a millimetre become millimetres: A4's 210000 by 297000 gives 210.0 by 297.0.
    p.width = f->largura / 1000.0;
    p.height = f->altura / 1000.0;
    p.landscape = false;
  }
  report::ReportJob job(relatorio);
  return Imprime(job, dialogo);
}

std::string TImpressora::Imprime(report::PrintJob& job, bool dialogo, int copias) {
  return report::Print(job, Configuracao(dialogo, copias));
}

TImpressora& Printer() {
  static TImpressora impressora;
  return impressora;
}

std::vector<std::string> TPdfJob::PngPages(double dpi) {
  namespace fs = std::filesystem;
  ProgramaExterno::TPastaTemporaria pasta("korda-pdf");
  const std::string pdf = (pasta.Caminho() / "documento.pdf").string();
  // The unnamed stream closes at the end of this statement, so the file is written before the
  // program reads it.
  std::ofstream(pdf, std::ios::binary) << pdf_;
  const int rc = ProgramaExterno::Executa(
      "pdftoppm", {"-r", std::to_string(static_cast<int>(dpi)), "-png", pdf, (pasta.Caminho() / "pg").string()}, 60);
  if (rc != 0) throw rtl::Exception("Não foi possível gerar as páginas do documento \"" + titulo_ + "\" para visualização.");
  std::vector<fs::path> arquivos;
  for (const auto& e : fs::directory_iterator(pasta.Caminho()))
    if (e.path().extension() == ".png") arquivos.push_back(e.path());
  // Directory iteration has no fixed order; pdftoppm pads page numbers with zeros, so name order
  // is page order.
  std::sort(arquivos.begin(), arquivos.end());
  std::vector<std::string> paginas;
  for (const auto& a : arquivos) {
    std::ifstream in(a, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    paginas.push_back(s.str());
  }
  return paginas;
}

}  // namespace ImpressoraAplicacao

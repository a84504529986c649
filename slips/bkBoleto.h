#pragma once
// The printed bank slip: the four slip forms, their fill from a title, and the slip's PDF, preview and print.
#include <string>
#include <string_view>
#include <vector>

#include "platform/report/ReportDefinition.h"

namespace report {
class Report;
}

namespace bkCobranca {

class TbkTitulo;

// The four slip forms.
enum class TbkFormaBoleto {
  Boleto,             // every slip but those below
  Boleto021,          // bank 021
  Boleto104,          // bank 104
  BoletoSemRegistro,  // bank 399, unregistered collection
};

// The form that prints the title: 399 unregistered, then 104, then 021, else the standard form.
TbkFormaBoleto FormaDoTitulo(const TbkTitulo& titulo);
// The empty form (one A4 page, parts 1 to 4 as bands, controls named as the fill writes them).
report::ReportDefinition DefinicaoBoleto(TbkFormaBoleto forma);
// Fills a form created from DefinicaoBoleto(forma) with the title; raises on an empty or zero our-number
// and on the errors of the bank rules. The form is filled once.
void PreencherBoleto(TbkTitulo& titulo, TbkFormaBoleto forma, report::Report& form);
// The instruction lines the forms print (generated lines, the title's own, the fiduciary-assignment lines).
std::vector<std::string> InstrucoesDoBoleto(const TbkTitulo& titulo, TbkFormaBoleto forma);
// The text of the bank-code box of a part (1 delivery receipt .. 4 compensation slip).
std::string CodigoBancoDaParte(const TbkTitulo& titulo, TbkFormaBoleto forma, int parte);
// The name of the slip's PDF file: "Tit" + our-number + document number (letters and digits only) + the
// digits of the date and time "dd/mm/yyyy hh:nn:ss" + ".pdf".
std::string NomeArquivoPDFBoleto(const TbkTitulo& titulo, double agora);

// Renders the slip into a PDF file in the temporary folder and returns its path. Unless `origemGeracao` is
// "A" the slip's printer becomes the installed PDF printer (SelecionaImpressoraPDF) before the pages are
// laid out. `operacao` "I..." also prints it (on that printer), "V..." also previews it. `mensagemInstrucao` receives the printed instruction lines. A second
// slip of the same name gets its own file; raises when the file could not be written.
std::string GerarPDF(TbkTitulo& titulo, std::string_view operacao, std::string_view origemGeracao,
                     std::vector<std::string>& mensagemInstrucao, const std::string& pasta = "");
// The folder where the installation keeps bank pictures, named by the bank's code ("341.png", ".jpg" or
// ".bmp"). The slip's bank slot shows the bank's picture when the folder holds one, the drawn name
// otherwise (no picture ships with the module); empty, the default, uses no pictures. A picture that
// cannot be read fails the slip.
void DefinePastaLogotipos(const std::string& pasta);
// The standard slip form (whatever the bank's own form) filled with the title, page 1 as a black and
// white PNG picture at screen resolution (96 dpi, 794 x 1123 pixels). Its bar code is drawn on whole
// pixels, one per narrow module and three per wide (405 pixels wide), so that it reads.
std::string ImagemBoleto(TbkTitulo& titulo);
// The payment slip alone: the region of the page it lies on (page 1, or page 2 after the delivery receipt
// and the registration slip), pictured as ImagemBoleto pictures page 1, from x 35 to 762 and from the
// payment slip's top row to the bottom, on a picture as wide as the region and one row higher.
std::string ImagemFichaCompensacao(TbkTitulo& titulo);
// The report's printer for the PDF: the first installed printer whose name, upper-cased, holds "PDF"
// (report::InstalledPrinters); without one the printer stays as it is.
void SelecionaImpressoraPDF(std::string& impressoraDoRelatorio);
// Shows the slip in the report preview.
void Visualizar(TbkTitulo& titulo);
// Prints the slip on the report's printer.
void Imprimir(TbkTitulo& titulo);

}  // namespace bkCobranca

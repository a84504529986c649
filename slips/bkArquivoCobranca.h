#pragma once
// The collection component: remittance files from a list of titles, return files into titles, and a summary.
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Types.h"
#include "slips/bkCobranca.h"

namespace bkCobranca {

class TbkCobranca {
 public:
  // Path of the file to write (remittance) or to read (return).
  std::string NomeArquivo;
  // Sequence number of the file.
  int NumeroArquivo = 0;
  // Generation date (and time) of the file.
  rtl::TDateTime DataArquivo = 0;
  // Record layout: chooses the writer of bank 104; set by reading a return file.
  TLayoutArquivo LayoutArquivo = laCNAB400;
  // Kind of file: a remittance kind after GerarRemessa, tmRetorno after LerRetorno.
  TTipoMovimento TipoMovimento = tmRetorno;
  // The titles of the file (owned).
  TbkTituloList Titulos;
  // Notices of the last return read: records that could not be read as a whole title (a T without its U...).
  std::vector<std::string> Avisos;

  // Writes the remittance file NomeArquivo for Titulos; false (no file written) when the bank has no layout.
  bool GerarRemessa();
  // Reads the return file NomeArquivo into Titulos; false when it has fewer than three lines.
  bool LerRetorno();
  // The plain-text summary of the file and of every title, one entry per line.
  std::vector<std::string> GerarRelatorio() const;
  // Same as GerarRelatorio.
  std::vector<std::string> Relatorio() const { return GerarRelatorio(); }
};

// Record width of a file line: 240 or 400 for lines of those layouts, also when trailing blanks were trimmed.
std::size_t TamanhoRegistro(std::string_view linha);
// Checks that the return file's records have the layout's width and sets LayoutArquivo: laOutro and
// the "Tamanho de registro diferente de N bytes" error when they do not.
void ExigeTamanhoRegistro(TbkCobranca& c, std::string_view cabecalho, std::size_t largura, TLayoutArquivo layout);
// Splits a file's bytes into lines ended by CR LF, LF or CR (views into `conteudo`).
std::vector<std::string_view> DivideLinhas(std::string_view conteudo);

}  // namespace bkCobranca

#pragma once
// The text printer of the pre-printed certificate forms: text placed by row and column on pages.
#include <string>
#include <vector>

namespace report {

// Line spacing of the form: six or eight lines per inch.
enum class TTamanhoQteLPP { Seis, Oito };
// Default pitch in characters per inch.
enum class TFonteTamanhoPadrao { S05cpp, S10cpp, S12cpp, S17cpp, S20cpp, S15cpp };
// One font attribute; a text takes a set of them.
enum class TFonte { negrito, italico, sublinhado, expandido, normal, comp12, comp17, comp20, comp15 };

// A set of font attributes, built as {TFonte::comp17} or {TFonte::negrito, TFonte::expandido}.
class TTipoFonte {
 public:
  TTipoFonte() = default;
  TTipoFonte(std::initializer_list<TFonte> fonts) {
    for (TFonte f : fonts) bits_ |= 1u << static_cast<unsigned>(f);
  }
  // Adds an attribute to the set.
  void Include(TFonte f) { bits_ |= 1u << static_cast<unsigned>(f); }
  // True when the attribute is in the set.
  bool Has(TFonte f) const { return bits_ & (1u << static_cast<unsigned>(f)); }
  // True for the empty set.
  bool Empty() const { return bits_ == 0; }

 private:
  unsigned bits_ = 0;
};

// A text-mode page printer addressed by row and column (1 on). Nothing is clipped: text past the last
// column or row stays in the output, since some form editions print there on purpose.
class TRDprint {
 public:
  // Lines per page of the form.
  int TamanhoQteLinhas = 66;
  // Columns per line of the form.
  int TamanhoQteColunas = 80;
  // Line spacing.
  TTamanhoQteLPP TamanhoQteLPP = TTamanhoQteLPP::Seis;
  // The job's default pitch, used by Imp and for placing columns.
  TFonteTamanhoPadrao FonteTamanhoPadrao = TFonteTamanhoPadrao::S10cpp;

  // Starts a new job: drops earlier pages and opens page 1.
  void Abrir();
  // Prints the text at the row and column with the job's default font.
  void Imp(int linha, int coluna, const std::string& texto);
  // Prints the text at the row and column with the font attributes.
  void ImpF(int linha, int coluna, const std::string& texto, TTipoFonte fontes);
  // Ends the current page and starts the next; rows count from the top again.
  void Novapagina();
  // Ends the job (the pages stay available for output).
  void Fechar();

  // Pages printed so far.
  int PageCount() const { return static_cast<int>(pages_.size()); }
  // One page as plain text: one line per row (at least the form's rows), trailing blanks trimmed.
  std::string PageText(int index) const;
  // Every page as plain text, pages separated by a form feed.
  std::string ToText() const;
  // Writes the pages as a PDF in a monospaced font at the form's pitch and spacing. Throws EReportError.
  void RenderPdf(const std::string& path) const;
  // The PDF as bytes.
  std::string RenderPdfBytes() const;
  // Every page as PNG bytes at the resolution in dots per inch, for the preview.
  std::vector<std::string> RenderPng(double dpi = 96) const;

 private:
  struct Placed {
    int row, col;
    std::string text;
    TTipoFonte fonts;
  };
  struct LaidOut;
  LaidOut Layout() const;
  std::vector<std::vector<Placed>> pages_;
};

}  // namespace report

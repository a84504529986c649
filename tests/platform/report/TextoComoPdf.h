#pragma once
// Whether a report's text export reads line for line like the PDF of the same pages, as
// `pdftotext -layout` reads the PDF. Both are taken page by page (form feeds), each line with its
// runs of blanks made one and its ends trimmed, blank lines left out. Every line of the PDF must be
// one line of the text, or several that follow each other: joined by a blank (a line the text's
// columns could not hold goes on under it, broken at a blank), or without one only after a line
// that fills every column (a word wider than the line). So the text has the same words in the same
// lines and order, nothing written over, cut or left out, and no line that the PDF does not have.
#include <cstddef>
#include <string>
#include <vector>

namespace report_test {

namespace texto_pdf {

struct Linha {
  std::string normal;  // blanks made one, ends trimmed
  bool cheia;          // its characters reach the last column
};

inline std::vector<std::string> Partes(const std::string& s, char sep) {
  std::vector<std::string> r(1);
  for (char c : s) {
    if (c == sep) r.emplace_back();
    else r.back() += c;
  }
  return r;
}

inline std::size_t Caracteres(const std::string& s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// The pages of a text, each as its lines that hold something.
inline std::vector<std::vector<Linha>> Paginas(std::string texto, std::size_t colunas) {
  while (!texto.empty() && (texto.back() == '\f' || texto.back() == '\n' || texto.back() == '\r')) texto.pop_back();
  std::vector<std::vector<Linha>> paginas;
  for (const std::string& pagina : Partes(texto, '\f')) {
    paginas.emplace_back();
    for (std::string l : Partes(pagina, '\n')) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      while (!l.empty() && l.back() == ' ') l.pop_back();
      std::string n;
      for (char c : l)
        if (c != ' ' || (!n.empty() && n.back() != ' ')) n += c;
      while (!n.empty() && n.back() == ' ') n.pop_back();
      if (!n.empty()) paginas.back().push_back({n, Caracteres(l) >= colunas});
    }
  }
  return paginas;
}

}  // namespace texto_pdf

// The first difference between the text export (of that many columns) and the PDF's layout text;
// "" when the text reads like the PDF.
inline std::string DiferencaTextoPdf(const std::string& aTexto, const std::string& aPdf, std::size_t aColunas) {
  using texto_pdf::Linha;
  const auto texto = texto_pdf::Paginas(aTexto, aColunas), pdf = texto_pdf::Paginas(aPdf, 0);
  if (texto.size() != pdf.size())
    return "o texto tem " + std::to_string(texto.size()) + " página(s), o PDF " + std::to_string(pdf.size());
  for (std::size_t p = 0; p < pdf.size(); ++p) {
    const std::string onde = "página " + std::to_string(p + 1) + ": ";
    std::size_t t = 0;
    for (const Linha& alvo : pdf[p]) {
      if (t >= texto[p].size()) return onde + "falta no texto a linha do PDF \"" + alvo.normal + "\"";
      std::string lido = texto[p][t].normal;
      const std::size_t primeira = t;
      while (lido != alvo.normal) {
        // The text goes on to its next line only where the PDF's line goes on.
        if (lido.size() >= alvo.normal.size() || alvo.normal.compare(0, lido.size(), lido) != 0 ||
            t + 1 >= texto[p].size())
          break;
        const bool branco = alvo.normal[lido.size()] == ' ';
        if (!branco && !texto[p][t].cheia) break;
        lido += (branco ? " " : "") + texto[p][++t].normal;
      }
      if (lido != alvo.normal) {
        std::string lidas;
        for (std::size_t k = primeira; k <= t && k < texto[p].size(); ++k)
          lidas += "\n  \"" + texto[p][k].normal + "\"";
        return onde + "a linha do PDF \"" + alvo.normal + "\" está no texto como:" + lidas;
      }
      ++t;
    }
    if (t < texto[p].size()) return onde + "linha do texto que o PDF não tem: \"" + texto[p][t].normal + "\"";
  }
  return "";
}

}  // namespace report_test

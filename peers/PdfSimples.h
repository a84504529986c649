#pragma once
// A one-page PDF with one line of text, as the loopback peers hand out for printing.
#include <cstdio>
#include <string>

namespace peers {

inline std::string PdfUmaLinha(const std::string& texto) {
  const std::string conteudo = "BT /F1 12 Tf 72 720 Td (" + texto + ") Tj ET";
  const std::string objs[] = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> "
      "/Contents 4 0 R >>",
      "<< /Length " + std::to_string(conteudo.size()) + " >>\nstream\n" + conteudo + "\nendstream",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  std::string pdf = "%PDF-1.4\n";
  std::string xref = "xref\n0 6\n0000000000 65535 f \n";
  for (int i = 0; i < 5; ++i) {
    char off[32];
    std::snprintf(off, sizeof off, "%010zu 00000 n \n", pdf.size());
    xref += off;
    pdf += std::to_string(i + 1) + " 0 obj\n" + objs[i] + "\nendobj\n";
  }
  const std::size_t inicio = pdf.size();
  pdf += xref + "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(inicio) + "\n%%EOF\n";
  return pdf;
}

}  // namespace peers

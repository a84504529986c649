#pragma once
// Reads an HTML export without a browser: its visible text (tags dropped, entities and breaks
// back to characters, one blank between the texts of two elements) and its embedded PNG images.
#include <string>
#include <vector>

#include "platform/rtl/Base64.h"

namespace report_test {

inline std::string HtmlTexto(const std::string& html) {
  std::string out;
  bool tag = false, estilo = false;
  for (size_t i = 0; i < html.size(); ++i) {
    const char c = html[i];
    if (c == '<') {
      tag = true;
      estilo = html.compare(i, 6, "<style") == 0 || html.compare(i, 6, "<title") == 0 ? true
               : html.compare(i, 7, "</style") == 0 || html.compare(i, 7, "</title") == 0 ? false
                                                                                          : estilo;
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    if (c == '>') {
      tag = false;
      continue;
    }
    if (tag || estilo) continue;
    if (c == '&') {
      const size_t fim = html.find(';', i);
      const std::string e = html.substr(i, fim - i + 1);
      out += e == "&amp;" ? "&" : e == "&lt;" ? "<" : e == "&gt;" ? ">" : e == "&quot;" ? "\"" : e;
      i = fim;
      continue;
    }
    out += c == '\n' ? ' ' : c;
  }
  return out;
}

// The PNG bytes of every data: image of the document, in order.
inline std::vector<std::string> HtmlImagens(const std::string& html) {
  std::vector<std::string> out;
  const std::string marca = "src=\"data:image/png;base64,";
  for (size_t p = html.find(marca); p != std::string::npos; p = html.find(marca, p + 1)) {
    const size_t a = p + marca.size(), b = html.find('"', a);
    std::string png;
    if (rtl::TryBase64Decode(html.substr(a, b - a), png)) out.push_back(png);
  }
  return out;
}

}  // namespace report_test

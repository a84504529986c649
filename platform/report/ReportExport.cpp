// The HTML and plain-text forms of a laid-out report.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/report/PagePainter.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/report/TextUtil.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Base64.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/XmlEscape.h"

namespace report {

namespace {

cairo_status_t Acrescenta(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The item alone as a PNG of its own size (bar codes and pictures of the HTML form).
std::string ItemPng(const PageItem& aItem, double aDpi) {
  LaidOutPage uma;
  PageItem it = aItem;
  it.x = 0;
  it.y = 0;
  uma.items.push_back(it);
  const int w = std::max(1, static_cast<int>(std::lround(aItem.width / 25.4 * aDpi)));
  const int h = std::max(1, static_cast<int>(std::lround(aItem.height / 25.4 * aDpi)));
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, aDpi / 25.4, aDpi / 25.4);
  PaintPage(cr, uma, 1, 1);
  cairo_destroy(cr);
  std::string out;
  cairo_surface_write_to_png_stream(s, Acrescenta, &out);
  cairo_surface_destroy(s);
  return out;
}

std::string Escapa(const std::string& t) { return rtl::XmlEscape(t, rtl::kXmlEscapeHtml); }

// A length in CSS: with a decimal point whatever the process locale (under pt_BR "%.2f" gave a comma).
std::string Mm(double v) { return rtl::FormatFloat("0.00", v, rtl::TFormatSettings::Invariant()) + "mm"; }

std::string Posicao(const PageItem& it) {
  return "left:" + Mm(it.x) + ";top:" + Mm(it.y) + ";width:" + Mm(std::max(0.0, it.width)) +
         ";height:" + Mm(std::max(0.0, it.height)) + ";";
}

std::string ComPaginas(const PageItem& it, int pagina, int paginas) {
  if (!it.pageTokens) return it.text;
  return ReplaceAll(ReplaceAll(it.text, "{page}", std::to_string(pagina)), "{pages}", std::to_string(paginas));
}

// The UTF-8 characters of a text (one cell of the text form each).
std::vector<std::string> Caracteres(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    n = std::min(n, s.size() - i);
    out.emplace_back(s.substr(i, n));
    i += n;
  }
  return out;
}

std::string Junta(const std::vector<std::string>& cs) {
  std::string s;
  for (const auto& c : cs) s += c;
  return s;
}

// One painted line of a text and where it lies on the page (millimetres).
struct Pedaco {
  std::vector<std::string> cs;  // its characters
  double topo, altura, x, largura;
  Align align;
  bool quebra;   // of a text that wraps
  double caixa;  // where its box begins
};

// How many of the characters fit in w columns, broken at a blank (which is left out): all when
// they fit, else the most that end before a blank; 0 when not even the first word fits.
std::size_t Corte(const std::vector<std::string>& cs, std::size_t w) {
  if (cs.size() <= w) return cs.size();
  for (std::size_t k = w; k > 0; --k)
    if (cs[k] == " ") return k;
  return 0;
}

}  // namespace

std::string Report::Html() {
  EnsurePrepared();
  const double w = def_.page.PrintedWidth(), h = def_.page.PrintedHeight();
  std::string out = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + Escapa(def_.title) +
                    "</title>\n<style>body{background:#ddd;margin:0}.folha{position:relative;width:" + Mm(w) +
                    ";height:" + Mm(h) +
                    ";margin:4mm auto;background:#fff;overflow:hidden;page-break-after:always}"
                    ".folha>*{position:absolute;box-sizing:border-box;margin:0;padding:0;line-height:1.17}</style>"
                    "</head><body>\n";
  const int paginas = static_cast<int>(pages_.size());
  for (int p = 0; p < paginas; ++p) {
    out += "<div class=\"folha\" id=\"folha-" + std::to_string(p + 1) + "\">\n";
    for (const PageItem& it : pages_[static_cast<size_t>(p)].items) {
      switch (it.kind) {
        case PageItem::Kind::Text: {
          const LaidOutPage& folha = pages_[static_cast<size_t>(p)];
          const std::string texto = ComPaginas(it, folha.number, folha.count);
          if (texto.empty()) break;
          const std::string fonte =
              "font-size:" + rtl::FormatFloat("0.00", it.font.size, rtl::TFormatSettings::Invariant()) + "pt;";
          out += "<div style=\"" + Posicao(it) + "font-family:'" + (it.font.family.empty() ? "DejaVu Sans" : it.font.family) +
                 "';" + fonte + (it.font.bold ? "font-weight:bold;" : "") + (it.font.italic ? "font-style:italic;" : "") +
                 "color:" + it.color + ";text-align:" +
                 (it.align == Align::Right ? "right" : it.align == Align::Center ? "center" : "left") +
                 ";white-space:" + (it.wordWrap ? "normal" : "nowrap") + ";overflow:" + (it.clip ? "hidden" : "visible") +
                 "\">" + Escapa(texto) + "</div>\n";
          break;
        }
        case PageItem::Kind::Box:
          out += "<div style=\"" + Posicao(it) +
                 (it.lineWidth > 0 ? "border:" + Mm(it.lineWidth) + " solid " + it.color + ";" : std::string()) +
                 (it.fill.empty() ? std::string() : "background:" + it.fill + ";") + "\"></div>\n";
          break;
        case PageItem::Kind::Line:
          if (it.height == 0 || it.width == 0) {
            PageItem l = it;
            l.width = std::max(it.width, it.lineWidth);
            l.height = std::max(it.height, it.lineWidth);
            out += "<div style=\"" + Posicao(l) + "background:" + it.color + "\"></div>\n";
            break;
          }
          [[fallthrough]];
        case PageItem::Kind::Image:
        case PageItem::Kind::Barcode:
          out += "<img alt=\"\" style=\"" + Posicao(it) + "\" src=\"data:image/png;base64," +
                 rtl::Base64Encode(ItemPng(it, 300)) + "\">\n";
          break;
      }
    }
    out += "</div>\n";
  }
  return out + "</body></html>\n";
}

void Report::RenderHtml(const std::string& path) {
  rtl::SaveFileBytesOr<EReportError>(path, Html(), "Não foi possível gravar o HTML \"" + path + "\"");
}

std::string Report::Text(int columns) {
  EnsurePrepared();
  if (columns <= 0) throw EReportError("Número de colunas inválido para o texto.");
  const long n = columns;
  const double coluna = (def_.page.PrintedWidth() - def_.page.left - def_.page.right) / columns, linha = 3.0;
  std::string out;
  for (std::size_t p = 0; p < pages_.size(); ++p) {
    const LaidOutPage& folha = pages_[p];
    // Every line of every text as it is painted: wrapped where the page wraps it, and whole. A
    // wrapped text that runs out of the bottom of its box pushes down what lies under its box.
    std::vector<std::vector<PaintedLine>> linhas;
    std::vector<std::pair<double, double>> empurra;  // from this height on (mm), so much lower
    for (const PageItem& it : folha.items) {
      linhas.emplace_back();
      if (it.kind != PageItem::Kind::Text) continue;
      linhas.back() = PaintedLines(it, ComPaginas(it, folha.number, folha.count));
      if (it.wordWrap && !linhas.back().empty()) {
        const double fundo = it.y + linhas.back().back().y + linhas.back().back().height, caixa = it.y + it.height;
        if (fundo > caixa + 0.01) empurra.emplace_back(caixa, fundo - caixa);
      }
    }
    std::vector<Pedaco> pedacos;
    for (std::size_t k = 0; k < folha.items.size(); ++k) {
      const PageItem& it = folha.items[k];
      for (const PaintedLine& l : linhas[k]) {
        if (l.text.find_first_not_of(' ') == std::string::npos) continue;
        double desce = 0;
        for (const auto& [apartir, quanto] : empurra)
          if (it.y >= apartir - 0.01) desce += quanto;
        pedacos.push_back(
            {Caracteres(l.text), it.y + desce + l.y, l.height, it.x + l.x, l.width, it.align, it.wordWrap, it.x});
      }
    }
    std::stable_sort(pedacos.begin(), pedacos.end(), [](const Pedaco& a, const Pedaco& b) { return a.topo < b.topo; });
    std::vector<std::vector<std::string>> grade;
    auto poe = [&](long l, long c, const std::vector<std::string>& cs) {
      if (static_cast<long>(grade.size()) <= l) grade.resize(static_cast<std::size_t>(l) + 1);
      auto& g = grade[static_cast<std::size_t>(l)];
      g.resize(static_cast<std::size_t>(c), " ");
      g.insert(g.end(), cs.begin(), cs.end());
    };
    // Line by line of the page: the texts whose tops lie within half a line of each other make one
    // line, written left to right, each whole and after the one before it; what does not fit goes
    // on the next line, and every line below moves down with it.
    long proxima = 0, atraso = 0;  // the first free line; how many lines the text runs behind the page
    for (std::size_t i = 0; i < pedacos.size();) {
      std::size_t fimLinha = i + 1;
      while (fimLinha < pedacos.size() &&
             pedacos[fimLinha].topo - pedacos[i].topo < 0.5 * std::min(pedacos[i].altura, pedacos[fimLinha].altura))
        ++fimLinha;
      std::stable_sort(pedacos.begin() + static_cast<std::ptrdiff_t>(i),
                       pedacos.begin() + static_cast<std::ptrdiff_t>(fimLinha),
                       [](const Pedaco& a, const Pedaco& b) { return a.x < b.x; });
      const long natural = std::lround((pedacos[i].topo - def_.page.top) / linha);
      long l = std::max(proxima, natural + atraso), fim = -1;  // the line written; its last column used + 1
      atraso = l - natural;
      for (; i < fimLinha; ++i) {
        const Pedaco& pd = pedacos[i];
        const double x0 = (pd.x - def_.page.left) / coluna, x1 = (pd.x + pd.largura - def_.page.left) / coluna;
        const long margem = std::clamp(std::lround((pd.caixa - def_.page.left) / coluna), 0L, n - 1);
        std::vector<std::string> resto = pd.cs;
        while (!resto.empty()) {
          const auto tam = static_cast<long>(resto.size());
          // A wrapping text keeps to its box's left edge; any other may move left to fit the line.
          const long inicio = pd.quebra ? margem : 0;
          if (tam <= n - inicio) {
            // Where its place on the page puts it, anchored at the side it is aligned to.
            const long lugar =
                std::clamp(pd.align == Align::Right    ? std::lround(x1) - tam
                           : pd.align == Align::Center ? std::lround((x0 + x1 - static_cast<double>(tam)) / 2)
                                                       : std::lround(x0),
                           inicio, n - tam);
            const long c = fim < 0 ? lugar : std::max(lugar, fim + 1);
            if (c + tam <= n) {
              poe(l, c, resto);
              fim = c + tam;
              break;
            }
            if (!pd.quebra) {
              poe(++l, lugar, resto);
              fim = lugar + tam;
              break;
            }
          }
          // Longer than what is left of the line: a wrapping text fills it, broken at a blank, and
          // goes on under its box's edge; any other text goes on at the columns' width.
          if (!pd.quebra && fim >= 0) {
            ++l;
            fim = -1;
          }
          const long c = !pd.quebra ? 0 : fim < 0 ? margem : std::max(margem, fim + 1);
          std::size_t corte = Corte(resto, static_cast<std::size_t>(n - c));
          if (corte == 0 && fim >= 0) {
            ++l;
            fim = -1;
            continue;
          }
          if (corte == 0) corte = static_cast<std::size_t>(n - c);  // a word wider than the line
          poe(l, c, std::vector<std::string>(resto.begin(), resto.begin() + static_cast<std::ptrdiff_t>(corte)));
          resto.erase(resto.begin(), resto.begin() + static_cast<std::ptrdiff_t>(corte));
          while (!resto.empty() && resto.front() == " ") resto.erase(resto.begin());
          fim = c + static_cast<long>(corte);
          if (!resto.empty()) {
            ++l;
            fim = -1;
          }
        }
      }
      proxima = l + 1;
    }
    if (p > 0) out += "\f";
    for (const auto& g : grade) {
      std::string s = Junta(g);
      while (!s.empty() && s.back() == ' ') s.pop_back();
      out += s + "\r\n";
    }
  }
  return out;
}

void Report::RenderText(const std::string& path, int columns) {
  rtl::SaveFileBytesOr<EReportError>(path, Text(columns), "Não foi possível gravar o texto \"" + path + "\"");
}

}  // namespace report

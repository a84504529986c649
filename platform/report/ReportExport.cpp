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

// The text broken into lines of at most n characters, at blanks where it can.
std::vector<std::vector<std::string>> Quebra(const std::string& texto, size_t n) {
  std::vector<std::vector<std::string>> linhas;
  std::string t = texto;
  std::replace(t.begin(), t.end(), '\r', '\n');
  for (const std::string& parte : rtl::SplitString(t, "\n")) {
    std::vector<std::string> cs = Caracteres(parte);
    if (cs.empty()) continue;
    while (cs.size() > n && n > 0) {
      size_t corte = n;
      for (size_t k = n; k > n / 2; --k)
        if (cs[k] == " ") {
          corte = k;
          break;
        }
      linhas.emplace_back(cs.begin(), cs.begin() + static_cast<std::ptrdiff_t>(corte));
      cs.erase(cs.begin(), cs.begin() + static_cast<std::ptrdiff_t>(corte));
      while (!cs.empty() && cs.front() == " ") cs.erase(cs.begin());
    }
    if (!cs.empty()) linhas.push_back(cs);
  }
  return linhas;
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
  const double largura = def_.page.PrintedWidth() - def_.page.left - def_.page.right;
  const double coluna = largura / columns, linha = 3.0;
  std::string out;
  const int paginas = static_cast<int>(pages_.size());
  for (int p = 0; p < paginas; ++p) {
    std::vector<std::vector<std::string>> grade;
    auto poe = [&](size_t l, size_t c, const std::vector<std::string>& cs) {
      if (grade.size() <= l) grade.resize(l + 1);
      auto& g = grade[l];
      if (g.size() < c + cs.size()) g.resize(c + cs.size(), " ");
      for (size_t k = 0; k < cs.size(); ++k) g[c + k] = cs[k];
    };
    // Texts in the order of their places, top to bottom, so later rows never move earlier ones.
    std::vector<const PageItem*> textos;
    for (const PageItem& it : pages_[static_cast<size_t>(p)].items)
      if (it.kind == PageItem::Kind::Text) textos.push_back(&it);
    std::stable_sort(textos.begin(), textos.end(), [](const PageItem* a, const PageItem* b) { return a->y < b->y; });
    // A text that takes more lines than its place on the page pushes down what lies under it.
    std::vector<std::pair<double, long>> empurra;  // from this height on, so many more lines
    for (const PageItem* it : textos) {
      const LaidOutPage& folha = pages_[static_cast<size_t>(p)];
      const std::string texto = ComPaginas(*it, folha.number, folha.count);
      if (texto.find_first_not_of(" \r\n") == std::string::npos) continue;
      long mais = 0;
      for (const auto& [apartir, n] : empurra)
        if (it->y >= apartir - 0.01) mais += n;
      const auto c0 = static_cast<size_t>(std::max(0L, std::lround((it->x - def_.page.left) / coluna)));
      const size_t cols = std::max<size_t>(1, static_cast<size_t>(std::lround(it->width / coluna)));
      const size_t l0 = static_cast<size_t>(std::max(0L, std::lround((it->y - def_.page.top) / linha) + mais));
      size_t l = l0;
      for (auto& cs : Quebra(texto, it->wordWrap ? cols : static_cast<size_t>(columns))) {
        size_t c = c0;
        if (cs.size() < cols && it->align == Align::Right) c += cols - cs.size();
        else if (cs.size() < cols && it->align == Align::Center) c += (cols - cs.size()) / 2;
        poe(l++, c, cs);
      }
      const long proprias = std::max(1L, std::lround(it->height / linha));
      if (static_cast<long>(l - l0) > proprias) empurra.emplace_back(it->y + it->height, static_cast<long>(l - l0) - proprias);
    }
    if (p > 0) out += "\f";
    for (const auto& g : grade) {
      std::string s;
      for (const auto& ch : g) s += ch;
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

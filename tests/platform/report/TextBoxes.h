#pragma once
// What a reader of a laid-out page would see wrong in its texts: a text cut at its box (digits or
// letters lost), a text that runs out of its box downwards, and two texts printed over each other.
// Each finding is one line naming the texts and their places, so a test shows what to mend.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/report/LaidOutPage.h"
#include "platform/report/PagePainter.h"

namespace report_test {

// The rectangle a text's glyphs take on the page, in millimetres.
struct TextExtent {
  double x = 0, y = 0, width = 0, height = 0;
  bool cut = false;  // the text is wider than its box and the box cuts it
};

inline TextExtent ExtentOf(const report::PageItem& it) {
  TextExtent e;
  double w = 0, h = 0;
  const bool wrap = it.wordWrap && it.width > 0;
  report::MeasureText(it.text, it.font, wrap ? it.width : 0, w, h);
  e.x = it.x;
  e.y = it.y;
  e.height = h;
  if (wrap) {
    e.width = std::min(w, it.width);
    if (it.align == report::Align::Right) e.x += it.width - e.width;
    else if (it.align == report::Align::Center) e.x += (it.width - e.width) / 2;
    return e;
  }
  e.cut = it.clip && it.width > 0 && w > it.width + 1e-6;
  e.width = e.cut ? it.width : w;
  if (!e.cut && it.align == report::Align::Right) e.x += it.width - w;
  else if (!e.cut && it.align == report::Align::Center) e.x += (it.width - w) / 2;
  return e;
}

// The findings on one page. aTolerance (mm) forgives the line spacing the font's box carries.
inline std::vector<std::string> TextFaults(const report::LaidOutPage& page, double aTolerance = 0.3) {
  std::vector<std::string> out;
  std::vector<std::pair<const report::PageItem*, TextExtent>> texts;
  auto where = [](const report::PageItem& it) {
    auto mm = [](double v) { return rtl::FormatFloat("0.0", v, rtl::TFormatSettings::Invariant()); };
    return "\"" + it.text + "\" (" + mm(it.x) + ";" + mm(it.y) + " " + mm(it.width) + "x" + mm(it.height) + ")";
  };
  for (const auto& it : page.items) {
    if (it.kind != report::PageItem::Kind::Text || it.pageTokens) continue;
    if (it.text.find_first_not_of(" \r\n\t") == std::string::npos) continue;
    const TextExtent e = ExtentOf(it);
    if (e.cut) out.push_back("cortado: " + where(it));
    if (it.height > 0 && e.height > it.height + aTolerance && it.clip)
      out.push_back("sai da caixa: " + where(it));
    texts.emplace_back(&it, e);
  }
  for (size_t i = 0; i < texts.size(); ++i)
    for (size_t j = i + 1; j < texts.size(); ++j) {
      const TextExtent &a = texts[i].second, &b = texts[j].second;
      const double dx = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
      const double dy = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
      if (dx > aTolerance && dy > aTolerance)
        out.push_back("sobrepostos: " + where(*texts[i].first) + " e " + where(*texts[j].first));
    }
  return out;
}

}  // namespace report_test

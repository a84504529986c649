#include "platform/rtl/XmlEscape.h"

namespace rtl {

void AppendXmlEscaped(std::string& out, std::string_view s, XmlEscapeOptions o) {
  using B = XmlEscapeOptions::Breaks;
  std::size_t at = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    std::string_view entity;
    switch (s[i]) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': if (!o.gt) continue; entity = "&gt;"; break;
      case '"': if (!o.quot) continue; entity = "&quot;"; break;
      case '\'': if (!o.apos) continue; entity = "&apos;"; break;
      case '\t': if (o.breaks != B::CharRefs) continue; entity = "&#x9;"; break;
      case '\n':
        if (o.breaks == B::Keep) continue;
        entity = o.breaks == B::CharRefs ? "&#xA;" : "<br>";
        break;
      case '\r':
        if (o.breaks == B::Keep) continue;
        entity = o.breaks == B::CharRefs ? "&#xD;" : "";
        break;
      default: continue;
    }
    out.append(s.data() + at, i - at);
    out.append(entity);
    at = i + 1;
  }
  out.append(s.data() + at, s.size() - at);
}

std::string XmlEscape(std::string_view s, XmlEscapeOptions o) {
  std::string out;
  out.reserve(s.size() + s.size() / 8);
  AppendXmlEscaped(out, s, o);
  return out;
}

}  // namespace rtl

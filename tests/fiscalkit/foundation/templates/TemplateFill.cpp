#include "TemplateFill.h"

#include "platform/rtl/Format.h"
#include "platform/xml/Document.h"
#include "platform/xml/XmlError.h"

namespace templatetest {

std::string Fill(const std::string& pattern, const std::vector<std::string>& values) {
  if (pattern == "%s") return "<x>" + values.front() + "</x>";
  std::string out;
  size_t n = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() &&
        (pattern[i + 1] == 's' || pattern[i + 1] == 'S' || pattern[i + 1] == 'd')) {
      out += values[std::min(n++, values.size() - 1)];
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

int CountPlaceholders(const std::string& pattern, bool* onlyKnown) {
  int n = 0;
  if (onlyKnown) *onlyKnown = true;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') continue;
    const char c = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    if (c == 's' || c == 'S' || c == 'd') ++n;
    else if (onlyKnown) *onlyKnown = false;
    ++i;
  }
  return n;
}

std::string FormatFill(const std::string& pattern) {
  // Format takes a fixed argument list, so the pattern is formatted one placeholder at a time.
  std::string out, rest = pattern;
  size_t pos;
  while ((pos = rest.find('%')) != std::string::npos) {
    const char c = rest[pos + 1];
    const std::string piece = rest.substr(0, pos + 2);
    out += c == 'd' ? rtl::Format(piece, {1}) : rtl::Format(piece, {"1"});
    rest.erase(0, pos + 2);
  }
  return out + rest;
}

std::string XmlProblem(const std::string& text) {
  try {
    xml::Document::Parse(text);
    return "";
  } catch (const xml::EXmlError& e) {
    return e.Message();
  }
}

}  // namespace templatetest

/*
 * Turns the references in XML text into UTF-8 in one left-to-right pass: UnescapeText finds each
 * '&' and its ';', ResolveReference decodes the name between them, and IsXmlChar has the last word
 * on numeric code points.
 */
#include "platform/xml/References.h"

#include "platform/rtl/Encoding.h"
#include "platform/xml/XmlError.h"

namespace xml {

namespace {
// The longest reference read: "&#x10FFFF;" and a few leading zeros.
constexpr std::size_t kMaxName = 12;
}  // namespace

bool IsXmlChar(char32_t cp) {
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
         (cp >= 0x10000 && cp <= 0x10FFFF);
}

std::optional<char32_t> ResolveReference(std::string_view name) {
  if (name == "amp") return U'&';
  if (name == "lt") return U'<';
  if (name == "gt") return U'>';
  if (name == "quot") return U'"';
  if (name == "apos") return U'\'';
  if (name.size() < 2 || name[0] != '#') return std::nullopt;
  const bool hex = name[1] == 'x';
  // Only a lowercase 'x' selects hexadecimal: "#X41" is read as decimal and fails at the 'X'.
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return std::nullopt;
  char32_t cp = 0;
  for (char c : digits) {
    unsigned d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    cp = cp * (hex ? 16 : 10) + d;
    // Checked after each digit so that cp cannot overflow: at most 0x10FFFF * 16 + 15 is reached,
    // which fits 32 bits.
    if (cp > 0x10FFFF) return std::nullopt;
  }
  if (!IsXmlChar(cp)) return std::nullopt;
  return cp;
}

std::string UnescapeText(std::string_view text, TBadReference bad) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    const std::size_t semi = text.find(';', i);
    std::optional<char32_t> cp;
    // The distance counts the '&' but not the ';': "&#x10FFFF;" gives 9, leaving room for three
    // leading zeros.
    if (semi != std::string_view::npos && semi - i <= kMaxName) cp = ResolveReference(text.substr(i + 1, semi - i - 1));
    if (cp) {
      rtl::AppendUtf8(out, *cp);
      // Resumes after the ';', so output is never unescaped again: "&amp;lt;" yields "&lt;".
      i = semi;
    } else if (bad == TBadReference::Keep) {
      // Only the '&' is consumed, so a valid reference later is still resolved: "&a&lt;" yields
      // "&a<".
      out += '&';
    } else {
      const std::size_t end = semi == std::string_view::npos ? std::min(text.size(), i + kMaxName) : semi + 1;
      throw EXmlError("Referência inválida \"" + std::string(text.substr(i, std::min(end - i, kMaxName + 2))) +
                      "\" no byte " + std::to_string(i + 1) + ".");
    }
  }
  return out;
}

}  // namespace xml

#include "platform/xml/RootName.h"

namespace xml {

namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// A byte of a name: ASCII letters, digits and "_-.:" or any byte of a multi-byte character.
bool NameByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.' || c == ':';
}

bool NameStart(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

}  // namespace

std::optional<std::string_view> RootLocalName(std::string_view text) {
  if (StartsWith(text, "\xEF\xBB\xBF")) text.remove_prefix(3);
  // The declaration is allowed only at the very start.
  if (StartsWith(text, "<?xml") && text.size() > 5 && Blank(text[5])) {
    const auto end = text.find("?>");
    if (end == std::string_view::npos) return std::nullopt;
    text.remove_prefix(end + 2);
  }
  for (;;) {
    std::size_t i = 0;
    while (i < text.size() && Blank(text[i])) ++i;
    text.remove_prefix(i);
    if (!StartsWith(text, "<!--")) break;
    // A comment ends at the first "--", which must be its "-->".
    const auto end = text.find("--", 4);
    if (end == std::string_view::npos || !StartsWith(text.substr(end), "-->")) return std::nullopt;
    text.remove_prefix(end + 3);
  }
  if (text.size() < 2 || text[0] != '<' || !NameStart(text[1])) return std::nullopt;
  std::size_t end = 1;
  while (end < text.size() && NameByte(text[end])) ++end;
  if (end == text.size() || !(Blank(text[end]) || text[end] == '>' || text[end] == '/')) return std::nullopt;
  const std::string_view name = text.substr(1, end - 1);
  const auto colon = name.find(':');
  if (colon == std::string_view::npos) return name;
  // A prefixed name has one colon with a name on each side.
  const std::string_view local = name.substr(colon + 1);
  if (colon == 0 || local.empty() || !NameStart(local[0]) || local.find(':') != std::string_view::npos)
    return std::nullopt;
  return local;
}

}  // namespace xml
